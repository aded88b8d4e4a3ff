/*
 * Decides whether output may go to a path and opens it for writing. openOutputFile and
 * replaceRefusal check, in turn, the name's extension, the guarded files registered through
 * refuseOutputOver, the program's own open files and the first bytes of an existing regular file.
 * A refusal comes back as reason text, with OutputFile.refused set when opening; a system error
 * carries strerror text instead. Devices and FIFOs skip the content checks. Guarded files must be
 * registered before the checks that should see them.
 */
#include "platform/os/output_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/os/open_files.h"
#include "platform/runtime/interrupt.h"

namespace pos {

namespace {

// The bytes that start the two formats (dbf_header.h and ntx_format.h
// describe them in full; the layers above this one read them).
constexpr unsigned char kTableFirstBytes[] = {0x03, 0x83, 0x1A, 0x04};
constexpr unsigned kIndexSignature = 6, kOldIndexSignature = 3;
constexpr unsigned kMaxIndexKeySize = 338;
constexpr size_t kTablePrefixBytes = 32;  // the smallest table header has more
constexpr size_t kHeadBytes = 32;

unsigned get16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

// Only s is lowered, so suffix must already be lower case, as ".dbf" and ".ntx" are.
bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  s.remove_prefix(s.size() - suffix.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// One guarded file: always matched by its lowered last name, and also by device and inode when
// known is set.
struct GuardedFile {
  std::string lowerName;
  std::string what;  // "the settings file of toko"
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;  // the file was there when it was named
};

std::vector<GuardedFile>& guardedFiles() {
  static std::vector<GuardedFile> files;
  return files;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string_view lastName(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Why `path` (and the file st describes, when given) is a guarded file: "".
std::string guardedRefusal(const std::string& path, const struct stat* st) {
  // Only the last path component is compared, so "sub/A.CFG" matches a guarded "a.cfg" in any
  // folder.
  const std::string name = lowerAscii(lastName(path));
  for (const GuardedFile& g : guardedFiles()) {
    if (name == g.lowerName || (st && g.known && st->st_dev == g.device && st->st_ino == g.inode))
      return "it is " + g.what + "; output never replaces it";
  }
  return {};
}

const char* kindText(StoredKind k) { return k == StoredKind::Table ? "a table" : "an index"; }

// A quit signal that interrupts a blocking open ends the program; any other
// interruption tries again.
int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  for (;;) {
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
    actOnQuitSignal();
  }
}

// The first bytes of the regular file open on `fd`, read through a second
// open of the same file; false when it cannot be read.
bool readHead(const std::string& path, const struct stat& st, unsigned char* head, size_t& n) {
  // O_NONBLOCK keeps a FIFO swapped in at the name from holding this open; the fstat comparison
  // then rejects any file other than the one already examined.
  const int rd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (rd < 0) return false;
  struct stat again {};
  bool ok = ::fstat(rd, &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino;
  n = 0;
  // Reads until kHeadBytes or end of file; a shorter file leaves n smaller and still counts as
  // read.
  while (ok && n < kHeadBytes) {
    const ssize_t r = ::pread(rd, head + n, kHeadBytes - n, off_t(n));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    n += size_t(r);
  }
  ::close(rd);
  return ok;
}

}  // namespace

StoredKind storedKindOf(const unsigned char* head, size_t n) {
  // The index test comes first and needs the three fields at offsets 0, 12 and 14: a key size of
  // 10, for instance, must come with an item size of 18.
  if (n >= 16) {
    const unsigned signature = get16(head), itemSize = get16(head + 12), keySize = get16(head + 14);
    if ((signature == kIndexSignature || signature == kOldIndexSignature) && keySize >= 1 &&
        keySize <= kMaxIndexKeySize && itemSize == keySize + 8)
      return StoredKind::Index;
  }
  // A table needs the whole prefix plus one of the listed first bytes; a shorter file is Other
  // whatever it starts with.
  if (n >= kTablePrefixBytes)
    for (unsigned char b : kTableFirstBytes)
      if (head[0] == b) return StoredKind::Table;
  return StoredKind::Other;
}

StoredKind storedKindOfName(std::string_view name) {
  if (endsWithNoCase(name, ".dbf")) return StoredKind::Table;
  if (endsWithNoCase(name, ".ntx")) return StoredKind::Index;
  return StoredKind::Other;
}

OutputFile openOutputFile(const std::string& path) {
  OutputFile out;
  int fd = -1;
  // Both exits close any descriptor already open and return out with fd still -1; fail takes its
  // text from errno, so it must run before anything changes errno.
  auto refuse = [&](std::string why) {
    if (fd >= 0) ::close(fd);
    out.why = std::move(why);
    out.refused = true;
    return out;
  };
  auto fail = [&] {
    out.why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return out;
  };
  // The name checks come before any open, so a refused name never creates a file.
  if (const StoredKind k = storedKindOfName(path); k != StoredKind::Other)
    return refuse(std::string("it is named as ") + kindText(k) + " is; output never replaces one");
  if (std::string why = guardedRefusal(path, nullptr); !why.empty()) return refuse(std::move(why));
  // A new file is made where the name is free, never through a link.
  fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  // created is set only here; an existing file opened below is never reported as created.
  if (fd >= 0) {
    out.fd = fd;
    out.created = true;
    return out;
  }
  // Only EEXIST goes on to the existing-file path; any other error, such as a missing folder,
  // returns with its strerror text.
  if (errno != EEXIST) return fail();
  // An existing name. A link is followed only to a device or a FIFO.
  bool viaLink = false;
  fd = openRetrying(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  // ELOOP under O_NOFOLLOW marks a link at the name; the reopen follows it, and since O_CREAT is
  // absent, ENOENT then means the link points to no file.
  if (fd < 0 && errno == ELOOP) {
    viaLink = true;
    fd = openRetrying(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
      return refuse("it is a symbolic link to no file; output never makes one through a link");
  }
  if (fd < 0) return fail();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail();
  // Devices and FIFOs are returned at once, untruncated and unchecked, including those reached
  // through a link.
  if (!S_ISREG(st.st_mode)) {
    out.fd = fd;
    return out;
  }
  // A link is refused only once it proves to lead to a regular file.
  if (viaLink)
    return refuse("it is a symbolic link to a file; output is never written through one");
  // The second guard check uses the opened file's device and inode, so it catches a guarded file
  // under another name.
  if (std::string why = guardedRefusal(path, &st); !why.empty()) return refuse(std::move(why));
  if (isOpenFile({uint64_t(st.st_dev), uint64_t(st.st_ino)}))
    return refuse("this program has it open; output never replaces an open file");
  unsigned char head[kHeadBytes] = {};
  size_t n = 0;
  // A head that cannot be read is refused, since the content check cannot be made.
  if (!readHead(path, st, head, n))
    return refuse("it cannot be read to make sure it is no table or index");
  if (const StoredKind k = storedKindOf(head, n); k != StoredKind::Other)
    return refuse(std::string("it begins as ") + kindText(k) + " does; output never replaces one");
  // Truncation comes only after every check has passed, so a refused file keeps its bytes.
  if (::ftruncate(fd, 0) != 0) return fail();
  out.fd = fd;
  return out;
}

std::string replaceRefusal(const std::string& path) {
  if (const StoredKind k = storedKindOfName(path); k != StoredKind::Other)
    return std::string("it is named as ") + kindText(k) + " is; output never replaces one";
  if (std::string why = guardedRefusal(path, nullptr); !why.empty()) return why;
  struct stat st {};
  // lstat does not follow a link, so a missing name, a link or any non-regular file needs no
  // content check: the rename replaces the name itself.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  if (std::string why = guardedRefusal(path, &st); !why.empty()) return why;
  unsigned char head[kHeadBytes] = {};
  size_t n = 0;
  if (!readHead(path, st, head, n)) return "it cannot be read to make sure it is no table or index";
  if (const StoredKind k = storedKindOf(head, n); k != StoredKind::Other)
    return std::string("it begins as ") + kindText(k) + " does; output never replaces one";
  return {};
}

void refuseOutputOver(const std::string& fileName, const std::string& what, const std::string& folder) {
  // The identity is recorded only when folder/fileName is a regular file at this moment; otherwise
  // only the lowered last name guards it. stat follows links, so a link there records its target.
  GuardedFile g{lowerAscii(lastName(fileName)), what};
  struct stat st {};
  if (::stat((folder + "/" + fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    g.device = st.st_dev;
    g.inode = st.st_ino;
    g.known = true;
  }
  guardedFiles().push_back(std::move(g));
}

}  // namespace pos
