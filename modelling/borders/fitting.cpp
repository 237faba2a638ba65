// Border fitting of height-field tiles and the snapping of close vertices.
#include "modelling/borders/fitting.h"

#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF3, f_abs()
#include "mesh/object/object3d.h"
#include "modelling/weld/closegrid.h"

namespace {

const float kMargin = 0.15f;

bool HasVertices(const CObject3D* o) { return o && o->nVertices > 0 && o->Vertices; }

// The shortest face edge longer than floor, or start when there is none.
float ShortestEdge(const CObject3D* o, float floor, float start) {
  float best = start;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVector &a = o->Vertices[f.v0].Stok, &b = o->Vertices[f.v1].Stok, &c = o->Vertices[f.v2].Stok;
    for (const CVector& e : {b - a, c - b, a - c}) {
      const float d = e.Norme();
      if (d > floor && d < best) best = d;
    }
  }
  return best;
}

// Up to four partners of a border vertex among the opposite side's vertices:
// each time the one not taken yet whose coordinate (z when alongZ, else x) is
// nearest to at, the first of equally near ones, only below 100000. Returns
// the count.
int Partners(const CVertex* V, const std::vector<int>& side, float at, bool alongZ, int out[4]) {
  int n = 0;
  while (n < 4) {
    float best = 100000.0f;
    int pick = -1;
    for (int k : side) {
      bool taken = false;
      for (int t = 0; t < n && !taken; ++t) taken = out[t] == k;
      if (taken) continue;
      const float d = f_abs(at - (alongZ ? V[k].Stok.z : V[k].Stok.x));
      if (d < best) best = d, pick = k;
    }
    if (pick < 0) break;
    out[n++] = pick;
  }
  return n;
}

// Vertex i and its partners take the mean height, i counting twice with the
// height y.
void Level(CVertex* V, int i, float y, const std::vector<int>& side, float at, bool alongZ) {
  int partner[4];
  const int n = Partners(V, side, at, alongZ, partner);
  if (n == 0) return;
  float sum = 2 * y;
  for (int t = 0; t < n; ++t) sum += V[partner[t]].Stok.y;
  const float avg = sum / (float)(2 + n);
  V[i].Stok.y = avg;
  for (int t = 0; t < n; ++t) V[partner[t]].Stok.y = avg;
}

}  // namespace

void BorderFit(CObject3D* obj) {
  if (!obj) return;
  obj->Modified = 1;
  CVector mn, mx;
  Box(obj, mn, mx);
  if (!HasVertices(obj)) return;
  CVertex* V = obj->Vertices;
  const int nv = obj->nVertices;

  // The sides, in index order; the passes change heights only.
  std::vector<int> loX, hiX, loZ, hiZ;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    if (p.x < mn.x + kMargin) loX.push_back(i);
    if (p.x > mx.x - kMargin) hiX.push_back(i);
    if (p.z < mn.z + kMargin) loZ.push_back(i);
    if (p.z > mx.z - kMargin) hiZ.push_back(i);
  }
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<int>& xPartners = pass == 0 ? loX : hiX;
    const std::vector<int>& zPartners = pass == 0 ? loZ : hiZ;
    for (int i = 0; i < nv; ++i) {
      const CVector p = V[i].Stok;
      const bool onX = pass == 0 ? p.x > mx.x - kMargin : p.x < mn.x + kMargin;
      const bool onZ = pass == 0 ? p.z > mx.z - kMargin : p.z < mn.z + kMargin;
      if (onX) Level(V, i, V[i].Stok.y, xPartners, p.z, true);
      if (onZ) Level(V, i, p.y, zPartners, p.x, false);
    }
  }
}

float minDistanceVerticesFaces(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return 100000.0f;
  return ShortestEdge(obj, SMALLF, 100000.0f);
}

void FitCloseVertices(CObject3D* obj) {
  if (!obj) return;
  obj->awake();
  if (!HasVertices(obj) || !AllFaceCornersValid(*obj)) return;
  const long long w = obj->ReorderY();
  const int nv = obj->nVertices;
  CVertex* V = obj->Vertices;
  const float d = 0.94f * ShortestEdge(obj, SMALLF3, 10000.0f);
  const float d2 = d * d;
  obj->Modified = 1;

  // Cells twice the reach wide; a vertex's cells stand for its window when
  // they hold fewer vertices.
  close_grid::CellLists grid;
  grid.Reset(2.02 * d, nv);
  for (int i = 0; i < nv; ++i) grid.File(i, V[i].Stok);
  std::vector<int> pulled;
  for (int j = 0; j < nv; ++j) {
    const CVector p = V[j].Stok;
    if (!(p.x == p.x && p.y == p.y && p.z == p.z)) continue;  // near nothing
    const long long lo = j - 2 * w < 0 ? 0 : j - 2 * w, hi = j + 2 * w > nv ? nv : j + 2 * w;
    pulled.clear();
    long long population = 0;
    if (grid.Gather(p, 1.01 * d, hi - lo, population)) {
      grid.ForGathered([&](int k) {
        if (k >= lo && k < hi && k != j && (p - V[k].Stok).Norme2() < d2) pulled.push_back(k);
      });
    } else {
      for (long long k = lo; k < hi; ++k)
        if (k != j && (p - V[k].Stok).Norme2() < d2) pulled.push_back((int)k);
    }
    // Each pulled vertex takes j's position; the order does not matter.
    for (int k : pulled) {
      V[k].Stok = p;
      grid.Move(k, p);
    }
  }
}
