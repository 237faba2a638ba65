// Border flattening on a welded working copy: border marking, the move along
// the thin axis and the falloff of the vertices near the border.
#include "modelling/borders/flatten.h"

#include <math.h>  // Required for: sqrtf(), fabsf(), floor(), isfinite()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"

namespace {

enum Where { kSide, kPart, kCentre };

struct FlattenRun {
  float radius;   // falloff factor of the box diagonal
  int check;
  Where where;
  float part;     // kPart: fraction of the way
  int soft;       // kCentre: a third of the way
  bool zero;      // only faces of red vertices
  bool normals;   // the side is chosen by the normal sum
};

// 0, 1, 2 for the strictly smallest extent, -1 when two share it.
int ThinAxis(const CVector& s) {
  if (s.z < s.y && s.z < s.x) return 2;
  if (s.y < s.z && s.y < s.x) return 1;
  if (s.x < s.z && s.x < s.y) return 0;
  return -1;
}

float& Coord(CVector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
float Coord(const CVector& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

struct Point2 {
  float u, v;
};

// The border vertices in the plane of the two other axes, bucketed in square
// cells; the nearest one is found ring by ring around the query's cell.
class BorderGrid {
 public:
  BorderGrid(const std::vector<Point2>& points, float radius) : p_(points) {
    const int n = (int)points.size();
    float u0 = points[0].u, u1 = u0, v0 = points[0].v, v1 = v0;
    for (const Point2& q : points) {
      if (q.u < u0) u0 = q.u;
      if (q.u > u1) u1 = q.u;
      if (q.v < v0) v0 = q.v;
      if (q.v > v1) v1 = q.v;
    }
    u0_ = u0, v0_ = v0;
    const double eu = (double)u1 - u0, ev = (double)v1 - v0;
    // About one cell a border vertex, and no smaller than a twelfth of the
    // radius, so that a search within the radius visits a few hundred cells.
    double cell = eu * ev > 0 ? sqrt(eu * ev / n) : (eu > ev ? eu : ev) / n;
    if (cell < radius / 12.0) cell = radius / 12.0;
    if (n > 16 && cell > 0 && isfinite(cell) && isfinite(eu) && isfinite(ev)) {
      for (;;) {
        const double nu = floor(eu / cell) + 1, nv = floor(ev / cell) + 1;
        if (nu * nv <= 4.0 * n + 64) {
          nu_ = (int)nu, nv_ = (int)nv;
          break;
        }
        cell *= 2;
      }
      cell_ = cell;
    }
    start_.assign((size_t)nu_ * nv_ + 1, 0);
    std::vector<int> at(n);
    for (int i = 0; i < n; ++i) ++start_[(at[i] = Cell(points[i])) + 1];
    for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.resize(n);
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int i = 0; i < n; ++i) items_[fill[at[i]]++] = i;  // list order within a cell
    // Counts of the cells below and left of each cell corner, so that an empty
    // ring is passed over at once.
    below_.assign((size_t)(nu_ + 1) * (nv_ + 1), 0);
    for (int y = 0; y < nv_; ++y)
      for (int x = 0; x < nu_; ++x) {
        const int c = y * nu_ + x;
        below_[Corner(x + 1, y + 1)] =
            start_[c + 1] - start_[c] + below_[Corner(x, y + 1)] + below_[Corner(x + 1, y)] - below_[Corner(x, y)];
      }
  }

  // The border vertex nearest to q with a squared distance below r2, the first
  // in list order on a tie; -1 when none. d2 receives its squared distance.
  int Nearest(Point2 q, float r2, float& d2) const {
    int best = -1;
    float bestD2 = 0;
    const int cu = Index(q.u, u0_, nu_), cv = Index(q.v, v0_, nv_);
    const int rings = nu_ > nv_ ? nu_ : nv_;
    for (int r = 0; r <= rings; ++r) {
      // Every vertex of ring r lies at least (r - 1) cells away; the margin
      // covers the rounding of the squared distances.
      if (r > 1) {
        const double lb = (r - 1) * cell_, lb2 = lb * lb * (1 - 1e-5);
        if (lb2 >= r2 || (best >= 0 && lb2 > bestD2)) break;
      }
      if (r > 0 && Square(cu, cv, r) == Square(cu, cv, r - 1)) continue;
      for (int dv = -r; dv <= r; ++dv) {
        const int y = cv + dv;
        if (y < 0 || y >= nv_) continue;
        const int step = dv == -r || dv == r ? 1 : 2 * r;
        for (int du = -r; du <= r; du += step) {
          const int x = cu + du;
          if (x < 0 || x >= nu_) continue;
          const int c = y * nu_ + x;
          for (int k = start_[c]; k < start_[c + 1]; ++k) {
            const int i = items_[k];
            const float a = q.u - p_[i].u, b = q.v - p_[i].v;
            const float s = a * a + b * b;
            if (!(s < r2)) continue;
            if (best < 0 || s < bestD2 || (s == bestD2 && i < best)) best = i, bestD2 = s;
          }
          if (r == 0) break;
        }
      }
    }
    d2 = bestD2;
    return best;
  }

 private:
  int Index(float x, double origin, int n) const {
    double t = ((double)x - origin) / cell_;
    if (!(t >= 0)) t = 0;  // also a non-number
    if (t > n - 1) t = n - 1;
    return (int)t;
  }
  int Cell(const Point2& q) const { return Index(q.v, v0_, nv_) * nu_ + Index(q.u, u0_, nu_); }
  size_t Corner(int x, int y) const { return (size_t)y * (nu_ + 1) + x; }
  // Border vertices in the cells within r of (cu, cv) on both axes.
  int Square(int cu, int cv, int r) const {
    const int x0 = cu - r < 0 ? 0 : cu - r, x1 = cu + r + 1 > nu_ ? nu_ : cu + r + 1;
    const int y0 = cv - r < 0 ? 0 : cv - r, y1 = cv + r + 1 > nv_ ? nv_ : cv + r + 1;
    return below_[Corner(x1, y1)] - below_[Corner(x0, y1)] - below_[Corner(x1, y0)] + below_[Corner(x0, y0)];
  }

  const std::vector<Point2>& p_;
  double u0_ = 0, v0_ = 0, cell_ = 1;
  int nu_ = 1, nv_ = 1;
  std::vector<int> start_, items_, below_;
};

bool RedFace(const CObject3D* o, const CFace& f) {
  return o->Vertices[f.v0].Diffuse.r > 0.9f && o->Vertices[f.v1].Diffuse.r > 0.9f &&
         o->Vertices[f.v2].Diffuse.r > 0.9f;
}

// The copy's arrays and key frames become the object's; the copy goes.
void GiveArrays(CObject3D* obj, CObject3D* copy) {
  ReplaceArrays(obj, copy->Vertices, copy->nVertices, copy->Faces, copy->nFaces);
  copy->Vertices = nullptr;
  copy->Faces = nullptr;
  copy->nVertices = copy->nFaces = 0;
  DropKeys(obj);
  const int nk = KeyCount(copy);
  for (int k = 0; k < nk; ++k) {
    obj->Keys[k] = copy->Keys[k];
    copy->Keys[k] = nullptr;
  }
  obj->nKeys = nk;
  copy->nKeys = 0;
  DeleteObject(copy);
  obj->SetFaces();
}

void Flatten(CObject3D* obj, const FlattenRun& run) {
  if (!obj) return;
  CVector mn, mx;
  Box(obj, mn, mx);
  if (obj->nFaces <= 0 || !AllFaceCornersValid(*obj)) return;
  const CVector size = mx - mn;

  // The weld runs on a duplicate: when it leaves nothing the object stays as it was.
  CObject3D* work = obj->Duplicate2();
  work->SetMappingFacesFromVertices();
  CObject3D* copy = ConvertLinear(work, SMALLF, 100.0f, 1);
  DeleteObject(work);
  if (!copy) return;
  copy->SetF012();
  CVertex* V = copy->Vertices;
  const int nv = copy->nVertices, nf = copy->nFaces;

  const int axis = ThinAxis(size);
  for (int i = 0; i < nv; ++i) V[i].tag = 0;
  float normalSum = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = copy->Faces[i];
    if (run.zero && !RedFace(copy, f)) continue;
    const int ends[3][2] = {{f.v0, f.v1}, {f.v1, f.v2}, {f.v2, f.v0}};
    const int across[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e) {
      if (across[e] >= 0) continue;
      CVertex &a = V[ends[e][0]], &b = V[ends[e][1]];
      if (run.check && !CheckFaceEdge(copy, a.Stok, b.Stok, i)) continue;
      a.tag = b.tag = 1;
    }
    if (axis >= 0 && run.normals) normalSum += Coord(f.Norm, axis);
  }
  std::vector<int> border;
  for (int i = 0; i < nv; ++i) {
    V[i].tag2 = V[i].tag;
    if (V[i].tag) border.push_back(i);
  }

  if (axis >= 0 && !border.empty()) {
    const float lo = Coord(mn, axis), hi = Coord(mx, axis);
    const float side = normalSum / (float)nf > 0 ? lo : hi;
    const float centre = (lo + hi) / 2;
    for (int i : border) {
      float& c = Coord(V[i].Stok, axis);
      switch (run.where) {
        case kSide: c = side; break;
        case kPart: c = c + (side - c) * run.part; break;
        case kCentre: c = run.soft ? (2 * c + centre) * 0.33333334f : centre; break;
      }
    }

    // Falloff: the border heights are final before any interior vertex moves.
    const int ua = axis == 0 ? 1 : 0, va = axis == 2 ? 1 : 2;
    const float R = run.radius * size.Norme(), R2 = R * R;
    std::vector<Point2> points(border.size());
    for (size_t k = 0; k < border.size(); ++k) points[k] = {Coord(V[border[k]].Stok, ua), Coord(V[border[k]].Stok, va)};
    const BorderGrid grid(points, R);
    for (int i = 0; i < nv; ++i) {
      if (V[i].tag) continue;
      CVector& p = V[i].Stok;
      float d2;
      const int k = grid.Nearest({Coord(p, ua), Coord(p, va)}, R2, d2);
      if (k < 0) continue;
      float w = sqrtf(d2) / R;
      if (w < 0) w = 0;
      if (w > 1) w = 1;
      float& c = Coord(p, axis);
      c = c + (Coord(V[border[k]].Stok, axis) - c) * (1 - w);
    }
  }

  // The split counts corners in tag: the border mark is put back from the
  // selection, which the split copies carry.
  copy->SetMappingVerticesFromFaces();
  for (int i = 0; i < copy->nVertices; ++i) copy->Vertices[i].tag = copy->Vertices[i].tag2 ? 1 : 0;
  GiveArrays(obj, copy);
  obj->Modified = 1;
}

FlattenRun Run(float radius, int check) { return {radius, check, kSide, 0, 0, false, true}; }

}  // namespace

void FlattenEdges(CObject3D* obj, float c, int check) { Flatten(obj, Run(c * 0.075f, check)); }

void FlattenEdges(CObject3D* obj, int check) { FlattenEdges(obj, 1.0f, check); }

void FlattenEdgesShort(CObject3D* obj, float c, int check) { Flatten(obj, Run(c * 0.015f, check)); }

void FlattenEdgesShort(CObject3D* obj, int check) { FlattenEdgesShort(obj, 1.0f, check); }

void FlattenEdgesT(CObject3D* obj, float c, int check, float e) {
  FlattenRun run = Run(c * 0.075f, check);
  run.where = kPart;
  run.part = e;
  Flatten(obj, run);
}

void FlattenEdgesZero(CObject3D* obj, int check) {
  FlattenRun run = Run(0.075f, check);
  run.zero = true;
  Flatten(obj, run);
}

void FlattenEdgesShortZero(CObject3D* obj, int check) {
  FlattenRun run = Run(0.015f, check);
  run.zero = true;
  Flatten(obj, run);
}

void FlattenEdgesAverage(CObject3D* obj, int soft, int check) {
  FlattenRun run = Run(0.075f, check);
  run.where = kCentre;
  run.soft = soft;
  run.normals = false;
  Flatten(obj, run);
}

void FlattenEdgesInFrame(CObject3D* obj, const CVector& centre, const CVector axis[3], int check) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0) return;
  CMatrix M;
  M.Id();
  for (int r = 0; r < 3; ++r) {
    M.m[4 * r] = axis[r].x;
    M.m[4 * r + 1] = axis[r].y;
    M.m[4 * r + 2] = axis[r].z;
  }
  const float det = M.Determinant3x3();
  if (!(fabsf(det) > SMALLF) || !isfinite(det)) return;
  const CMatrix Minv = M.Inverse4x4();
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector& p = obj->Vertices[i].Stok;
    p = (p - centre) * Minv + centre;
  }
  FlattenEdges(obj, 1.0f, check);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVector& p = obj->Vertices[i].Stok;
    p = (p - centre) * M + centre;
  }
  obj->Modified = 1;
}

unsigned char CheckFaceEdge(CObject3D* obj, CVector& a, CVector& b, int face) {
  CVector d = b - a;
  const float L = d.Normalise2();
  if (!(L > SMALLF)) return 1;
  if (!obj || !obj->Vertices) return 1;
  for (int k = 0; k < obj->nFaces; ++k) {
    if (k == face) continue;
    const CFace& f = obj->Faces[k];
    if (!FaceCornersValid(*obj, f)) continue;
    const CVector P[3] = {obj->Vertices[f.v0].Stok, obj->Vertices[f.v1].Stok, obj->Vertices[f.v2].Stok};
    for (int e = 0; e < 3; ++e) {
      const CVector &p = P[e], &q = P[(e + 1) % 3];
      if (!((p - a).Norme2() < SMALLF || (p - b).Norme2() < SMALLF || (q - a).Norme2() < SMALLF ||
            (q - b).Norme2() < SMALLF))
        continue;
      const CVector s = q - p;
      const float len = s.Norme();
      if (len > SMALLF && s.dot(d) / len < -0.99f) return 0;
    }
  }
  return 1;
}

void FlattenEdgesPob(CObject3D* obj, int check) {
  if (!obj || obj->nFaces <= 0 || !AllFaceCornersValid(*obj)) return;
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 1;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 1;
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 1, 0);
  if (!box) return;
  FlattenEdgesInFrame(obj, box->centre, box->axis, check);
  obj->Modified = 1;
  delete box;
}
