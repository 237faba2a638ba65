// SelectExterior on a building-like mesh of about 50k faces (36 closed boxes,
// each with a closed floor slab inside) beside the same steps with its segment
// tests made by CGAL's AABB_tree (Epick, built in the timing): each segment a
// first-intersection query of the ray along it, skipping the faces the test
// leaves out, a hit counting when it lies within the segment. The face
// neighbours come from an edge map (the mesh is welded and closed, so they are
// the ones SelectExterior finds), then the same growth, coplanar spread,
// growth and shrink. The selections are compared before timing (see Register).
#include <benchmark/benchmark.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/select/exterior.h"
#include "modelling/weld/weld.h"
#include "aabb_terrain.h"
#include "pairs.h"

namespace {

using aabb_terrain::Kernel;
using aabb_terrain::Tree;
using aabb_terrain::Triangles;

// The six sides of the box [lo, hi], k x k cells a side, wound outwards.
void AddBox(std::vector<CVector>& points, std::vector<int>& corners, CVector lo, CVector hi, int k) {
  const CVector X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  struct Side {
    CVector origin, u, v;  // u x v points out
  };
  const CVector s = hi - lo;
  const Side sides[6] = {{CVector{hi.x, lo.y, lo.z}, Y * s.y, Z * s.z}, {lo, Z * s.z, Y * s.y},
                         {CVector{lo.x, hi.y, lo.z}, Z * s.z, X * s.x}, {lo, X * s.x, Z * s.z},
                         {CVector{lo.x, lo.y, hi.z}, X * s.x, Y * s.y}, {lo, Y * s.y, X * s.x}};
  for (const Side& side : sides)
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) {
        auto at = [&](int a, int b) { return side.origin + side.u * ((float)a / k) + side.v * ((float)b / k); };
        const CVector p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
        for (const CVector& p : {p00, p11, p10, p00, p01, p11}) {
          corners.push_back((int)points.size());
          points.push_back(p);
        }
      }
}

CObject3D* Buildings() {
  std::vector<CVector> points;
  std::vector<int> corners;
  for (int b = 0; b < 36; ++b) {
    const float x = 30.0f * (b % 6), z = 30.0f * (b / 6), h = 10.0f + 5.0f * (b % 3);
    AddBox(points, corners, CVector{x, 0, z}, CVector{x + 20, h, z + 20}, 10);
    AddBox(points, corners, CVector{x + 2, 4, z + 2}, CVector{x + 18, 4.5f, z + 18}, 4);
  }
  CObject3D soup;
  soup.Init((int)points.size(), (int)corners.size() / 3);
  for (size_t i = 0; i < points.size(); ++i) soup.Vertices[i].Stok = points[i];
  for (int f = 0; f < soup.nFaces; ++f) soup.Faces[f].Init(corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
  soup.SetFaces();
  CObject3D* o = ConvertLinear(&soup, SMALLF, -1.0f);
  soup.Free();
  o->CalculateNormals(-1);
  return o;
}

CObject3D* Source() {
  static CObject3D* o = Buildings();
  return o;
}

// The face holding each edge reversed (the mesh is closed and welded).
void Neighbours(CObject3D* o) {
  std::unordered_map<unsigned long long, int> edges;
  edges.reserve((size_t)o->nFaces * 3);
  auto key = [](int a, int b) { return (unsigned long long)(unsigned)a << 32 | (unsigned)b; };
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    edges.emplace(key(f.v0, f.v1), i);
    edges.emplace(key(f.v1, f.v2), i);
    edges.emplace(key(f.v2, f.v0), i);
  }
  auto find = [&](int a, int b) {
    const auto it = edges.find(key(b, a));
    return it == edges.end() ? -1 : it->second;
  };
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.f01 = find(f.v0, f.v1);
    f.f12 = find(f.v1, f.v2);
    f.f20 = find(f.v2, f.v0);
  }
}

void Grow(CObject3D* o) {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 0; i < o->nFaces; ++i) {
      CFace& f = o->Faces[i];
      if (f.tag2 == 1) continue;
      int n = 0;
      for (int s : {f.f01, f.f12, f.f20}) n += s < 0 ? 1 : o->Faces[s].tag2 == 1;
      if (n > 1) {
        f.tag2 = 1;
        changed = true;
      }
    }
  }
}

// Selected faces spread to unselected ones of their plane within 1 of their
// centre, in face order, through a sorted list of 2 x 2 x 2 cells.
void SpreadCoplanar(CObject3D* o) {
  struct Entry {
    long long x, y, z;
    int face;
    bool operator<(const Entry& e) const {
      return x != e.x ? x < e.x : y != e.y ? y < e.y : z != e.z ? z < e.z : face < e.face;
    }
  };
  auto cell = [](float v) { return (long long)floor((double)v / 2.0); };
  std::vector<Entry> cells;
  for (int i = 0; i < o->nFaces; ++i) {
    const CVector& c = o->Faces[i].Center;
    cells.push_back({cell(c.x), cell(c.y), cell(c.z), i});
  }
  std::sort(cells.begin(), cells.end());
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& fi = o->Faces[i];
    if (fi.tag2 != 1) continue;
    const CVector Ni = fi.NormCalc, Ci = fi.Center;
    const float di = Ni.dot(Ci);
    const long long cx = cell(Ci.x), cy = cell(Ci.y), cz = cell(Ci.z);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        for (long long dz = -1; dz <= 1; ++dz) {
          auto it = std::lower_bound(cells.begin(), cells.end(), Entry{cx + dx, cy + dy, cz + dz, -1});
          for (; it != cells.end() && it->x == cx + dx && it->y == cy + dy && it->z == cz + dz; ++it) {
            CFace& fj = o->Faces[it->face];
            if (fj.tag2 == 1) continue;
            if (fj.NormCalc.dot(Ni) > 0.99f && f_abs(Ni.dot(fj.Center) - di) < SMALLF && (fj.Center - Ci).Norme() < 1.0f)
              fj.tag2 = 1;
          }
        }
  }
}

void ShrinkIsolated(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if (f.tag2 != 1) continue;
    bool alone = true;
    for (int s : {f.f01, f.f12, f.f20}) alone = alone && (s < 0 || o->Faces[s].tag2 != 1);
    if (alone) f.tag2 = 0;
  }
}

// Whether a face that skip() does not leave out meets the segment a-b.
template <class Skip>
bool Crossed(const Tree& tree, const Triangles& triangles, const CVector& a, const CVector& b, Skip skip) {
  const Kernel::Point_3 p(a.x, a.y, a.z);
  const Kernel::Vector_3 d(b.x - a.x, b.y - a.y, b.z - a.z);
  const auto hit = tree.first_intersection(
      Kernel::Ray_3(p, d), [&](Triangles::const_iterator it) { return skip((int)(it - triangles.begin())); });
  if (!hit) return false;
  const Kernel::Point_3* q = boost::get<Kernel::Point_3>(&hit->first);
  if (!q) return true;  // along the face: it starts on the ray
  return CGAL::to_double((*q - p) * d) <= CGAL::to_double(d * d);
}

bool SeesOut(CObject3D* o, const Tree& tree, const Triangles& triangles, int k, float s, const CVector& Wmin,
             const CVector& Wmax) {
  CFace& f = o->Faces[k];
  const CVector* c[3] = {&o->Vertices[f.v0].Calc, &o->Vertices[f.v1].Calc, &o->Vertices[f.v2].Calc};
  const CVector C = f.Center, N = f.NormCalc;
  const float dx = fmaxf(c[0]->x, fmaxf(c[1]->x, c[2]->x)) - fminf(c[0]->x, fminf(c[1]->x, c[2]->x));
  const float dy = fmaxf(c[0]->y, fmaxf(c[1]->y, c[2]->y)) - fminf(c[0]->y, fminf(c[1]->y, c[2]->y));
  const float dz = fmaxf(c[0]->z, fmaxf(c[1]->z, c[2]->z)) - fminf(c[0]->z, fminf(c[1]->z, c[2]->z));
  float D = -2.0f;
  if (dz > dx && dz > dy) D = 2 * dz;
  else if (dy > dx && dy > dz) D = 2 * dy;
  else if (dx > dy && dx > dz) D = 2 * dx;
  if (f_abs(N.y) > 0.5f) {
    const CVector starts[4] = {C, (C + *c[0] * 3.0f) * 0.25f, (C + *c[1] * 3.0f) * 0.25f,
                               (C + *c[2] * 3.0f) * 0.25f};
    bool all = true;
    for (int i = 0; i < 4 && all; ++i)
      all = Crossed(tree, triangles, starts[i], starts[i] + N * (100.0f * s), [k](int j) { return j == k; });
    if (all) return false;
  }
  const float x0 = C.x - D - 12.0f, x1 = C.x + D + 12.0f, z0 = C.z - D - 12.0f, z1 = C.z + D + 12.0f;
  auto notCandidate = [&](int j) {
    if (j == k) return true;
    const CVector& Cj = o->Faces[j].Center;
    return !(Cj.x > x0 && Cj.x < x1 && Cj.z > z0 && Cj.z < z1);
  };
  const CVector points[4] = {C, (C + *c[0]) * 0.5f, (C + *c[1]) * 0.5f, (C + *c[2]) * 0.5f};
  const float xs[2] = {C.x - D, C.x + D}, zs[2] = {C.z - D, C.z + D}, ys[2] = {Wmin.y, Wmax.y};
  for (const CVector& P : points)
    for (float x : xs)
      for (float z : zs)
        for (float y : ys) {
          const CVector T{x, y, z};
          if (!(N.dot(P - T) * s < 0.0f)) continue;
          if (!Crossed(tree, triangles, P, T, notCandidate)) return true;
        }
  return false;
}

void Peer(CObject3D* o) {
  const float s = o->Status == 0 ? 1.0f : -1.0f;
  o->SetFaces();
  o->Calculate();
  Neighbours(o);
  CVector Wmin, Wmax;
  BoxCalc(o, Wmin, Wmax);
  Wmin = Wmin - CVector{10, 10, 10};
  Wmax = Wmax + CVector{10, 10, 10};
  Triangles triangles;
  triangles.reserve(o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag2 = 0;
    const CVector &a = o->Vertices[f.v0].Calc, &b = o->Vertices[f.v1].Calc, &c = o->Vertices[f.v2].Calc;
    f.Center = CVector{(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f};
    triangles.emplace_back(Kernel::Point_3(a.x, a.y, a.z), Kernel::Point_3(b.x, b.y, b.z),
                           Kernel::Point_3(c.x, c.y, c.z));
  }
  const Tree tree(triangles.begin(), triangles.end());
  for (int k = 0; k < o->nFaces; ++k)
    if (SeesOut(o, tree, triangles, k, s, Wmin, Wmax)) o->Faces[k].tag2 = 1;
  Grow(o);
  SpreadCoplanar(o);
  Grow(o);
  ShrinkIsolated(o);
}

std::vector<int> Selection(const CObject3D* o) {
  std::vector<int> t((size_t)o->nFaces);
  for (int i = 0; i < o->nFaces; ++i) t[i] = o->Faces[i].tag2;
  return t;
}

void Register() {
  benchmark::RegisterBenchmark("select_exterior/50k", [](benchmark::State& s) {
    CObject3D* o = Source();
    SelectExterior(o, false);
    const std::vector<int> ours = Selection(o);
    Peer(o);
    const std::vector<int> peer = Selection(o);
    int differ = 0, selected = 0;
    for (size_t i = 0; i < ours.size(); ++i) differ += ours[i] != peer[i], selected += ours[i] == 1;
    // 14 side faces of two floor slabs, inside closed boxes, come out exterior
    // with our segment test and interior with CGAL's exact one: at most one
    // face in a thousand may differ, and the count is shown.
    if (differ > o->nFaces / 1000) {
      s.SkipWithError(("selections differ on " + std::to_string(differ) + " faces").c_str());
      return;
    }
    for (auto _ : s) SelectExterior(o, false);
    s.counters["faces"] = o->nFaces;
    s.counters["selected"] = selected;
    s.counters["differ"] = differ;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("cgal_aabb_exterior/50k", [](benchmark::State& s) {
    CObject3D* o = Source();
    for (auto _ : s) Peer(o);
    s.counters["faces"] = o->nFaces;
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  AddPair("SelectExterior 50k-face buildings vs the same steps through CGAL AABB_tree first intersections",
          "select_exterior/50k/real_time", "cgal_aabb_exterior/50k/real_time", 1.5);
}
const BenchSetup setup(Register);

}  // namespace
