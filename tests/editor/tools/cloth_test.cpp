#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "editor/tools/cloth.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"

namespace cloth_test {

// A strip of w x h vertices in the x-y plane, rows 0.1 apart going down, the
// rows listed in pinnedRows tagged.
struct Strip {
  CObject3D o;
  int w, h;
  Strip(int w_, int h_, std::vector<int> pinnedRows, float tilt = 0.0f) : w(w_), h(h_) {
    o.Init(w * h, 2 * (w - 1) * (h - 1));
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) {
        CVertex& v = o.Vertices[r * w + c];
        v.Stok = CVector{0.1f * c, -0.1f * r + tilt * c, 0.05f * r * r};
        v.tag = 0;
      }
    for (int r : pinnedRows)
      for (int c = 0; c < w; ++c) o.Vertices[r * w + c].tag = 1;
    int f = 0;
    for (int r = 0; r + 1 < h; ++r)
      for (int c = 0; c + 1 < w; ++c) {
        const int a = r * w + c;
        o.Faces[f++].Init(a, a + w, a + 1);
        o.Faces[f++].Init(a + 1, a + w, a + w + 1);
      }
  }
  ~Strip() {
    delete o.Edges;
    o.Edges = nullptr;
    o.Free();
  }
  float Length(int i) const {
    const EdgeL& e = o.Edges->List[i];
    return (o.Vertices[e.b].Stok - o.Vertices[e.a].Stok).Norme();
  }
};

struct Case {
  const char* name;
  int w, h;
  std::vector<int> pinned;
  float tilt;
};

class ClothStep : public ::testing::TestWithParam<Case> {};

TEST_P(ClothStep, PinsHoldAndFreeVerticesFall) {
  const Case& c = GetParam();
  Strip s(c.w, c.h, c.pinned, c.tilt);
  std::vector<CVector> start(s.o.nVertices);
  float lowest = 1e8f;
  for (int i = 0; i < s.o.nVertices; ++i) {
    start[i] = s.o.Vertices[i].Stok;
    if (s.o.Vertices[i].tag && start[i].y < lowest) lowest = start[i].y;
  }
  for (int step = 0; step < 3; ++step) do_clothing(&s.o);
  float lowestNow = 1e8f;
  for (int i = 0; i < s.o.nVertices; ++i) {
    const CVector p = s.o.Vertices[i].Stok;
    if (s.o.Vertices[i].tag) {
      EXPECT_NEAR(p.x, start[i].x, 1e-5f) << i;
      EXPECT_NEAR(p.y, start[i].y, 1e-5f) << i;
      EXPECT_NEAR(p.z, start[i].z, 1e-5f) << i;
      lowestNow = std::fmin(lowestNow, p.y);
    } else if (c.pinned.size() == 1 && c.pinned[0] == 0) {
      EXPECT_LT(p.y, start[i].y) << i;
    }
  }
  EXPECT_NEAR(lowestNow, lowest, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Strips, ClothStep,
                         ::testing::Values(Case{"TopRow", 4, 5, {0}, 0.0f}, Case{"TiltedTop", 3, 4, {0}, 0.05f},
                                           Case{"TopAndBottom", 3, 4, {0, 3}, 0.0f}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(ClothSprings, LengthsMoveTowardRest) {
  Strip s(3, 4, {0});
  PrepareCloth(&s.o);
  ASSERT_NE(s.o.Edges, nullptr);
  ASSERT_EQ(s.o.Edges->nList, 4 * 2 + 3 * 3 + 6);  // rows, columns, diagonals: each once
  for (int i = 0; i < s.o.Edges->nList; ++i) EXPECT_NEAR(ClothRestLength(&s.o, i), s.Length(i), 1e-6f);
  // Stretch every free vertex downward, then one step pulls the springs back.
  for (int i = 0; i < s.o.nVertices; ++i)
    if (!s.o.Vertices[i].tag) s.o.Vertices[i].Stok.y *= 1.5f;
  auto error = [&s] {
    double e = 0;
    for (int i = 0; i < s.o.Edges->nList; ++i) e += std::fabs(s.Length(i) - ClothRestLength(&s.o, i));
    return e;
  };
  double last = error();
  for (int pass = 0; pass < CLOTH_RELAXATIONS; ++pass) {
    RelaxCloth(&s.o);
    const double now = error();
    EXPECT_LT(now, last) << pass;
    last = now;
  }
  for (int i = 0; i < s.o.nVertices; ++i) {
    if (s.o.Vertices[i].tag) {
      EXPECT_FLOAT_EQ(s.o.Vertices[i].Stok.y, 0.0f);
    }
  }
  EXPECT_EQ(ClothRestLength(&s.o, -1), 0.0f);
  EXPECT_EQ(ClothRestLength(&s.o, s.o.Edges->nList), 0.0f);
}

TEST(ClothBody, OutOfRangeBodyStepsFree) {
  for (int body : {-1, 100000, 8191}) {
    Strip a(3, 3, {0}), b(3, 3, {0});
    EXPECT_EQ(a.o.ClothBody, -1);
    b.o.ClothBody = body;
    do_clothing(&a.o);
    do_clothing(&b.o);
    for (int i = 0; i < a.o.nVertices; ++i) EXPECT_EQ(a.o.Vertices[i].Stok.y, b.o.Vertices[i].Stok.y) << body;
  }
}

TEST(ClothShade, GreyFromNormal) {
  struct Row {
    CVector n;
    short nT;
    float g;
  } rows[] = {{{0, 1, 0}, 0, 0.5f}, {{0, 0, 1}, 0, 1.0f}, {{0, -1, 0}, 0, 0.3f}, {{1, 0, 0}, 0, 0.3f},
              {{0, 0, 1}, 1, 0.0f}, {{0.6f, 0.8f, 0}, 0, 0.58f}};
  for (const Row& r : rows) {
    CFace f{};
    f.Norm = r.n;
    f.nT = r.nT;
    EXPECT_NEAR(ClothFaceGrey(f), r.g, 1e-6f);
  }
}

TEST(ClothStep, NoPinsAndBadFaces) {
  Strip s(2, 2, {});
  const float y0 = s.o.Vertices[0].Stok.y;
  do_clothing(&s.o);
  EXPECT_LT(s.o.Vertices[0].Stok.y, y0);  // nothing pinned: it falls, no shift to 1e8
  EXPECT_LT(s.o.Vertices[0].Stok.y, 0.0f);
  Strip bad(2, 2, {0});
  bad.o.Faces[0].v2 = 99;
  const CVector p = bad.o.Vertices[3].Stok;
  do_clothing(&bad.o);
  EXPECT_EQ(bad.o.Vertices[3].Stok.y, p.y);
  do_clothing(nullptr);
}

}  // namespace cloth_test
