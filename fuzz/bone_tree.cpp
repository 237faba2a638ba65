// Fuzzes stored bone trees: the first byte picks the record version (or the
// memory form), the rest is the record. A tree that reads is walked, keyed,
// posed, written again and read back; then its whole keys are reset, added,
// folded and copied and one rigid-body step runs, with key numbers from the
// record's last bytes (inside and outside 0..1023); then it is freed. Every
// bone's depth, walked up through Prev as the depth query walks it, is its
// depth down from the root, and below the tree's count.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "modelling/bones/bonetree.h"
#include "modelling/bones/keycopy.h"
#include "modelling/bones/keyroutines.h"
#include "modelling/bones/physictree.h"

namespace {

// A key number from two bytes: mostly inside the keys, sometimes past either end.
int KeyNumber(uint8_t a, uint8_t b) {
  const int v = (a << 8) | b;
  return (v & 0x8000) ? int(int16_t(v)) : v % 1100 - 38;
}

// Whether every id below the tree's count holds a bone.
bool NoGap(CTree* t, int n) {
  for (int i = 0; i < n; ++i) {
    CNode* node = nullptr;
    t->GetNodeById(t->Root, &node, i);
    if (!node) return false;
  }
  return true;
}

// The bones below node at depth d: each child's Prev is node, and the walk up
// from it reaches the root in d + 1 steps.
void Depths(const CTree* t, const CNode* node, int d, int n) {
  if (d >= n) abort();
  int up = 0;
  for (const CNode* p = node; p != t->Root; p = p->Prev) {
    if (!p || ++up > n) abort();
  }
  if (up != d) abort();
  if (node->NbChilds < 0 || node->NbChilds > NODE_MAX_CHILDS) abort();
  for (int k = 0; k < node->NbChilds; ++k) {
    const CNode* c = node->Childs[k];
    if (!c || c->Prev != node) abort();
    Depths(t, c, d + 1, n);
  }
}

void KeysAndStep(CTree* t, const uint8_t* data, size_t size) {
  const uint8_t* e = data + size;
  const int k = KeyNumber(e[-1], e[-2]), from = KeyNumber(e[-3], e[-4]);
  const bool kIn = k >= 0 && k < NODE_KEYS, fromIn = from >= 0 && from < NODE_KEYS;
  if (ResetKey(t, k) && !kIn) abort();
  if (AddKey(t, k, from) && !(kIn && fromIn)) abort();
  if (QuatsKey(t, from) && !fromIn) abort();
  if (EulersKey(t, k) && !kIn) abort();
  if (CopyKeysLen(t, k, t, from, int(int8_t(e[-5]))) < 0) abort();
  int n = 0;
  if (t->Root) t->GetNbEntries(t->Root, &n);
  const int r = CalculatePhysicBonesTree(t, k, from, CVector{0.1f, 0, 0}, 0.05f, e[-6] & 3, 1.0f, 1.0f,
                                         CVector{0, 0.1f, 0});
  if (!kIn || !fromIn) {
    if (r != PHYSIC_TREE_BAD_KEY) abort();
  } else if (!t->Root) {
    if (r != PHYSIC_TREE_DONE) abort();
  } else if (n > PHYSIC_TREE_NODES) {
    if (r != PHYSIC_TREE_TOO_LARGE) abort();
  } else if (r != (NoGap(t, n) ? PHYSIC_TREE_DONE : PHYSIC_TREE_GAP)) {
    abort();
  }
}

}  // namespace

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
    if (t->Root) Depths(t, t->Root, 0, n);
    const long long need = t->StoreSize();
    std::vector<unsigned char> out((size_t)need);
    if (t->Store(out.data()) != need) abort();
    CTree* back = new CTree;
    if (back->Read(out.data(), need, 1006) < 0 || back->NbEntries() != n) abort();
    back->Free();
    back->FreeMatrices();
    delete back;
    if (size >= 7) KeysAndStep(t, data, size);
  }
  t->Free();
  t->FreeMatrices();
  delete t;
  return 0;
}
