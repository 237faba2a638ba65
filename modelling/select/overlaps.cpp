// Coplanar conflicts between faces. For large pairs the second object's faces
// are grouped by normal direction in cells of a grid over the unit sphere and,
// within a cell, sorted by their plane offset; a face of the first object only
// tests the faces whose offset lies close enough to its plane. The bounds are
// conservative and every candidate takes the plain test, so the answer is that
// of testing every pair in order.
#include "modelling/select/overlaps.h"

#include <math.h>  // Required for: fabsf(), floor(), sqrt(), isfinite()

#include <algorithm>  // Required for: std::sort(), std::lower_bound()
#include <vector>

#include "mesh/object/object3d.h"

float CONST_REPLACEMENT_CONFLICT_COPLANAR = 0.088f;
CVector NCCO;

namespace {

// The plane test of face b (normal nb, first corner pb) against the plane of
// normal N at offset d = N . point.
bool InPlane(const CVector& N, float d, const CVector& nb, const CVector& pb) {
  return N.dot(nb) > 0.97f && fabsf(N.dot(pb) - d) < CONST_REPLACEMENT_CONFLICT_COPLANAR / 3;
}

const CVector& FirstCorner(const CObject3D* o, const CFace& f) { return o->Vertices[f.v0].Calc; }

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

// Normals of about unit length, for which a cosine above 0.97 bounds the
// distance between them.
bool NearUnit(const CVector& n) {
  const float l2 = n.dot(n);
  return Finite(n) && l2 >= 0.98f && l2 <= 1.02f;
}

// Two normals with squared lengths within 0.98..1.02 and a cosine above 0.97
// lie closer than sqrt(1.02 + 1.02 - 1.94).
const double kNormalReach = 0.33;
const double kCell = 0.25;
const int kCells = 9;  // per axis, over -1.02 .. 1.02 (clamped)

int CellOf(double c) {
  const int i = (int)floor((c + 1.02) / kCell);
  return i < 0 ? 0 : i >= kCells ? kCells - 1 : i;
}

struct Entry {
  double offset;  // N . (P - origin) of the face's own normal
  int face;
};

struct Cell {
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};  // box of the normals
  double reach = 0;                                                        // largest |P - origin|
  std::vector<Entry> entries;
};

class SecondFaces {
 public:
  explicit SecondFaces(const CObject3D* o) : o_(o), cells_(kCells * kCells * kCells) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int i = 0; i < o->nFaces; ++i) {
      const CVector& p = FirstCorner(o, o->Faces[i]);
      if (!Finite(p)) continue;
      const double c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    }
    for (int k = 0; k < 3; ++k) origin_[k] = lo[k] <= hi[k] ? 0.5 * (lo[k] + hi[k]) : 0;
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      const CVector& p = FirstCorner(o, f);
      // A corner that is not finite never lies within a plane's reach.
      if (!Finite(p)) continue;
      if (!NearUnit(f.NormCalc)) {
        loose_.push_back(i);
        continue;
      }
      const double n[3] = {f.NormCalc.x, f.NormCalc.y, f.NormCalc.z};
      const double q[3] = {p.x - origin_[0], p.y - origin_[1], p.z - origin_[2]};
      Cell& c = cells_[Index(CellOf(n[0]), CellOf(n[1]), CellOf(n[2]))];
      for (int k = 0; k < 3; ++k) c.lo[k] = std::min(c.lo[k], n[k]), c.hi[k] = std::max(c.hi[k], n[k]);
      c.reach = std::max(c.reach, sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]));
      c.entries.push_back({n[0] * q[0] + n[1] * q[1] + n[2] * q[2], i});
    }
    for (Cell& c : cells_)
      std::sort(c.entries.begin(), c.entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
  }

  // Whether a face of the second object conflicts with the plane of normal N
  // through p (N of about unit length, p finite).
  bool Conflicts(const CVector& N, const CVector& p) const {
    const float d = N.dot(p);
    for (int i : loose_)
      if (Test(N, d, i)) return true;
    const double n[3] = {N.x, N.y, N.z};
    const double q[3] = {p.x - origin_[0], p.y - origin_[1], p.z - origin_[2]};
    const double t = n[0] * q[0] + n[1] * q[1] + n[2] * q[2];
    const double size = fabs(origin_[0]) + fabs(origin_[1]) + fabs(origin_[2]) + fabs(p.x) + fabs(p.y) + fabs(p.z);
    int from[3], to[3];
    for (int k = 0; k < 3; ++k) from[k] = CellOf(n[k] - kNormalReach), to[k] = CellOf(n[k] + kNormalReach);
    for (int x = from[0]; x <= to[0]; ++x)
      for (int y = from[1]; y <= to[1]; ++y)
        for (int z = from[2]; z <= to[2]; ++z) {
          const Cell& c = cells_[Index(x, y, z)];
          if (c.entries.empty()) continue;
          double nearest = 0, farthest = 0;
          for (int k = 0; k < 3; ++k) {
            const double below = c.lo[k] - n[k], above = n[k] - c.hi[k];
            const double in = below > 0 ? below : above > 0 ? above : 0;
            const double out = std::max(fabs(c.lo[k] - n[k]), fabs(c.hi[k] - n[k]));
            nearest += in * in;
            farthest += out * out;
          }
          if (sqrt(nearest) > kNormalReach) continue;
          // N . q differs from a face's own offset by at most |N - n| |q|; the
          // float test itself rounds within a small part of the coordinates.
          const double slack = CONST_REPLACEMENT_CONFLICT_COPLANAR / 3.0 + sqrt(farthest) * c.reach +
                               1e-5 * (1 + size + c.reach);
          auto it = std::lower_bound(c.entries.begin(), c.entries.end(), t - slack,
                                     [](const Entry& e, double v) { return e.offset < v; });
          for (; it != c.entries.end() && it->offset <= t + slack; ++it)
            if (Test(N, d, it->face)) return true;
        }
    return false;
  }

 private:
  static int Index(int x, int y, int z) { return (x * kCells + y) * kCells + z; }
  bool Test(const CVector& N, float d, int i) const {
    const CFace& f = o_->Faces[i];
    return InPlane(N, d, f.NormCalc, FirstCorner(o_, f));
  }

  const CObject3D* o_;
  double origin_[3];
  std::vector<Cell> cells_;
  std::vector<int> loose_;  // faces with normals far from unit length: always tested
};

bool Usable(const CObject3D* o) { return o && AllFaceCornersValid(*o) && (o->nFaces == 0 || o->Vertices); }

// Whether a face of o, in order, lies in the plane of normal N at offset d.
bool AnyInPlane(const CObject3D* o, const CVector& N, float d) {
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (InPlane(N, d, f.NormCalc, FirstCorner(o, f))) return true;
  }
  return false;
}

}  // namespace

bool CoplanarConflict(CObject3D* obj, CVector& point, CVector& normal) {
  if (!Usable(obj)) return false;
  return AnyInPlane(obj, normal, normal.dot(point));
}

bool CoplanarConflictObjects(CObject3D* first, CObject3D* second) {
  if (!Usable(first) || !Usable(second)) return false;
  if ((first->Coo - second->Coo).Norme() >= first->Radius + second->Radius) return false;
  const int na = first->nFaces, nb = second->nFaces;
  if (na <= 0 || nb <= 0) return false;
  // Small pairs test every pair; larger ones go through the offset index.
  const bool indexed = (long long)na * nb > 4096;
  const SecondFaces* index = indexed ? new SecondFaces(second) : nullptr;
  bool hit = false;
  for (int a = 0; a < na && !hit; ++a) {
    const CFace& A = first->Faces[a];
    const CVector& p = FirstCorner(first, A);
    if (index && NearUnit(A.NormCalc) && Finite(p))
      hit = index->Conflicts(A.NormCalc, p);
    else
      hit = AnyInPlane(second, A.NormCalc, A.NormCalc.dot(p));
    if (hit) NCCO = A.NormCalc;
  }
  delete index;
  return hit;
}
