// Fuzzes stored bone trees: the first byte picks the record version (or the
// memory form), the rest is the record. A tree that reads is walked, keyed,
// posed, written again and read back, then freed.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "modelling/bones/bonetree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 24)) return 0;
  static const int versions[8] = {0, 1001, 1002, 1003, 1004, 1005, 1006, -1};
  const int version = versions[data[0] & 7];
  CTree* t = new CTree;
  int result;
  if (version < 0) {
    result = t->Read(data + 1, (long long)size - 1, 1006);
  } else {
    CTreeMemory m{data + 1, (long long)size - 1, 0};
    CTreeSource s = TreeSourceFromMemory(&m);
    result = t->Load(&s, version);
    if (m.offset > m.size) abort();
  }
  if (result < -1 || result > 1) abort();
  if (result < 0 && (t->Root || t->Matrices)) abort();
  if (result >= 0) {
    const int n = t->NbEntries();
    if (n > TREE_RECORD_MAX_ENTRIES || t->ValidQel() != 1) abort();
    t->InterpolateKeys(0, 1023, 0.5f);
    t->InterpolateKeysTwoAnim(3, 4, 0.25f, 1000, 7, 0.75f, 0.5f);
    t->Centers();
    t->MatrixPalette();
    if (t->Root) t->Fix(t->Root);
    const long long need = t->StoreSize();
    std::vector<unsigned char> out((size_t)need);
    if (t->Store(out.data()) != need) abort();
    CTree* back = new CTree;
    if (back->Read(out.data(), need, 1006) < 0 || back->NbEntries() != n) abort();
    back->Free();
    back->FreeMatrices();
    delete back;
  }
  t->Free();
  t->FreeMatrices();
  delete t;
  return 0;
}
