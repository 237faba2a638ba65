// Random displacement: reproducible runs, coincident vertices moving as one,
// the size measure, the position keys left in tag2 and one draw per vertex.
#include "modelling/deform/randomize.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "foundation/random.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace randomize_test {

// Vertices only (no faces), each with its own normal; every tag2 set as a
// selection would leave it.
void Points(CObject3D& o, const std::vector<CVector>& p, const std::vector<CVector>& n) {
  o.Init((int)p.size(), 0);
  for (size_t i = 0; i < p.size(); ++i) {
    o.Vertices[i].Stok = p[i];
    o.Vertices[i].Norm = n[i];
    o.Vertices[i].tag2 = 1;
  }
}

// The move the draw at table position i gives for size measure S.
float Step(int i, float strength, float S) { return (float)(FILE_RAND[i] % 10000) * (strength * 0.0000016666667f * S); }

void ExpectNear(const CVector& got, const CVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6f) << what;
}

const CVector kUp{0, 1, 0}, kSide{1, 0, 0}, kFront{0, 0, 1};

TEST(RandomizeTest, SameObjectAndStrengthGiveTheSameSurfaceAfterRewinding) {
  Obj a, b;
  a.Cube2(1, 2, 3);
  a.CalculateNormals(-1);
  b.Cube2(1, 2, 3);
  b.CalculateNormals(-1);
  initrandom();
  Randomize(&a, 2.0f);
  initrandom();
  Randomize(&b, 2.0f);
  bool moved = false;
  Obj c;
  c.Cube2(1, 2, 3);
  for (int i = 0; i < a.nVertices; ++i) {
    EXPECT_EQ(memcmp(&a.Vertices[i].Stok, &b.Vertices[i].Stok, sizeof(CVector)), 0) << i;
    moved = moved || (a.Vertices[i].Stok - c.Vertices[i].Stok).Norme2() > 0;
  }
  EXPECT_TRUE(moved);
  // Unwelded corners move together, so the surface stays closed.
  ExpectClosedByPosition(a);
}

TEST(RandomizeTest, EveryVertexDrawsOneNumberMovedOrNot) {
  for (int n : {0, 1, 5, 24}) {
    Obj o;
    if (n == 24) {
      o.Cube2(1, 1, 1);  // coincident corners: most vertices move with an earlier one
    } else {
      std::vector<CVector> p(n, CVector{0, 0, 0}), nn(n, kUp);
      for (int i = 0; i < n; ++i) p[i].x = (float)i;
      Points(o, p, nn);
    }
    initrandom();
    Randomize(&o, 1.0f);
    EXPECT_EQ(pos_RAND, n) << n;
  }
}

// Size measure S = largest extent + 2 x smallest; the move of vertex 0 along
// its normal is its draw times strength x S / 600,000.
TEST(RandomizeTest, AmplitudeFollowsTheSizeMeasureAndStrength) {
  struct Case {
    const char* name;
    CVector far;  // the box is the origin to far
    float strength, S;
  } cases[] = {
      {"unit cube: S = 3", {1, 1, 1}, 1.0f, 3.0f},
      {"flat 2 x 1: S = big", {2, 0, 1}, 1.0f, 2.0f},
      {"2 x 1 x 0.5 box", {2, 1, 0.5f}, 4.0f, 3.0f},
      {"strength 0.5", {1, 1, 1}, 0.5f, 3.0f},
  };
  for (const Case& c : cases) {
    Obj o;
    Points(o, {{0, 0, 0}, c.far}, {kUp, kUp});
    initrandom();
    Randomize(&o, c.strength);
    ExpectNear(o.Vertices[0].Stok, kUp * Step(0, c.strength, c.S), c.name);
    ExpectNear(o.Vertices[1].Stok, c.far + kUp * Step(1, c.strength, c.S), c.name);
  }
}

// Vertex 4 at (256, 0, 0) makes R = 256, so the key cells are 1 unit wide
// and their boundaries lie on whole x.
TEST(RandomizeTest, CoincidentVerticesMoveTogetherWithinOneKey) {
  struct Case {
    const char* name;
    float x0, x1;
    bool together;
  } cases[] = {
      {"same position", 0.5f, 0.5f, true},
      {"0.0002 apart in one cell", 0.4999f, 0.5001f, true},
      {"0.0002 apart across a cell boundary", 0.9999f, 1.0001f, false},
      {"0.01 apart in one cell", 0.3f, 0.31f, false},
  };
  for (const Case& c : cases) {
    Obj o;
    Points(o, {{5, 5, 5}, {c.x0, 0, 0}, {c.x1, 0, 0}, {-5, -5, -5}, {256, 0, 0}}, {kFront, kUp, kSide, kFront, kUp});
    initrandom();
    Randomize(&o, 1.0f);
    const float S = 261.0f + 2.0f * 10.0f;
    const CVector want1 = CVector{c.x0, 0, 0} + kUp * Step(1, 1.0f, S);
    // Together: vertex 2 takes vertex 1's draw along vertex 1's normal.
    const CVector want2 = c.together ? CVector{c.x1, 0, 0} + kUp * Step(1, 1.0f, S) : CVector{c.x1, 0, 0} + kSide * Step(2, 1.0f, S);
    ExpectNear(o.Vertices[1].Stok, want1, c.name);
    ExpectNear(o.Vertices[2].Stok, want2, c.name);
    EXPECT_EQ(o.Vertices[1].tag, 1) << c.name;
    EXPECT_EQ(o.Vertices[2].tag, 1) << c.name;
    // Vertex 3 still draws its own number.
    ExpectNear(o.Vertices[3].Stok, CVector{-5, -5, -5} + kFront * Step(3, 1.0f, S), c.name);
  }
}

TEST(RandomizeTest, Tag2EndsAsPositionKeys) {
  Obj o;
  Points(o, {{256, 0, 0}, {0, -256, 0}, {0.5f, 2.5f, -3.5f}}, {kUp, kUp, kUp});
  initrandom();
  Randomize(&o, 1.0f);
  // k = 256 / 256 = 1: q = (int)(c + 256) per axis, key (qy + qz 512) 512 + qx.
  EXPECT_EQ(o.Vertices[0].tag2, (256 + 256 * 512) * 512 + 512);
  EXPECT_EQ(o.Vertices[1].tag2, (0 + 256 * 512) * 512 + 256);
  EXPECT_EQ(o.Vertices[2].tag2, (258 + 252 * 512) * 512 + 256);
}

// Every vertex at the origin gives R = 0: one key for all, so they all move
// with vertex 0, by a size measure of 0 (no move at all).
TEST(RandomizeTest, VerticesAllAtTheOriginShareOneKey) {
  Obj o;
  Points(o, std::vector<CVector>(6, CVector{0, 0, 0}), {kUp, kSide, kFront, kUp, kSide, kFront});
  initrandom();
  Randomize(&o, 1.0f);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(o.Vertices[i].tag2, o.Vertices[0].tag2) << i;
    EXPECT_EQ(o.Vertices[i].tag, 1) << i;
    ExpectNear(o.Vertices[i].Stok, CVector{0, 0, 0}, "origin");
  }
  EXPECT_EQ(pos_RAND, 6);
}

// The loop as first written: every vertex against every vertex of its key.
void QuadraticRandomize(CObject3D& o, float strength) {
  CVertex* V = o.Vertices;
  const int n = o.nVertices;
  CVector mn = V[0].Stok, mx = V[0].Stok;
  float R = 0;
  for (int i = 0; i < n; ++i) GrowBox(&mn, &mx, V[i].Stok), R = std::max(R, V[i].Stok.Norme());
  const CVector e = mx - mn;
  const float S = std::max(e.x, std::max(e.y, e.z)) + 2 * std::min(e.x, std::min(e.y, e.z));
  const float k = 256 / R;
  for (int i = 0; i < n; ++i) {
    const CVector& p = V[i].Stok;
    V[i].tag2 = ((int)(p.y * k + 256) + (int)(p.z * k + 256) * 512) * 512 + (int)(p.x * k + 256);
    V[i].tag = 0;
  }
  const float a = strength * 0.0000016666667f * S;
  for (int j = 0; j < n; ++j) {
    const CVector D = V[j].Norm * ((float)(staticrandom() % 10000) * a), P = V[j].Stok;
    for (int l = 0; l < n; ++l)
      if (V[l].tag2 == V[j].tag2 && V[l].tag == 0 && (V[l].Stok - P).Norme2() < SMALLF) V[l].Stok += D, V[l].tag = 1;
  }
}

// Clusters of copies, some straddling key boundaries, some just too far
// apart, in a shuffled order: the key table moves what the plain loop moves.
TEST(RandomizeTest, KeyTableMovesWhatTheQuadraticLoopMoves) {
  std::vector<CVector> p, nn;
  unsigned state = 7;
  auto unit = [&state]() { return (float)((state = state * 1664525u + 1013904223u) >> 8 & 0xFFFF) / 65536.0f; };
  for (int c = 0; c < 300; ++c) {
    const CVector centre{(float)(c % 10) * 0.5f - 2.5f, (float)(c / 10 % 6) * 0.125f, (float)(c / 60) * 3.0f - 6.0f};
    const int copies = 1 + c % 4;
    for (int k = 0; k < copies; ++k) {
      const float jitter = k == 3 ? 0.004f : 0.0005f;  // the fourth copy mostly too far
      p.push_back(centre + CVector{unit() * jitter, unit() * jitter, unit() * jitter});
      CVector n{unit() - 0.5f, unit() - 0.5f, unit() - 0.5f};
      n.Normalise();
      nn.push_back(n);
    }
  }
  for (size_t i = p.size() - 1; i > 0; --i) {
    const size_t j = (size_t)(unit() * (float)(i + 1)) % (i + 1);
    std::swap(p[i], p[j]);
    std::swap(nn[i], nn[j]);
  }
  Obj a, b;
  Points(a, p, nn);
  Points(b, p, nn);
  initrandom();
  Randomize(&a, 4.0f);
  initrandom();
  QuadraticRandomize(b, 4.0f);
  std::vector<std::tuple<float, float, float>> moves;
  for (int i = 0; i < a.nVertices; ++i) {
    EXPECT_EQ(memcmp(&a.Vertices[i].Stok, &b.Vertices[i].Stok, sizeof(CVector)), 0) << i;
    EXPECT_EQ(a.Vertices[i].tag2, b.Vertices[i].tag2) << i;
    const CVector d = a.Vertices[i].Stok - p[i];
    moves.emplace_back(d.x, d.y, d.z);
  }
  // Groups share a move: fewer distinct moves than vertices.
  std::sort(moves.begin(), moves.end());
  const size_t distinct = (size_t)(std::unique(moves.begin(), moves.end()) - moves.begin());
  EXPECT_LT(distinct, p.size() * 3 / 4);
  EXPECT_GT(distinct, p.size() / 3);
}

TEST(RandomizeTest, NullAndEmptyObjectsAreLeft) {
  initrandom();
  Randomize(nullptr, 1.0f);
  Obj o;
  Randomize(&o, 1.0f);
  EXPECT_EQ(o.nVertices, 0);
  EXPECT_EQ(pos_RAND, 0);
}

}  // namespace randomize_test
