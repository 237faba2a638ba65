// Light shadow BSP of one patch: a street patch of one convex piece and one
// of six faces that falls in two pieces, and the day light's patches of the
// terrain's bent border slope.
#include "scene/lighting/lightbsp.h"

#include <gtest/gtest.h>

#include <math.h>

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

// A grid of nu x nv squares, vertex (i, j) numbered j * (nu + 1) + i, two faces
// per square in row order, wound to face down.
std::vector<std::array<int, 3>> GridFaces(int nu, int nv) {
  std::vector<std::array<int, 3>> faces;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const int a = j * (nu + 1) + i, b = a + 1, c = a + nu + 2, d = a + nu + 1;
      faces.push_back({a, c, b});
      faces.push_back({a, d, c});
    }
  return faces;
}

std::vector<std::array<int, 3>> StreetFaces() { return GridFaces(kNu, kNv); }

using PointOf = CVector (*)(int);

// The groups that the scene hands to Add for a patch of faces: the outline
// edges (face edges 0-1, 1-2, 2-0 whose reversed edge is on no face of the
// patch), the closed loops walked from them, a side group per loop edge, then
// the cap. With day set, L is the direction the day light travels and the
// sides are extruded along it.
CList<CTriangles>* PatchGroups(const std::vector<std::array<int, 3>>& faces, PointOf point, const CVector& L,
                               bool day) {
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
      const CVector A = point(loop[j]), B = point(loop[(j + 1) % loop.size()]);
      const CVector EA = day ? A + L : A + Unit(A - L), EB = day ? B + L : B + Unit(B - L);
      CTriangles* s = groups->InsertLast();
      s->Flag = 1;
      s->Point = A;
      s->Normal = day ? Unit(Cross(EB - A, L)) : Unit(Cross(B - L, A - L));
      s->List.Add(CTriangle{{A, EA, EB}});
      s->List.Add(CTriangle{{A, EB, B}});
    }
  }
  // The cap: the patch's faces, the plane of the last face through the first
  // face's first corner.
  CTriangles* cap = groups->InsertLast();
  cap->Flag = 0;
  const std::array<int, 3>& last = faces.back();
  cap->Normal = Cross(point(last[2]) - point(last[0]), point(last[1]) - point(last[0]));
  cap->Point = point(faces[0][0]);
  for (const auto& f : faces) cap->List.Add(CTriangle{{point(f[0]), point(f[1]), point(f[2])}});
  return groups;
}

std::vector<std::array<int, 3>> Slice(const std::vector<std::array<int, 3>>& all, int first, int count) {
  return std::vector<std::array<int, 3>>(all.begin() + first, all.begin() + first + count);
}

// The faces for the segment reference, wound as it expects.
std::vector<lbsp_ref::Face> RefFaces(const std::vector<std::array<int, 3>>& all, PointOf point) {
  std::vector<lbsp_ref::Face> faces;
  for (const auto& t : all) {
    lbsp_ref::Face f;
    for (int k : {0, 2, 1}) {
      const CVector p = point(t[k]);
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
    const auto patch = Slice(StreetFaces(), k.first, 6);
    CList<CTriangles>* groups = PatchGroups(patch, GridPoint, k.light, false);
    CBSPLight bsp;
    CVector light = k.light;
    ASSERT_NE(bsp.Add(groups, light), nullptr);
    const std::vector<lbsp_ref::Face> faces = RefFaces(patch, GridPoint);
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

// The terrain's rising border: squares of 1.25 from x0 on, height a smoothstep
// of 15 over |x| 85..100. The three columns x 91.25..95 (and -95..-91.25) lean
// within the coplanar threshold of each other (slopes 1.486, 1.486, 1.403), so
// the terrain makes them one group, cut into patches of six faces in row order.
constexpr int kSlopeNu = 3;
float gSlopeX0 = 91.25f;

CVector SlopePoint(int v) {
  const float x = gSlopeX0 + 1.25f * (v % (kSlopeNu + 1)), t = (fabsf(x) - 85) / 15;
  return V(x, 15 * t * t * (3 - 2 * t), 1.25f * (v / (kSlopeNu + 1)));
}

// The day light's tree of a slope patch against the ray along -D. The cap is
// the plane of the patch's last face through its first face's first corner,
// so on these bent patches it leaves the faces by up to the patch's bend:
// points between the cap and the faces differ, and no others. A patch from
// the second face on spans two rows and its cap (slope 1.486 through x 92.5)
// passes over the 1.403 column, so the tree shades samples lifted 0.01 over
// it that the ray finds lit; the one-row patch's cap runs under its faces.
TEST(LightBspPatch, DayTreeOfSlopePatchDiffersOnlyNearBentCap) {
  struct SlopeCase {
    float x0;
    int first;
    bool samplesDiffer;
  };
  const SlopeCase cases[] = {{91.25f, 0, false}, {91.25f, 2, true}, {91.25f, 4, true},
                             {-95.0f, 0, false}, {-95.0f, 2, true}};
  const CVector D = Unit(V(0.35f, -1, 0.25f));
  for (const SlopeCase& k : cases) {
    gSlopeX0 = k.x0;
    const auto patch = Slice(GridFaces(kSlopeNu, 2), k.first, 6);
    CList<CTriangles>* groups = PatchGroups(patch, SlopePoint, D, true);
    CBSPLight bsp;
    CVector origin = V(0, 0, 0);
    ASSERT_NE(bsp.Add(groups, origin), nullptr);
    const std::vector<lbsp_ref::Face> faces = RefFaces(patch, SlopePoint);
    const CTriangles& cap = groups->Last->data;
    const CVector capNormal = Unit(cap.Normal);
    float bend = 0;
    for (const auto& f : patch)
      for (int v : f) bend = fmaxf(bend, fabsf(capNormal.dot(SlopePoint(v) - cap.Point)));
    // Light-map samples first, then points around the patch.
    std::vector<CVector> points;
    for (const auto& f : patch) {
      const CVector A = SlopePoint(f[0]), B = SlopePoint(f[1]), C = SlopePoint(f[2]);
      const CVector up = Unit(Cross(B - A, C - A));
      for (float u = 0.05f; u < 1; u += 0.1f)
        for (float w = 0.05f; u + w < 1; w += 0.1f) points.push_back(A + (B - A) * u + (C - A) * w + up * 0.01f);
    }
    const size_t samples = points.size();
    for (float x = k.x0 - 3; x <= k.x0 + 6; x += 0.5f)
      for (float y = 0; y <= 16; y += 0.5f)
        for (float z = -3; z <= 6; z += 0.5f) points.push_back(V(x, y, z));
    bool samplesDiffer = false;
    for (size_t i = 0; i < points.size(); ++i) {
      const CVector& p = points[i];
      const lbsp_ref::V3 L{p.x - 1000.0 * D.x, p.y - 1000.0 * D.y, p.z - 1000.0 * D.z}, P{p.x, p.y, p.z};
      if (lbsp_ref::BoundaryDistance(faces, L, P) < 1e-3) continue;
      const bool lit = !lbsp_ref::SegmentShadowed(faces, L, P);
      if (bsp.Lighted(p) == lit) continue;
      samplesDiffer = samplesDiffer || i < samples;
      ASSERT_LE(fabsf(capNormal.dot(p - cap.Point)), bend)
          << "faces from " << k.first << " at x " << k.x0 << ", point " << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_EQ(samplesDiffer, k.samplesDiffer) << "faces from " << k.first << " at x " << k.x0;
    groups->Free();
    delete groups;
  }
}

}  // namespace lightbsp_patch_test
