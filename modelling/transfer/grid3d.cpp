// Face spheres, box tests, the face grid, the distance flood fill, segment hits
// and the circumcentre.
#include "modelling/transfer/grid3d.h"

#include <float.h>  // Required for: FLT_MAX, FLT_MIN
#include <math.h>   // Required for: sqrtf, fabs, isfinite

#include "mesh/object/object3d.h"

namespace grid3d_detail {

bool FaceIndexIn(const CObject3D* obj, int face) {
  return obj && obj->Faces && face >= 0 && face < obj->nFaces;
}

// e = margin + radius, then |Center.k - p.k| <= e on the axes in mask (x 1, y 2, z 4).
bool BoxTest(CObject3D* obj, int face, const CVector& p, int mask) {
  if (!FaceIndexIn(obj, face)) return false;
  const CFace& f = obj->Faces[face];
  const float e = RAYON_MINIMAL_COLLIDE_REMODEL + f.coef;
  if ((mask & 4) && !(fabsf(f.Center.z - p.z) <= e)) return false;
  if ((mask & 1) && !(fabsf(f.Center.x - p.x) <= e)) return false;
  if ((mask & 2) && !(fabsf(f.Center.y - p.y) <= e)) return false;
  return true;
}

// Truncation of a grid coordinate, kept within 0..hi (NaN to 0).
int GridCoord(float f, int hi) {
  if (!(f >= 0.0f)) return 0;
  if (f >= (float)hi) return hi;
  return (int)f;
}

float GridFraction(float p, float lo, float size) { return (p - lo) * 11.0f / size; }

template <class V>
void DistanceFill(int depth, CObject3D& obj, int face, const V& centre, float limit2) {
  if (depth >= 256 || !FaceIndexIn(&obj, face)) return;
  CFace& f = obj.Faces[face];
  if (f.tag != 0) return;
  f.tag = 1;
  const int n[3] = {f.f01, f.f12, f.f20};
  for (int k = 0; k < 3; ++k) {
    if (!FaceIndexIn(&obj, n[k])) continue;
    CFace& g = obj.Faces[n[k]];
    const float dx = g.Center.x - centre.x, dy = g.Center.y - centre.y, dz = g.Center.z - centre.z;
    if (dx * dx + dy * dy + dz * dz < limit2)
      DistanceFill(depth + 1, obj, n[k], centre, limit2);
    else
      g.tag = -1;
  }
}

}  // namespace grid3d_detail

using namespace grid3d_detail;

void PrecalcDistFacesCalc(CObject3D* obj) {
  if (!obj || !obj->Faces || obj->nFaces <= 0) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) {
      f.Center.Init(0, 0, 0);
      f.coef = -1.0f;
      continue;
    }
    const CVector& a = obj->Vertices[f.v0].Calc;
    const CVector& b = obj->Vertices[f.v1].Calc;
    const CVector& c = obj->Vertices[f.v2].Calc;
    f.Center = (a + b + c) * 0.33333334f;
    float r2 = (a - f.Center).Norme2();
    const float rb = (b - f.Center).Norme2(), rc = (c - f.Center).Norme2();
    if (rb > r2) r2 = rb;
    if (rc > r2) r2 = rc;
    f.coef = r2 < FLT_MIN ? 0.0f : sqrtf(r2);
  }
}

bool ClosieFace(CObject3D* obj, int face, CVector& p) { return BoxTest(obj, face, p, 1 | 2); }
bool ClosieFaceZ(CObject3D* obj, int face, CVector& p) { return BoxTest(obj, face, p, 1 | 2); }
bool ClosieFaceX(CObject3D* obj, int face, CVector& p) { return BoxTest(obj, face, p, 2 | 4); }
bool ClosieFaceY(CObject3D* obj, int face, CVector& p) { return BoxTest(obj, face, p, 1 | 4); }
bool ClosieFaceXYZ(CObject3D* obj, int face, CVector& p) { return BoxTest(obj, face, p, 1 | 2 | 4); }

Grid3D::Grid3D() {
  Min.Init(0, 0, 0);
  Max.Init(0, 0, 0);
  Size.Init(0, 0, 0);
}

Grid3D::~Grid3D() { Free(); }

void Grid3D::Free() {
  for (int i = 0; i < GRID3D_CELLS; ++i) Cells[i].Free();
  Whole = false;
}

void Grid3D::Affect(CObject3D* obj) {
  Free();
  Min.Init(10000000.0f, 10000000.0f, 10000000.0f);
  Max.Init(-10000000.0f, -10000000.0f, -10000000.0f);
  const int nf = (obj && obj->Faces && obj->nFaces > 0) ? obj->nFaces : 0;
  for (int i = 0; i < nf; ++i) {
    const CVector& c = obj->Faces[i].Center;
    if (c.x < Min.x) Min.x = c.x;
    if (c.y < Min.y) Min.y = c.y;
    if (c.z < Min.z) Min.z = c.z;
    if (c.x > Max.x) Max.x = c.x;
    if (c.y > Max.y) Max.y = c.y;
    if (c.z > Max.z) Max.z = c.z;
  }
  const CVector one{1.0f, 1.0f, 1.0f};
  Min -= one;
  Max += one;
  Size = Max - Min;
  if (nf < 1024) {
    Whole = true;
    for (int i = 0; i < nf; ++i) Cells[0].Add(i);
    return;
  }
  for (int i = 0; i < nf; ++i) {
    const CVector& c = obj->Faces[i].Center;
    const float f[3] = {GridFraction(c.x, Min.x, Size.x), GridFraction(c.y, Min.y, Size.y),
                        GridFraction(c.z, Min.z, Size.z)};
    int cell[3];
    for (int k = 0; k < 3; ++k) cell[k] = GridCoord(f[k], 10);
    const int stride[3] = {1, GRID3D_SIDE, GRID3D_SIDE * GRID3D_SIDE};
    const int home = cell[0] + GRID3D_SIDE * cell[1] + GRID3D_SIDE * GRID3D_SIDE * cell[2];
    Cells[home].Add(i);
    for (int k = 0; k < 3; ++k) {
      const float frac = f[k] - (float)cell[k];
      if (frac < 0.25f && cell[k] > 0) Cells[home - stride[k]].Add(i);
      if (frac > 0.75f && cell[k] <= 10) Cells[home + stride[k]].Add(i);
    }
  }
}

int Grid3D::CellIndex(const CVector& p) const {
  const int cx = GridCoord(GridFraction(p.x, Min.x, Size.x), GRID3D_SIDE - 1);
  const int cy = GridCoord(GridFraction(p.y, Min.y, Size.y), GRID3D_SIDE - 1);
  const int cz = GridCoord(GridFraction(p.z, Min.z, Size.z), GRID3D_SIDE - 1);
  return cx + GRID3D_SIDE * cy + GRID3D_SIDE * GRID3D_SIDE * cz;
}

long Grid3D::Stored() const {
  long n = 0;
  for (int i = 0; i < GRID3D_CELLS; ++i) n += Cells[i].Count();
  return n;
}

void TagCloseFaceDistance(int depth, CObject3D& obj, int& face, CVector& centre, float& limit2) {
  DistanceFill(depth, obj, face, centre, limit2);
}

void TagCloseFaceDistance(int depth, CObject3D& obj, int& face, UCVector& centre, float& limit2) {
  DistanceFill(depth, obj, face, centre, limit2);
}

void FaceBox(CFace* face, CVector* min, CVector* max) {
  if (!min || !max) return;
  min->Init(10000.0f, 10000.0f, 10000.0f);
  max->Init(-10000.0f, -10000.0f, -10000.0f);
  if (!face || !face->v[0] || !face->v[1] || !face->v[2]) return;
  for (int k = 0; k < 3; ++k) {
    const CVector& c = face->v[k]->Calc;
    if (c.x < min->x) min->x = c.x;
    if (c.y < min->y) min->y = c.y;
    if (c.z < min->z) min->z = c.z;
    if (c.x > max->x) max->x = c.x;
    if (c.y > max->y) max->y = c.y;
    if (c.z > max->z) max->z = c.z;
  }
}

bool IntersectObjet(CObject3D* obj, CVector& a, CVector& b) {
  if (!obj || !obj->Faces || obj->nFaces <= 0 || !obj->Vertices) return false;
  for (int i = 0; i < obj->nFaces; ++i) {
    // A copy whose corner pointers follow the indices: stale pointers are never read.
    CFace f = obj->Faces[i];
    if (!FaceCornersValid(*obj, f)) continue;
    f.v[0] = &obj->Vertices[f.v0];
    f.v[1] = &obj->Vertices[f.v1];
    f.v[2] = &obj->Vertices[f.v2];
    if (obj->IntersectFace(a, b, &f) && obj->HitRatio > 0.0f) {
      obj->HitFace = i;
      return true;
    }
  }
  return false;
}

void circumCenter(CVector& a, CVector& b, CVector& c, CVector& centre, float& r2) {
  // Three planes: the triangle's and the mid-perpendicular planes of ab and ac,
  // intersected by Cramer's rule (in double).
  const double ux = (double)b.x - a.x, uy = (double)b.y - a.y, uz = (double)b.z - a.z;
  const double vx = (double)c.x - a.x, vy = (double)c.y - a.y, vz = (double)c.z - a.z;
  double n[3][3] = {{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx}, {ux, uy, uz}, {vx, vy, vz}};
  for (int r = 0; r < 3; ++r) {
    const double l = sqrt(n[r][0] * n[r][0] + n[r][1] * n[r][1] + n[r][2] * n[r][2]);
    if (l > 0)
      for (int k = 0; k < 3; ++k) n[r][k] /= l;
  }
  const double d[3] = {n[0][0] * a.x + n[0][1] * a.y + n[0][2] * a.z,
                       n[1][0] * (0.5 * ((double)a.x + b.x)) + n[1][1] * (0.5 * ((double)a.y + b.y)) +
                           n[1][2] * (0.5 * ((double)a.z + b.z)),
                       n[2][0] * (0.5 * ((double)a.x + c.x)) + n[2][1] * (0.5 * ((double)a.y + c.y)) +
                           n[2][2] * (0.5 * ((double)a.z + c.z))};
  auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double det = det3(n);
  double x[3] = {0, 0, 0};
  bool ok = isfinite(det) && fabs(det) > 1e-12;
  for (int k = 0; ok && k < 3; ++k) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 3; ++j) m[r][j] = j == k ? d[r] : n[r][j];
    x[k] = det3(m) / det;
    ok = isfinite(x[k]) && fabs(x[k]) <= FLT_MAX;
  }
  if (!ok) {
    centre = (a + b + c) * 0.33333334f;
    r2 = FLT_MAX;
    return;
  }
  centre.Init((float)x[0], (float)x[1], (float)x[2]);
  const double r = ((double)a.x - x[0]) * ((double)a.x - x[0]) + ((double)a.y - x[1]) * ((double)a.y - x[1]) +
                   ((double)a.z - x[2]) * ((double)a.z - x[2]);
  r2 = r < FLT_MAX ? (float)r : FLT_MAX;
}

CVector Intersection(CVector& p, CVector& a, CVector& b) {
  CVector d = b - a;
  d.Normalise();
  const float den = d.dot(b) - d.dot(a);
  if (!(den != 0.0f)) return a;
  const float t = (d.dot(p) - d.dot(a)) / den;
  return a + (b - a) * t;
}
