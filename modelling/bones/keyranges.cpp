// Mini player range commands over the key frames of a bone tree.
#include "modelling/bones/keyranges.h"

#include <string.h>  // Required for: memmove()

#include <vector>

#include "modelling/bones/bonetree.h"

namespace {

struct MiniplayFrame {
  CVector e;
  CQuaternion q;
  CVector t;
};

int MiniplayClampKey(int k) { return k < 0 ? 0 : (k > NODE_KEYS - 1 ? NODE_KEYS - 1 : k); }

MiniplayFrame MiniplayGet(const CNode* n, int k) { return {n->KeyEuler[k], n->KeyQuaternion[k], n->KeyTranslate[k]}; }

void MiniplayPut(CNode* n, int k, const MiniplayFrame& f) {
  if (k < 0 || k >= NODE_KEYS) return;
  n->KeyEuler[k] = f.e;
  n->KeyQuaternion[k] = f.q;
  n->KeyTranslate[k] = f.t;
}

// Calls work(bone) for every bone of the tree in id order.
template <typename Work>
void MiniplayEachBone(CTree* tree, Work work) {
  CNode* table[TREE_MAX_IDS];
  const int count = tree->Bones(table);
  for (int id = 0; id < count; ++id)
    if (table[id]) work(table[id]);
}

}  // namespace

const char* KeyRangeMessage(int result) {
  switch (result) {
    case KEYRANGE_NOTHING: return "There is nothing to do with your selection.";
    case KEYRANGE_NO_TREE: return "Must be in edition Bones Tree.";
    case KEYRANGE_INVALID_RANGE: return "You must select a valid range from Start/End.";
    default: return nullptr;
  }
}

int MiniplayCrop(CTree* tree, int S, int E, int K) {
  if (!tree || !tree->Root) return KEYRANGE_UNCHANGED;
  S = MiniplayClampKey(S);
  E = MiniplayClampKey(E);
  K = MiniplayClampKey(K);
  if (S >= E) return KEYRANGE_NOTHING;
  const int n = 2 * E - S < NODE_KEYS ? E - S : NODE_KEYS - E;
  // Sources lie after their targets: increasing order reads each before it is written.
  MiniplayEachBone(tree, [&](CNode* b) {
    for (int i = 0; i < n; ++i) MiniplayPut(b, S + i, MiniplayGet(b, E + i));
  });
  tree->ReadKey(K);
  return KEYRANGE_DONE;
}

int MiniplayMove(CTree* tree, int S, int E, int K) {
  if (!tree || !tree->Root) return KEYRANGE_UNCHANGED;
  S = MiniplayClampKey(S);
  E = MiniplayClampKey(E);
  K = MiniplayClampKey(K);
  if (S >= E) return KEYRANGE_NOTHING;
  int n = E - S;
  if (K + n > NODE_KEYS) n = NODE_KEYS - K;
  // memmove copies as if through a buffer, so overlapping stretches do not smear.
  MiniplayEachBone(tree, [&](CNode* b) {
    memmove(&b->KeyEuler[K], &b->KeyEuler[S], sizeof(CVector) * n);
    memmove(&b->KeyQuaternion[K], &b->KeyQuaternion[S], sizeof(CQuaternion) * n);
    memmove(&b->KeyTranslate[K], &b->KeyTranslate[S], sizeof(CVector) * n);
  });
  tree->ReadKey(K);
  return KEYRANGE_DONE;
}

int MiniplaySaveToXml(int S, int E, MiniplayXmlRange* out) {
  S = MiniplayClampKey(S);
  E = MiniplayClampKey(E);
  if (S >= E) return KEYRANGE_NOTHING;
  if (out) *out = {S, E, 8};
  return KEYRANGE_DONE;
}

int MiniplayCopyKeys(CTree* tree, int start, int end, int K) {
  if (!tree || !tree->Root) return KEYRANGE_UNCHANGED;
  start = MiniplayClampKey(start);
  end = MiniplayClampKey(end);
  K = MiniplayClampKey(K);
  if (end < start) return KEYRANGE_UNCHANGED;
  MiniplayEachBone(tree, [&](CNode* b) {
    for (int i = 0; start + i <= end && K + i < NODE_KEYS; ++i) {
      b->KeyEuler[K + i] = b->KeyEuler[start + i];
      b->KeyQuaternion[K + i] = b->KeyQuaternion[start + i];
      b->KeyTranslate[K + i] = b->KeyTranslate[start + i];
      b->KeyScale[K + i] = b->KeyScale[start + i];
    }
  });
  return KEYRANGE_DONE;
}

int MiniplayAnimTimes(CTree* tree, int S, int E, int K, int times) {
  if (!tree || !tree->Root || times < 2 || times > 4) return KEYRANGE_UNCHANGED;
  S = MiniplayClampKey(S);
  E = MiniplayClampKey(E);
  K = MiniplayClampKey(K);
  if (S >= E) return KEYRANGE_NOTHING;
  // Weights of a and b and the slerp parameter of each key between two frames.
  struct Between {
    float wa, wb, scale, t;
  };
  static const Between between[3][3] = {
      {{1, 1, 0.5f, 0.5f}},
      {{2, 1, 0.33333334f, 0.333f}, {1, 2, 0.33333334f, 0.666f}},
      {{3, 1, 0.25f, 0.25f}, {1, 1, 0.5f, 0.5f}, {1, 3, 0.25f, 0.75f}},
  };
  const Between* row = between[times - 2];
  const int n = E - S + 1;
  std::vector<MiniplayFrame> copy(n);
  MiniplayEachBone(tree, [&](CNode* b) {
    for (int i = 0; i < n; ++i) copy[i] = MiniplayGet(b, S + i);
    for (int i = 0; i < n; ++i) {
      const int at = K + times * i;
      if (at >= NODE_KEYS) break;
      MiniplayPut(b, at, copy[i]);
      if (i == n - 1) break;
      const MiniplayFrame& a = copy[i];
      const MiniplayFrame& c = copy[i + 1];
      for (int j = 1; j < times; ++j) {
        const Between& w = row[j - 1];
        MiniplayFrame f;
        f.e = (a.e * w.wa + c.e * w.wb) * w.scale;
        f.t = (a.t * w.wa + c.t * w.wb) * w.scale;
        f.q.Slerp(&a.q, &c.q, w.t);
        MiniplayPut(b, at + j, f);
      }
    }
  });
  return KEYRANGE_DONE;
}

int MiniplayAnimSymetry(CTree* tree, int S, int E, int K, int axis) {
  if (!tree || !tree->Root || (axis != 0 && axis != 2)) return KEYRANGE_UNCHANGED;
  S = MiniplayClampKey(S);
  E = MiniplayClampKey(E);
  K = MiniplayClampKey(K);
  if (S >= E) return KEYRANGE_NOTHING;
  const int n = E - S + 1;
  std::vector<MiniplayFrame> copy(n);
  MiniplayEachBone(tree, [&](CNode* b) {
    for (int i = 0; i < n; ++i) {
      MiniplayFrame f = MiniplayGet(b, S + i);
      if (!b->Prev) f.e.y = -f.e.y;
      if (axis == 0)
        f.t.x = -f.t.x;
      else
        f.t.z = -f.t.z;
      copy[i] = f;
    }
    for (int i = 0; i < n && K + i < NODE_KEYS; ++i) MiniplayPut(b, K + i, copy[i]);
  });
  return KEYRANGE_DONE;
}

int MiniplayLessAmplitude(CTree* tree, int S, int E, int K, bool half) {
  if (!tree || !tree->Root) return KEYRANGE_UNCHANGED;
  S = MiniplayClampKey(S);
  E = MiniplayClampKey(E);
  K = MiniplayClampKey(K);
  if (S >= E) return KEYRANGE_NOTHING;
  tree->Fix2Quats();
  const float t = half ? 0.5f : 0.25f;
  CQuaternion identity;
  identity.Id();
  MiniplayEachBone(tree, [&](CNode* b) {
    for (int k = S; k < E; ++k) {
      const CQuaternion q = b->KeyQuaternion[k];
      b->KeyQuaternion[k].Slerp(&q, &identity, t);
    }
  });
  tree->ReadKey(K);
  return KEYRANGE_DONE;
}

int MiniplayRepeat(CTree* tree, int selected, int S, int E, int K, int copies, bool full) {
  if (!tree || !tree->Root) return KEYRANGE_NO_TREE;
  S = MiniplayClampKey(S);
  E = MiniplayClampKey(E);
  K = MiniplayClampKey(K);
  if (E - S < 1) return KEYRANGE_INVALID_RANGE;
  if (copies < 1 || copies > 3) return KEYRANGE_UNCHANGED;
  const int n = E - S;
  auto repeat = [&](CNode* b) {
    // In place and in increasing order: a target inside the source reads keys
    // already written.
    for (int j = 0; j < copies; ++j)
      for (int i = 0; i < n; ++i) {
        const int at = K + j * n + i;
        if (at >= NODE_KEYS) return;
        MiniplayPut(b, at, MiniplayGet(b, S + i));
      }
  };
  if (full) {
    MiniplayEachBone(tree, repeat);
  } else {
    CNode* bone = nullptr;
    if (selected >= 0 && selected < TREE_MAX_IDS) tree->GetNodeById(tree->Root, &bone, selected);
    if (!bone) return KEYRANGE_UNCHANGED;
    repeat(bone);
  }
  tree->ReadKey(K);
  return KEYRANGE_DONE;
}
