// Checks of a floor cut by the shadow pass against the double-precision segment
// test: the lit bit of every face, the lit area and the absence of T-junctions.
#pragma once

#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <utility>
#include <vector>

#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"
#include "scene/lighting/lightbsp.h"
#include "tests/support/lightbsp_segment.h"

namespace lbsp_floor {

using lbsp_ref::V3;

inline CVector F(V3 v) { return CVector{(float)v.x, (float)v.y, (float)v.z}; }

inline void AddGroup(CList<CTriangles>* groups, CVector normal, CVector point, int flag,
                     const std::vector<CTriangle>& tris) {
  CTriangles* g = groups->InsertLast();
  g->Normal = normal;
  g->Point = point;
  g->Flag = flag;
  for (const CTriangle& t : tris) g->List.Add(t);
}

// Groups of the shadow volume of one face that does not face the light: its
// own plane first, then a quad per edge reaching far away from the light.
inline void ShadowGroups(const lbsp_ref::Face& f, V3 light, CList<CTriangles>* groups) {
  using namespace lbsp_ref;
  const V3 n = FaceNormal(f);
  std::vector<CTriangle> own;
  for (size_t i = 1; i + 1 < f.size(); ++i) own.push_back({{F(f[0]), F(f[i]), F(f[i + 1])}});
  AddGroup(groups, F(n), F(f[0]), 0, own);
  V3 c{0, 0, 0};
  for (const V3& v : f) c = Add(c, Mul(v, 1.0 / f.size()));
  const V3 inside = Add(c, Sub(c, light));
  for (size_t i = 0; i < f.size(); ++i) {
    const V3 a = f[i], b = f[(i + 1) % f.size()];
    V3 m = Cross(Sub(a, light), Sub(b, light));
    if (Dot(m, Sub(inside, a)) < 0) m = Mul(m, -1);
    const V3 af = Add(a, Mul(Sub(a, light), 50)), bf = Add(b, Mul(Sub(b, light), 50));
    AddGroup(groups, F(m), F(a), 1, {{{F(a), F(b), F(bf)}}, {{F(a), F(bf), F(af)}}});
  }
}

// One tree per occluder face that does not face the light.
inline void AddTrees(CBSPLight* bsp, const std::vector<lbsp_ref::Face>& occluders, V3 light) {
  CVector lp = F(light);
  for (const lbsp_ref::Face& f : occluders) {
    if (lbsp_ref::FacesLight(f, light)) continue;
    CList<CTriangles> groups;
    ShadowGroups(f, light, &groups);
    bsp->Add(&groups, lp);
  }
}

inline V3 World(const CObject3D* o, int v) {
  const CVector& p = o->Vertices[v].Calc;
  return {p.x, p.y, p.z};
}

inline bool NearSegment(V3 p, V3 a, V3 b, double tol) {
  const V3 ab = lbsp_ref::Sub(b, a);
  const double l2 = lbsp_ref::Dot(ab, ab);
  double t = l2 > 0 ? lbsp_ref::Dot(lbsp_ref::Sub(p, a), ab) / l2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return lbsp_ref::Len(lbsp_ref::Sub(p, lbsp_ref::Add(a, lbsp_ref::Mul(ab, t)))) < tol;
}

// Runs the shadow pass with bit 1 on floor (whose faces face the light) and
// checks the result: a face has bit 1 exactly when the segment test finds its
// centroid lit (centroids within 1e-3 of a shadow boundary left out); the area
// with the bit is litArea within 1e-4 relative; welded within SMALLF, every
// directed edge occurs once and has its reverse unless it lies on the floor's
// outline. Returns the cut mesh (the caller's).
inline CObject3D* CheckCutFloor(CObject3D* floor, CBSPLight* bsp, const std::vector<lbsp_ref::Face>& occluders,
                                V3 light, double litArea) {
  CVector lp = F(light);
  bool failed = true;
  CObject3D* cut = bsp->BspApply(floor, 1, lp, &failed);
  EXPECT_FALSE(failed);
  if (!cut) {
    ADD_FAILURE() << "no result";
    return nullptr;
  }
  cut->Calculate();
  double area = 0;
  int checked = 0;
  for (int i = 0; i < cut->nFaces; ++i) {
    const CFace& f = cut->Faces[i];
    const V3 a = World(cut, f.v0), b = World(cut, f.v1), c = World(cut, f.v2);
    const double da = 0.5 * lbsp_ref::Len(lbsp_ref::Cross(lbsp_ref::Sub(b, a), lbsp_ref::Sub(c, a)));
    if (f.tag & 1) area += da;
    const V3 g = lbsp_ref::Mul(lbsp_ref::Add(lbsp_ref::Add(a, b), c), 1.0 / 3);
    if (lbsp_ref::BoundaryDistance(occluders, light, g) < 1e-3) continue;
    ++checked;
    EXPECT_EQ((f.tag & 1) != 0, !lbsp_ref::SegmentShadowed(occluders, light, g))
        << "face " << i << " at " << g.x << " " << g.y << " " << g.z;
  }
  EXPECT_GT(checked, 0);
  EXPECT_NEAR(area, litArea, 1e-4 * litArea);

  // The floor's outline: its directed edges without a reverse.
  floor->Calculate();
  std::map<std::pair<int, int>, int> own;
  for (int i = 0; i < floor->nFaces; ++i) {
    const int v[3] = {floor->Faces[i].v0, floor->Faces[i].v1, floor->Faces[i].v2};
    for (int k = 0; k < 3; ++k) ++own[{v[k], v[(k + 1) % 3]}];
  }
  std::vector<std::pair<V3, V3>> outline;
  for (const auto& e : own)
    if (!own.count({e.first.second, e.first.first}))
      outline.push_back({World(floor, e.first.first), World(floor, e.first.second)});

  // Weld within SMALLF, then count directed edges.
  std::vector<int> rep((size_t)cut->nVertices);
  for (int i = 0; i < cut->nVertices; ++i) {
    rep[(size_t)i] = i;
    for (int k = 0; k < i; ++k)
      if (rep[(size_t)k] == k && lbsp_ref::Len(lbsp_ref::Sub(World(cut, i), World(cut, k))) < SMALLF) {
        rep[(size_t)i] = k;
        break;
      }
  }
  std::map<std::pair<int, int>, int> edges;
  for (int i = 0; i < cut->nFaces; ++i) {
    const int v[3] = {rep[(size_t)cut->Faces[i].v0], rep[(size_t)cut->Faces[i].v1], rep[(size_t)cut->Faces[i].v2]};
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
    for (int k = 0; k < 3; ++k) ++edges[{v[k], v[(k + 1) % 3]}];
  }
  for (const auto& e : edges) {
    const int a = e.first.first, b = e.first.second;
    EXPECT_EQ(e.second, 1) << "edge " << a << "-" << b;
    if (edges.count({b, a})) continue;
    // Points along the edge each lie on the outline (merged edges may span several).
    bool onOutline = true;
    for (int q = 0; q <= 4 && onOutline; ++q) {
      const V3 p = lbsp_ref::Add(World(cut, a), lbsp_ref::Mul(lbsp_ref::Sub(World(cut, b), World(cut, a)), q / 4.0));
      bool near = false;
      for (const auto& s : outline) near |= NearSegment(p, s.first, s.second, 1e-4);
      onOutline = near;
    }
    EXPECT_TRUE(onOutline) << "open edge " << a << "-" << b << " inside the floor, from " << World(cut, a).x << " "
                           << World(cut, a).y << " to " << World(cut, b).x << " " << World(cut, b).y;
  }
  return cut;
}

}  // namespace lbsp_floor
