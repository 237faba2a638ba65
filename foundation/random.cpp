// The random table, computed at compile time from the generator's rule.
#include "foundation/random.h"

#include <sched.h>  // Required for: sched_yield()

namespace {

struct RandomTable {
  int values[FILE_RAND_SIZE];
};

constexpr RandomTable MakeRandomTable() {
  RandomTable t{};
  unsigned state = 1;
  for (int i = 0; i < FILE_RAND_SIZE; ++i) {
    state = state * 214013u + 2531011u;
    t.values[i] = (int)((state >> 16) & 0x7FFF);
  }
  return t;
}

constexpr RandomTable kRandomTable = MakeRandomTable();

}  // namespace

const int* const FILE_RAND = kRandomTable.values;
int SIZE_RAND = FILE_RAND_SIZE;
int pos_RAND = 0;

int staticrandom() {
  // Masking keeps a cursor set out of range by a caller inside the table.
  unsigned i = (unsigned)pos_RAND & (FILE_RAND_SIZE - 1);
  pos_RAND = (int)((i + 1) & (FILE_RAND_SIZE - 1));
  return FILE_RAND[i];
}

void initrandom() { pos_RAND = 0; }

int VMYIELD() { return sched_yield(); }
