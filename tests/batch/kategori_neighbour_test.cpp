// The job beside a workstation in another process that holds and writes
// records under the suite's record locks. Whatever that workstation saved
// while the job waited for a lock, each item ends with the code the rules
// give for its values as they were when the job held the item.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/kategori_job.h"
#include "kategori_fixture.h"

namespace pos::testing {
namespace {

// A workstation in a child process, told what to do line by line through a
// pipe: "hold R" takes record R of MASTPOS and keeps it, "set TABLE R FIELD
// VALUE" changes a field under the record's lock (writing at once; a record
// the workstation holds stays held), "release" lets its held record go.
// Each request is answered "ok" or the error once it is done.
class Workstation {
 public:
  Workstation() {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      _exit(serve(down[0], up[1]));
    }
    ::close(down[0]);
    ::close(up[1]);
    to_ = down[1];
    from_ = up[0];
  }
  ~Workstation() {
    ::close(to_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::string ask(const std::string& request) {
    const std::string line = request + "\n";
    if (::write(to_, line.data(), line.size()) != ssize_t(line.size())) return "no pipe";
    std::string answer;
    char c;
    while (::read(from_, &c, 1) == 1 && c != '\n') answer += c;
    return answer;
  }

 private:
  struct Desk {
    Settings settings;
    RecordingErrors errors;
    VirtualClock clock;
    Workspace ws{realFileSystem(), settings, errors, clock};
    explicit Desk(const std::string& table) {
      errors.takeDefault = false;
      settings.defaultOpenMode = OpenMode::Shared;
      ws.use(table);
      if (table != "PETAKOD") ws.addIndex(table == "GROUP" ? "GROUP" : "MASTPOS1");
    }
  };
  static int serve(int in, int out) {
    // Its own open files: its locks meet the job's as another program's do.
    Desk holder("MASTPOS"), items("MASTPOS"), groups("GROUP"), assignments("PETAKOD");
    std::string line;
    char c;
    while (::read(in, &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      std::istringstream words(line);
      line.clear();
      std::string verb, table, field, value;
      uint32_t recno = 0;
      words >> verb;
      std::string answer = "ok";
      try {
        if (verb == "hold") {
          words >> recno;
          holder.ws.go(recno);
          if (!holder.ws.recordLock()) answer = "record " + std::to_string(recno) + " is locked";
        } else if (verb == "release") {
          holder.ws.unlock();
        } else if (verb == "set") {
          words >> table >> recno >> field;
          std::getline(words >> std::ws, value);
          Desk& d = table == "GROUP"     ? groups
                    : table == "PETAKOD" ? assignments
                    : holder.ws.recno() == recno ? holder
                                                 : items;
          d.ws.go(recno);
          if (!d.ws.recordLock()) {
            answer = "record " + std::to_string(recno) + " is locked";
          } else {
            d.ws.setField(field, Value(value));
            if (&d == &holder) d.ws.commit();  // written, still held
            else d.ws.unlock();
          }
        }
      } catch (const std::exception& e) {
        answer = e.what();
      }
      answer += "\n";
      if (::write(out, answer.data(), answer.size()) != ssize_t(answer.size())) return 1;
    }
    return 0;
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

class KategoriBesideAWorkstation : public KategoriFixture {};

TEST_F(KategoriBesideAWorkstation, EachItemEndsAsItsValuesWereWhenTheJobHeldIt) {
  // Item codes run backwards: MASTPOS1 visits records 4, 3, 2, 1. No item
  // has a rule, an assignment or a group the group rule names: all 9999.
  struct Case {
    const char* name;
    uint32_t held;                      // by the workstation when the job starts
    std::vector<std::string> meanwhile;  // while the job waits for it
    std::vector<std::string> codes;     // records 1 to 4 afterwards
  };
  const std::vector<Case> cases = {
      {"a group changed to one the rule names", 4, {"set MASTPOS 3 M_GROUP G003", "release"},
       {"9999", "9999", "9006", "9999"}},
      {"a name changed to one a rule names", 4, {"set MASTPOS 1 M_NAMA JB Y", "release"},
       {"9001", "9999", "9999", "9999"}},
      {"a group renamed to a name the rule names", 4, {"set GROUP 1 G_NAMA BAJU SUSU", "release"},
       {"9999", "9999", "9006", "9006"}},
      {"an assignment changed", 4, {"set PETAKOD 1 KODE 9030", "release"},
       {"9999", "9030", "9999", "9999"}},
      {"the held item saved by its clerk", 3, {"set MASTPOS 3 M_NAMA JB POWDER", "release"},
       {"9999", "9999", "9001", "9999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeShop({{"TISU KERING", "G002", "8990000000001", "9999"},
               {"TISU BASAH", "G002", "8990000000002", "9999"},
               {"KAPAS BULAT", "G001", "8990000000003", "9999"},
               {"KAPAS KOTAK", "G001", "8990000000004", "9999"}},
              {{"G001", "SUSU FORMULA"}, {"G002", "MINUMAN"}, {"G003", "BAJU ANAK"}},
              {{"8990000000002", "9999"}});
    Workstation other;
    ASSERT_EQ(other.ask("hold " + std::to_string(c.held)), "ok");
    int waits = 0;
    keys.setBeforeWait([&] {
      if (ws.current() != 1 || waits++ != 0) return;  // the job's first wait for a record lock
      for (const std::string& r : c.meanwhile) {
        EXPECT_EQ(other.ask(r), "ok") << r;
      }
    });
    script.type('x');
    script.type(13, clock.nowUs() + 60'000'000);  // long after: not taken by a lock wait
    MAIN(ctx);
    ws.closeAll();
    EXPECT_GT(waits, 1) << "the job did not wait for the held record";
    const RawTable after = table("MASTPOS");
    for (size_t i = 0; i < c.codes.size(); ++i)
      EXPECT_EQ(after.get(i, "M_VEND"), c.codes[i]) << "record " << i + 1;
    // What the workstation saved is kept.
    if (std::string(c.name).find("clerk") != std::string::npos) {
      EXPECT_EQ(after.get(2, "M_NAMA").substr(0, 9), "JB POWDER");
    }
    EXPECT_TRUE(errors.seen.empty());
    keys.setBeforeWait({});
  }
}

}  // namespace
}  // namespace pos::testing
