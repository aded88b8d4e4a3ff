/*
 * Runs TerminalKeySource over a pipe. Bytes written to the pipe's input end are decoded into key
 * codes, and read(timeout) returns one key at a time, or nullopt when none is there. The escape
 * delay is set to zero, so a lone ESC resolves at once. A byte on the wake descriptor runs onWake
 * and the wait goes on; the end of input calls onEnd.
 */
#include "platform/keys/terminal_key_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace pos {
namespace {

// The key source over a pipe instead of a terminal; every byte is written
// before it is read, so no read waits.
class TerminalKeySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(in_), 0);
    ASSERT_EQ(pipe(wake_), 0);
    // The wake pipe is made non-blocking so the drain loop in onWake stops once the pipe is empty
    // instead of hanging.
    fcntl(wake_[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    for (int fd : {in_[0], in_[1], wake_[0], wake_[1]}) close(fd);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(in_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  TerminalKeySource::Options options() {
    TerminalKeySource::Options o;
    o.fd = in_[0];
    o.escapeDelayMs = 0;
    return o;
  }
  int in_[2] = {-1, -1};
  int wake_[2] = {-1, -1};
};

TEST_F(TerminalKeySourceTest, DecodesWhatArrivesAndReportsNoKeyWhenNoneIsThere) {
  TerminalKeySource keys(options());
  EXPECT_EQ(keys.read(0), std::nullopt);
  type(
      "\x1b[A"
      "a\r\x1b[21~\xc3\xa9");
  EXPECT_EQ(keys.read(0), key::Up);
  EXPECT_EQ(keys.read(0), 'a');
  EXPECT_EQ(keys.read(0), key::Enter);
  EXPECT_EQ(keys.read(-1), key::F10);
  EXPECT_EQ(keys.read(0), 0x82);
  EXPECT_EQ(keys.read(0), std::nullopt);
}

TEST_F(TerminalKeySourceTest, ALoneEscapeComesOutOnceTheDelayHasPassed) {
  TerminalKeySource keys(options());
  type("\x1b");
  EXPECT_EQ(keys.read(-1), key::Esc);
  type("\x1b\x1bOP");
  EXPECT_EQ(keys.read(-1), key::AltF1);
}

TEST_F(TerminalKeySourceTest, AWakeUpRunsTheCallbackAndTheWaitGoesOn) {
  auto o = options();
  int wakes = 0;
  o.wakeFd = wake_[0];
  o.onWake = [&] {
    char buf[16];
    while (::read(wake_[0], buf, sizeof buf) > 0) {
    }
    ++wakes;
    // Writing the key from inside the callback shows that read keeps waiting after a wake-up and
    // returns the key that arrives afterwards.
    type("x");  // the handler may redraw; the key comes afterwards
  };
  TerminalKeySource keys(std::move(o));
  ASSERT_EQ(write(wake_[1], "!", 1), 1);
  EXPECT_EQ(keys.read(-1), 'x');
  EXPECT_EQ(wakes, 1);
}

TEST_F(TerminalKeySourceTest, TheEndOfInputIsReported) {
  auto o = options();
  bool ended = false;
  o.onEnd = [&] { ended = true; };
  TerminalKeySource keys(std::move(o));
  // Closing the only write end makes the next read see end of file.
  close(in_[1]);
  in_[1] = -1;
  EXPECT_EQ(keys.read(0), std::nullopt);
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace pos
