// The grid merge: snap to a grid of the mesh's edge size, border vertices
// joined with their nearest vertex, and the selection of the faces it spoiled.
#include "modelling/weld/gridmerge.h"

#include <math.h>  // Required for: truncf(), sqrt()

#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, f_abs()
#include "mesh/object/object3d.h"
#include "modelling/weld/closegrid.h"

namespace {

bool Finite(const CVector& p) { return p.x - p.x == 0 && p.y - p.y == 0 && p.z - p.z == 0; }

float Smallest(const CVector& e) {
  const float x = f_abs(e.x), y = f_abs(e.y), z = f_abs(e.z);
  return x < y ? (x < z ? x : z) : (y < z ? y : z);
}

// The nearest vertex to k among the vertices of its window [k - 4P, k + 4P),
// closer than 100: the first in index order of the nearest ones, -1 for none.
// The grid (cells of the side cell, or none) narrows the candidates in boxes
// that double until nothing outside can be nearer; a box wider than the window
// falls back to the scan.
int Nearest(const CVertex* V, int nv, int k, long long P, close_grid::CellLists* grid, double cell) {
  const CVector p = V[k].Stok;
  if (!Finite(p)) return -1;  // every distance is infinite or not a number
  const long long lo = k - 4 * P < 0 ? 0 : k - 4 * P, hi = k + 4 * P > nv ? nv : k + 4 * P;
  float best = 10000.0f;
  int pick = -1;
  if (grid) {
    auto offer = [&](int u) {
      if (u < lo || u >= hi || u == k) return;
      const float d2 = (p - V[u].Stok).Norme2();
      if (d2 < best || (d2 == best && pick >= 0 && u < pick)) best = d2, pick = u;
    };
    for (double reach = cell;; reach *= 2) {
      long long population = 0;
      if (!grid->Gather(p, reach, hi - lo, population)) break;
      grid->ForGathered(offer);
      // A vertex outside the box is farther than reach (with a margin for
      // rounding): it can neither be nearer than the pick nor within 100.
      const double sure = 0.999 * reach;
      if ((pick >= 0 && best <= sure * sure) || sure >= 100.0) return pick;
    }
    best = 10000.0f;
    pick = -1;
  }
  for (long long u = lo; u < hi; ++u) {
    if (u == k) continue;
    const float d2 = (p - V[u].Stok).Norme2();
    if (d2 < best) best = d2, pick = (int)u;
  }
  return pick;
}

// Face p repeats face l: three of the nine pairs of their directed edges
// coincide end for end, or two when p neighbours one of l's neighbours.
bool Repeats(CObject3D* o, int l, int p) {
  const CFace &a = o->Faces[l], &b = o->Faces[p];
  const CVertex* V = o->Vertices;
  const CVector* s[3] = {&V[a.v0].Stok, &V[a.v1].Stok, &V[a.v2].Stok};
  const CVector* t[3] = {&V[b.v0].Stok, &V[b.v1].Stok, &V[b.v2].Stok};
  const float small = SMALLF;
  bool at[3][3];
  int rows = 0;
  for (int i = 0; i < 3; ++i) {
    bool any = false;
    for (int j = 0; j < 3; ++j) any |= at[i][j] = (*s[i] - *t[j]).Norme2() < small;
    rows += any;
  }
  if (rows < 2) return false;  // every matching pair of edges needs two corners of l
  int count = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) count += at[i][j] && at[(i + 1) % 3][(j + 1) % 3];
  if (count == 3) return true;
  if (count != 2) return false;
  for (int q : {a.f01, a.f12, a.f20}) {
    if (q < 0 || q >= o->nFaces) continue;
    const CFace& n = o->Faces[q];
    if (n.f01 == p || n.f12 == p || n.f20 == p) return true;
  }
  return false;
}

// Marks (tag2 1) every face with mark 0 that repeats a face with mark 0 of
// its window [l - 2R, l + 2R), in index order. A repeat has a corner within
// SMALLF of l's first or second corner, so the candidates are the faces of
// the vertices there, found in a grid of the vertices; a crowded cell falls
// back to the scan.
void MarkRepeats(CObject3D* o, long long R) {
  const int nf = o->nFaces, nv = o->nVertices;
  CFace* F = o->Faces;
  const CVertex* V = o->Vertices;
  const float small = SMALLF;
  if (!(small > 0)) return;  // nothing coincides
  // The faces of each vertex, in index order.
  std::vector<int> start((size_t)nv + 1, 0), faces(3 * (size_t)nf);
  for (int i = 0; i < nf; ++i) ++start[F[i].v0 + 1], ++start[F[i].v1 + 1], ++start[F[i].v2 + 1];
  for (int i = 0; i < nv; ++i) start[i + 1] += start[i];
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < nf; ++i) faces[fill[F[i].v0]++] = i, faces[fill[F[i].v1]++] = i, faces[fill[F[i].v2]++] = i;
  }
  // Cells four reaches wide: a point's ball mostly stays in its own cell.
  const double reach = sqrt((double)small) * 1.01;
  close_grid::CellLists grid;
  grid.Reset(4 * reach, nv);
  for (int i = 0; i < nv; ++i) grid.File(i, V[i].Stok);
  std::vector<int> stamp((size_t)nf, -1);
  for (int l = 0; l < nf; ++l) {
    if (F[l].tag2 != 0) continue;
    const long long lo = l - 2 * R < 0 ? 0 : l - 2 * R, hi = l + 2 * R > nf ? nf : l + 2 * R;
    bool found = false, scan = false;
    auto offer = [&](int p) {
      if (found || p < lo || p >= hi || p == l || stamp[p] == l) return;
      stamp[p] = l;
      if (F[p].tag2 == 0 && Repeats(o, l, p)) found = true;
    };
    for (int c = 0; c < 2 && !found && !scan; ++c) {
      const CVector& at = V[c ? F[l].v1 : F[l].v0].Stok;
      long long population = 0;
      if (!grid.Gather(at, reach, hi - lo, population)) {
        scan = true;
        break;
      }
      grid.ForGathered([&](int u) {
        if (found || !((V[u].Stok - at).Norme2() < small)) return;
        for (int e = start[u]; e < start[u + 1]; ++e) offer(faces[e]);
      });
    }
    if (scan && !found)
      for (long long p = lo; p < hi && !found; ++p) offer((int)p);
    if (found) F[l].tag2 = 1;
  }
}

}  // namespace

bool fv(CObject3D* obj, int a, int b) {
  if (!obj || !obj->Vertices || a < 0 || b < 0 || a >= obj->nVertices || b >= obj->nVertices) return false;
  return (obj->Vertices[a].Stok - obj->Vertices[b].Stok).Norme2() < SMALLF;
}

bool normie(CObject3D* obj, int face) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces || !FaceCornersValid(*obj, obj->Faces[face]))
    return false;
  const CFace& f = obj->Faces[face];
  const CVector &c0 = obj->Vertices[f.v0].Stok, &c1 = obj->Vertices[f.v1].Stok, &c2 = obj->Vertices[f.v2].Stok;
  CVector w;
  w.cross(c1 - c0, c2 - c0);
  return f.Norm.x * w.x + f.Norm.y * w.y + f.Norm.z * w.z >= 0;
}

void magnet(CVector* v, float h) {
  if (!v || !(h != 0)) return;
  const float inv = 1.0f / h;
  if (!(inv - inv == 0) || !(h - h == 0)) return;
  v->x = truncf(v->x * inv) * h;
  v->y = truncf(v->y * inv) * h;
  v->z = truncf(v->z * inv) * h;
}

void MergeClose(CObject3D* obj) {
  if (!obj) return;
  obj->awake();
  if (obj->nVertices < 0 || obj->nFaces < 0 || (obj->nVertices > 0 && !obj->Vertices) ||
      (obj->nFaces > 0 && !obj->Faces) || !AllFaceCornersValid(*obj))
    return;
  const long long P = obj->ReorderY();
  const int nv = obj->nVertices, nf = obj->nFaces;
  CVertex* V = obj->Vertices;

  // The grid step, and the mean edge length for the nearest-vertex cells.
  double sum = 0, length = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    const CVector &a = V[f.v0].Stok, &b = V[f.v1].Stok, &c = V[f.v2].Stok;
    for (const CVector& e : {b - a, c - b, a - c}) {
      sum += Smallest(e);
      length += e.Norme();
    }
  }
  const float h = nf > 0 ? (float)(sum / (3.0 * nf)) : 0.0f;
  for (int i = 0; i < nv; ++i) magnet(&V[i].Stok, h);

  obj->SetF012Near();
  for (int i = 0; i < nv; ++i) V[i].tag = V[i].tag2 = 0, V[i].flags = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = obj->Faces[i];
    if (f.f01 < 0) V[f.v0].tag = V[f.v1].tag = 1;
    if (f.f12 < 0) V[f.v1].tag = V[f.v2].tag = 1;
    if (f.f20 < 0) V[f.v2].tag = V[f.v0].tag = 1;
  }

  // Border vertices meet their nearest vertex halfway; moved vertices are
  // found at their new places by the later ones.
  const double cell = nf > 0 ? length / (3.0 * nf) : 0.0;
  const bool cells = cell > 0 && cell < 1e30;
  close_grid::CellLists grid;
  bool filed = false;
  for (int k = 0; k < nv; ++k) {
    if (V[k].tag != 1) continue;
    if (cells && !filed) {
      grid.Reset(cell, nv);
      for (int i = 0; i < nv; ++i) grid.File(i, V[i].Stok);
      filed = true;
    }
    const int u = Nearest(V, nv, k, P, cells ? &grid : nullptr, cell);
    V[k].flags = -1;
    if (u < 0) continue;
    CVector m = (V[k].Stok + V[u].Stok) * 0.5f;
    magnet(&m, h);
    V[k].Stok = V[u].Stok = m;
    if (cells) grid.Move(k, m), grid.Move(u, m);
  }

  for (int i = 0; i < nf; ++i) obj->Faces[i].tag2 = normie(obj, i) ? 2 : 0;

  // The face reorder leaves the neighbour numbers in the old order: they are
  // renumbered through the old index kept in tag.
  for (int i = 0; i < nf; ++i) obj->Faces[i].tag = i;
  const long long R = obj->ReorderYFaces();
  CFace* F = obj->Faces;
  V = obj->Vertices;
  {
    std::vector<int> now((size_t)nf, -1);
    for (int i = 0; i < nf; ++i)
      if (F[i].tag >= 0 && F[i].tag < nf) now[F[i].tag] = i;
    auto renumber = [&](int& n) { n = n >= 0 && n < nf ? now[n] : -1; };
    for (int i = 0; i < nf; ++i) {
      renumber(F[i].f01);
      renumber(F[i].f12);
      renumber(F[i].f20);
      F[i].tag = 0;
    }
  }

  MarkRepeats(obj, R);

  for (int i = 0; i < nf; ++i) {
    CFace& f = F[i];
    if (f.tag2 == 2) f.tag2 = 1;
    if (f.tag2 < 0) f.tag2 = 0;
    if (fv(obj, f.v0, f.v1) || fv(obj, f.v1, f.v2) || fv(obj, f.v2, f.v0)) f.tag2 = 1;
  }
  obj->Modified = 1;
}
