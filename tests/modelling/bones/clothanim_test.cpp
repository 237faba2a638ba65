// Clothing animation: the checks, the bone spheres, the freedom of the cloth
// vertices, the relaxation pass and the baked vertex keys.
#include "modelling/bones/clothanim.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/treeseparate.h"
#include "keyed_trees.h"
#include "tests/support/mesh_helpers.h"

namespace {

struct ClothResult {
  CObject3D* o = nullptr;
  ~ClothResult() { DeleteObject(o); }
};

// A body of one vertex high above the cloth, bound to bone 0 (a sphere of
// radius 0), and a cloth of a fixed vertex at the origin and a free one at
// (1, 0, 0) without faces.
struct ClothScene {
  KeyedTree t{{-1}};
  Obj body, cloth;
  ClothScene() {
    body.Init(1, 0);
    body.Vertices[0].Stok.Init(0, 100, 0);
    SetBoneIndex(body.Vertices[0], 0, 0);
    cloth.Init(2, 0);
    cloth.Vertices[0].Stok.Init(0, 0, 0);
    cloth.Vertices[0].tag2 = 1;
    cloth.Vertices[1].Stok.Init(1, 0, 0);
    cloth.Vertices[1].tag2 = 0;
  }
};

TEST(ClothAnimTest, ChecksInOrder) {
  ClothScene s;
  Obj nofixed;
  nofixed.Init(1, 0);
  CTree empty;
  struct Case {
    const char* name;
    CTree* tree;
    CObject3D* cloth;
    int K, steps, pivot, want;
  } cases[] = {
      {"key 200, one step", &s.t.tree, &s.cloth, 200, 1, 0, CLOTH_OK},
      {"key 127, two steps", &s.t.tree, &s.cloth, 127, 2, 0, CLOTH_OK},
      {"key 128, two steps", &s.t.tree, &s.cloth, 128, 2, 0, CLOTH_RANGE},
      {"key 256, one step", &s.t.tree, &s.cloth, 256, 1, 0, CLOTH_RANGE},
      {"key 0", &s.t.tree, &s.cloth, 0, 1, 0, CLOTH_NO_KEYS},
      {"no tree", &empty, &s.cloth, 4, 1, 0, CLOTH_NO_TREE},
      {"no cloth", &s.t.tree, nullptr, 4, 1, 0, CLOTH_NO_WORLD},
      {"cloth is the body", &s.t.tree, &s.body, 4, 1, 0, CLOTH_NO_WORLD},
      {"no fixed vertex", &s.t.tree, &nofixed, 4, 1, 0, CLOTH_NO_FIXED},
      {"no selected bone", &s.t.tree, &s.cloth, 4, 1, -1, CLOTH_NO_BONE},
      {"no bone of that id", &s.t.tree, &s.cloth, 4, 1, 5, CLOTH_NO_BONE},
  };
  for (const Case& c : cases) EXPECT_EQ(ClothCheck(&s.body, c.tree, c.cloth, c.K, c.steps, c.pivot), c.want) << c.name;
  EXPECT_STREQ(ClothMessage(CLOTH_RANGE), "You must select an interval of keyframes inferior to 128 (x2).");
  EXPECT_STREQ(ClothMessage(CLOTH_NO_BONE), "You must select a node in Tree object.");
}

TEST(ClothAnimTest, FreedomGrowsWithDistanceUpToHalfTheLargest) {
  struct Case {
    const char* name;
    std::vector<float> x;  // vertex 0 fixed at 0, the others free on x
    std::vector<float> w;
  } cases[] = {
      {"at the centroid, half way, beyond", {0, 0, 1, 2, 4}, {-1, 0, 0.5f, 1, 1}},
      {"every free vertex at the centroid", {0, 0, 0}, {-1, 1, 1}},
  };
  for (const Case& c : cases) {
    Obj o;
    o.Init((int)c.x.size(), 0);
    for (size_t i = 0; i < c.x.size(); ++i) {
      o.Vertices[i].Stok.Init(c.x[i], 0, 0);
      o.Vertices[i].tag2 = i == 0;
      SetBoneWeight(o.Vertices[i], 0, -1);
    }
    CVector c0;
    float dmax;
    ClothFreedom(&o, &c0, &dmax);
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[i], 0), c.w[i]) << c.name << " " << i;
  }
}

TEST(ClothAnimTest, StepFloorSpheresAndEdges) {
  // One free vertex, no gravity, inertia or motion; the floor at y 1 drifts along x.
  struct Case {
    const char* name;
    CVector start;
    float w;
    float sphere;  // radius of a sphere at the origin, 0 none
    CVector want;
  } cases[] = {
      {"exactly at the floor stays", {0, 1, 0}, 0, 0, {0, 1, 0}},
      {"above the floor slides", {0, 1.5f, 0}, 0, 0, {0.5f, 1, 0}},
      {"w 0 meets spheres at 0.8 radius", {0, 0.7f, 0}, 0, 1, {0, 0.8f, 0}},
      {"w 0 outside 0.8 radius", {0, 0.9f, 0}, 0, 1, {0, 0.9f, 0}},
      {"w 1 meets spheres at twice the radius", {0, -1.5f, 0}, 1, 1, {0, -2, 0}},
  };
  for (const Case& c : cases) {
    Obj o;
    o.Init(1, 0);
    o.Vertices[0].Stok = c.start;
    o.Vertices[0].tag2 = 0;
    nBallsTree = 0;
    if (c.sphere > 0) AddSphere(CVector{0, 0, 0}, c.sphere, 0);
    BallsTree[0].posed.Init(0, 0, 0);
    ClothStepState s{};
    s.floor = 1;
    s.drift.Init(1, 0, 0);
    s.steps = 1;
    const float w = c.w;
    ClothStep(&o, &w, nullptr, &s);
    EXPECT_NEAR((o.Vertices[0].Stok - c.want).Norme(), 0.0f, 1e-6f) << c.name;
  }
  nBallsTree = 0;

  // Edge 0-1 of one face; the other two edges have long rest lengths and stay.
  struct EdgeCase {
    const char* name;
    float b, rest;
    float wantA, wantB;
  } edges[] = {
      {"longer than half its rest length is pulled", 4, 2, 0.5f, 2.5f},
      {"exactly half its rest length stays", 1, 2, 0, 1},
      {"shorter stays", 0.5f, 2, 0, 0.5f},
  };
  for (const EdgeCase& e : edges) {
    Obj o;
    o.Init(3, 1);
    o.Vertices[0].Stok.Init(0, 0, 0);
    o.Vertices[1].Stok.Init(e.b, 0, 0);
    o.Vertices[2].Stok.Init(0, -10, 0);
    for (int i = 0; i < 3; ++i) o.Vertices[i].tag2 = 0;
    o.Faces[0].Init(0, 1, 2);
    const float w[3] = {0, 0, 0};
    const float rest[3] = {e.rest, 1000, 1000};
    ClothStepState s{};
    s.floor = 100;
    s.steps = 1;
    ClothStep(&o, w, rest, &s);
    EXPECT_NEAR(o.Vertices[0].Stok.x, e.wantA, 1e-6f) << e.name;
    EXPECT_NEAR(o.Vertices[1].Stok.x, e.wantB, 1e-6f) << e.name;
  }
}

TEST(ClothAnimTest, SphereGridGivesThePositionsOfTestingEverySphere) {
  // 200 overlapping spheres and 400 free vertices among them, seeded.
  unsigned state = 33143;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0f / 16777216.0f);
  };
  nBallsTree = 0;
  for (int b = 0; b < 200; ++b) {
    AddSphere(CVector{next() * 10, next() * 10, next() * 4}, 0.2f + next(), b);
    BallsTree[b].posed = BallsTree[b].centre;
  }
  Obj a, b;
  a.Init(400, 0);
  b.Init(400, 0);
  std::vector<float> w(400);
  std::vector<CVector> before(400);
  for (int i = 0; i < 400; ++i) {
    a.Vertices[i].Stok.Init(next() * 12 - 1, next() * 12 - 1, next() * 6 - 1);
    a.Vertices[i].tag2 = 0;
    b.Vertices[i] = a.Vertices[i];
    before[(size_t)i] = a.Vertices[i].Stok;
    w[(size_t)i] = next();
  }
  ClothSphereGrid grid;
  ASSERT_TRUE(grid.Build(2.0f));
  ClothStepState plain{}, fast{};
  plain.floor = fast.floor = 100;
  plain.steps = fast.steps = 1;
  fast.grid = &grid;
  int moved = 0;
  for (int r = 0; r < 3; ++r) {
    ClothStep(&a, w.data(), nullptr, &plain);
    ClothStep(&b, w.data(), nullptr, &fast);
  }
  for (int i = 0; i < 400; ++i) {
    EXPECT_EQ(a.Vertices[i].Stok.x, b.Vertices[i].Stok.x) << i;
    EXPECT_EQ(a.Vertices[i].Stok.y, b.Vertices[i].Stok.y) << i;
    EXPECT_EQ(a.Vertices[i].Stok.z, b.Vertices[i].Stok.z) << i;
  }
  // No gravity, inertia or floor here: any change is a push.
  for (int i = 0; i < 400; ++i) moved += (a.Vertices[i].Stok - before[(size_t)i]).Norme() > 1e-6f;
  EXPECT_GT(moved, 100);
  nBallsTree = 0;
}

TEST(ClothAnimTest, SpheresPerBone) {
  // Bone 0 (one child) on a 1 x 4 x 1 box centred at the origin; bone 1 (two
  // children) and the leaf bone 2 on two loose vertices each; leaf 3 on none.
  KeyedTree t({-1, 0, 1, 1});
  Obj box, body;
  box.Cube(1, 4, 1);
  body.Init(box.nVertices + 4, box.nFaces);
  for (int i = 0; i < box.nVertices; ++i) {
    body.Vertices[i] = box.Vertices[i];
    SetBoneIndex(body.Vertices[i], 0, 0);
  }
  for (int f = 0; f < box.nFaces; ++f) body.Faces[f].Init(box.Faces[f].v0, box.Faces[f].v1, box.Faces[f].v2);
  const int e = box.nVertices;
  const CVector loose[4] = {{5, 0, 0}, {6, 2, 1}, {-5, 1, 0}, {-7, 1, 3}};
  for (int i = 0; i < 4; ++i) {
    body.Vertices[e + i].Stok = loose[i];
    SetBoneIndex(body.Vertices[e + i], 0, (unsigned short)(1 + i / 2));
  }
  // The box of the faces (all of them touch bone 0), fitted alone: five
  // spheres along its longest axis, turned upwards, from the centre - L a.
  for (int f = 0; f < body.nFaces; ++f) body.Faces[f].tag = 1;
  CPOBGenerator gen;
  CPOB* fit = gen.POBFrom2F(&body, 1, 0);
  ASSERT_NE(fit, nullptr);
  int j = 0;
  for (int k = 1; k < 3; ++k)
    if (fit->extentMax[k] > fit->extentMax[j]) j = k;
  CVector axis = fit->axis[j];
  if (axis.y < 0) axis = -axis;
  const float L = fit->extentMax[j];
  EXPECT_NEAR(L, 2.0f, 0.05f);
  const float h1 = fit->extentMax[(j + 1) % 3], h2 = fit->extentMax[(j + 2) % 3];
  const CVector start = fit->centre - L * axis;
  body.Physic.FreePob(fit);
  ClothSpheres(&body, &t.tree);
  ASSERT_EQ(nBallsTree, 7);
  const float along[5] = {0, 0.4f, 0.8f, 1.2f, 1.6f};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(BallsTree[i].kind, 0);
    EXPECT_NEAR((BallsTree[i].centre - (start + along[i] * L * axis)).Norme(), 0.0f, 1e-5f) << i;
    EXPECT_NEAR(BallsTree[i].radius, 0.5f * sqrtf(h1 * h1 + h2 * h2), 1e-6f) << i;
  }
  const CVector a = loose[0], b = loose[1];
  EXPECT_EQ(BallsTree[5].kind, 1);
  EXPECT_NEAR((BallsTree[5].centre - (a + b) * 0.5f).Norme(), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(BallsTree[5].radius, 0.5f * (a - b).Norme());
  const CVector c = loose[2], d = loose[3];
  EXPECT_EQ(BallsTree[6].kind, 2);
  EXPECT_FLOAT_EQ(BallsTree[6].radius, 0.33333334f * (c - d).Norme());
  nBallsTree = 0;
}

TEST(ClothAnimTest, TiedHalfSizesFollowTheFirstAxisAndTheTableStopsAt256) {
  // A cube on one bone with one child: all three half sizes tie.
  KeyedTree t({-1, 0});
  Obj body;
  body.Cube(2, 2, 2);
  for (int i = 0; i < body.nVertices; ++i) SetBoneIndex(body.Vertices[i], 0, 0);
  for (int f = 0; f < body.nFaces; ++f) body.Faces[f].tag = 1;
  CPOBGenerator gen;
  CPOB* box = gen.POBFrom2F(&body, 1, 0);
  ASSERT_NE(box, nullptr);
  CVector axis = box->axis[0];
  if (axis.y < 0) axis = -axis;
  const CVector centre = box->centre;
  body.Physic.FreePob(box);
  ClothSpheres(&body, &t.tree);
  ASSERT_EQ(nBallsTree, 5);
  const CVector along = BallsTree[4].centre - BallsTree[0].centre;
  EXPECT_NEAR((along - 1.6f * axis).Norme(), 0.0f, 1e-5f);
  EXPECT_NEAR((BallsTree[0].centre - (centre - axis)).Norme(), 0.0f, 1e-5f);

  // A chain of 60 one-child bones, a triangle each: 300 spheres asked, 256 kept.
  std::vector<int> parents(61);
  for (int i = 0; i < 61; ++i) parents[(size_t)i] = i - 1;
  KeyedTree chain(parents);
  Obj many;
  many.Init(180, 60);
  for (int f = 0; f < 60; ++f) {
    for (int k = 0; k < 3; ++k) {
      CVertex& v = many.Vertices[3 * f + k];
      v.Stok.Init((float)k, (float)f + (k == 2), 0);
      SetBoneIndex(v, 0, (unsigned short)f);
    }
    many.Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
  }
  ClothSpheres(&many, &chain.tree);
  EXPECT_EQ(nBallsTree, 256);
  nBallsTree = 0;
}

// The free vertex of ClothScene: the body slides along x by (k, 0, 0) over
// key k, so every sub-step's inertia pushes it back, gravity lifts it by g a
// pass (136 passes a key step), and the key is shifted by the pivot's motion.
TEST(ClothAnimTest, KeysHoldTheMotionFromNeutralToEachKey) {
  const float keep = 1.0f - powf(0.9f, 8);  // share of the inertia used in 8 passes
  struct Case {
    const char* name;
    int steps;
    int key;   // result key
    int k;     // key frame
    float dx;  // expected motion of the free vertex along x
    float dy;
  } cases[] = {
      {"one step, key 0", 1, 0, 0, 0, 0.544f},
      {"one step, key 2", 1, 2, 2, -2 * (keep + 1), 0.544f},
      {"two steps, first half of key 2", 2, 4, 2, -2 * (0.25f * keep + 0.5f), 0.272f},
      {"two steps, second half of key 2", 2, 5, 2, -2 * (0.5f * keep + 1), 0.272f},
      {"two steps, second half of key 1", 2, 3, 1, -(0.5f * keep + 1), 0.272f},
  };
  for (const Case& c : cases) {
    ClothScene s;
    for (int k = 0; k < 3; ++k) s.t.bones[0]->KeyTranslate[k].Init((float)k, 0, 0);
    // The user's key 255 is given back; the run starts from the neutral pose.
    s.t.bones[0]->KeyEuler[255].Init(10, 20, 30);
    ClothResult r;
    ASSERT_EQ(CreateClothAnimation(&s.body, &s.t.tree, &s.cloth, 3, c.steps, false, 0, 2, &r.o), CLOTH_OK);
    ASSERT_EQ(r.o->nKeys, 3 * c.steps);
    EXPECT_FLOAT_EQ(s.t.bones[0]->KeyEuler[255].x, 10);
    EXPECT_FLOAT_EQ(s.t.bones[0]->KeyQuaternion[255].s, 1);
    const CShortVertex* key = r.o->Keys[c.key];
    EXPECT_NEAR(key[0].Stok.Norme(), 0.0f, 1e-5f) << c.name;  // the fixed vertex at rest
    EXPECT_NEAR(key[1].Stok.x, 1 + c.dx, 1e-4f) << c.name;
    EXPECT_NEAR(key[1].Stok.y, c.dy, 1e-4f) << c.name;
    EXPECT_NEAR(key[1].Stok.z, 0.0f, 1e-5f) << c.name;
    // The result and the cloth afterwards.
    EXPECT_STREQ(r.o->Name, "MORPH");
    EXPECT_EQ(r.o->Status, 1);
    EXPECT_EQ(r.o->Layer, 2);
    EXPECT_EQ(r.o->Vertices[0].tag2, 1);
    EXPECT_FLOAT_EQ(s.cloth.Vertices[1].Stok.x, 1);
    EXPECT_FLOAT_EQ(BoneWeight(s.cloth.Vertices[1], 0), 1);
  }
  nBallsTree = 0;
}

TEST(ClothAnimTest, AboveTheFloorVerticesSlideAlongTheParentBone) {
  // The body's top (the floor) at y 0; bone 1 at (3, 5, 4) under bone 0 at the
  // origin: drift (0.6, 0, 0.8). The free vertex starts 0.001 under the floor
  // and gravity lifts it 0.004 a pass: it slides 0.003, then 0.004 in each of
  // the other 135 passes. Selected root bone: no parent, no drift.
  struct Case {
    const char* name;
    int pivot;
    float x, z;
  } cases[] = {
      {"child of bone 0", 1, 0.6f * 0.543f - 3, 0.8f * 0.543f - 4},
      {"root", 0, 0, 0},
  };
  for (const Case& c : cases) {
    KeyedTree t({-1, 0});
    t.bones[1]->Pivot.Init(3, 5, 4);
    Obj body, cloth;
    body.Init(1, 0);
    body.Vertices[0].Stok.Init(0, 0, 0);
    SetBoneIndex(body.Vertices[0], 0, 0);
    cloth.Init(2, 0);
    cloth.Vertices[0].Stok.Init(0, -1, 0);
    cloth.Vertices[0].tag2 = 1;
    cloth.Vertices[1].Stok.Init(0, -0.001f, 0);
    ClothResult r;
    ASSERT_EQ(CreateClothAnimation(&body, &t.tree, &cloth, 1, 1, false, c.pivot, 0, &r.o), CLOTH_OK) << c.name;
    EXPECT_EQ(nBallsTree, 0) << c.name;
    const CVector shift = CVector{0, -1, 0} - t.bones[(size_t)c.pivot]->Pivot;
    EXPECT_NEAR(r.o->Keys[0][1].Stok.x, c.x, 1e-4f) << c.name;
    EXPECT_NEAR(r.o->Keys[0][1].Stok.y, shift.y, 1e-5f) << c.name;
    EXPECT_NEAR(r.o->Keys[0][1].Stok.z, c.z, 1e-4f) << c.name;
  }
}

TEST(ClothAnimTest, RippleAddsATravellingSine) {
  ClothScene plain, sinus;
  plain.body.Coo.Init(1, 2, 3);
  plain.t.bones[0]->Pivot.Init(0, 0, 0);
  ClothResult a, b;
  ASSERT_EQ(CreateClothAnimation(&plain.body, &plain.t.tree, &plain.cloth, 4, 1, false, 0, 0, &a.o), CLOTH_OK);
  ASSERT_EQ(CreateClothAnimation(&sinus.body, &sinus.t.tree, &sinus.cloth, 4, 1, true, 0, 0, &b.o), CLOTH_OK);
  EXPECT_FLOAT_EQ(a.o->Coo.y, 2);
  // The cloth lies along x (x extent 1, z 0): the ripple runs on z. Dmax 1.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 2; ++i) {
      const float w = i == 0 ? 0.0f : 1.0f;
      const float s = sinf((i * 8.16814f / 2 + j * 0.06283186f) * 0.088495575f) * 1.0f * 0.005f * w;
      EXPECT_FLOAT_EQ(b.o->Keys[j][i].Stok.x, a.o->Keys[j][i].Stok.x) << j << " " << i;
      EXPECT_NEAR(b.o->Keys[j][i].Stok.z - a.o->Keys[j][i].Stok.z, s, 1e-7f) << j << " " << i;
    }
  nBallsTree = 0;
}

}  // namespace
