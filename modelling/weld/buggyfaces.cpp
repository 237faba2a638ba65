// Erasing faces that repeat a directed edge, and the degenerate-face rebuild.
#include "modelling/weld/buggyfaces.h"

#include <math.h>    // Required for: fabsf()
#include <stdint.h>  // Required for: uint32_t, uint64_t

#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2, SMALLF3
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear(), MarkDegenerateFaces()

namespace {

// The directed edges met so far, open addressing with linear probing. Keys are
// (from << 32 | to) of vertex indices, so the all-ones word is never a key.
class DirectedEdgeSet {
 public:
  explicit DirectedEdgeSet(size_t keys) {
    size_t n = 16;
    while (n < 2 * keys) n <<= 1;
    slots_.assign(n, kEmpty);
    mask_ = n - 1;
    shift_ = 64;
    for (size_t m = n; m > 1; m >>= 1) --shift_;
  }

  static uint64_t Key(int from, int to) { return (uint64_t)(uint32_t)from << 32 | (uint32_t)to; }

  size_t Slot(uint64_t key) const { return (size_t)((key * 0x9E3779B97F4A7C15ull) >> shift_); }

  void Prefetch(uint64_t key) const { __builtin_prefetch(&slots_[Slot(key)]); }

  // Enters key; true when it was there already.
  bool Seen(uint64_t key) {
    for (size_t s = Slot(key);; s = (s + 1) & mask_) {
      if (slots_[s] == key) return true;
      if (slots_[s] == kEmpty) {
        slots_[s] = key;
        return false;
      }
    }
  }

 private:
  static constexpr uint64_t kEmpty = ~0ull;
  std::vector<uint64_t> slots_;
  size_t mask_;
  int shift_;
};

void ClearFaceMarks(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

void ClearMarks(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  ClearFaceMarks(o);
}

}  // namespace

CObject3D* EraseBuggyFacesObject(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return nullptr;
  const int nf = obj->nFaces;
  CFace* F = obj->Faces;
  DirectedEdgeSet seen((size_t)(nf > 0 ? nf : 0) * 3);
  // A face goes when one of its edges was met before; an edge it holds twice
  // (a face with three equal corners) counts once.
  const int ahead = 8;
  for (int i = 0; i < nf; ++i) {
    if (i + ahead < nf) {
      const CFace& g = F[i + ahead];
      seen.Prefetch(DirectedEdgeSet::Key(g.v0, g.v1));
      seen.Prefetch(DirectedEdgeSet::Key(g.v1, g.v2));
      seen.Prefetch(DirectedEdgeSet::Key(g.v2, g.v0));
    }
    CFace& f = F[i];
    const uint64_t a = DirectedEdgeSet::Key(f.v0, f.v1), b = DirectedEdgeSet::Key(f.v1, f.v2),
                   c = DirectedEdgeSet::Key(f.v2, f.v0);
    bool repeated = seen.Seen(a);
    if (b != a) repeated |= seen.Seen(b);
    if (c != a && c != b) repeated |= seen.Seen(c);
    f.tag = repeated ? 0 : 1;
  }
  CObject3D* r = obj->DuplicateSelected2(1);
  if (!r) r = obj->Duplicate2();
  if (r) ClearFaceMarks(r);
  return r;
}

CObject3D* DEGEN(CObject3D* obj) {
  CObject3D* welded = ConvertLinear(obj, SMALLF, SMALLF2, 1);
  if (!welded) return nullptr;
  CObject3D* b = welded->OptimizeMeshBoolean();
  DeleteObject(welded);
  if (!b) return nullptr;
  ClearMarks(b);
  // The merge gives each group vertices of its own: folds are found by place.
  MarkDegenerateFaces(b, SMALLF, SMALLF2, SMALLF3, true);
  if (CObject3D* kept = b->DuplicateSelected2(0)) {
    DeleteObject(b);
    b = ConvertLinear(kept, SMALLF, SMALLF2, 1);
    DeleteObject(kept);
    if (!b) return nullptr;
  }
  CObject3D* r = b->OptimizeMeshBoolean();
  DeleteObject(b);
  if (!r) return nullptr;
  ClearMarks(r);
  r->Status = obj->Status;
  r->Layer = obj->Layer;
  return r;
}

bool connected(CObject3D* obj, int skip, int face) {
  if (!obj || face < 0 || face >= obj->nFaces) return false;
  const int v = obj->Faces[face].v0;
  for (int i = 0; i < obj->nFaces; ++i) {
    if (i == skip) continue;
    const CFace& f = obj->Faces[i];
    if (f.v0 == v || f.v1 == v || f.v2 == v) return true;
  }
  return false;
}

float absf(float x) { return fabsf(x); }
