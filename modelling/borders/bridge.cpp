// The bridge between two selected border loops: the loop walk, the ordering by
// angle and the zip into a band of triangles.
#include "modelling/borders/bridge.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: atan2f(), sqrtf(), floor(), isfinite()
#include <stdint.h>  // Required for: int64_t

#include <algorithm>  // Required for: std::sort(), std::lower_bound(), std::unique()
#include <utility>    // Required for: std::swap()
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF3
#include "mesh/object/object3d.h"
#include "modelling/borders/openedges.h"  // Required for: UnselectNonEdgesNear()
#include "modelling/borders/vertexgrid.h"

namespace {

using borders::Finite;

// The loop walk: from a point, the vertices with tag2 1 closer than SMALLF3
// become 2; when any did, the walk goes on from the far ends of the open edges
// leaving the point, face by face in index order, depth first on an explicit
// stack. The faces looked at are those with a corner near the point, found
// through the grid and each vertex's faces.
class LoopWalk {
 public:
  explicit LoopWalk(CObject3D* o) : o_(o), grid_(o, SMALLF3, false) {
    first_.assign((size_t)o->nVertices + 1, 0);
    for (int k = 0; k < o->nFaces; ++k) {
      const CFace& f = o->Faces[k];
      ++first_[(size_t)f.v0 + 1], ++first_[(size_t)f.v1 + 1], ++first_[(size_t)f.v2 + 1];
    }
    for (int v = 0; v < o->nVertices; ++v) first_[(size_t)v + 1] += first_[v];
    faces_.resize((size_t)first_.back());
    std::vector<int> fill(first_.begin(), first_.end() - 1);
    for (int k = 0; k < o->nFaces; ++k) {
      const CFace& f = o->Faces[k];
      faces_[(size_t)fill[f.v0]++] = k, faces_[(size_t)fill[f.v1]++] = k, faces_[(size_t)fill[f.v2]++] = k;
    }
  }

  void Run(const CVector& from) {
    targets_.clear();
    stack_.clear();
    Enter(from);
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.next == f.end) {
        targets_.resize(f.begin);
        stack_.pop_back();
        continue;
      }
      const CVector p = o_->Vertices[targets_[f.next++]].Stok;
      Enter(p);  // may move the frames
    }
  }

 private:
  struct Frame {
    size_t begin, next, end;  // this point's targets in targets_
  };

  bool Close(int v, const CVector& p) const { return (o_->Vertices[v].Stok - p).Norme() < SMALLF3; }

  void Enter(const CVector& p) {
    CVertex* V = o_->Vertices;
    near_.clear();
    bool marked = false;
    grid_.Near(p, [&](int v) {
      if (!Close(v, p)) return;
      near_.push_back(v);
      if (V[v].tag2 == 1) V[v].tag2 = 2, marked = true;
    });
    if (!marked) return;
    around_.clear();
    for (int v : near_)
      around_.insert(around_.end(), faces_.begin() + first_[v], faces_.begin() + first_[(size_t)v + 1]);
    std::sort(around_.begin(), around_.end());
    around_.erase(std::unique(around_.begin(), around_.end()), around_.end());
    const size_t begin = targets_.size();
    for (int k : around_) {
      const CFace& f = o_->Faces[k];
      const bool c0 = Close(f.v0, p), c1 = Close(f.v1, p), c2 = Close(f.v2, p);
      const bool o01 = f.f01 < 0, o12 = f.f12 < 0, o20 = f.f20 < 0;
      if (c0 && o01) targets_.push_back(f.v1);
      if (c1 && o01) targets_.push_back(f.v0);
      if (c1 && o12) targets_.push_back(f.v2);
      if (c2 && o12) targets_.push_back(f.v1);
      if (c2 && o20) targets_.push_back(f.v0);
      if (c0 && o20) targets_.push_back(f.v2);
      if (c0 && c1) targets_.push_back(f.v0), targets_.push_back(f.v1);
      if (c1 && c2) targets_.push_back(f.v1), targets_.push_back(f.v2);
      if (c2 && c0) targets_.push_back(f.v2), targets_.push_back(f.v0);
    }
    stack_.push_back({begin, begin, targets_.size()});
  }

  CObject3D* o_;
  borders::VertexGrid grid_;
  std::vector<int> first_, faces_;
  std::vector<int> near_, around_, targets_;
  std::vector<Frame> stack_;
};

// Every unselected vertex coinciding with a selected vertex of higher index
// becomes selected.
void SelectLowerCopies(CObject3D* o) {
  if (!(SMALLF > 0)) return;  // nothing can coincide
  CVertex* V = o->Vertices;
  // The margin keeps every coinciding pair within reach despite rounding.
  const borders::VertexGrid grid(o, sqrtf(SMALLF) * 1.001f, true);
  for (int k = 0; k < o->nVertices; ++k) {
    if (V[k].tag2) continue;
    bool copy = false;
    grid.Near(V[k].Stok, [&](int i) {
      if (i > k && V[i].tag2 == 1 && (V[k].Stok - V[i].Stok).Norme2() < SMALLF) copy = true;
    });
    if (copy) V[k].tag2 = -1;  // told apart from the selection the search reads
  }
  for (int k = 0; k < o->nVertices; ++k)
    if (V[k].tag2 == -1) V[k].tag2 = 1;
}

struct LoopEntry {
  CVector p;
  CVector2 m;
  float angle;
};

// Ascending angles by the exchange sort (each entry against every later one,
// swapped when the earlier is strictly greater). With distinct numbers every
// sort gives its order, so the quadratic one runs only for ties or NaN.
void SortByAngle(std::vector<LoopEntry>& l) {
  std::vector<float> a(l.size());
  for (size_t i = 0; i < l.size(); ++i) a[i] = l[i].angle;
  std::sort(a.begin(), a.end(), [](float x, float y) { return x < y || (x == x && y != y); });
  bool plain = true;
  for (size_t i = 0; i < a.size() && plain; ++i) plain = a[i] == a[i] && (i == 0 || a[i - 1] < a[i]);
  if (plain) {
    std::sort(l.begin(), l.end(), [](const LoopEntry& x, const LoopEntry& y) { return x.angle < y.angle; });
    return;
  }
  for (size_t i = 0; i < l.size(); ++i)
    for (size_t k = i + 1; k < l.size(); ++k)
      if (l[i].angle > l[k].angle) std::swap(l[i], l[k]);
}

}  // namespace

void recursTag2(CObject3D* obj, CVector& point) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0 || !AllFaceCornersValid(*obj)) return;
  LoopWalk walk(obj);
  walk.Run(point);
}

CObject3D* UnselectNonEdgesMergeSingle(CObject3D* source) {
  CObject3D* s = source;
  if (!s || !s->Vertices || s->nVertices <= 0 || !s->Faces || s->nFaces <= 0 || !AllFaceCornersValid(*s))
    return nullptr;
  const short texture = s->Faces[0].nT;
  UnselectNonEdgesNear(s);
  CVertex* V = s->Vertices;
  int first = -1;
  for (int i = 0; i < s->nVertices && first < 0; ++i)
    if (V[i].tag2) first = i;
  if (first < 0) return nullptr;
  SelectLowerCopies(s);
  CVector from = V[first].Stok;
  recursTag2(s, from);

  int n1 = 0, n2 = 0;
  CVector lo{0, 0, 0}, hi{0, 0, 0};
  for (int i = 0; i < s->nVertices; ++i) {
    if (V[i].tag2 != 1 && V[i].tag2 != 2) continue;
    if (n1 + n2 == 0) lo = hi = V[i].Stok;
    GrowBox(&lo, &hi, V[i].Stok);
    (V[i].tag2 == 2 ? n1 : n2) += 1;
  }
  if (n1 == 0 || n2 == 0) return nullptr;

  // The plane across the thinnest extent; x thinnest or ties take (y, z).
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  int ia = 1, ib = 2;
  if (dz < dx && dz < dy) ia = 0, ib = 1;
  else if (dy < dz && dy < dx) ia = 0, ib = 2;
  auto coord = [](const CVector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };

  std::vector<LoopEntry> loops[2];  // the first loop (tag2 2), the second (tag2 1)
  for (int l = 0; l < 2; ++l) {
    const int mark = l == 0 ? 2 : 1;
    double sa = 0, sb = 0;
    int n = 0;
    for (int i = 0; i < s->nVertices; ++i)
      if (V[i].tag2 == mark) sa += coord(V[i].Stok, ia), sb += coord(V[i].Stok, ib), ++n;
    const float ca = (float)(sa / n), cb = (float)(sb / n);
    loops[l].reserve((size_t)n + 1);
    for (int i = 0; i < s->nVertices; ++i)
      if (V[i].tag2 == mark) {
        const float a = coord(V[i].Stok, ia), b = coord(V[i].Stok, ib);
        loops[l].push_back({V[i].Stok, V[i].Map, atan2f(b - cb, a - ca) + (float)M_PI});
      }
    SortByAngle(loops[l]);
    LoopEntry closing = loops[l].front();
    closing.angle = loops[l].back().angle + 0.1f;
    loops[l].push_back(closing);
  }

  const int64_t faces = (int64_t)n1 + n2 + 2;
  if (3 * faces > INT_MAX) return nullptr;
  CObject3D* r = new CObject3D;
  r->Init((int)(3 * faces), (int)faces);
  const std::vector<LoopEntry>& A = loops[0];
  const std::vector<LoopEntry>& B = loops[1];
  size_t a = 0, b = 0;
  int nv = 0, nf = 0;
  auto vertex = [&](const LoopEntry& e) {
    r->Vertices[nv].Stok = e.p;
    r->Vertices[nv].Map = e.m;
    return nv++;
  };
  for (;;) {
    const size_t leftA = A.size() - a, leftB = B.size() - b;
    if (!((leftB >= 2 && leftA >= 1) || (leftB >= 1 && leftA >= 2))) break;
    const bool advanceA = leftA >= 2 && (!(A[a].angle > B[b].angle) || leftB < 2);
    // Vertices: B's head, the entry the side advances to, A's head; the face
    // runs B's head, A's head, then the far entry.
    const int first = vertex(B[b]);
    const int far = vertex(advanceA ? A[a + 1] : B[b + 1]);
    const int mid = vertex(A[a]);
    CFace& f = r->Faces[nf++];
    f.Init(first, mid, far);
    f.tag = 0;
    f.tag2 = 0;
    f.ref = 0;
    f.nT = texture;
    if (advanceA) ++a;
    else ++b;
  }
  r->nVertices = nv;
  r->nFaces = nf;
  r->SetFaces();
  r->CalculateNormals(-1);
  r->Layer = s->Layer;
  r->Coo = s->Coo;
  r->Rot = s->Rot;
  r->Status = 0;
  return r;
}
