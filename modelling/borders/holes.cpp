// Border loops and hole closing.
#include "modelling/borders/holes.h"

#include <limits.h>  // Required for: INT_MAX
#include <stddef.h>  // Required for: size_t

#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB, CPhysicObject::FreePob()
#include "mesh/polygons/figure.h"
#include "mesh/polygons/triangulation.h"
#include "mesh/topology/edges.h"
#include "modelling/hooks.h"

namespace {

// Only start points nearer than this count in the walk.
const float kWalkRange = 100000.0f;

// The unused record among list[from..n) whose start lies nearest to p; -1 when
// none is in range. Ties keep the lower index.
int NearestStart(CObject3D* o, const EdgeD3* list, int from, int n, const CVector& p) {
  int best = -1;
  float bestD = kWalkRange * kWalkRange;
  for (int i = from; i < n; ++i) {
    if (list[i].mark != 0) continue;
    const CVector d = o->Vertices[list[i].a].Stok - p;
    const float d2 = d.dot(d);
    if (d2 < bestD) bestD = d2, best = i;
  }
  return best;
}

// Walks the loop of the first record; polygon holds its start vertices.
bool WalkLoop(CObject3D* o, _EdgeListD& edges, CFigure& polygon) {
  const int n = edges.nOpen;
  if (n <= 0) return false;
  EdgeD3* list = edges.Open;
  polygon.Add(list[0].a);
  CVector p = o->Vertices[list[0].b].Stok;
  int found = NearestStart(o, list, 1, n, p);
  while (found > 0) {
    list[found].mark = 1;
    polygon.Add(list[found].a);
    p = o->Vertices[list[found].b].Stok;
    found = NearestStart(o, list, 0, n, p);
  }
  return found == 0;
}

bool Longer(const CObject3D* o, int a, int b) {
  const CVector d = o->Vertices[b].Stok - o->Vertices[a].Stok;
  return d.Norme() > SMALLF;
}

// Neighbours by coincident positions, with the face tags and light-map indices
// that the neighbour search overwrites put back.
void NeighboursKeepingTags(CObject3D* o) {
  std::vector<int> tag((size_t)o->nFaces), nL((size_t)o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) tag[(size_t)i] = o->Faces[i].tag, nL[(size_t)i] = o->Faces[i].nL;
  o->SetF012Near();
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = tag[(size_t)i], o->Faces[i].nL = nL[(size_t)i];
}

// Calls f(face, a, b) for every open edge longer than SMALLF, in face order.
template <class F>
void ForOpenEdges(CObject3D* o, F f) {
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& t = o->Faces[i];
    const int c[3] = {t.v0, t.v1, t.v2};
    const int nb[3] = {t.f01, t.f12, t.f20};
    for (int e = 0; e < 3; ++e) {
      const int a = c[e], b = c[(e + 1) % 3];
      if (nb[e] < 0 && Longer(o, a, b)) f(i, a, b);
    }
  }
}

bool Usable(CObject3D* o) {
  return o && o->nVertices > 0 && o->nFaces > 0 && o->nFaces <= INT_MAX / 3 && o->Vertices && o->Faces &&
         AllFaceCornersValid(*o);
}

}  // namespace

bool CalculateFigureClosingEdges(CObject3D* object, CFigure& polygon) {
  polygon.Free();
  if (!Usable(object)) return false;
  _EdgeListD edges;
  edges.Init(object->nFaces * 3);
  NeighboursKeepingTags(object);
  ForOpenEdges(object, [&](int, int a, int b) { edges.AddEdge(a, b); });
  return WalkLoop(object, edges, polygon);
}

int CloseObjectSelectedVertex(CObject3D* object, float direction, bool keepFlat) {
  if (!Usable(object)) return 1;
  CObject3D* o = object;
  int nSel = 0;
  CVector ms{0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag2 != 0) ++nSel, ms += o->Vertices[i].Stok;
  if (nSel < 3) return 1;
  ms = ms / (float)nSel;

  _EdgeListD edges;
  edges.Init(o->nFaces * 3);
  NeighboursKeepingTags(o);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  int nT = 0, nPoints = 0;
  CVector mb{0, 0, 0};
  ForOpenEdges(o, [&](int face, int a, int b) {
    if (o->Vertices[a].tag2 == 0 || o->Vertices[b].tag2 == 0) return;
    edges.AddEdge(a, b);
    o->Faces[face].tag = 1;
    nT = o->Faces[face].nT;
    mb += o->Vertices[a].Stok + o->Vertices[b].Stok;
    nPoints += 2;
  });
  if (nPoints == 0) return 1;
  mb = mb / (float)nPoints;

  // The normal: the thinnest axis of the border faces' box, away from the
  // border's mean as seen from the selection's mean.
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2Topo(o, 1);
  if (!box) return 1;
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (box->extentMax[k] <= box->extentMax[axis]) axis = k;
  CVector N = box->axis[axis];
  o->Physic.FreePob(box);
  if ((mb - ms).dot(N) > 0) N = N * -1.0f;
  N = N * direction;
  N.Normalise();

  // Selected vertices onto the plane, their positions kept in Calc.
  const float d0 = N.dot(ms);
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    if (v.tag2 == 0) continue;
    v.Calc = v.Stok;
    v.Stok = v.Stok - N * (N.dot(v.Stok) - d0);
  }
  auto restore = [&]() {
    if (keepFlat) return;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag2 != 0) o->Vertices[i].Stok = o->Vertices[i].Calc;
  };

  CFigure polygon;
  if (!WalkLoop(o, edges, polygon)) {
    ModellingMessage("Can not found a closed edges.");
    restore();
    return 1;
  }

  CTriangulationOutput out;
  CTriangulationContext ctx = TriangulationContext();
  ctx.fordegen = 1;
  const bool ok = TriangularisationSimple(o->Vertices, &polygon, N, &out, nT, 0, 0, 0, 1, &ctx);

  CObject3D* patch = new CObject3D;
  patch->Init(out.nVertices, out.nFaces);
  for (int i = 0; i < out.nVertices; ++i) {
    CVertex& v = patch->Vertices[i];
    v = out.Vertices[i];
    v.tag = 0;
    v.tag2 = 1;
    if (!keepFlat) v.Stok = v.Calc;
  }
  for (int i = 0; i < out.nFaces; ++i) {
    const CShortFace& s = out.Faces[i];
    CFace& f = patch->Faces[i];
    f.Init(s.n0, s.n2, s.n1);
    f.f01 = f.f12 = f.f20 = -1;
    f.tag = 0;
    f.tag2 = 1;
    f.ref = 0;
    f.nT = (short)nT;
  }
  out.Free();
  patch->SetFaces();
  patch->CalculateNormals(-1);
  patch->SetMappingFacesFromVertices();
  restore();
  o->Add(patch);
  DeleteObject(patch);

  o->SetFaces();
  o->CalculateNormals(-1);
  o->Modified = 1;
  return ok ? 0 : 1;
}
