/* The category job reduced to the file calls its lock protocol cannot do
 * without, in plain C: a yardstick for the job's own time. */
#ifndef MIN_CALLS_FLOOR_H
#define MIN_CALLS_FLOOR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One item in walking order: its record, whether its code changes, and the
 * bytes the code gets then. */
struct floor_item {
  uint32_t recno;
  int changes;
  char code[16];
};

/* The job: the index walked, the code tables and their indexes consulted,
 * and every item in walking order. */
struct floor_job {
  const char* walk_index;      /* MASTPOS1.ntx */
  const char* code_tables[2];  /* GROUP.dbf, PETAKOD.dbf */
  const char* code_indexes[2]; /* GROUP.ntx, B.ntx */
  const struct floor_item* items;
  size_t count;
};

struct floor_calls {
  uint64_t read, write, lock, unlock;
};

/* Runs the job in `dir` on its table `items` (MASTPOS.dbf): the shared
 * index locks once, the indexes and the code tables read whole in large
 * reads, then for every item lock, read, (write when its code changes,)
 * unlock; at the end the table put on the disk. The code goes at byte `code_offset` of the record, `code_width`
 * bytes. Returns 0, or -1 with errno set. */
int floor_run(const char* dir, const char* items, const struct floor_job* job,
              unsigned code_offset, unsigned code_width, uint64_t lock_base,
              struct floor_calls* calls);

#ifdef __cplusplus
}
#endif

#endif
