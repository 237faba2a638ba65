// The re-meshing of scans over a grid of averaged cell vertices: the cells
// sampled from the welded source, doubled layers thinned, and a surface grown
// by an advancing front of Delaunay-like triangles. Only occupied cells are
// kept (a hash map by cell index); every table grows with what it holds.
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/hostwindows.h"         // Required for: POK_INFO()
#include "mesh/builder/builder.h"  // Required for: CGenerator, HeldFaces()
#include "mesh/object/object3d.h"
#include "modelling/mapping/precalc.h"      // Required for: PrecalcDistFaces()
#include "modelling/scene/remodelize.h"
#include "modelling/scene/remodelshared.h"
#include "modelling/scene/slotsampling.h"   // Required for: FaceColorieStok()
#include "modelling/scene/texturebake.h"    // Required for: GenerateTextureFromVerticesColorRef()
#include "modelling/scene/vertexcolours.h"  // Required for: GenerateTextureFromVerticesColor()
#include "modelling/transfer/grid3d.h"      // Required for: circumCenter(), RAYON_MINIMAL_COLLIDE_REMODEL
#include "modelling/transfer/projection.h"  // Required for: ProjectMappingFromSplit()
#include "modelling/weld/weld.h"            // Required for: ConvertLinear()

namespace {

struct Cell {
  int count = 0;  // samples, then the cell's vertex
  CVector sum = {0, 0, 0};
  CVector normal = {0, 0, 0};
  unsigned char rgb[3] = {255, 255, 255};
  unsigned char used = 0;
  float u = 0, v = 0;
  int x = 0, y = 0, z = 0;
};

struct Vert {
  CVector mean, blend, normal;
  float u, v;
  float r, g, b;
  int cell;  // index in cells
};

struct Tri3 {
  int a, b, c;
};

uint64_t EdgeKey(int a, int b) { return (uint64_t)(uint32_t)a << 32 | (uint32_t)b; }

// The open front and its retired edges. The open edges keep their order (a
// retired edge's place taken by the last one); lookups go through a map of the
// open places of each directed edge.
struct Front {
  std::vector<Tri3> open;  // a, b (c unused)
  std::unordered_map<uint64_t, std::vector<int>> at;
  std::unordered_set<uint64_t> retired;  // both directions

  void Clear() { open.clear(), at.clear(), retired.clear(); }
  int FirstOpen(int a, int b) const {
    auto it = at.find(EdgeKey(a, b));
    if (it == at.end() || it->second.empty()) return -1;
    return *std::min_element(it->second.begin(), it->second.end());
  }
  void Forget(int i) {
    auto& v = at[EdgeKey(open[(size_t)i].a, open[(size_t)i].b)];
    v.erase(std::find(v.begin(), v.end(), i));
  }
  void Append(int a, int b) {
    at[EdgeKey(a, b)].push_back((int)open.size());
    open.push_back({a, b, 0});
  }
  // Retires edge i; the last open edge takes its place.
  void Retire(int i) {
    const Tri3 e = open[(size_t)i];
    retired.insert(EdgeKey(e.a, e.b)), retired.insert(EdgeKey(e.b, e.a));
    Forget(i);
    const int last = (int)open.size() - 1;
    if (i != last) {
      Forget(last);
      open[(size_t)i] = open[(size_t)last];
      at[EdgeKey(open[(size_t)i].a, open[(size_t)i].b)].push_back(i);
    }
    open.pop_back();
  }
  // The pairing add: an open reverse is closed instead; an edge once retired
  // (in either direction) is not added again unless `again`.
  void Pair(int a, int b, bool again) {
    const int r = FirstOpen(b, a);
    if (r >= 0) Retire(r);
    else if (again || !retired.count(EdgeKey(a, b))) Append(a, b);
  }
};

struct Grid {
  int n[3] = {1, 1, 1};
  CVector lo, hi, size;
  std::unordered_map<int64_t, int> where;  // cell key -> index in cells
  std::vector<Cell> cells;

  int64_t Key(int x, int y, int z) const { return (int64_t)x + (int64_t)n[0] * ((int64_t)y + (int64_t)n[1] * z); }
  int Along(int a, float p) const {
    const float q = (p - (&lo.x)[a]) * (float)n[a] / (&size.x)[a];
    if (!(q > 0)) return 0;
    return q >= (float)n[a] ? n[a] - 1 : (int)q;
  }
  Cell* Find(int x, int y, int z) {
    if (x < 0 || y < 0 || z < 0 || x >= n[0] || y >= n[1] || z >= n[2]) return nullptr;
    auto it = where.find(Key(x, y, z));
    return it == where.end() || cells[(size_t)it->second].count < 0 ? nullptr : &cells[(size_t)it->second];
  }
};

struct Built {
  std::vector<Vert> verts;
  std::vector<Tri3> faces;
  std::unordered_map<uint64_t, std::vector<int>> byEdge;  // directed edge -> faces, increasing
  int searchStart = 0;

  bool WithEdge(int a, int b, int skip = -1) const {
    auto it = byEdge.find(EdgeKey(a, b));
    if (it == byEdge.end()) return false;
    for (auto f = it->second.rbegin(); f != it->second.rend() && *f >= searchStart; ++f)
      if (*f != skip) return true;
    return false;
  }
  bool Present(int a, int b, int c) const {
    auto it = byEdge.find(EdgeKey(a, b));
    if (it == byEdge.end()) return false;
    for (auto f = it->second.rbegin(); f != it->second.rend() && *f >= searchStart; ++f) {
      const Tri3& t = faces[(size_t)*f];
      const bool r0 = t.a == a && t.b == b && t.c == c, r1 = t.b == a && t.c == b && t.a == c;
      if (r0 || r1 || (t.c == a && t.a == b && t.b == c)) return true;
    }
    return false;
  }
  void Add(int a, int b, int c) {
    const int f = (int)faces.size();
    faces.push_back({a, b, c});
    byEdge[EdgeKey(a, b)].push_back(f), byEdge[EdgeKey(b, c)].push_back(f), byEdge[EdgeKey(c, a)].push_back(f);
  }
};

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

CVector Cross(const CVector& a, const CVector& b) {
  CVector c;
  c.cross(a, b);
  return c;
}

void Size(const CVector& size, float avg, int resolution, int* out) {
  const float s[3] = {size.x, size.y, size.z};
  const int k = s[0] < s[1] && s[0] < s[2] ? 0 : s[1] < s[0] && s[1] < s[2] ? 1 : 2;
  const float q = avg > 0 ? s[k] / avg + 1 : (float)resolution;
  int n = q < (float)resolution ? (int)q : resolution;
  if (n < 1) n = 1;
  for (int a = 0; a < 3; ++a) {
    const float m = a == k ? (float)n : (float)n * s[a] / s[k];
    out[a] = m >= 1e8f ? 100000000 : m >= 1 ? (int)m : 1;
  }
}

// The first vertex of slabs [x0, x1] (by index) strictly inside 0.9 r2 of the
// centre, other than the three; -1 when none.
int FirstInside(const Grid& g, const std::vector<int>& slab, const Built& b, int x0, int x1, const CVector& centre,
                float r2, int p, int q, int r) {
  const float limit = 0.9f * r2;
  const int from = slab[(size_t)x0], to = slab[(size_t)x1 + 1];
  if (!(limit < 1e30f) || !std::isfinite(centre.x + centre.y + centre.z)) {
    for (int i = from; i < to; ++i)
      if (i != p && i != q && i != r && (b.verts[(size_t)i].blend - centre).Norme2() < limit) return i;
    return -1;
  }
  const float R = sqrtf(limit);
  int lo[3], hi[3];
  long cellsInBox = 1;
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::max(0, g.Along(a, (&centre.x)[a] - R) - 1);
    hi[a] = std::min(g.n[a] - 1, g.Along(a, (&centre.x)[a] + R) + 1);
    cellsInBox *= (long)(hi[a] - lo[a] + 1);
  }
  lo[0] = std::max(lo[0], x0), hi[0] = std::min(hi[0], x1);
  if (lo[0] > hi[0]) return -1;
  int best = -1;
  if (cellsInBox > (long)(to - from)) {
    for (int i = from; i < to; ++i)
      if (i != p && i != q && i != r && (b.verts[(size_t)i].blend - centre).Norme2() < limit) return i;
    return -1;
  }
  for (int x = lo[0]; x <= hi[0]; ++x)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int z = lo[2]; z <= hi[2]; ++z) {
        auto it = g.where.find(g.Key(x, y, z));
        if (it == g.where.end()) continue;
        const Cell& c = g.cells[(size_t)it->second];
        if (c.count < 0) continue;
        const int i = c.count;
        if (i == p || i == q || i == r || (best >= 0 && i > best)) continue;
        if ((b.verts[(size_t)i].blend - centre).Norme2() < limit) best = i;
      }
  return best;
}

struct Remesher {
  Grid g;
  Built b;
  Front front;
  std::vector<int> slab;       // slab start, nx + 1 entries
  std::vector<int> slabFace;   // slab first face, nx + 1 entries
  float maxArea = 0;

  int SlabLo(int x, int w) const { return x < w ? 0 : x - w; }
  int SlabHi(int x, int w) const { return x >= g.n[0] - w ? g.n[0] - 1 : x + w - 1; }

  bool Seed(int x, int y, int z) {
    Cell* A = g.Find(x, y, z);
    Cell* B = g.Find(x + 1, y, z);
    if (!A || !B || A->used || B->used) return false;
    const int t[6][3] = {{x, y + 1, z}, {x + 1, y + 1, z}, {x, y, z + 1}, {x + 1, y, z + 1}, {x, y + 1, z + 1},
                         {x + 1, y + 1, z + 1}};
    Cell* T = nullptr;
    for (const auto& k : t)
      if ((T = g.Find(k[0], k[1], k[2]))) break;
    if (!T || T->used) return false;
    CVector centre;
    float r2;
    circumCenter(b.verts[(size_t)A->count].blend, b.verts[(size_t)B->count].blend, b.verts[(size_t)T->count].blend,
                 centre, r2);
    if (FirstInside(g, slab, b, SlabLo(x, 2), SlabHi(x, 2), centre, r2, A->count, B->count, T->count) >= 0)
      return false;
    A->used = B->used = T->used = 1;
    front.Clear();
    front.Pair(B->count, A->count, true);
    return true;
  }

  // One front edge: the best third vertex among the 27 cells around a's.
  bool Grow(int i) {
    const int a = front.open[(size_t)i].a, bb = front.open[(size_t)i].b;
    const Vert& va = b.verts[(size_t)a];
    const Cell& ca = g.cells[(size_t)va.cell];
    const int ix = g.Along(0, va.blend.x);
    b.searchStart = std::max(0, slabFace[(size_t)ix]);
    if (b.WithEdge(a, bb)) return false;
    const CVector& pa = va.blend;
    const CVector& pb = b.verts[(size_t)bb].blend;
    float bestCos = 10000.0f, bestAlign = 0.0f;
    int best = -1;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const Cell* cc = g.Find(ca.x + dx, ca.y + dy, ca.z + dz);
          if (!cc) continue;
          const int c = cc->count;
          if (c == a || c == bb || b.Present(a, bb, c)) continue;
          const CVector& pc = b.verts[(size_t)c].blend;
          if (!((pc - pa).Norme2() > SMALLF) || !((pc - pb).Norme2() > SMALLF)) continue;
          const CVector u1 = Unit(pc - pa), u2 = Unit(pc - pb);
          const float cosC = u1.dot(u2);
          const float align = Unit(Cross(u1, u2)).dot(va.normal);
          const float area = 0.5f * Cross(pb - pa, pc - pa).Norme();
          if (!(cosC < bestCos && align > bestAlign)) continue;
          if (!(0.25f * (pc - pa).Norme() * (pc - pb).Norme() < area && area < maxArea)) continue;
          if (b.WithEdge(bb, c) || b.WithEdge(c, a)) continue;
          CVector centre;
          float r2;
          CVector A = pa, B = pb, C = pc;
          circumCenter(A, B, C, centre, r2);
          const int in = FirstInside(g, slab, b, SlabLo(ix, 4), SlabHi(ix, 4), centre, r2, a, bb, c);
          if (in >= 0) {
            const int k = b.WithEdge(c, bb) + b.WithEdge(a, c) + b.WithEdge(bb, a);
            if (!(k >= 2 && (k == 3 || abs(dx) + abs(dy) + abs(dz) < 3))) continue;
          }
          bestCos = cosC, bestAlign = align, best = c;
        }
    if (best < 0) return false;
    if (slabFace[(size_t)ix + 1] == -1) slabFace[(size_t)ix + 1] = (int)b.faces.size();
    g.cells[(size_t)b.verts[(size_t)best].cell].used = 1;
    front.Retire(i);
    front.Pair(a, best, false);
    front.Pair(best, bb, false);
    b.Add(a, bb, best);
    return true;
  }

  void Spread() {
    for (;;) {
      bool made = false;
      for (int i = 0; i < (int)front.open.size();)
        if (Grow(i)) made = true;
        else ++i;
      if (!made || front.open.empty()) return;
    }
  }
};

}  // namespace

void DelaunayGridSize(const CVector& size, float avg, int resolution, int n[3]) {
  // The slab tables hold 4,096 entries: a finer grid is made with the largest
  // resolution that fits (the cells grow with it, so a search finds it).
  Size(size, avg, resolution, n);
  if (n[0] < REMESH_SLABS || resolution <= 1) return;
  int lo = 1, hi = resolution - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    Size(size, avg, mid, n);
    if (n[0] < REMESH_SLABS) lo = mid;
    else hi = mid - 1;
  }
  Size(size, avg, lo, n);
}

// means, when given, receives the cell vertices and nothing is grown (null).
static CObject3D* TriangulateOn(CObject3D* source, int resolution, int mode, int filter,
                                std::vector<CVector>* means = nullptr) {
  CObject3D* w = ConvertLinear(source, SMALLF, 100.0f, 0);
  if (!w) return nullptr;
  if (w->nFaces <= 0) {
    DeleteObject(w);
    return nullptr;
  }
  w->Calculate();
  Remesher m;
  Grid& g = m.g;
  const float rad = w->CalculateRadius();
  Box(w, g.lo, g.hi);
  g.lo = g.lo - CVector{0.1f * rad, 0.1f * rad, 0.1f * rad};
  g.hi = g.hi + CVector{0.1f * rad, 0.1f * rad, 0.1f * rad};
  g.size = g.hi - g.lo;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.01f * rad;
  PrecalcDistFaces(w);
  PrecalcDistFaces(source);
  for (int a = 0; a < 3; ++a)
    if (!((&g.size.x)[a] > 0) || !std::isfinite((&g.size.x)[a])) {
      DeleteObject(w);
      return nullptr;
    }
  double sumRadius = 0;
  for (int i = 0; i < w->nFaces; ++i) sumRadius += w->Faces[i].coef;
  const float avg = (float)(sumRadius / w->nFaces);
  DelaunayGridSize(g.size, avg, resolution, g.n);
  if (g.n[0] >= REMESH_SLABS) {
    DeleteObject(w);
    return nullptr;
  }
  const float cx = g.size.x / g.n[0], cy = g.size.y / g.n[1], cz = g.size.z / g.n[2];

  // Sampling.
  const float A = std::max(cx * cy, std::max(cx * cz, cy * cz));
  const float threshold = A * 0.41666666f;
  auto sample = [&](const CVector& p, float u, float v, const CVector& n, int sourceFace) {
    if (!std::isfinite(p.x + p.y + p.z)) return;
    const int x = g.Along(0, p.x), y = g.Along(1, p.y), z = g.Along(2, p.z);
    auto it = g.where.find(g.Key(x, y, z));
    if (it == g.where.end()) {
      Cell c;
      c.count = 1, c.sum = p, c.u = u, c.v = v, c.normal = n, c.x = x, c.y = y, c.z = z;
      int r = 255, gg = 255, bl = 255;
      if (sourceFace >= 0 && sourceFace < source->nFaces) FaceColorieStok(source, sourceFace, p, r, gg, bl);
      c.rgb[0] = (unsigned char)r, c.rgb[1] = (unsigned char)gg, c.rgb[2] = (unsigned char)bl;
      g.where.emplace(g.Key(x, y, z), (int)g.cells.size());
      g.cells.push_back(c);
    } else {
      Cell& c = g.cells[(size_t)it->second];
      c.sum = c.sum + p, c.u += u, c.v += v, c.normal = c.normal + n, ++c.count;
    }
  };
  for (int i = 0; i < w->nFaces; ++i) {
    const CFace& f = w->Faces[i];
    const CVertex &v0 = w->Vertices[f.v0], &v1 = w->Vertices[f.v1], &v2 = w->Vertices[f.v2];
    const float area = 0.5f * Cross(v1.Calc - v0.Calc, v2.Calc - v0.Calc).Norme();
    if (!std::isfinite(area)) continue;
    if (area <= threshold) {
      sample((v0.Stok + v1.Stok + v2.Stok) * (1.0f / 3), (v0.Map.x + v1.Map.x + v2.Map.x) / 3,
             (v0.Map.y + v1.Map.y + v2.Map.y) / 3, f.Norm * area, f.nL);
      continue;
    }
    int k = (int)(2.4f * area / A);
    if (k < 1) k = 1;
    if (k > 256) k = 256;  // a face of hundreds of cells: enough samples to reach every cell
    for (int ii = 0; ii <= k; ++ii)
      for (int jj = 0; jj <= k; ++jj) {
        const float s = (float)ii / k, t = (float)jj / k;
        // P0 + s (P1 - P0) + t (s (P2 - P0) - s (P1 - P0)), the mapping alike.
        const CVector p = v0.Stok + (v1.Stok - v0.Stok) * s + ((v2.Stok - v0.Stok) * s - (v1.Stok - v0.Stok) * s) * t;
        auto at = [s, t](float a0, float a1, float a2) {
          return a0 + (a1 - a0) * s + ((a2 - a0) * s - (a1 - a0) * s) * t;
        };
        sample(p, at(v0.Map.x, v1.Map.x, v2.Map.x), at(v0.Map.y, v1.Map.y, v2.Map.y), f.Norm * threshold, f.nL);
      }
  }

  // Occupied cells by x, then y, then z: the vertex order.
  std::vector<int> order(g.cells.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = (int)i;
  std::sort(order.begin(), order.end(), [&](int p, int q) {
    const Cell &a = g.cells[(size_t)p], &b = g.cells[(size_t)q];
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  });

  // Doubled layers, column by column: up, then down.
  if (g.n[1] >= 2) {
    std::vector<int> column(order);
    std::sort(column.begin(), column.end(), [&](int p, int q) {
      const Cell &a = g.cells[(size_t)p], &b = g.cells[(size_t)q];
      return a.x != b.x ? a.x < b.x : a.z != b.z ? a.z < b.z : a.y < b.y;
    });
    auto same = [&](size_t i, size_t j) {
      const Cell &a = g.cells[(size_t)column[i]], &b = g.cells[(size_t)column[j]];
      return a.x == b.x && a.z == b.z && b.y == a.y + 1;
    };
    for (size_t i = 0; i + 1 < column.size(); ++i) {
      Cell &c = g.cells[(size_t)column[i]], &up = g.cells[(size_t)column[i + 1]];
      if (same(i, i + 1) && c.count > 0 && up.count > 0 && c.normal.y < -0.5f && up.normal.y < -0.5f) up.count = -1;
    }
    for (size_t i = column.size(); i-- > 1;) {
      Cell &c = g.cells[(size_t)column[i]], &down = g.cells[(size_t)column[i - 1]];
      if (same(i - 1, i) && c.count > 0 && down.count > 0 && c.normal.y > 0.5f && down.normal.y > 0.5f)
        down.count = -1;
    }
  }

  // Vertices.
  m.slab.assign((size_t)g.n[0] + 1, 0);
  m.slabFace.assign((size_t)g.n[0] + 1, -1);
  int slabAt = 0;
  for (int i : order) {
    Cell& c = g.cells[(size_t)i];
    if (c.count < 0) continue;
    while (slabAt <= c.x) m.slab[(size_t)slabAt++] = (int)m.b.verts.size();
    Vert v;
    const float inv = 1.0f / (float)c.count;
    v.mean = c.sum * inv;
    v.u = c.u * inv, v.v = c.v * inv;
    v.normal = Unit(c.normal);
    const CVector centre{g.lo.x + g.size.x * ((float)c.x + 0.5f) / g.n[0],
                         g.lo.y + g.size.y * ((float)c.y + 0.5f) / g.n[1],
                         g.lo.z + g.size.z * ((float)c.z + 0.5f) / g.n[2]};
    v.blend = (centre + v.mean * 2.0f) * (1.0f / 3);
    v.r = c.rgb[0] / 255.0f, v.g = c.rgb[1] / 255.0f, v.b = c.rgb[2] / 255.0f;
    v.cell = i;
    c.count = (int)m.b.verts.size();
    m.b.verts.push_back(v);
  }
  while (slabAt <= g.n[0]) m.slab[(size_t)slabAt++] = (int)m.b.verts.size();
  if (means) {
    means->clear();
    for (const Vert& v : m.b.verts) means->push_back(v.mean);
    DeleteObject(w);
    return nullptr;
  }

  // Seeds and fronts.
  const float d2 = cx * cx + cy * cy + cz * cz;
  m.maxArea = 0.35f * d2;
  for (int x = 0; x <= g.n[0] - 2;) {
    bool seeded = false;
    for (int vi = m.slab[(size_t)x]; vi < m.slab[(size_t)x + 1] && !seeded; ++vi) {
      const Cell& c = g.cells[(size_t)m.b.verts[(size_t)vi].cell];
      if (c.y > g.n[1] - 2 || c.z > g.n[2] - 2) continue;
      seeded = m.Seed(x, c.y, c.z);
    }
    if (!seeded) {
      ++x;
      continue;
    }
    m.Spread();
    m.front.Clear();
    x = std::max(x - 1, 0);
  }

  // Assembly: the faces kept with the vertices they use, at the cell means.
  m.b.searchStart = 0;
  std::vector<char> keep(m.b.faces.size(), 1);
  if (filter != 0)
    for (size_t f = 0; f < m.b.faces.size(); ++f) {
      const Tri3& t = m.b.faces[f];
      keep[f] = !m.b.WithEdge(t.a, t.b, (int)f) || !m.b.WithEdge(t.b, t.c, (int)f) || !m.b.WithEdge(t.c, t.a, (int)f);
    }
  std::vector<int> newIndex(m.b.verts.size(), -1);
  int nv = 0, nf = 0;
  for (size_t f = 0; f < m.b.faces.size(); ++f) {
    if (!keep[f]) continue;
    ++nf;
    for (int c : {m.b.faces[f].a, m.b.faces[f].b, m.b.faces[f].c})
      if (newIndex[(size_t)c] < 0) newIndex[(size_t)c] = nv++;
  }
  if (nf == 0) {
    // The welded copy without the weld's marks, on its source faces' light-map pages.
    for (int i = 0; i < w->nFaces; ++i) {
      CFace& f = w->Faces[i];
      f.tag = 0;
      f.nL = f.nL >= 0 && f.nL < source->nFaces ? source->Faces[f.nL].nL : 0;
    }
    TakeIdentity(w, source);
    return w;
  }
  CObject3D* S = new CObject3D;
  S->Init(nv, nf);
  for (size_t i = 0; i < m.b.verts.size(); ++i) {
    if (newIndex[i] < 0) continue;
    const Vert& v = m.b.verts[i];
    CVertex& o = S->Vertices[newIndex[i]];
    o.Stok = o.Calc = v.mean;
    o.Norm = o.NormCalc = v.normal;
    o.Map.Init(v.u, v.v);
    o.Diffuse.Init(v.r, v.g, v.b, 1.0f);
    o.tag = 0;
  }
  for (size_t f = 0, k = 0; f < m.b.faces.size(); ++f) {
    if (!keep[f]) continue;
    const Tri3& t = m.b.faces[f];
    S->Faces[k++].Init(newIndex[(size_t)t.a], newIndex[(size_t)t.b], newIndex[(size_t)t.c]);
  }
  S->SetFaces();
  S->SetMappingFacesFromVertices();
  CloseSmallHoles(S);
  ResetFaces(S, w->Faces[0].nT);
  S->CalculateNormals(-1);
  S->InverseOrientation();
  S->Modified = 1;
  switch (mode) {
    case 1:
      if (CObject3D* mapped = ProjectMappingFromSplit(S, source, resolution)) S = mapped;
      break;
    case 2: GenerateTextureFromVerticesColor(S); break;
    case 3:
      if (!GenerateTextureFromVerticesColorRef(S, source)) POK_INFO("Object is obsolete with this triangulation");
      break;
    default: break;
  }
  TakeIdentity(S, source);
  DeleteObject(w);
  return S;
}

CObject3D* ReModelizeObjectTriangulate(CObject3D* source, int resolution, int mode, int filter) {
  if (mode < 0 || mode > 3) return nullptr;
  return OnCopy(source, [=](CObject3D* o) { return TriangulateOn(o, resolution, mode, filter); });
}

bool DelaunayCellVertices(CObject3D* source, int resolution, std::vector<CVector>& means) {
  means.clear();
  DeleteObject(OnCopy(source, [&](CObject3D* o) { return TriangulateOn(o, resolution, 0, 0, &means); }));
  return !means.empty();
}

void CloseSmallHoles(CObject3D* S) {
  S->SetF012();
  std::vector<Tri3> border;  // reversed border edges
  std::unordered_set<uint64_t> seen;
  for (int i = 0; i < S->nFaces; ++i) {
    const CFace& f = S->Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    const int nb[3] = {f.f01, f.f12, f.f20};
    for (int e = 0; e < 3; ++e) {
      if (nb[e] >= 0) continue;
      const int a = c[(e + 1) % 3], b = c[e];
      // AddEdge2: not when its reverse is already listed.
      if (seen.count(EdgeKey(b, a))) continue;
      seen.insert(EdgeKey(a, b));
      border.push_back({a, b, 0});
    }
  }
  std::unordered_map<int, std::vector<int>> from;  // start vertex -> border edges, by index
  for (size_t i = 0; i < border.size(); ++i) from[border[i].a].push_back((int)i);
  std::vector<char> used(border.size(), 0);
  // The first free border edge from v to `to`.
  auto firstFree = [&](int v, int to) {
    auto it = from.find(v);
    if (it == from.end()) return -1;
    for (int e : it->second)
      if (!used[(size_t)e] && border[(size_t)e].b == to) return e;
    return -1;
  };
  for (size_t i = 0; i < border.size(); ++i) {
    if (used[i]) continue;
    const int a = border[i].a, b = border[i].b;
    // Every j leaving b, then an edge from its end back to a: a hole of three edges.
    auto it = from.find(b);
    if (it == from.end()) continue;
    for (int j : it->second) {
      if (used[(size_t)j] || j == (int)i) continue;
      const int c = border[(size_t)j].b;
      if (c == a) continue;  // two opposite edges make no face
      const int k = firstFree(c, a);
      if (k < 0) continue;
      S->AddTri(a, b, c);
      used[i] = used[(size_t)j] = used[(size_t)k] = 1;
      break;
    }
  }
}

namespace {

bool Uses(const CFace& f, int v) { return f.v0 == v || f.v1 == v || f.v2 == v; }

// The last held face other than the two skipped that uses v, -1 when none.
int LastUsing(const CGenerator* g, int v, int skip1, int skip2) {
  for (int i = HeldFaces(*g) - 1; i >= 0; --i)
    if (i != skip1 && i != skip2 && Uses(g->Faces[i], v)) return i;
  return -1;
}

}  // namespace

bool SommetCommun(CGenerator* g, int a, int b, int c) { return SommetCommun(g, a, b, c, -1); }

bool SommetCommun(CGenerator* g, int a, int b, int c, int skip) {
  if (!g) return false;
  for (int i = 0, n = HeldFaces(*g); i < n; ++i)
    if (i != skip && (Uses(g->Faces[i], a) || Uses(g->Faces[i], b) || Uses(g->Faces[i], c))) return true;
  return false;
}

bool SommetCommunDisjoint(CGenerator* g, int a, int b, int c) {
  if (!g || HeldFaces(*g) == 0) return false;
  const int fa = LastUsing(g, a, -1, -1);
  const int fb = LastUsing(g, b, fa, -1);
  const int fc = LastUsing(g, c, fa, fb);
  return fa != fb && fb != fc && fa != fc;
}
