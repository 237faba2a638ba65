// Bone index repair: nearest bones, then the bones of neighbours in the
// height order, until a pass repairs nothing.
#include "modelling/bones/sanitizer.h"

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

const float kFar = 10000000.0f;

float SanitizerDistance2(const CVector& a, const CVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// The nearest bone of a vertex: the lowest number wins a tie; none (-1, kFar)
// when no bone lies below kFar.
struct SanitizerNearest {
  int bone = -1;
  float d = kFar;
  bool known = false;
};

}  // namespace

void Sanitizer(CObject3D* obj, CTree* tree) {
  if (!obj || !tree || !tree->Root || !obj->Vertices || obj->nVertices <= 0) return;
  std::vector<CNode*> table(TREE_MAX_IDS, nullptr);
  const int n = tree->Bones(table.data());
  if (n <= 0) return;

  const int w = obj->ReorderY();
  const int nv = obj->nVertices;
  CVertex* V = obj->Vertices;
  const long long reach = w > 0 ? 2LL * w : 0;
  auto valid = [n](unsigned short b) { return b < n; };

  // Filled for a vertex on its first visit: its bone distances do not change
  // between passes, so each vertex computes its n distances once.
  std::vector<SanitizerNearest> nearest;
  bool repaired = true;
  while (repaired) {
    repaired = false;
    for (int i = 0; i < nv; ++i) {
      CVertex& v = V[i];
      unsigned short b[4];
      GetBoneIndices(v, b);
      if (!valid(b[0])) {
        if (nearest.empty()) nearest.resize(nv);
        SanitizerNearest& near = nearest[i];
        if (!near.known) {
          for (int k = 0; k < n; ++k) {
            if (!table[k]) continue;
            const float d = SanitizerDistance2(table[k]->Pivot, v.Stok);
            if (d < near.d) near.d = d, near.bone = k;
          }
          near.known = true;
        }
        int bone = near.bone;
        float d = near.d;
        const long long lo = i - reach < 0 ? 0 : i - reach;
        const long long hi = i + reach < nv ? i + reach : nv;
        for (long long k = lo; k < hi; ++k) {
          const unsigned short other = BoneIndex(V[k], 0);
          if (!valid(other)) continue;
          const float e = SanitizerDistance2(V[k].Stok, v.Stok);
          if (e < d) d = e, bone = other;
        }
        if (bone < 0) continue;  // nothing reaches it in this pass
        b[0] = (unsigned short)bone;
        repaired = true;
      }
      for (int k = 1; k < 4; ++k)
        if (!valid(b[k])) b[k] = b[0];
      SetBoneIndices(v, b);
    }
  }
}
