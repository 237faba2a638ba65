// Relief over a mesh: grid crossings on the half-edges, row interiors, the
// split row of every face and the triangle strips between them, built in a
// mesh builder sized for the run.
#include "modelling/refine/relief.h"

#include <math.h>    // Required for: truncf(), sqrtf(), expf(), logf(), fabsf()
#include <string.h>  // Required for: memcpy()

#include <new>  // Required for: std::nothrow
#include <vector>

#include "mesh/builder/builder.h"  // Required for: CGenerator, NewGenerator(), DeleteGenerator()
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"  // Required for: EdgeListD

int pmesh_var_scale = 2000;
int pmesh_var_grid = 150;
int pmesh_var_decal = 2000;
int pmesh_var_keepmapping = 0;

namespace {

constexpr int kMaxFaces = 2000;
constexpr int kMaxSteps = 1000;
// Grid coordinates beyond this cannot be snapped to an int.
constexpr float kMaxGrid = 1.0e9f;
// The largest mesh a run builds: room for every crossing of a base of 2000
// faces with 1001 crossings a half-edge, and its rows.
constexpr int kMaxVertices = 1 << 24;
constexpr int kMaxBuiltFaces = 1 << 25;

// The builder of one run and what the walk needs of the base.
struct Relief {
  CGenerator* g;
  CObject3D* base;
  ReliefTile tile;
  float kx;  // grid lines per mapping unit
  int nFaces;
  // Row tables: the rows of face f, part p start at rowFirst[2 f + p].
  std::vector<int> rowFirst;
  std::vector<int> rowStart, rowCount;
};

// Room for nv vertices and nf faces; the arrays at least double when they
// grow, up to the largest mesh a run may build.
bool Reserve(CGenerator* g, int nv, int nf) {
  if (nv < 0 || nf < 0 || nv > kMaxVertices || nf > kMaxBuiltFaces) return false;
  if (nv > g->nVerticesMax) {
    int cap = g->nVerticesMax > 0 ? g->nVerticesMax : 1024;
    while (cap < nv) cap = cap > kMaxVertices / 2 ? kMaxVertices : cap * 2;
    CVertex* v = new (std::nothrow) CVertex[cap]();
    if (!v) return false;
    memcpy(v, g->Vertices, sizeof(CVertex) * (size_t)g->nVertices);
    delete[] g->Vertices;
    g->Vertices = v;
    g->nVerticesMax = cap;
  }
  if (nf > g->nFacesMax) {
    int cap = g->nFacesMax > 0 ? g->nFacesMax : 1024;
    while (cap < nf) cap = cap > kMaxBuiltFaces / 2 ? kMaxBuiltFaces : cap * 2;
    CFace* f = new (std::nothrow) CFace[cap]();
    if (!f) return false;
    memcpy(f, g->Faces, sizeof(CFace) * (size_t)g->nFaces);
    delete[] g->Faces;
    g->Faces = f;
    g->nFacesMax = cap;
  }
  return true;
}

// Appends a vertex; -1 when the builder cannot grow.
int AddVertex(CGenerator* g, const CVector& p, const CVector2& m) {
  if (!Reserve(g, g->nVertices + 1, 0)) return -1;
  CVertex& v = g->Vertices[g->nVertices];
  v.Stok = p;
  v.Map = m;
  return g->nVertices++;
}

// The grid rows (or columns) from blob(ya) toward blob(yb): calls keep(t) for
// every one whose parameter t lies on the segment. False when the walk would
// need more than 1000 steps or a coordinate cannot be snapped.
template <class Keep>
bool Walk(float ya, float yb, Keep keep) {
  if (!(fabsf(ya) < kMaxGrid) || !(fabsf(yb) < kMaxGrid)) return false;
  const int n0 = blob(ya), n1 = blob(yb);
  const int k = n1 - n0;
  if (k > kMaxSteps || k < -kMaxSteps) return false;
  if (ya == yb) return true;
  const int step = k >= 0 ? 1 : -1;
  for (int i = 0, n = n0; i <= k * step; ++i, n += step) {
    const float t = ((float)n - ya) / (yb - ya);
    if (t >= -SMALLF && t <= 1 + SMALLF)
      if (!keep(t)) return false;
  }
  return true;
}

// Fills the span from builder vertex a to b with the grid columns between
// them, each pushed along n by the relief; *count gets the number appended.
bool FillSpan(Relief& r, int a, int b, const CVector& n, int* count) {
  const CVector pa = r.g->Vertices[a].Stok, pb = r.g->Vertices[b].Stok;
  const CVector2 ma = r.g->Vertices[a].Map, mb = r.g->Vertices[b].Map;
  int added = 0;
  const bool ok = Walk(ma.u * r.kx, mb.u * r.kx, [&](float t) {
    const CVector2 m = ma + t * (mb - ma);
    const float h = pm_decal(r.tile, m.u, m.v);
    if (AddVertex(r.g, pa + t * (pb - pa) + h * n, m) < 0) return false;
    ++added;
    return true;
  });
  *count = added;
  return ok;
}

// Writes face index of the builder as (a, b, c) and returns 1, or returns 0
// for a repeated corner or an edge not longer than SMALLF2.
int process_add_face(CGenerator* g, int index, int a, int b, int c) {
  if (a == b || b == c || c == a) return 0;
  const CVector& pa = g->Vertices[a].Stok;
  const CVector& pb = g->Vertices[b].Stok;
  const CVector& pc = g->Vertices[c].Stok;
  const float s2 = SMALLF2 * SMALLF2;
  if ((pb - pa).Norme2() <= s2 || (pc - pb).Norme2() <= s2 || (pa - pc).Norme2() <= s2) return 0;
  if (!Reserve(g, 0, index + 1)) return 0;
  g->Faces[index].Init(a, b, c);
  if (index >= g->nFaces) g->nFaces = index + 1;
  return 1;
}

// One row of a part: its long-edge and short-edge ends and its interior
// vertices (consecutive, from the long side to the short side).
struct Row {
  int L, R;
  int first, k;
  int last() const { return first + k - 1; }
};

// The triangles of one part, written with the running face count; side 2
// faces are wound the other way so that every part of every face turns the
// same way against its base face.
struct Part {
  CGenerator* g;
  int faces;
  int side;

  void Tri(int a, int b, int c) {
    if (side == 2)
      faces += process_add_face(g, faces, a, c, b);
    else
      faces += process_add_face(g, faces, a, b, c);
  }

  // The strip between row a and the row b above it.
  void Stitch(const Row& a, const Row& b) {
    if (a.k == 0 && b.k == 0) {
      Tri(a.L, b.L, b.R);
      Tri(a.L, b.R, a.R);
    } else if (a.k == 0) {
      Tri(a.L, b.L, b.first);
      Tri(a.L, b.first, a.R);
      Tri(a.R, b.last(), b.R);
      for (int j = 0; j < b.k - 1; ++j) Tri(a.R, b.first + j, b.first + j + 1);
    } else if (b.k == 0) {
      Tri(a.L, b.L, a.first);
      Tri(a.first, b.L, b.R);
      Tri(a.last(), b.R, a.R);
      for (int j = 0; j < a.k - 1; ++j) Tri(a.first + j, b.R, a.first + j + 1);
    } else {
      Tri(a.R, a.last(), b.last());
      Tri(a.R, b.last(), b.R);
      Tri(b.L, a.first, a.L);
      Tri(a.first, b.L, b.first);
      int x = a.first, y = b.first;
      for (int j = 0; j < a.k + b.k - 2; ++j) {
        if ((j % 2 == 1 || x >= a.last()) && y < b.last()) {
          Tri(x, y, y + 1);
          ++y;
        } else {
          Tri(x, y, x + 1);
          ++x;
        }
      }
    }
  }

  // The fan from the bottom corner up to the first row.
  void Apex(int v0, const Row& a) {
    if (a.k == 0) {
      Tri(a.L, a.R, v0);
      return;
    }
    Tri(a.L, a.first, v0);
    for (int j = 0; j < a.k - 1; ++j) Tri(a.first + j, a.first + j + 1, v0);
    Tri(a.last(), a.R, v0);
  }

  // The fan from the last row up to the top corner.
  void Top(const Row& a, int t) {
    if (a.k == 0) {
      Tri(t, a.R, a.L);
      return;
    }
    Tri(t, a.first, a.L);
    Tri(t, a.R, a.last());
    for (int j = 0; j < a.k - 1; ++j) Tri(t, a.first + j + 1, a.first + j);
  }
};

// Triangulates the lower (part 0) or upper (part 1) part of one base face and
// returns the new running face count; false through *ok when a span of the
// split row needs more than 1000 steps or the builder cannot grow.
int process_part(Relief& r, int face, int longStart, int longCount, int shortStart, int shortCount, int longOffset,
                 int faceCount, int part, int side, const CVector& splitPos, const CVector2& splitMap, bool* ok) {
  const CFace& f = r.base->Faces[face];
  const CVector n = f.Norm;
  const int v0 = f.v0, mid = side == 1 ? f.v1 : f.v2, top = side == 1 ? f.v2 : f.v1;
  int rows = 0;
  while (rows < shortCount && rows + longOffset < longCount && rows + longOffset >= 0) ++rows;
  Part p{r.g, faceCount, side};
  if (rows > 0) {
    const int base = r.rowFirst[2 * face + part];
    auto row = [&](int i) {
      return Row{longStart + longOffset + i, shortStart + i, r.rowStart[base + i], r.rowCount[base + i]};
    };
    const float h = pm_decal(r.tile, splitMap.u, splitMap.v);
    const int s = AddVertex(r.g, splitPos + h * n, splitMap);
    int k = 0;
    if (s < 0 || !FillSpan(r, s, mid, n, &k)) {
      *ok = false;
      return faceCount;
    }
    const Row split{s, mid, s + 1, k};
    if (part == 0) {
      p.Apex(v0, row(0));
      for (int i = 0; i + 1 < rows; ++i) p.Stitch(row(i), row(i + 1));
      p.Stitch(row(rows - 1), split);
    } else {
      p.Stitch(split, row(0));
      for (int i = 0; i + 1 < rows; ++i) p.Stitch(row(i), row(i + 1));
      p.Top(row(rows - 1), top);
    }
  }
  if (p.faces == faceCount) {
    // Nothing made: one triangle closes the part.
    const int s = AddVertex(r.g, splitPos, splitMap);
    if (s < 0) {
      *ok = false;
      return faceCount;
    }
    if (part == 1)
      p.faces += process_add_face(r.g, p.faces, s, f.v2, f.v1);
    else if (side == 1)
      p.faces += process_add_face(r.g, p.faces, v0, s, f.v1);
    else
      p.faces += process_add_face(r.g, p.faces, v0, f.v2, s);
  }
  return p.faces;
}

// Lowest texture v first, the winding kept.
void RotateCorners(CFace& f, const CVertex* v) {
  const float a = v[f.v0].Map.v, b = v[f.v1].Map.v, c = v[f.v2].Map.v;
  int shift = 0;
  if (b < a && b < c)
    shift = 1;
  else if (c < a && c < b)
    shift = 2;
  for (int i = 0; i < shift; ++i) {
    const int t = f.v0;
    f.v0 = f.v1;
    f.v1 = f.v2;
    f.v2 = t;
    const CVector2 m = f.mp0;
    f.mp0 = f.mp1;
    f.mp1 = f.mp2;
    f.mp2 = m;
  }
}

// The three half-edges of a face: (v0, v1), (v1, v2) ordered upward in v,
// (v0, v2).
void HalfEdges(const CFace& f, const CVertex* v, int e[3][2]) {
  e[0][0] = f.v0, e[0][1] = f.v1;
  if (v[f.v1].Map.v <= v[f.v2].Map.v)
    e[1][0] = f.v1, e[1][1] = f.v2;
  else
    e[1][0] = f.v2, e[1][1] = f.v1;
  e[2][0] = f.v0, e[2][1] = f.v2;
}

CObject3D* Run(Relief& r, const CVector& lo, const CVector& hi) {
  CObject3D* base = r.base;
  const int nv = base->nVertices, nf = base->nFaces;
  const CVertex* bv = base->Vertices;
  const float dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  const float volume = dx * dy * dz;
  r.tile.scale = (pmesh_var_scale * 0.02f - 10) * 0.25f * (volume > 0 ? expf(logf(volume) / 3) : 0.0f);
  r.tile.offset = pmesh_var_decal * 0.002f;
  const float area = (r.tile.max.z - r.tile.min.z) * (r.tile.max.x - r.tile.min.x);
  r.kx = (fabsf(area) < 1.1754944e-38f ? 0.0f : sqrtf(area)) / (pmesh_var_grid * 0.01f);

  // Half-edge list A (the face in the record's mark) and border list B.
  EdgeListD A, B;
  A.Init(3 * nf);
  B.Init(3 * nf);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = base->Faces[i];
    int e[3][2];
    HalfEdges(f, bv, e);
    for (int k = 0; k < 3; ++k) A.AddEdge0(e[k][0], e[k][1], i);
    B.AddEdge(f.v0, f.v1);
    B.AddEdge(f.v1, f.v2);
    B.AddEdge(f.v2, f.v0);
  }
  if (A.nOpen != 3 * nf) return nullptr;

  if (!Reserve(r.g, nv + 6 * nf, 8 * nf)) return nullptr;
  for (int i = 0; i < nv; ++i) AddVertex(r.g, bv[i].Stok, bv[i].Map);

  // Crossings of every half-edge with the grid rows.
  const int ne = A.nOpen;
  std::vector<int> first(ne), count(ne);
  auto crossings = [&](int e, bool displace) {
    const EdgeD& d = A.Open[e];
    const CVertex &a = bv[d.a], &b = bv[d.b];
    const CVector n = base->Faces[d.mark].Norm;
    int slot = displace ? first[e] : 0, kept = 0;
    const bool ok = Walk(a.Map.v * r.kx, b.Map.v * r.kx, [&](float t) {
      const CVector2 m = a.Map + t * (b.Map - a.Map);
      const CVector p = a.Stok + t * (b.Stok - a.Stok);
      ++kept;
      if (!displace) return AddVertex(r.g, p, m) >= 0;
      CVertex& v = r.g->Vertices[slot++];
      v.Map = m;
      v.Stok = p + pm_decal(r.tile, m.u, m.v) * n;
      return true;
    });
    return ok ? kept : -1;
  };
  for (int e = 0; e < ne; ++e) {
    first[e] = r.g->nVertices;
    count[e] = crossings(e, false);
    if (count[e] < 0) return nullptr;
  }

  // Row interiors, from the long edge toward the short edge of every row.
  std::vector<int> longE(nf), lowE(nf), highE(nf);
  r.rowFirst.assign(2 * (size_t)nf, 0);
  size_t rowsTotal = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = base->Faces[i];
    const bool v1mid = bv[f.v1].Map.v <= bv[f.v2].Map.v;
    const int mid = v1mid ? f.v1 : f.v2, top = v1mid ? f.v2 : f.v1;
    longE[i] = A.QuelEdge0(f.v0, top);
    lowE[i] = A.QuelEdge0(f.v0, mid);
    highE[i] = A.QuelEdge0(mid, top);
    if (longE[i] < 0 || lowE[i] < 0 || highE[i] < 0) return nullptr;
    r.rowFirst[2 * i] = (int)rowsTotal;
    rowsTotal += (size_t)count[lowE[i]];
    r.rowFirst[2 * i + 1] = (int)rowsTotal;
    rowsTotal += (size_t)count[highE[i]];
  }
  r.rowStart.assign(rowsTotal, 0);
  r.rowCount.assign(rowsTotal, 0);
  for (int i = 0; i < nf; ++i) {
    const CVector n = base->Faces[i].Norm;
    const int lc = count[longE[i]];
    const int parts[2][2] = {{lowE[i], 0}, {highE[i], lc - count[highE[i]]}};
    for (int part = 0; part < 2; ++part) {
      const int se = parts[part][0], offset = parts[part][1];
      for (int j = 0; j < count[se]; ++j) {
        const int slot = r.rowFirst[2 * i + part] + j;
        r.rowStart[slot] = r.g->nVertices;
        r.rowCount[slot] = 0;
        if (offset + j < 0 || offset + j >= lc) continue;
        if (!FillSpan(r, first[longE[i]] + offset + j, first[se] + j, n, &r.rowCount[slot])) return nullptr;
      }
    }
  }

  // The crossings again, pushed along their face's normal; those on the
  // base's outline stay where they are.
  for (int e = 0; e < ne; ++e) {
    if (B.QuelEdge2(A.Open[e].a, A.Open[e].b) >= 0) continue;
    if (crossings(e, true) != count[e]) return nullptr;
  }

  // The two parts of every face.
  int faces = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = base->Faces[i];
    const CVertex &a = bv[f.v0], &b = bv[f.v1], &c = bv[f.v2];
    const bool v1mid = b.Map.v <= c.Map.v;
    const CVertex &m = v1mid ? b : c, &t = v1mid ? c : b;
    const float den = t.Map.v - a.Map.v;
    if (fabsf(den) <= SMALLF) continue;
    const float s = (m.Map.v - a.Map.v) / den;
    if (!(s >= -SMALLF && s <= 1 + SMALLF)) continue;
    const CVector sp = a.Stok + s * (t.Stok - a.Stok);
    const CVector2 sm = a.Map + s * (t.Map - a.Map);
    const int side = v1mid ? 1 : 2;
    const int lc = count[longE[i]], hc = count[highE[i]];
    bool ok = true;
    faces = process_part(r, i, first[longE[i]], lc, first[lowE[i]], count[lowE[i]], 0, faces, 0, side, sp, sm, &ok);
    if (ok) faces = process_part(r, i, first[longE[i]], lc, first[highE[i]], hc, lc - hc, faces, 1, side, sp, sm, &ok);
    if (!ok) return nullptr;
  }

  r.g->nFaces = faces;
  r.g->SetFaces();
  CObject3D* out = r.g->pResObjet();
  out->CalculateNormals(-1);
  out->SetRefTexture();
  out->InverseOrientation();
  out->Coo = base->Coo;
  out->Rot = base->Rot;
  out->Status = base->Status;
  out->Layer = base->Layer;
  return out;
}

}  // namespace

int blob(float x) { return x >= 0 ? (int)truncf(x - 0.5f) : (int)truncf(x + 0.5f); }

void pm_box(CObject3D* pattern, ReliefTile* tile) {
  tile->pattern = pattern;
  tile->min.Init(10000000, 10000000, 10000000);
  tile->max.Init(-10000000, -10000000, -10000000);
  if (!pattern) return;
  for (int i = 0; i < pattern->nVertices; ++i) {
    CVertex& v = pattern->Vertices[i];
    v.Calc = v.Stok;
    v.NormCalc = v.Norm;
    GrowBox(&tile->min, &tile->max, v.Stok);
  }
  for (int i = 0; i < pattern->nFaces; ++i) pattern->Faces[i].NormCalc = pattern->Faces[i].Norm;
}

float pm_decal(const ReliefTile& tile, float u, float v) {
  auto fraction = [](float x) {
    if (x > 0) return x - truncf(x);
    x = x + 1 + truncf(-x);
    return x - truncf(x);
  };
  u = fraction(u);
  v = fraction(v);
  const float height = tile.max.y - tile.min.y;
  float y = tile.max.y;
  if (tile.pattern && u >= 0.025f && u <= 0.975f && v >= 0.025f && v <= 0.975f) {
    const float x = tile.min.x + (tile.max.x - tile.min.x) * u;
    const float z = tile.min.z + (tile.max.z - tile.min.z) * v;
    CVector a{x, tile.min.y - 1, z}, b{x, tile.max.y + 1, z};
    CVector c = a;
    if (tile.pattern->IntersectObjetApprox(a, b, c)) y = tile.pattern->HitPoint.y;
  }
  // A pattern without height carries no relief.
  if (!(height > 0)) return tile.offset;
  return (tile.max.y - y) * tile.scale / height + tile.offset;
}

CObject3D* ProceduralMesh(CObject3D* base, CObject3D* pattern) {
  if (!base || !pattern || base->nFaces > kMaxFaces || pmesh_var_grid == 0) return nullptr;
  if (!AllFaceCornersValid(*base) || !AllFaceCornersValid(*pattern)) return nullptr;
  if (pmesh_var_keepmapping == 0) base->PlanarMapping();
  for (int i = 0; i < base->nFaces; ++i) RotateCorners(base->Faces[i], base->Vertices);
  base->SetFaces();
  base->CalculateNormals(-1);

  Relief r{};
  r.base = base;
  r.nFaces = base->nFaces;
  pm_box(pattern, &r.tile);
  CVector lo{10000000, 10000000, 10000000}, hi{-10000000, -10000000, -10000000};
  for (int i = 0; i < base->nVertices; ++i) GrowBox(&lo, &hi, base->Vertices[i].Stok);
  r.g = NewGenerator(0, 0);
  if (!r.g) return nullptr;
  CObject3D* out = Run(r, lo, hi);
  DeleteGenerator(r.g);
  return out;
}
