// A chain of bones for the harnesses' skinned objects: bone i (ids as given)
// pivots at (0, step i, 0) under bone i - 1, each with four keys turning it
// degrees k about z at key k.
#pragma once

#include <vector>

#include "modelling/bones/bonetree.h"

inline CTree* FuzzKeyChain(const std::vector<int>& ids, float step, float degrees) {
  CTree* t = new CTree;
  CNode* prev = nullptr;
  for (size_t i = 0; i < ids.size(); i++) {
    CNode* n = new CNode(prev, ids[i]);
    if (prev) prev->Add(n);
    n->Pivot.Init(0, step * float(i), 0);
    n->Scale.Init(1, 1, 1);
    for (int k = 0; k < 4; k++) {
      n->KeyScale[k].Init(1, 1, 1);
      n->KeyEuler[k].Init(0, 0, degrees * float(k));
      n->KeyTranslate[k].Init(0, 0, 0);
      n->KeyQuaternion[k].Id();
    }
    if (!prev) t->Root = n;
    prev = n;
  }
  t->NbEntriesCache = -1;
  return t;
}
