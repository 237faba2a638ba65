// The trees' random source over the built-in table.
#include "world/random.h"

#include "foundation/random.h"  // Required for: FILE_RAND

namespace {

struct ValueTable {
  unsigned int v[RANDOM_VALUES];
};

ValueTable MakeTable() {
  ValueTable t;
  for (int k = 0; k < RANDOM_VALUES; ++k) t.v[k] = (unsigned int)FILE_RAND[1500 + k];
  return t;
}

const ValueTable& Table() {
  static const ValueTable table = MakeTable();
  return table;
}

}  // namespace

const unsigned int* const FILE_random_values = Table().v;
const int SIZE_random_values = RANDOM_VALUES * 4;

CRandomManager::CRandomManager(int, int n) {
  if (n < 1) n = 1;
  values = new unsigned int[n];
  const int table = SIZE_random_values / 4;
  for (int i = 0; i < n; ++i) values[i] = Table().v[i % table];
  count = n;
  index = 0;
}

CRandomManager::~CRandomManager() {
  delete[] values;
  values = nullptr;
  count = 0;
}

void CRandomManager::init(int seed) {
  if (count <= 0) return;
  int i = seed % count;
  if (i < 0) i += count;
  index = i;
}

unsigned int CRandomManager::getRand() {
  if (count <= 0) return 0;
  const unsigned int v = values[index];
  index = (index + 1) % count;
  return v;
}

unsigned int CRandomManager::getRaw10() {
  if (count <= 0) return 0;
  const unsigned int v = values[index];
  index = (index + 10) % count;
  return v;
}

int CRandomManager::getRand(int n) {
  const unsigned int v = getRaw10();
  if (n <= 0) return 0;
  return (int)(v % (2u * (unsigned int)n)) - n;
}

CRandomManager hazard(0, RANDOM_VALUES);
