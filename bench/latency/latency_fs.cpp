// A folder seen through FUSE, every call delayed as if it crossed the network
// to a file server:
//
//   latency_fs FOLDER MOUNTPOINT [--delay-us=300] [FUSE options, e.g. -f]
//
// Reads and writes bypass the kernel's page cache (direct I/O) and attributes
// are never cached, so each call of a program costs one delayed round trip,
// as it does over SMB or NFS with byte-range locks in use.
//
// Byte-range locks go to the folder underneath as open-file-description locks
// on one descriptor per lock owner and file. The kernel names the owner: the
// open file for OFD locks, the process's file table for classic POSIX locks.
// So OFD locks conflict between open files, classic locks between processes,
// a classic owner's locks go when it closes any descriptor of the file (the
// kernel's flush carries the owner), and an open file's locks go with its
// last close. Programs using the folder directly see the same locks.
#define FUSE_USE_VERSION 312
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string g_root;
long g_delayUs = 300;

void roundTrip() {
  if (g_delayUs <= 0) return;
  timespec t{g_delayUs / 1'000'000, (g_delayUs % 1'000'000) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
  }
}

std::string real(const char* path) { return g_root + path; }

int fail() { return -errno; }

// One descriptor per (file, lock owner), holding that owner's locks.
struct LockOwners {
  std::mutex mu;
  std::map<std::pair<ino_t, uint64_t>, int> fds;
  // Owners that locked through each open file, to let go on its last close.
  std::map<uint64_t, std::set<std::pair<ino_t, uint64_t>>> byOpen;

  int fdFor(const char* path, fuse_file_info* fi, ino_t ino) {
    std::lock_guard<std::mutex> g(mu);
    const auto key = std::pair{ino, fi->lock_owner};
    byOpen[fi->fh].insert(key);
    if (auto it = fds.find(key); it != fds.end()) return it->second;
    int fd = ::open(real(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = ::open(real(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) fds[key] = fd;
    return fd;
  }
  // Closing the descriptor drops every lock the owner held on the file.
  void drop(ino_t ino, uint64_t owner) {
    std::lock_guard<std::mutex> g(mu);
    if (auto it = fds.find({ino, owner}); it != fds.end()) {
      ::close(it->second);
      fds.erase(it);
    }
  }
  void dropOpen(uint64_t fh) {
    std::lock_guard<std::mutex> g(mu);
    auto it = byOpen.find(fh);
    if (it == byOpen.end()) return;
    for (const auto& key : it->second) {
      if (auto f = fds.find(key); f != fds.end()) {
        ::close(f->second);
        fds.erase(f);
      }
    }
    byOpen.erase(it);
  }
};
LockOwners g_owners;

ino_t inodeOf(fuse_file_info* fi) {
  struct stat st {};
  return ::fstat(int(fi->fh), &st) == 0 ? st.st_ino : 0;
}

void* fsInit(fuse_conn_info*, fuse_config* cfg) {
  cfg->direct_io = 1;
  cfg->kernel_cache = 0;
  cfg->attr_timeout = 0;
  cfg->entry_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->hard_remove = 1;
  cfg->use_ino = 1;
  return nullptr;
}

int fsGetattr(const char* path, struct stat* st, fuse_file_info* fi) {
  roundTrip();
  int r = fi ? ::fstat(int(fi->fh), st) : ::lstat(real(path).c_str(), st);
  return r == 0 ? 0 : fail();
}

int fsReaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
              fuse_readdir_flags) {
  roundTrip();
  DIR* d = ::opendir(real(path).c_str());
  if (!d) return fail();
  while (dirent* e = ::readdir(d)) {
    struct stat st {};
    st.st_ino = e->d_ino;
    st.st_mode = mode_t(e->d_type) << 12;
    if (fill(buf, e->d_name, &st, 0, fuse_fill_dir_flags(0))) break;
  }
  ::closedir(d);
  return 0;
}

int fsOpen(const char* path, fuse_file_info* fi) {
  roundTrip();
  int fd = ::open(real(path).c_str(), fi->flags & ~O_NOFOLLOW);
  if (fd < 0) return fail();
  fi->fh = uint64_t(fd);
  return 0;
}

int fsCreate(const char* path, mode_t mode, fuse_file_info* fi) {
  roundTrip();
  int fd = ::open(real(path).c_str(), fi->flags, mode);
  if (fd < 0) return fail();
  fi->fh = uint64_t(fd);
  return 0;
}

int fsRead(const char*, char* buf, size_t n, off_t off, fuse_file_info* fi) {
  roundTrip();
  ssize_t r = ::pread(int(fi->fh), buf, n, off);
  return r < 0 ? fail() : int(r);
}

int fsWrite(const char*, const char* buf, size_t n, off_t off, fuse_file_info* fi) {
  roundTrip();
  ssize_t r = ::pwrite(int(fi->fh), buf, n, off);
  return r < 0 ? fail() : int(r);
}

int fsFlush(const char*, fuse_file_info*) { return 0; }

int fsRelease(const char*, fuse_file_info* fi) {
  g_owners.dropOpen(fi->fh);
  ::close(int(fi->fh));
  return 0;
}

int fsFsync(const char*, int dataOnly, fuse_file_info* fi) {
  roundTrip();
  int r = dataOnly ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh));
  return r == 0 ? 0 : fail();
}

int fsTruncate(const char* path, off_t size, fuse_file_info* fi) {
  roundTrip();
  int r = fi ? ::ftruncate(int(fi->fh), size) : ::truncate(real(path).c_str(), size);
  return r == 0 ? 0 : fail();
}

int fsUnlink(const char* path) {
  roundTrip();
  return ::unlink(real(path).c_str()) == 0 ? 0 : fail();
}

int fsRename(const char* from, const char* to, unsigned int flags) {
  roundTrip();
  if (flags) return -EINVAL;
  return ::rename(real(from).c_str(), real(to).c_str()) == 0 ? 0 : fail();
}

int fsMkdir(const char* path, mode_t mode) {
  roundTrip();
  return ::mkdir(real(path).c_str(), mode) == 0 ? 0 : fail();
}

int fsRmdir(const char* path) {
  roundTrip();
  return ::rmdir(real(path).c_str()) == 0 ? 0 : fail();
}

int fsChmod(const char* path, mode_t mode, fuse_file_info*) {
  roundTrip();
  return ::chmod(real(path).c_str(), mode) == 0 ? 0 : fail();
}

int fsUtimens(const char* path, const timespec tv[2], fuse_file_info* fi) {
  roundTrip();
  int r = fi ? ::futimens(int(fi->fh), tv) : ::utimensat(AT_FDCWD, real(path).c_str(), tv, 0);
  return r == 0 ? 0 : fail();
}

int fsStatfs(const char* path, struct statvfs* st) {
  roundTrip();
  return ::statvfs(real(path).c_str(), st) == 0 ? 0 : fail();
}

// The kernel sends F_GETLK, F_SETLK and F_SETLKW; an unlock of the whole
// file with the owner of a closing descriptor comes through here as well.
int fsLock(const char* path, fuse_file_info* fi, int cmd, struct flock* lk) {
  roundTrip();
  const ino_t ino = inodeOf(fi);
  if (lk->l_type == F_UNLCK && lk->l_start == 0 && (lk->l_len == 0 || lk->l_len == LLONG_MAX) &&
      cmd != F_GETLK) {
    g_owners.drop(ino, fi->lock_owner);
    return 0;
  }
  const int fd = g_owners.fdFor(path, fi, ino);
  if (fd < 0) return fail();
  struct flock fl = *lk;
  fl.l_pid = 0;  // required for OFD locks
  if (cmd == F_GETLK) {
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return fail();
    lk->l_type = fl.l_type;
    if (fl.l_type != F_UNLCK) {
      lk->l_whence = fl.l_whence;
      lk->l_start = fl.l_start;
      lk->l_len = fl.l_len;
      lk->l_pid = fl.l_pid > 0 ? fl.l_pid : 0;
    }
    return 0;
  }
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno == EINTR) continue;
    if (cmd != F_SETLKW || (errno != EAGAIN && errno != EACCES)) return fail();
    // A waiting lock polls, so that an interrupted caller is let go.
    if (fuse_interrupted()) return -EINTR;
    timespec t{0, 200'000};
    nanosleep(&t, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--delay-us=", 0) == 0) {
      g_delayUs = std::atol(a.c_str() + 11);
    } else if (a[0] != '-' && plain.size() < 2 && (i == 1 || std::string(argv[i - 1]) != "-o")) {
      plain.push_back(a);
    } else {
      args.push_back(argv[i]);
    }
  }
  if (plain.size() != 2) {
    std::fprintf(stderr, "usage: %s FOLDER MOUNTPOINT [--delay-us=300] [fuse options]\n", argv[0]);
    return 2;
  }
  char resolved[PATH_MAX];
  if (!::realpath(plain[0].c_str(), resolved)) {
    std::perror(plain[0].c_str());
    return 1;
  }
  g_root = resolved;
  // Sleeps of a fraction of a millisecond need a small timer slack.
  prctl(PR_SET_TIMERSLACK, 1UL);
  // Started by a benchmark: its end, however it comes, unmounts us.
  if (std::getenv("LATENCY_FS_PARENT_DEATH")) prctl(PR_SET_PDEATHSIG, SIGTERM);
  args.push_back(plain[1].data());

  fuse_operations ops{};
  ops.init = fsInit;
  ops.getattr = fsGetattr;
  ops.readdir = fsReaddir;
  ops.open = fsOpen;
  ops.create = fsCreate;
  ops.read = fsRead;
  ops.write = fsWrite;
  ops.flush = fsFlush;
  ops.release = fsRelease;
  ops.fsync = fsFsync;
  ops.truncate = fsTruncate;
  ops.unlink = fsUnlink;
  ops.rename = fsRename;
  ops.mkdir = fsMkdir;
  ops.rmdir = fsRmdir;
  ops.chmod = fsChmod;
  ops.utimens = fsUtimens;
  ops.statfs = fsStatfs;
  ops.lock = fsLock;

  fuse_args fargs = FUSE_ARGS_INIT(int(args.size()), args.data());
  fuse_cmdline_opts opts{};
  if (fuse_parse_cmdline(&fargs, &opts) != 0 || !opts.mountpoint) return 2;
  fuse* fs = fuse_new(&fargs, &ops, sizeof ops, nullptr);
  if (!fs) return 1;
  int rc = 1;
  if (fuse_mount(fs, opts.mountpoint) == 0) {
    fuse_session* se = fuse_get_session(fs);
    if (fuse_set_signal_handlers(se) == 0 && fuse_daemonize(opts.foreground) == 0) {
      // Callers wait on locks in their own threads: one thread each.
      fuse_loop_config* loop = fuse_loop_cfg_create();
      fuse_loop_cfg_set_max_threads(loop, 64);
      rc = fuse_loop_mt(fs, loop) == 0 ? 0 : 1;
      fuse_loop_cfg_destroy(loop);
      fuse_remove_signal_handlers(se);
    }
    fuse_unmount(fs);
  }
  fuse_destroy(fs);
  std::free(opts.mountpoint);
  fuse_opt_free_args(&fargs);
  return rc;
}
