// POSIX files with open-file-description locks. OFD locks belong to the open
// file, not the process: closing another descriptor of the same file (as the
// file-mark routine does) never drops a record lock, two work areas of one
// process conflict like two processes, and they still conflict with the
// classic POSIX locks other programs take.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/os/file_system.h"
#include "platform/os/open_files.h"
#include "platform/runtime/error.h"
#include "platform/runtime/interrupt.h"

namespace pos {

std::string slashPath(std::string_view name) {
  std::string p(name);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

namespace {

std::string errnoText(int err) { return std::strerror(err); }

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, FileIdentity id) : fd_(fd), path_(std::move(path)), id_(id) {
    noteOpenFile(id_);
  }
  ~PosixFile() override {
    ::close(fd_);
    forgetOpenFile(id_);
  }

  size_t readAt(uint64_t offset, void* buf, size_t n) override {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::pread(fd_, p + done, n - done, off_t(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw RtError("Read error on " + path_ + ": " + errnoText(errno), "read", path_, true);
      }
      if (r == 0) break;
      done += size_t(r);
    }
    return done;
  }

  void writeAt(uint64_t offset, const void* buf, size_t n) override {
    size_t done = 0;
    auto* p = static_cast<const char*>(buf);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, off_t(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw RtError("Write error on " + path_ + ": " + errnoText(errno), "write", path_, true);
      }
      done += size_t(r);
    }
  }

  uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
      throw RtError("Cannot read the size of " + path_ + ": " + errnoText(errno), "size", path_);
    return uint64_t(st.st_size);
  }

  void truncate(uint64_t size) override {
    if (::ftruncate(fd_, off_t(size)) != 0)
      throw RtError("Cannot truncate " + path_ + ": " + errnoText(errno), "truncate", path_, true);
  }

  void reserve(uint64_t size) override {
    const uint64_t before = this->size();
    if (size <= before) return;
    // Blocks without a longer file where the file system can: a process
    // killed before its first write then leaves the file as it was.
    int err = 0;
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0) err = errno;
    if (err == EOPNOTSUPP || err == ENOSYS) err = ::posix_fallocate(fd_, 0, off_t(size));
    if (err == 0) return;
    // Whatever part was given back is not left behind as a longer file.
    if (this->size() != before && ::ftruncate(fd_, off_t(before)) != 0) {
    }
    throw RtError("Cannot make room for " + path_ + " (" + std::to_string(size) + " bytes): " +
                      errnoText(err),
                  "write", path_, true);
  }

  void sync() override { ::fdatasync(fd_); }

  bool tryLock(uint64_t offset, uint64_t len, LockKind kind) override {
    struct flock fl = make(offset, len, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
    for (;;) {
      if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      throw RtError("Lock error on " + path_ + ": " + errnoText(errno), "lock", path_, true);
    }
  }

  void lockWait(uint64_t offset, uint64_t len, LockKind kind) override {
    struct flock fl = make(offset, len, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
      if (errno == EINTR) {
        actOnQuitSignal();  // a quit signal ends the wait (interrupt.h)
        continue;
      }
      throw RtError("Lock error on " + path_ + ": " + errnoText(errno), "lock", path_, true);
    }
  }

  void unlock(uint64_t offset, uint64_t len) override {
    struct flock fl = make(offset, len, F_UNLCK);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
  }

  bool conflicts(uint64_t offset, uint64_t len, LockKind kind) override {
    struct flock fl = make(offset, len, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
  }

  const std::string& path() const override { return path_; }

 private:
  static struct flock make(uint64_t offset, uint64_t len, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(len);
    fl.l_pid = 0;  // required for OFD locks
    return fl;
  }

  int fd_;
  std::string path_;
  FileIdentity id_;
};

bool lowerEq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string notFoundText(std::string_view name) {
  const std::string p = slashPath(name);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 && errno == EACCES)
    return "Cannot open " + std::string(name) + ": " + errnoText(EACCES);
  // The folders on the way, outermost first: one that may not be listed or
  // searched hides the file.
  std::vector<std::string> dirs{p.starts_with("/") ? "/" : "."};
  for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
    dirs.push_back(p.substr(0, slash));
  for (const std::string& dir : dirs) {
    if (DIR* d = ::opendir(dir.c_str())) {
      ::closedir(d);
    } else if (errno == EACCES) {
      return "Cannot open " + std::string(name) + ": " + errnoText(EACCES) + " (folder " + dir + ")";
    }
  }
  return "File not found: " + std::string(name);
}

namespace {

bool existsExact(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::string& path, OpenAccess access,
                             std::string* why) override {
    // A FIFO or a device at a table's name must not hold the open until a
    // writer comes: it is opened without blocking and then refused.
    int flags = (access == OpenAccess::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    return checked(::open(path.c_str(), flags), path, why);
  }

  std::unique_ptr<File> openOrCreate(const std::string& path, std::string* why) override {
    // A link planted at the name would make a new index or table land on
    // whatever it points at.
    return checked(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0666),
                   path, why);
  }

  bool exists(const std::string& path) override { return existsExact(path); }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool copyToNew(const std::string& from, const std::string& to) override {
    const size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : to.substr(0, slash);
    const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    // The folder is held open, so the copy and its rename happen in the folder
    // that was checked, whatever is renamed meanwhile; a folder that is a
    // link is not written through.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return false;
    // Only an ordinary file is copied: a FIFO at the name would hold the
    // open, and a device would never end.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (in >= 0) ::close(in);
      ::close(dir);
      return false;
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    // A name of its own, made new: nothing planted under it is written through.
    static unsigned serial = 0;
    const std::string part = name + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(++serial) + "-" + std::to_string(::time(nullptr)) +
                             ".part";
    const int out =
        ::openat(dir, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    bool ok = out >= 0 && copyBytes(in, out) && ::fdatasync(out) == 0;
    if (out >= 0) ok = ::close(out) == 0 && ok;
    ::close(in);
    ok = ok && placeNew(dir, part, name);
    if (out >= 0 && !ok) ::unlinkat(dir, part.c_str(), 0);
    ::close(dir);
    return ok;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool makeDirectory(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::optional<std::string> resolve(std::string_view name) override {
    std::string p = slashPath(name);
    if (p.empty()) return std::nullopt;
    if (existsExact(p)) return p;
    // Walk the path one component at a time, matching each without regard to case.
    std::string dir = p[0] == '/' ? "/" : "";
    size_t pos = p[0] == '/' ? 1 : 0;
    while (pos <= p.size()) {
      size_t slash = p.find('/', pos);
      std::string comp = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
      pos = slash == std::string::npos ? p.size() + 1 : slash + 1;
      if (comp.empty() || comp == ".") continue;
      std::string exact = dir + comp;
      if (comp == ".." || existsExact(exact)) {
        dir = exact + (pos <= p.size() ? "/" : "");
        continue;
      }
      auto match = findCaseless(dir.empty() ? "." : dir, comp);
      if (!match) return std::nullopt;
      dir += *match + (pos <= p.size() ? "/" : "");
    }
    return dir;
  }

 private:
  static bool copyBytes(int in, int out) {
    std::vector<char> buf(1 << 16);
    for (;;) {
      ssize_t r = ::read(in, buf.data(), buf.size());
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return r == 0;
      for (ssize_t done = 0; done < r;) {
        const ssize_t w = ::write(out, buf.data() + done, size_t(r - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += w;
      }
    }
  }

  // Gives the finished copy its name, never over a file that is there by now.
  static bool placeNew(int dir, const std::string& part, const std::string& name) {
    if (::renameat2(dir, part.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without that rename: a second link fails as well when the
    // name is taken.
    if (::linkat(dir, part.c_str(), dir, name.c_str(), 0) != 0) return false;
    ::unlinkat(dir, part.c_str(), 0);
    return true;
  }

  // Tables and indexes are regular files: a folder or a device of that name
  // would otherwise open read-only and fail later, half-way through.
  static std::unique_ptr<File> checked(int fd, const std::string& path, std::string* why) {
    if (fd < 0) {
      if (why) *why = errnoText(errno);
      return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      if (why)
        *why = S_ISDIR(st.st_mode)    ? "is a folder, not a file"
               : S_ISFIFO(st.st_mode) ? "is a FIFO, not a file"
                                      : "not a regular file";
      return nullptr;
    }
    // Reads of a regular file wait for the disk as before.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<PosixFile>(fd, path,
                                       FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)});
  }

  static std::optional<std::string> findCaseless(const std::string& dir, const std::string& comp) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
      if (lowerEq(e->d_name, comp)) hits.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (hits.empty()) return std::nullopt;
    std::sort(hits.begin(), hits.end());  // the same answer every time when several differ only in case
    return hits.front();
  }
};

}  // namespace

FileSystem& realFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace pos
