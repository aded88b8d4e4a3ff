/*
 * Replays the least set of file calls of the category job's lock protocol with raw POSIX calls,
 * counting each one in floor_calls. floor_run opens the item table, the walk index, both code
 * tables and both code indexes. It share-locks the three indexes on one byte at lock_base and
 * reads them in large reads. Then, for each item in order, it takes a non-blocking write lock at
 * lock_base plus the record number, reads the record, writes the code only when changes is set,
 * and releases the lock. It ends by unlocking the indexes and syncing the table; _GNU_SOURCE
 * exposes the F_OFD_SETLK and F_OFD_SETLKW locks.
 */
#define _GNU_SOURCE
#include "min_calls_floor.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBulkBytes = 256 * 1024 };

/* Locks or unlocks the single byte at `at`. The call is counted before it is made, so a failed
   attempt still counts. EINTR is retried; any other error returns -1, which under F_OFD_SETLK
   includes a conflicting lock. */
static int range_lock(int fd, short type, int cmd, uint64_t at, struct floor_calls* c) {
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = (off_t)at;
  fl.l_len = 1;
  if (type == F_UNLCK)
    ++c->unlock;
  else
    ++c->lock;
  while (fcntl(fd, cmd, &fl) != 0)
    if (errno != EINTR) return -1;
  return 0;
}

/* The whole file, front to back, in large reads. */
static int read_whole(int fd, char* buf, struct floor_calls* c) {
  /* Stops at the first short read, so a file of exactly 512 KiB takes three reads, the last one
     returning 0. */
  for (off_t at = 0;; ) {
    ssize_t n = pread(fd, buf, kBulkBytes, at);
    ++c->read;
    if (n < 0) return -1;
    if (n < kBulkBytes) return 0;
    at += n;
  }
}

/* The records a table counts, in large reads after its header. */
static int read_records(int fd, char* buf, struct floor_calls* c) {
  unsigned char h[12];
  if (pread(fd, h, sizeof h, 0) != (ssize_t)sizeof h) return -1;
  ++c->read;
  /* The top byte is widened before the 24-bit shift so it cannot reach int's sign bit. Bytes past
     the last counted record are never read. */
  const uint64_t count = h[4] | h[5] << 8 | h[6] << 16 | (uint64_t)h[7] << 24;
  const uint64_t header = h[8] | h[9] << 8, length = h[10] | h[11] << 8;
  const uint64_t end = header + count * length;
  for (uint64_t at = header; at < end; at += kBulkBytes) {
    const size_t want = end - at < kBulkBytes ? (size_t)(end - at) : kBulkBytes;
    if (pread(fd, buf, want, (off_t)at) != (ssize_t)want) return -1;
    ++c->read;
  }
  return 0;
}

/* A path that snprintf had to truncate is reported as ENAMETOOLONG rather than opening the wrong
   file. Every file is opened read-write. */
static int open_in(const char* dir, const char* name) {
  char path[4096];
  if ((size_t)snprintf(path, sizeof path, "%s/%s", dir, name) >= sizeof path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return open(path, O_RDWR | O_CLOEXEC);
}

int floor_run(const char* dir, const char* items, const struct floor_job* job,
              unsigned code_offset, unsigned code_width, uint64_t lock_base,
              struct floor_calls* c) {
  memset(c, 0, sizeof *c);
  int fds[5] = {-1, -1, -1, -1, -1};
  const char* names[5] = {items, job->walk_index, job->code_tables[0], job->code_tables[1],
                          job->code_indexes[0]};
  int code_index2 = -1;
  char* buf = malloc(kBulkBytes);
  char* record = NULL;
  int rc = -1;
  unsigned char h[12];
  for (int i = 0; i < 5; ++i)
    if ((fds[i] = open_in(dir, names[i])) < 0) goto done;
  if ((code_index2 = open_in(dir, job->code_indexes[1])) < 0) goto done;
  const int table = fds[0];
  if (!buf || pread(table, h, sizeof h, 0) != (ssize_t)sizeof h) goto done;
  ++c->read;
  const uint64_t header = h[8] | h[9] << 8, length = h[10] | h[11] << 8;
  /* The code field must lie inside one record before any copy into it. */
  if (code_offset + code_width > length || !(record = malloc(length))) goto done;
  if (range_lock(fds[1], F_RDLCK, F_OFD_SETLKW, lock_base, c) ||
      range_lock(fds[4], F_RDLCK, F_OFD_SETLKW, lock_base, c) ||
      range_lock(code_index2, F_RDLCK, F_OFD_SETLKW, lock_base, c))
    goto done;
  if (read_whole(fds[1], buf, c) || read_records(fds[2], buf, c) ||
      read_records(fds[3], buf, c) || read_whole(fds[4], buf, c) ||
      read_whole(code_index2, buf, c))
    goto done;
  for (size_t i = 0; i < job->count; ++i) {
    const struct floor_item* it = &job->items[i];
    /* Record numbers are 1-based: recno 3 with header 300 and length 100 sits at byte 500. */
    const off_t at = (off_t)(header + (uint64_t)(it->recno - 1) * length);
    if (range_lock(table, F_WRLCK, F_OFD_SETLK, lock_base + it->recno, c)) goto done;
    ++c->read;
    if (pread(table, record, length, at) != (ssize_t)length) goto done;
    if (it->changes) {
      memcpy(record + code_offset, it->code, code_width);
      ++c->write;
      if (pwrite(table, record, length, at) != (ssize_t)length) goto done;
    }
    if (range_lock(table, F_UNLCK, F_OFD_SETLK, lock_base + it->recno, c)) goto done;
  }
  if (range_lock(fds[1], F_UNLCK, F_OFD_SETLK, lock_base, c) ||
      range_lock(fds[4], F_UNLCK, F_OFD_SETLK, lock_base, c) ||
      range_lock(code_index2, F_UNLCK, F_OFD_SETLK, lock_base, c))
    goto done;
  /* The job ends by putting its changes on the disk. */
  if (fsync(table) != 0) goto done;
  rc = 0;
/* Every exit comes here. Descriptors still at -1 are skipped, free of a null pointer does nothing,
   and rc stays -1 unless every step succeeded. */
done:
  for (int i = 0; i < 5; ++i)
    if (fds[i] >= 0) close(fds[i]);
  if (code_index2 >= 0) close(code_index2);
  free(record);
  free(buf);
  return rc;
}
