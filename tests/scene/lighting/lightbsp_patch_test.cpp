// Light shadow BSP of one street patch: the volume of a patch of one convex
// piece, and of a patch of six faces that falls in two pieces.
#include "scene/lighting/lightbsp.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mesh/booleans/volumebsp.h"
#include "tests/support/lightbsp_segment.h"

namespace lightbsp_patch_test {

CVector V(float x, float y, float z) { return CVector{x, y, z}; }

CVector Cross(const CVector& a, const CVector& b) {
  return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

CVector Unit(const CVector& v) {
  const float l = v.Norme();
  return v * (1.0f / l);
}

// The street's grid, as the scene gathers it: 8 x 4 squares of 0.5 x 0.8 at
// y 0.02 (x -2..2, z 0..3.2), vertex (i, j) numbered j * 9 + i, two faces per
// square in row order, wound to face down.
constexpr int kNu = 8, kNv = 4;
constexpr float kY = 0.02f;

CVector GridPoint(int v) { return V(-2 + 0.5f * (v % (kNu + 1)), kY, 0.8f * (v / (kNu + 1))); }

std::vector<std::array<int, 3>> StreetFaces() {
  std::vector<std::array<int, 3>> faces;
  for (int j = 0; j < kNv; ++j)
    for (int i = 0; i < kNu; ++i) {
      const int a = j * (kNu + 1) + i, b = a + 1, c = a + kNu + 2, d = a + kNu + 1;
      faces.push_back({a, c, b});
      faces.push_back({a, d, c});
    }
  return faces;
}

// The groups that the scene hands to Add for the patch of faces first ..
// first + count - 1: the outline edges (face edges 0-1, 1-2, 2-0 whose reversed
// edge is on no face of the patch), the closed loops walked from them, a side
// group per loop edge, then the cap.
CList<CTriangles>* PatchGroups(int first, int count, const CVector& L) {
  const std::vector<std::array<int, 3>> all = StreetFaces();
  const std::vector<std::array<int, 3>> faces(all.begin() + first, all.begin() + first + count);
  struct Edge {
    int a, b;
    bool used;
  };
  std::vector<Edge> edges;
  for (const auto& f : faces)
    for (int e = 0; e < 3; ++e) {
      const int a = f[e], b = f[(e + 1) % 3];
      bool inner = false;
      for (const auto& h : faces)
        for (int k = 0; k < 3; ++k) inner = inner || (h[k] == b && h[(k + 1) % 3] == a);
      if (!inner) edges.push_back({a, b, false});
    }
  CList<CTriangles>* groups = new CList<CTriangles>;
  for (;;) {
    Edge* start = nullptr;
    for (Edge& e : edges)
      if (!start && !e.used) start = &e;
    if (!start) break;
    std::vector<int> loop{start->a};
    int target = start->b;
    bool closed = false;
    for (;;) {
      Edge* found = nullptr;
      for (Edge& e : edges)
        if (!found && !e.used && e.a == target) found = &e;
      if (found == start) closed = true;
      if (!found || found == start) break;
      found->used = true;
      loop.push_back(found->a);
      target = found->b;
    }
    start->used = true;
    if (!closed || loop.size() < 3) continue;
    for (size_t j = 0; j < loop.size(); ++j) {
      const CVector A = GridPoint(loop[j]), B = GridPoint(loop[(j + 1) % loop.size()]);
      const CVector EA = A + Unit(A - L), EB = B + Unit(B - L);
      CTriangles* s = groups->InsertLast();
      s->Flag = 1;
      s->Point = A;
      s->Normal = Unit(Cross(B - L, A - L));
      s->List.Add(CTriangle{{A, EA, EB}});
      s->List.Add(CTriangle{{A, EB, B}});
    }
  }
  CTriangles* cap = groups->InsertLast();
  cap->Flag = 0;
  cap->Normal = V(0, -1, 0);
  cap->Point = GridPoint(faces[0][0]);
  for (const auto& f : faces) cap->List.Add(CTriangle{{GridPoint(f[0]), GridPoint(f[1]), GridPoint(f[2])}});
  return groups;
}

// The patch's faces for the segment reference, wound as it expects.
std::vector<lbsp_ref::Face> RefFaces(int first, int count) {
  const std::vector<std::array<int, 3>> all = StreetFaces();
  std::vector<lbsp_ref::Face> faces;
  for (int i = first; i < first + count; ++i) {
    lbsp_ref::Face f;
    for (int k : {0, 2, 1}) {
      const CVector p = GridPoint(all[i][k]);
      f.push_back({p.x, p.y, p.z});
    }
    faces.push_back(f);
  }
  return faces;
}

struct PatchCase {
  int first;  // first face of the six
  CVector light;
};

// Away from the volume's planes the tree answers as the segment does. Faces
// 12..17 are two squares of one row and the first of the next: two loops, and
// a cap whose triangles fall whole on both sides of the first loop's planes.
TEST(LightBspPatch, TreeOfStreetPatchMatchesSegment) {
  const PatchCase cases[] = {{0, V(-6, 3.5f, 1)}, {12, V(-6, 3.5f, 1)}, {30, V(-6, 3.5f, 1)},
                             {12, V(7, 3.5f, -2)}, {12, V(0.3f, 5, 0.9f)}};
  for (const PatchCase& k : cases) {
    CList<CTriangles>* groups = PatchGroups(k.first, 6, k.light);
    CBSPLight bsp;
    CVector light = k.light;
    ASSERT_NE(bsp.Add(groups, light), nullptr);
    const std::vector<lbsp_ref::Face> faces = RefFaces(k.first, 6);
    const lbsp_ref::V3 L{k.light.x, k.light.y, k.light.z};
    for (float y : {0.01f, -0.5f})
      for (float x = -6; x <= 6; x += 0.25f)
        for (float z = -4; z <= 6; z += 0.25f) {
          const lbsp_ref::V3 p{x, y, z};
          if (lbsp_ref::BoundaryDistance(faces, L, p) < 1e-3) continue;
          ASSERT_EQ(bsp.Lighted(V(x, y, z)), !lbsp_ref::SegmentShadowed(faces, L, p))
              << "faces from " << k.first << ", point " << x << " " << y << " " << z;
        }
    groups->Free();
    delete groups;
  }
}

}  // namespace lightbsp_patch_test
