// Key copy between two bone trees, bones matched by Id.
#include "modelling/bones/keycopy.h"

#include <string.h>  // Required for: memmove

#include <vector>

#include "modelling/bones/bonetree.h"

int CopyKeysLen(CTree* dst, int dstKey, CTree* src, int srcKey, int length) {
  if (!dst || !src || !dst->Root || !src->Root) return 0;
  if (length < 0) length = NODE_KEYS - (dstKey > srcKey ? dstKey : srcKey);
  // The run j from first to last - 1 keeps both dstKey + j and srcKey + j in 0..1023.
  long long first = 0, last = length;
  if (-(long long)dstKey > first) first = -(long long)dstKey;
  if (-(long long)srcKey > first) first = -(long long)srcKey;
  if ((long long)NODE_KEYS - dstKey < last) last = (long long)NODE_KEYS - dstKey;
  if ((long long)NODE_KEYS - srcKey < last) last = (long long)NODE_KEYS - srcKey;
  if (last <= first) return 0;
  const int d = (int)(dstKey + first), s = (int)(srcKey + first), n = (int)(last - first);

  std::vector<CNode*> to(TREE_MAX_IDS), from(TREE_MAX_IDS);
  const int nd = dst->Bones(to.data());
  const int ns = src->Bones(from.data());
  const int count = nd < ns ? nd : ns;
  int written = 0;
  for (int id = 0; id < count; ++id) {
    CNode* a = to[id];
    CNode* b = from[id];
    if (!a || !b) continue;
    // memmove: the source and destination runs may overlap when a is b.
    memmove(&a->KeyQuaternion[d], &b->KeyQuaternion[s], sizeof(CQuaternion) * n);
    memmove(&a->KeyEuler[d], &b->KeyEuler[s], sizeof(CVector) * n);
    memmove(&a->KeyTranslate[d], &b->KeyTranslate[s], sizeof(CVector) * n);
    memmove(&a->KeyScale[d], &b->KeyScale[s], sizeof(CVector) * n);
    ++written;
  }
  return written;
}
