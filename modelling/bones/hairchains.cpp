// Hair-like chain motion: drag and return rotations of a bone chain, key by
// key, integrated forwards and backwards through a loop of keys.
#include "modelling/bones/hairchains.h"

#include <math.h>  // Required for: acosf(), isfinite()

#include "modelling/bones/bonetree.h"

namespace {

// The working state of one call; fixed arrays, so the passes allocate nothing.
struct HairChain {
  CTree* tree;
  CNode* parent;
  CNode* bones[HAIR_CHAIN_MAX];
  int count;
  CVector rest[HAIR_CHAIN_MAX];
  CQuaternion accumulated[HAIR_CHAIN_MAX];
  CVector turn[HAIR_CHAIN_MAX];
};

// v / |v|; false when v is too short to give a direction (or not finite).
bool HairUnit(const CVector& v, CVector* out) {
  const float n = v.Norme();
  if (!(n > 1e-20f) || !isfinite(n)) return false;
  *out = v * (1.0f / n);
  return true;
}

// The angle between two unit vectors, the cosine kept inside -1..1.
float HairAngle(const CVector& a, const CVector& b) {
  float c = a.dot(b);
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  return acosf(c);
}

CVector HairPosed(const HairChain& h, const CNode* n) { return n->Pivot * h.tree->Matrices[n->Id]; }

// (a x b) normalised times scale; nothing added when a and b are parallel.
void HairAddTurn(CVector* turn, const CVector& a, const CVector& b, float scale) {
  CVector axis, w;
  axis.cross(a, b);
  if (HairUnit(axis, &w)) *turn += w * scale;
}

// One step from key kp to key k: the accumulated rotations are updated.
void HairStep(HairChain& h, int k, int kp) {
  CTree* t = h.tree;
  const int n = h.count;
  t->ReadKey(kp);
  t->MatrixPalette();
  const CVector A = HairPosed(h, h.bones[0]);
  t->ReadKey(k);
  t->MatrixPalette();
  const CVector V = HairPosed(h, h.bones[0]) - A;
  CVector m;
  const bool moved = HairUnit(V, &m);
  const float L = moved ? V.Norme() : 0.0f;

  for (int i = 0; i < n; ++i) h.bones[i]->Quaternion = h.accumulated[i];
  t->MatrixPalette();
  CVector previous = HairPosed(h, h.parent);
  for (int i = 0; i < n; ++i) {
    const CVector p = HairPosed(h, h.bones[i]);
    CVector& turn = h.turn[i];
    turn.Init(0, 0, 0);
    CVector u, d;
    if (HairUnit(p - previous, &u)) {
      // Drag: the first bone most, the last least.
      if (moved) HairAddTurn(&turn, u, m, -0.3f * L * HairAngle(u, m) * (float)(n - i) / (float)n);
      // Return towards the position at the call.
      if (HairUnit(p - h.rest[i], &d)) HairAddTurn(&turn, u, d, -0.5f * HairAngle(u, d));
    }
    previous = p;
  }

  for (int i = 0; i < n; ++i) {
    const CQuaternion q = h.accumulated[i];
    CQuaternion spin;
    spin.Init(0, h.turn[i].x, h.turn[i].y, h.turn[i].z);
    const CQuaternion dq = HamiltonProduct(spin, q);
    CQuaternion next;
    next.Init(q.s + 0.25f * dq.s, q.x + 0.25f * dq.x, q.y + 0.25f * dq.y, q.z + 0.25f * dq.z);
    const float len = next.Norme();
    if (len > 1e-20f && isfinite(len))
      next.Normalise();
    else
      next = q;
    h.accumulated[i].Slerp(&h.bones[i]->Quaternion, &next, 0.5f);
  }
}

void HairResetAccumulated(HairChain& h) {
  for (int i = 0; i < h.count; ++i) h.accumulated[i].Id();
}

// The bone that lists `child` among its children, null when none does.
CNode* HairParentOf(CNode** table, int count, const CNode* child) {
  for (int id = 0; id < count; ++id) {
    CNode* b = table[id];
    if (!b) continue;
    const int used = b->NbChilds < 0 ? 0 : (b->NbChilds < NODE_CHILD_SLOTS ? b->NbChilds : NODE_CHILD_SLOTS);
    for (int c = 0; c < used; ++c)
      if (b->Childs[c] == child) return b;
  }
  return nullptr;
}

bool HairInChain(const HairChain& h, const CNode* b) {
  for (int i = 0; i < h.count; ++i)
    if (h.bones[i] == b) return true;
  return false;
}

}  // namespace

int AnimateRecursLikeHairs(CTree* tree, int selected, int S, int E) {
  if (!tree || !tree->Root || selected < 0 || selected >= TREE_MAX_IDS) return KEYRANGE_UNCHANGED;
  CNode* table[TREE_MAX_IDS];
  const int entries = tree->Bones(table);
  if (selected >= entries || !table[selected]) return KEYRANGE_UNCHANGED;
  CNode* first = table[selected];
  CNode* parent = HairParentOf(table, entries, first);
  if (!parent) return KEYRANGE_UNCHANGED;
  S = S < 0 ? 0 : (S > NODE_KEYS - 1 ? NODE_KEYS - 1 : S);
  E = E < 0 ? 0 : (E > NODE_KEYS - 1 ? NODE_KEYS - 1 : E);
  if (E <= S) return KEYRANGE_NOTHING;

  HairChain h;
  h.tree = tree;
  h.parent = parent;
  h.count = 0;
  // Each bone's first child in turn; ids the palette cannot hold end the chain.
  for (CNode* b = first; b && h.count < HAIR_CHAIN_MAX;) {
    if (b->Id < 0 || b->Id >= entries || HairInChain(h, b)) break;
    h.bones[h.count++] = b;
    b = b->NbChilds > 0 && b->Childs[0] != tree->Root ? b->Childs[0] : nullptr;
  }

  tree->MatrixPalette();
  for (int i = 0; i < h.count; ++i) h.rest[i] = HairPosed(h, h.bones[i]);
  HairResetAccumulated(h);

  for (int k = S; k < E; ++k) {
    HairStep(h, k, k == S ? E - 1 : k - 1);
    for (int i = 0; i < h.count; ++i) h.bones[i]->KeyQuaternion[k] = h.accumulated[i];
    HairResetAccumulated(h);
  }
  for (int i = 0; i < h.count; ++i) h.bones[i]->Quaternion.Id();

  for (int k = E - 1; k >= S; --k) {
    HairStep(h, k, k == E - 1 ? S : k + 1);
    for (int i = 0; i < h.count; ++i) {
      const CQuaternion forward = h.bones[i]->KeyQuaternion[k];
      h.bones[i]->KeyQuaternion[k].Slerp(&forward, &h.accumulated[i], 0.5f);
    }
    HairResetAccumulated(h);
  }
  return KEYRANGE_DONE;
}
