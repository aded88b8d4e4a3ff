/* The category job's passes reduced to the file calls the lock protocol
 * cannot do without, in plain C: a yardstick for the job's own time. */
#ifndef MIN_CALLS_FLOOR_H
#define MIN_CALLS_FLOOR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One item a pass changes: its record and the bytes its code gets. */
struct floor_change {
  uint32_t recno;
  char code[16];
};

/* One pass: the index walked, the code table and its index consulted, and
 * the changes in walking order. */
struct floor_pass {
  const char* walk_index;  /* MASTPOS1.ntx */
  const char* code_table;  /* GROUP.dbf or PETAKOD.dbf */
  const char* code_index;  /* GROUP.ntx or B.ntx */
  const struct floor_change* changes;
  size_t count;
};

struct floor_calls {
  uint64_t read, write, lock, unlock;
};

/* Runs the passes in `dir` on its table `items` (MASTPOS.dbf): per pass, the
 * shared index locks once, the two indexes and the two tables read whole in
 * large reads, then lock, read, write, unlock for every change. The code
 * goes at byte `code_offset` of the record, `code_width` bytes. Returns 0,
 * or -1 with errno set. */
int floor_run(const char* dir, const char* items, const struct floor_pass* passes, size_t npasses,
              unsigned code_offset, unsigned code_width, uint64_t lock_base,
              struct floor_calls* calls);

#ifdef __cplusplus
}
#endif

#endif
