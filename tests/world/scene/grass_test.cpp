// Grass and impostor scatters: reproducible placements, the cards and their
// planes, covering objects, the quadrant split (no card or copy cut), the
// impostor modes, and the limits that keep a scatter bounded.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene_tables.h"
#include "world/scene/grass.h"

namespace {

// A flat ground of w x w in y = 0 (its top toward -y for kind 0: normals
// negated) made of 2 n^2 faces.
CObject3D* Ground(float w, int n, int kind = 0) {
  CObject3D* o = new CObject3D;
  o->Grid(w, w, n);
  o->Status = kind;
  return o;
}

class ScatterTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    FreeTextureSlots();
  }
  static void Clear() {
    EmptyScene();
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
  }
  // The added objects' vertices, in order, as text.
  static std::string Added(int from = 0) {
    std::string out;
    char v[64];
    for (int i = from; i < Scene.nbAdded; ++i) {
      const CObject3D* o = Scene.Added[i];
      out += std::string(o->Name) + ":";
      for (int k = 0; k < o->nVertices; ++k) {
        const CVector p = o->Vertices[k].Stok + o->Coo;
        snprintf(v, sizeof v, " %.5g %.5g %.5g", p.x, p.y, p.z);
        out += v;
      }
      out += "\n";
    }
    return out;
  }
  static int Faces(int from = 0) {
    int n = 0;
    for (int i = from; i < Scene.nbAdded; ++i) n += Scene.Added[i]->nFaces;
    return n;
  }
};

TEST_F(ScatterTest, EqualArgumentsGiveEqualGrass) {
  Scene.Focus = AddWorld(Ground(8, 4));
  ASSERT_EQ(CreateGrass(0, 100, 100, 100, 0, 1, 1, 0, 1), SCATTER_MADE);
  ASSERT_EQ(Scene.nbAdded, 1);
  const std::string first = Added();
  Scene.Focus = 0;
  ASSERT_EQ(CreateGrass(0, 100, 100, 100, 0, 1, 1, 0, 1), SCATTER_MADE);
  EXPECT_EQ(Added(1), first);
  Scene.Focus = 0;
  ASSERT_EQ(CreateGrass(0, 100, 100, 100, 0, 1, 1, 5, 1), SCATTER_MADE);
  EXPECT_NE(Added(2), first);
  const CObject3D* g = Scene.Added[0];
  EXPECT_STREQ(g->Name, "GRASS");
  EXPECT_EQ(g->Status, 2);
  EXPECT_EQ(g->Status2, 10);
  EXPECT_EQ(g->Faces[0].ref, 1);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(Scene.CamZoom, 10.0f);
}

// One plane: four faces a placement; both: eight, the cards crossing; none: no
// card, nothing appended.
TEST_F(ScatterTest, CardPlanes) {
  int perPlacement[3] = {};
  const int planes[3][2] = {{1, 0}, {1, 1}, {0, 0}};
  int placements = -1;
  for (int k = 0; k < 3; ++k) {
    Clear();
    Scene.Focus = AddWorld(Ground(8, 4));
    ASSERT_EQ(CreateGrass(0, 100, 100, 1000, 0, planes[k][0], planes[k][1], 0, 1), SCATTER_MADE);
    if (k == 2) {
      EXPECT_EQ(Scene.nbAdded, 0);
      continue;
    }
    ASSERT_EQ(Scene.nbAdded, 1);
    const int faces = Scene.Added[0]->nFaces;
    if (placements < 0) placements = faces / 4;
    perPlacement[k] = faces / placements;
    EXPECT_EQ(faces % placements, 0);
  }
  EXPECT_GT(placements, 10);
  EXPECT_EQ(perPlacement[0], 4);
  EXPECT_EQ(perPlacement[1], 8);
}

// A covering added object: under it random 0 keeps nothing, 1001 everything;
// objects named NAV... or TAG... never cover; an instance covers with its
// source's geometry at its own place.
TEST_F(ScatterTest, CoveringObjects) {
  auto grass = [](int random, int free) {
    Clear();
    Scene.Focus = AddWorld(Ground(8, 8));
    CObject3D* roof = new CObject3D;
    roof->Cube(20, 1, 20);
    snprintf(roof->Name, sizeof roof->Name, "ROOF");
    AddAdded(roof);
    EXPECT_EQ(CreateGrass(0, 100, 100, 100, 0, 1, 0, random, free), SCATTER_MADE);
    return Faces(1);
  };
  const int everywhere = grass(0, 1);
  EXPECT_GT(everywhere, 0);
  EXPECT_EQ(grass(0, 0), 0);
  EXPECT_EQ(grass(1001, 0), grass(1001, 1));
  for (const char* name : {"NAV3", "TAGGED"}) {
    Clear();
    Scene.Focus = AddWorld(Ground(8, 8));
    CObject3D* box = new CObject3D;
    box->Cube(20, 1, 20);
    snprintf(box->Name, sizeof box->Name, "%s", name);
    AddAdded(box);
    CreateGrass(0, 100, 100, 100, 0, 1, 0, 0, 0);
    EXPECT_EQ(Faces(1), everywhere) << name;
  }
  // A small source far away, its instance over the ground.
  Clear();
  Scene.Focus = AddWorld(Ground(8, 8));
  CObject3D* source = new CObject3D;
  source->Cube(20, 1, 20);
  source->Coo.Init(1000, 0, 0);
  AddAdded(source);
  CObject3D* instance = new CObject3D;
  instance->Cube(0.1f, 0.1f, 0.1f);
  instance->Impostor = 0;
  AddAdded(instance);
  ComputeWorldBoxes();
  CVector inside = {1, 0, 1}, outside = {1000, 0, 0};
  EXPECT_TRUE(Starring(0, inside));
  EXPECT_TRUE(Starring(0, outside));
  EXPECT_NEAR(instance->Bounds[1], 10, 1e-4f);
  CreateGrass(0, 100, 100, 100, 0, 1, 0, 0, 0);
  EXPECT_EQ(Faces(2), 0);
}

// The split: depth 1 at most four objects, depth 2 at most 16, every card
// (four faces) whole in one of them and nothing lost.
TEST_F(ScatterTest, QuadrantSplitKeepsCardsWhole) {
  Scene.Focus = AddWorld(Ground(8, 8));
  ASSERT_EQ(CreateGrass(0, 100, 100, 200, 0, 1, 0, 0, 1), SCATTER_MADE);
  const int total = Faces();
  const std::string whole = Added();
  for (int depth : {1, 2, 9}) {
    SCOPED_TRACE(depth);
    Clear();
    Scene.Focus = AddWorld(Ground(8, 8));
    ASSERT_EQ(CreateGrass(0, 100, 100, 200, depth, 1, 0, 0, 1), SCATTER_MADE);
    EXPECT_LE(Scene.nbAdded, depth == 1 ? 4 : depth == 2 ? 16 : SCENE_OBJECTS);
    EXPECT_GT(Scene.nbAdded, 1);
    EXPECT_EQ(Faces(), total);
    for (int i = 0; i < Scene.nbAdded; ++i) EXPECT_EQ(Scene.Added[i]->nFaces % 4, 0) << i;
  }
}

// A card whose faces' centres lie on a dividing plane: it belonged to no
// quadrant at the first level and was lost.
TEST_F(ScatterTest, CardsOnADividingPlaneAreKept) {
  CObject3D* card = new CObject3D;
  card->Init(8, 4);
  const CVector p[8] = {{0, 0, -1}, {0, 0, 1}, {0, -2, 1}, {0, -2, -1}, {0, 0, 1}, {0, 0, -1}, {0, -2, -1}, {0, -2, 1}};
  for (int i = 0; i < 8; ++i) card->Vertices[i].Stok = p[i];
  card->Carre(0, 0, 1, 2, 3);
  card->Carre(2, 4, 5, 6, 7);
  card->SetFaces();
  EXPECT_EQ(RecursGrass(0, 1, card), SCATTER_MADE);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(Scene.Added[0]->nFaces, 4);
  DeleteObject(card);
}

TEST_F(ScatterTest, LimitsAndRefusals) {
  EXPECT_EQ(CreateGrass(0, 100, 100, 100, 0, 1, 1, 0, 1), SCATTER_NOTHING);  // no ground
  Scene.Focus = AddWorld(Ground(8, 4));
  EXPECT_EQ(CreateGrass(-1, 100, 100, 100, 0, 1, 1, 0, 1), SCATTER_NOTHING);
  EXPECT_EQ(CreateGrass(0, 0, 100, 100, 0, 1, 1, 0, 1), SCATTER_LIMIT);   // width 0
  EXPECT_EQ(CreateGrass(0, 1, 100, 2000000000, 0, 1, 1, 0, 1), SCATTER_LIMIT);  // too many
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  // A full table: the split's appends stop, what fitted stays.
  for (int i = 0; i < SCENE_OBJECTS - 2; ++i) AddAdded(new CObject3D);
  EXPECT_EQ(CreateGrass(0, 100, 100, 200, 3, 1, 0, 0, 1), SCATTER_FULL);
  EXPECT_EQ(Scene.nbAdded, (int)SCENE_OBJECTS);
  // The closed-form count equals subtracting 1 while above 1.
  for (float a : {0.5f, 1.0f, 2.0f, 2.5f, 1234.75f, 16777000.25f}) {
    float loop = a, closed = a;
    int n = 0;
    while (loop > 1) loop -= 1, ++n;
    EXPECT_EQ(TakePlacements(&closed), n) << a;
    EXPECT_EQ(closed, loop) << a;
  }
}

// ---- Impostors ----

CObject3D* Stick(float size) {
  CObject3D* o = new CObject3D;
  o->Cube(0.1f * size, size, 0.1f * size);
  return o;
}

TEST_F(ScatterTest, LargerModelsGetFewerCopies) {
  CObject3D* small = Stick(1);
  CObject3D* large = Stick(2);
  int copies[2] = {};
  CObject3D* models[2] = {small, large};
  for (int k = 0; k < 2; ++k) {
    Clear();
    Scene.Focus = AddWorld(Ground(40, 16));
    ASSERT_EQ(CreateImpostors(models[k], 0, 0, 300, 0, 0, 0, 0, 1, 1), SCATTER_MADE);
    ASSERT_EQ(Scene.nbAdded, 1);
    copies[k] = Scene.Added[0]->nFaces / models[k]->nFaces;
  }
  EXPECT_GT(copies[0], 100);
  EXPECT_NEAR((float)copies[1] / copies[0], 0.5f, 0.05f);
  DeleteObject(small);
  DeleteObject(large);
}

TEST_F(ScatterTest, ImpostorSplitSingleModeAndUnusedArguments) {
  CObject3D* model = Stick(1);
  Scene.Focus = AddWorld(Ground(20, 8));
  ASSERT_EQ(CreateImpostors(model, 0, 0, 100, 0, 0, 0, 0, 1, 0), SCATTER_MADE);
  ASSERT_EQ(Scene.nbAdded, 1);
  const std::string whole = Added();
  const int copies = Scene.Added[0]->nFaces / model->nFaces;
  // width, height, first and second change nothing.
  Clear();
  Scene.Focus = AddWorld(Ground(20, 8));
  CreateImpostors(model, 55, 7, 100, 0, 0, 1, 0, 1, 0);
  EXPECT_EQ(Added(), whole);
  // Depth 2: at most 16 objects, no copy cut.
  Clear();
  Scene.Focus = AddWorld(Ground(20, 8));
  ASSERT_EQ(CreateImpostors(model, 0, 0, 100, 2, 0, 0, 0, 1, 0), SCATTER_MADE);
  EXPECT_LE(Scene.nbAdded, 16);
  EXPECT_GT(Scene.nbAdded, 1);
  EXPECT_EQ(Faces(), copies * model->nFaces);
  for (int i = 0; i < Scene.nbAdded; ++i) EXPECT_EQ(Scene.Added[i]->nFaces % model->nFaces, 0);
  // Single mode: the base then markers naming it, each at its own index.
  Clear();
  Scene.Focus = AddWorld(Ground(20, 8));
  AddAdded(new CObject3D);
  ASSERT_EQ(CreateImpostors(model, 0, 0, 100, 0, 0, 0, 0, 1, 666), SCATTER_MADE);
  ASSERT_EQ(Scene.nbAdded, 1 + copies);
  EXPECT_STREQ(Scene.Added[1]->Name, "BASEIMP1");
  EXPECT_EQ(Scene.Added[1]->nFaces, model->nFaces);
  EXPECT_EQ(Scene.Added[1]->AnimString, nullptr);
  for (int i = 2; i < Scene.nbAdded; ++i) {
    EXPECT_EQ(std::string(Scene.Added[i]->Name), "IMP" + std::to_string(i));
    ASSERT_NE(Scene.Added[i]->AnimString, nullptr);
    EXPECT_STREQ(Scene.Added[i]->AnimString, "IMPOSTORNAME \"BASEIMP1\"");
    EXPECT_GE(Scene.Added[i]->Rot.y, 0.0f);
    EXPECT_LE(Scene.Added[i]->Rot.y, 90.0f);
  }
  EXPECT_EQ(TOGGLE_ADDED, 0);  // single mode leaves the scene's focus alone
  DeleteObject(model);
}

// On a ground tilted 30 degrees about z the oriented copies lean with it; the
// upright ones stand along y.
TEST_F(ScatterTest, OrientedCopiesFollowTheSlope) {
  CObject3D* model = Stick(1);
  for (int vertical : {0, 1}) {
    SCOPED_TRACE(vertical);
    Clear();
    CObject3D* g = Ground(20, 4, 1);
    g->Rot.Init(0, 0, 30);
    Scene.Focus = AddWorld(g);
    ASSERT_EQ(CreateImpostors(model, 0, 0, 50, 0, 0, 0, 0, 1, vertical), SCATTER_MADE);
    const CObject3D* m = Scene.Added[0];
    ASSERT_GE(m->nVertices, 8);
    // The first copy's stick: from its vertex 0 (-a, b, c) to its vertex 3 (-a, -b, c).
    const CVector d = m->Vertices[0].Stok - m->Vertices[3].Stok;
    const float up = fabsf(d.y) / d.Norme();
    EXPECT_NEAR(up, vertical ? 1.0f : cosf(30 * 3.14159265f / 180), 1e-3f);
  }
  DeleteObject(model);
}

TEST_F(ScatterTest, ImpostorRefusals) {
  CObject3D* point = new CObject3D;
  point->Init(3, 1);
  point->Faces[0].Init(0, 1, 2);
  Scene.Focus = AddWorld(Ground(8, 2));
  EXPECT_EQ(CreateImpostors(point, 0, 0, 100, 0, 0, 0, 0, 1, 0), SCATTER_LIMIT);  // radius 0
  EXPECT_EQ(CreateImpostors(nullptr, 0, 0, 100, 0, 0, 0, 0, 1, 0), SCATTER_NOTHING);
  Scene.Focus = 5;
  CObject3D* model = Stick(1);
  EXPECT_EQ(CreateImpostors(model, 0, 0, 100, 0, 0, 0, 0, 1, 0), SCATTER_NOTHING);
  EXPECT_EQ(Scene.nbAdded, 0);
  DeleteObject(point);
  DeleteObject(model);
}

}  // namespace
