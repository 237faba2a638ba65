// Doubled-surface selections. The sample segments of a face are tested only
// against the faces that a box tree finds in the prism the segments sweep and
// whose normal is turned back; a face is settled at its first sample without
// a hit. The verdicts are those of a scan of every face.
#include "modelling/select/doubles.h"

#include <math.h>  // Required for: fminf(), fmaxf(), fabsf(), NAN

#include <algorithm>  // Required for: std::fill()
#include <memory>     // Required for: std::unique_ptr
#include <vector>

#include "mesh/booleans/boxtree.h"
#include "mesh/object/object3d.h"
#include "modelling/raster/depth.h"  // Required for: TriZ
#include "modelling/weld/weld.h"     // Required for: ConvertLinear

namespace {

bool Usable(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 && AllFaceCornersValid(*o); }

void Widen(CBox& b, const CVector& p) {
  const float v[3] = {p.x, p.y, p.z};
  for (int k = 0; k < 3; ++k) b.lo[k] = fminf(b.lo[k], v[k]), b.hi[k] = fmaxf(b.hi[k], v[k]);
}

// Grows a box a little so that rounding in the segment test cannot reach
// outside it.
void Pad(CBox& b) {
  float m = 1.0f;
  for (int k = 0; k < 3; ++k) m = fmaxf(m, fmaxf(fabsf(b.lo[k]), fabsf(b.hi[k])));
  const float pad = 1e-4f * m;
  for (int k = 0; k < 3; ++k) b.lo[k] -= pad, b.hi[k] += pad;
}

CBox Empty() { return CBox{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}}; }

bool Meets(const CBox& a, const CBox& b) { return CBoxTree::Meets(a, b.lo, b.hi); }

// The selections of the copy's faces go back to the object's faces through
// the index each face carried in nLV; the faces' own nLV is given back.
class SpareIndex {
 public:
  explicit SpareIndex(CObject3D* o) : o_(o), n_(o->nFaces), kept_((size_t)n_) {
    for (int i = 0; i < n_; ++i) kept_[(size_t)i] = o->Faces[i].nLV, o->Faces[i].nLV = i;
  }
  // After the weld (which may reorder or drop the object's faces).
  void Locate() {
    at_.assign((size_t)n_, -1);
    for (int p = 0; p < o_->nFaces; ++p) {
      const int s = o_->Faces[p].nLV;
      if (s >= 0 && s < n_) at_[(size_t)s] = p;
    }
  }
  // The object face a copy face came from, or -1.
  int Source(const CFace& c) const { return c.nLV >= 0 && c.nLV < n_ ? at_[(size_t)c.nLV] : -1; }
  ~SpareIndex() {
    for (int p = 0; p < o_->nFaces; ++p) {
      const int s = o_->Faces[p].nLV;
      o_->Faces[p].nLV = s >= 0 && s < n_ ? kept_[(size_t)s] : 0;
    }
  }

 private:
  CObject3D* o_;
  int n_;
  std::vector<int> kept_, at_;
};

}  // namespace

void SelectView(CObject3D* obj, CMatrix M, float sign) {
  if (!Usable(obj)) return;
  const int size = 2048;
  const size_t cells = (size_t)size * size;
  std::unique_ptr<float[]> raster(new float[cells]);
  CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;
  CVector mn{1e7f, 1e7f, 1e7f}, mx{-1e7f, -1e7f, -1e7f};
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& t = V[i].Calc = V[i].Stok * M;
    mn.x = fminf(mn.x, t.x), mn.y = fminf(mn.y, t.y), mn.z = fminf(mn.z, t.z);
    mx.x = fmaxf(mx.x, t.x), mx.y = fmaxf(mx.y, t.y), mx.z = fmaxf(mx.z, t.z);
  }
  for (int i = 0; i < obj->nFaces; ++i) F[i].NormCalc = F[i].Norm * M;
  std::fill(raster.get(), raster.get() + cells, mx.y);
  // Without extent across an axis every column (row) is NaN: no face covers a
  // pixel.
  const float ex = mx.x - mn.x, ez = mx.z - mn.z;
  const float sx = ex > 0.0f ? 2047.0f * (1.0f / ex) : NAN, sz = ez > 0.0f ? 2047.0f * (1.0f / ez) : NAN;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = F[i];
    for (int v : {f.v0, f.v1, f.v2}) {
      const CVector& t = V[v].Calc;
      V[v].Stok0 = CVector{(t.x - mn.x) * sx, (t.z - mn.z) * sz, t.y};
    }
    TriZ(V[f.v0].Stok0, V[f.v1].Stok0, V[f.v2].Stok0, raster.get(), size, TRIZ_WRITE, sign);
  }
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = F[i];
    if (!(f.NormCalc.y * sign < -0.5f)) continue;
    if (!TriZ(V[f.v0].Stok0, V[f.v1].Stok0, V[f.v2].Stok0, raster.get(), size, TRIZ_MOSTLY, sign)) f.tag = 1;
  }
}

void SelectDoublonsDiscrim(CObject3D* obj, float) {
  if (!Usable(obj)) return;
  const float r = obj->CalculateRadius();
  obj->Calculate();
  obj->SetFaces();
  const float L = 0.1f * r;
  CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;
  const int nf = obj->nFaces;
  std::vector<CBox> boxes((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    CBox& b = boxes[(size_t)i] = Empty();
    for (int v : {F[i].v0, F[i].v1, F[i].v2}) Widen(b, V[v].Calc);
    Pad(b);
  }
  CBoxTree tree;
  tree.Build(boxes);
  std::vector<int> near;
  for (int i = 0; i < nf; ++i) {
    CFace& f = F[i];
    const CVector A = V[f.v0].Calc, B = V[f.v1].Calc, C = V[f.v2].Calc, N = f.NormCalc;
    // The prism the segments sweep: the face moved by SMALLF and by SMALLF + L
    // along N.
    CBox sweep = Empty();
    for (const CVector& p : {A, B, C}) {
      Widen(sweep, p + N * SMALLF);
      Widen(sweep, p + N * SMALLF + N * L);
    }
    Pad(sweep);
    near.clear();
    tree.Query(sweep.lo, sweep.hi, [&](int l) {
      if (F[l].NormCalc.dot(N) < 0.0f) near.push_back(l);
    });
    bool all = !near.empty();
    for (int k = 1; k <= 7 && all; ++k) {
      const float t = (float)k / 8.0f;
      for (int j = 1; j <= 7 && all; ++j) {
        const float u = (float)j / 8.0f;
        const CVector P = A + (B - A) * t + (C - B) * (u * t);
        CVector a = P + N * SMALLF;
        CVector b = a + N * L;
        CBox seg = Empty();
        Widen(seg, a);
        Widen(seg, b);
        bool hit = false;
        for (int l : near) {
          if (!Meets(boxes[(size_t)l], seg)) continue;
          if ((hit = obj->IntersectFace(a, b, &F[l]))) break;
        }
        all = hit;
      }
    }
    f.tag2 = all ? 1 : 0;
  }
}

void aaSelectDoublonsDiscrim(CObject3D* obj, float sign) {
  if (!Usable(obj)) return;
  SpareIndex spare(obj);
  CObject3D* copy = ConvertLinear(obj, SMALLF, 100.0f, 1);
  spare.Locate();
  if (!copy) return;
  CFace* C = copy->Faces;
  for (int i = 0; i < copy->nFaces; ++i) C[i].tag = 0;
  static const float views[9][2] = {{0, 0},  {120, 0},  {240, 0},  {0, 50},  {120, 50},
                                    {240, 50}, {0, 100}, {120, 100}, {240, 100}};
  for (const auto& v : views) {
    CMatrix M;
    M.Id();
    M.RotationDegre(0.0f, v[0], v[1]);
    SelectView(copy, M, sign);
  }
  for (int i = 0; i < copy->nFaces; ++i) C[i].tag2 = (short)C[i].tag;
  copy->SetF012Cull(-0.8f);
  const int next = copy->TagGroupCloseToClose();
  std::vector<long long> faces((size_t)next, 0), seen((size_t)next, 0);
  for (int i = 0; i < copy->nFaces; ++i) {
    const int g = C[i].tag;
    if (g <= 0 || g >= next) continue;
    ++faces[(size_t)g];
    seen[(size_t)g] += C[i].tag2 == 1;
  }
  for (int i = 0; i < copy->nFaces; ++i) {
    const int g = C[i].tag;
    if (g <= 0 || g >= next) continue;
    C[i].tag2 = 0.7f * (float)faces[(size_t)g] >= (float)seen[(size_t)g] ? 0 : 1;
  }
  for (int i = 0; i < copy->nFaces; ++i) {
    const int s = spare.Source(C[i]);
    if (s >= 0) obj->Faces[s].tag2 = C[i].tag2;
  }
  DeleteObject(copy);
  obj->Modified = 1;
}
