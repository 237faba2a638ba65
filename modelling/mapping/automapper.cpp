// Automatic box-like mapping of one object: the 2,048 sampled directions, each
// face's best one, and the projection each vertex keeps.
#include "modelling/mapping/automapper.h"

#include <math.h>    // Required for: sinf(), cosf()
#include <stddef.h>  // Required for: size_t
#include <string.h>  // Required for: memcpy()

#include <new>  // Required for: std::nothrow

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

void AutoMapDirection(int k, CMatrix* view, CVector* d) {
  const int i = k / 64 - 16, j = k % 64;
  const float a = (float)(2 * i) * 0.049087387f, b = (float)(2 * j) * 0.049087387f;
  const CVector v{sinf(b) * cosf(a), sinf(a), cosf(b) * cosf(a)};
  view->View(v, -v, 0.0f);
  view->m[12] = view->m[13] = view->m[14] = 0.0f;
  *d = -v;
  d->Normalise();
}

namespace automap_detail {

// The sampled directions of one call, split by component for the face scan.
struct Sampling {
  CMatrix view[AUTOMAP_DIRECTIONS];
  float dx[AUTOMAP_DIRECTIONS], dy[AUTOMAP_DIRECTIONS], dz[AUTOMAP_DIRECTIONS];
};

// Scores as ints: a float of at least 0 orders like its bits, and a negative
// one (sign bit set) falls below the start of 0, so the greatest score is an
// integer maximum, which the compiler runs on vectors.
inline int ScoreBits(float a) {
  int i;
  memcpy(&i, &a, sizeof i);
  return i;
}

// The first direction of the strictly greatest accepted score above best, or
// -1; best is raised to that score. The greatest score is found first, then
// the first direction that reaches it. The facing form scores -s, not |s|.
template <bool bothSides>
int BestDirection(const Sampling& s, const CVector& n, float* best) {
  // An infinite or missing component gives scores that are not numbers: those
  // normals take the scan as written.
  if (!(n.x - n.x == 0.0f && n.y - n.y == 0.0f && n.z - n.z == 0.0f)) {
    int found = -1;
    for (int k = 0; k < AUTOMAP_DIRECTIONS; ++k) {
      const float d = s.dx[k] * n.x + s.dy[k] * n.y + s.dz[k] * n.z;
      const float a = bothSides ? f_abs(d) : -d;
      if (a > 0.7f && a > *best) *best = a, found = k;
    }
    return found;
  }
  int top = 0;
  for (int k = 0; k < AUTOMAP_DIRECTIONS; ++k) {
    const float d = s.dx[k] * n.x + s.dy[k] * n.y + s.dz[k] * n.z;
    const int b = ScoreBits(bothSides ? f_abs(d) : -d);
    top = b > top ? b : top;
  }
  float value;
  memcpy(&value, &top, sizeof value);
  if (!(value > 0.7f && value > *best)) return -1;
  for (int k = 0; k < AUTOMAP_DIRECTIONS; ++k) {
    const float d = s.dx[k] * n.x + s.dy[k] * n.y + s.dz[k] * n.z;
    if (ScoreBits(bothSides ? f_abs(d) : -d) == top) {
      *best = value;
      return k;
    }
  }
  return -1;
}

}  // namespace automap_detail

bool AutomaticMapping(CObject3D* obj, float scale, int mode) {
  using namespace automap_detail;
  if (!obj || !AllFaceCornersValid(*obj)) return false;
  const int nv = obj->nVertices, nf = obj->nFaces;
  Sampling* s = new (std::nothrow) Sampling;
  int* faceDir = new (std::nothrow) int[(size_t)(nf > 0 ? nf : 0) + 1];
  int* vertexDir = new (std::nothrow) int[(size_t)(nv > 0 ? nv : 0) + 1];
  if (!s || !faceDir || !vertexDir) {
    delete s;
    delete[] faceDir;
    delete[] vertexDir;
    return false;
  }

  const bool selected = mode == AUTOMAP_SELECTED;
  if (selected) {
    bool any = false;
    for (int i = 0; i < nf && !any; ++i) any = obj->Faces[i].tag2 != 0;
    if (!any)
      for (int i = 0; i < nf; ++i) obj->Faces[i].tag2 = 1;
  }
  obj->Modified = 1;
  for (int i = 0; i < nf; ++i) obj->Faces[i].tag = 0, obj->Faces[i].coef = 0.0f;

  for (int k = 0; k < AUTOMAP_DIRECTIONS; ++k) {
    CVector d;
    AutoMapDirection(k, &s->view[k], &d);
    s->dx[k] = d.x, s->dy[k] = d.y, s->dz[k] = d.z;
  }
  CMatrix rot;
  rot.Id();
  rot.RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);

  // Each face's direction: the last one that improved its score.
  for (int i = 0; i < nf; ++i) {
    CFace& f = obj->Faces[i];
    f.NormCalc = f.Norm * rot;
    faceDir[i] = -1;
    if (selected && f.tag2 == 0) continue;
    faceDir[i] = selected ? BestDirection<false>(*s, f.NormCalc, &f.coef) : BestDirection<true>(*s, f.NormCalc, &f.coef);
  }
  // A vertex was last written by the greatest (direction, face) pair among its
  // faces, and the projection depends on the direction alone.
  for (int i = 0; i < nv; ++i) vertexDir[i] = -1;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const int k = faceDir[i];
    if (k < 0) continue;
    if (k > vertexDir[f.v0]) vertexDir[f.v0] = k;
    if (k > vertexDir[f.v1]) vertexDir[f.v1] = k;
    if (k > vertexDir[f.v2]) vertexDir[f.v2] = k;
  }
  const CMatrix last = rot * s->view[AUTOMAP_DIRECTIONS - 1];
  for (int i = 0; i < nv; ++i) {
    CVertex& v = obj->Vertices[i];
    const int k = vertexDir[i];
    if (k >= 0) {
      const CVector p = v.Stok * (rot * s->view[k]);
      v.Map.Init(p.x * scale, p.y * scale);
    }
    // The work area holds the last direction's positions, as after a full sweep.
    v.Calc = v.Stok * last;
  }

  delete s;
  delete[] faceDir;
  delete[] vertexDir;
  Init_WorldUp(0.0f, -1.0f, 0.0f);
  return true;
}
