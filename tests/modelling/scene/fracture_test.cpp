// Breaking world objects into the pieces of their piece tree, the patch form,
// and the single cut of an added object.
#include "modelling/scene/fracture.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "boolean_inputs.h"
#include "closed_soup.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/cut/fracturecuts.h"
#include "modelling/weld/compare.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace fracture_test {

CObject3D* Block(const char* name, float lo, float hi) {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, lo, hi);
  o->CalculateNormals(-1);
  strcpy(o->Name, name);
  o->Status = 1;  // an exterior object
  return o;
}

class Fracture : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    SimiliVoronoiIterations = 3;
    SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;
    BrokenNBTH = 2;
  }
  void TearDown() override {
    EmptyScene();
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);  // the pieces' marks
    SimiliVoronoiIterations = 3;
    SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;
    BrokenNBTH = -1;
  }
  static double PiecesVolume(int from, int to) {
    double v = 0;
    for (int i = from; i < to; ++i) v += Volume(*Scene.World[i]);
    return v;
  }
};

TEST_F(Fracture, TheObjectIsReplacedByItsPiecesAtTheEndOfTheTable) {
  AddWorld(Block("ROCK", 0, 2));
  AddWorld(Block("OTHER", 5, 6));
  SimiliVoronoi(&Scene, 0);
  EXPECT_STREQ(EditLogLineText, "BROKE 0 3");
  ASSERT_EQ(Scene.nbWorld, 17);
  EXPECT_STREQ(Scene.World[0]->Name, "OTHER");  // the last object took the freed slot
  for (int i = 1; i < 17; ++i) {
    SCOPED_TRACE(i);
    const CObject3D* p = Scene.World[i];
    EXPECT_STREQ(p->Name, "ROCK");
    EXPECT_EQ(WorldObjectSelected[i], 2);
    EXPECT_EQ(p->Status, 1);
    CVector mean{0, 0, 0};
    for (int v = 0; v < p->nVertices; ++v) mean = mean + p->Vertices[v].Stok;
    EXPECT_NEAR((mean * (1.0f / p->nVertices)).Norme(), 0, 1e-4f);
    ExpectClosedByPosition(*p);
  }
  EXPECT_NEAR(PiecesVolume(1, 17), 8.0, 8e-3);
}

// The sphere make builds broken with iterations into the pieces of its tree:
// every piece, back in the world, closed at SMALLF, and the pieces together as
// large as the sphere.
void ExpectClosedPieces(void (*make)(CObject3D*), int iterations, int pieces) {
  EmptyScene();
  CObject3D* o = new CObject3D;
  make(o);
  o->Status = 1;
  const double volume = Volume(*o);
  AddWorld(o);
  SimiliVoronoiIterations = iterations;
  ASSERT_TRUE(fnSimiliVoronoi(&Scene, 0, 0));
  ASSERT_EQ(Scene.nbWorld, pieces);
  double sum = 0;
  for (int i = 0; i < Scene.nbWorld; ++i) {
    ClosedSoup soup;
    soup.Add(Scene.World[i]);
    EXPECT_EQ(OpenWeldedEdges(soup, SMALLF), 0) << "piece " << i;
    sum += soup.Volume();
  }
  EXPECT_NEAR(sum, volume, 1e-3 * volume);
}

// Spheres of up to 8,064 faces.
TEST_F(Fracture, EveryPieceIsClosed) {
  const struct Case {
    const char* name;
    void (*make)(CObject3D*);
    int iterations, pieces;
  } cases[] = {
      {"uv sphere 32 x 32", [](CObject3D* o) { o->Sphere(1, 32); }, 3, 16},
      {"noisy sphere, 1,984 faces", [](CObject3D* o) { BooleanNoisySphere(o); }, 3, 16},
      {"bumpy sphere, 8,064 faces",
       [](CObject3D* o) { BooleanBumpySphere(o, 1.0f, 64, 0.08f, 0.0f, CVector{0, 0, 0}); }, 3, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectClosedPieces(c.make, c.iterations, c.pieces);
  }
}

// A bumpy sphere of 49,612 faces: its pieces over 16,383 faces at the first
// two levels are cut too. At three iterations two fans of the seal back in
// the world took one open point just off a corner of the edge they share, and
// each held the sliver between them, one the other way round.
TEST_F(Fracture, AFiftyThousandFaceSphereBreaksIntoClosedPieces) {
  for (const int iterations : {1, 3}) {
    SCOPED_TRACE(iterations);
    ExpectClosedPieces([](CObject3D* o) { BooleanBumpySphere(o, 1.0f, 158, 0.08f, 0.0f, CVector{0, 0, 0}); },
                       iterations, 2 << iterations);
  }
}

// A bumpy sphere of 99,904 faces in 16 pieces: the faces around its poles
// lie within the coplanar merge's angle, and the seal back in the world meets
// open points near sharp corners of thin faces.
TEST_F(Fracture, AHundredThousandFaceSphereBreaksIntoClosedPieces) {
  ExpectClosedPieces([](CObject3D* o) { BooleanBumpySphere(o, 1.0f, 224, 0.08f, 0.0f, CVector{0, 0, 0}); }, 3, 16);
}

TEST_F(Fracture, IterationCountsZeroAndBelow) {
  struct Case {
    int iterations, pieces;
  } cases[] = {{0, 2}, {-1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iterations);
    EmptyScene();
    AddWorld(Block("ROCK", 0, 2));
    SimiliVoronoiIterations = c.iterations;
    ASSERT_TRUE(fnSimiliVoronoi(&Scene, 0, 0));
    ASSERT_EQ(Scene.nbWorld, c.pieces);
    EXPECT_NEAR(PiecesVolume(0, c.pieces), 8.0, 8e-3);
  }
}

TEST_F(Fracture, TheSameObjectBreaksTheSameWay) {
  AddWorld(Block("A", 0, 2));
  AddWorld(Block("A", 0, 2));
  SimiliVoronoiIterations = 2;
  ASSERT_TRUE(fnSimiliVoronoi(&Scene, 0, 0));  // the second object moves to slot 0
  ASSERT_EQ(Scene.nbWorld, 9);
  // The first run's last piece fills slot 0, freed by the second run.
  ASSERT_TRUE(fnSimiliVoronoi(&Scene, 0, 0));
  ASSERT_EQ(Scene.nbWorld, 16);
  for (int i = 1; i < 8; ++i) EXPECT_TRUE(OBJ_Compare(Scene.World[i], Scene.World[7 + i])) << i;
  EXPECT_TRUE(OBJ_Compare(Scene.World[0], Scene.World[15]));
}

TEST_F(Fracture, BrokeDownLiftsThePiecesOfTheFirstLevels) {
  AddWorld(Block("ROCK", 0, 2));
  SimiliVoronoiIterations = 0;
  ASSERT_TRUE(fnSimiliVoronoi(&Scene, 0, 1));
  float low = 1e30f;
  for (int i = 0; i < Scene.nbWorld; ++i)
    for (int v = 0; v < Scene.World[i]->nVertices; ++v)
      low = fminf(low, Scene.World[i]->Vertices[v].Stok.y + Scene.World[i]->Coo.y);
  EXPECT_NEAR(low, 0.4f, 1e-3f);
}

TEST_F(Fracture, RefusalsChangeNothing) {
  AddWorld(Block("ROCK", 0, 2));
  EXPECT_FALSE(fnSimiliVoronoi(&Scene, 1, 0));
  EXPECT_FALSE(fnSimiliVoronoi(&Scene, -1, 0));
  // Sixteen pieces would not fit the table.
  Scene.nbWorld = SCENE_OBJECTS - 10;
  EXPECT_FALSE(fnSimiliVoronoi(&Scene, 0, 0));
  EXPECT_EQ(Scene.nbWorld, SCENE_OBJECTS - 10);
  Scene.nbWorld = 1;
  EXPECT_STREQ(Scene.World[0]->Name, "ROCK");
}

TEST_F(Fracture, ThePatchFormSeatsThePiecesOnDistinctFacesOfAnotherObject) {
  AddWorld(Block("ROCK", 0, 2));
  CObject3D* patch = new CObject3D;
  Build(*patch, {{10, 3, 10}, {20, 3, 10}, {10, 3, 20}, {20, 3, 20}}, {{0, 2, 1}, {1, 2, 3}});
  AddWorld(patch);
  SimiliVoronoiIterations = 1;
  SimiliVoronoiPatchBroke = 0;
  SimiliVoronoiPatch = 1;
  SimiliVoronoi(&Scene, 0);
  EXPECT_STREQ(EditLogLineText, "BROKEPATCH 0 1 1");
  ASSERT_EQ(Scene.nbWorld, 5);
  for (int i = 1; i < 5; ++i) {
    EXPECT_NEAR(Scene.World[i]->Coo.y, 3, 1e-4f) << i;
    for (int j = 1; j < i; ++j)
      EXPECT_GT((Scene.World[i]->Coo - Scene.World[j]->Coo).Norme(), 0.1f) << i << " " << j;
  }
  EXPECT_EQ(SimiliVoronoiPatch, -1);
  EXPECT_EQ(SimiliVoronoiPatchBroke, -1);
}

TEST_F(Fracture, APatchWithACornerOutsideItsVerticesGivesTheNormalForm) {
  AddWorld(Block("ROCK", 0, 2));
  CObject3D* patch = new CObject3D;
  Build(*patch, {{10, 3, 10}, {20, 3, 10}, {10, 3, 20}, {20, 3, 20}}, {{0, 2, 1}, {1, 2, 3}});
  patch->Faces[1].v2 = 4;
  AddWorld(patch);
  SimiliVoronoiIterations = 1;
  SimiliVoronoiPatchBroke = 0;
  SimiliVoronoiPatch = 1;
  ASSERT_TRUE(fnSimiliVoronoi(&Scene, 0, 0));
  ASSERT_EQ(Scene.nbWorld, 5);
  EXPECT_EQ(Scene.World[0], patch);
  for (int i = 1; i < 5; ++i) {
    EXPECT_LT(Scene.World[i]->Coo.y, 2) << i;  // left where they were cut
    ExpectClosedByPosition(*Scene.World[i]);
  }
  EXPECT_NEAR(PiecesVolume(1, 5), 8.0, 8e-3);
  EXPECT_EQ(SimiliVoronoiPatch, -1);
  EXPECT_EQ(SimiliVoronoiPatchBroke, -1);
}

TEST_F(Fracture, AnAddedObjectIsCutInTwoAndStays) {
  AddAdded(Block("CRATE", 0, 2));
  EXPECT_EQ(AddedSimiliVoronoi(&Scene, 0, CVector{1, 1, 1}, CVector{1, 0, 0}, 1), 2);
  ASSERT_EQ(Scene.nbAdded, 3);
  EXPECT_STREQ(Scene.Added[1]->Name, "CRATE");
  EXPECT_EQ(Scene.Added[1]->Status, 0);
  EXPECT_EQ(Scene.Added[1]->Status2, 2);
  EXPECT_NEAR(Volume(*Scene.Added[1]) + Volume(*Scene.Added[2]), 8.0, 8e-3);
  EXPECT_NEAR(Volume(*Scene.Added[1]), 4.0, 8e-3);
  // A plane missing the object: one placed copy.
  EXPECT_EQ(AddedSimiliVoronoi(&Scene, 0, CVector{9, 9, 9}, CVector{1, 0, 0}, 1), 1);
  EXPECT_EQ(Scene.nbAdded, 4);
  EXPECT_EQ(AddedSimiliVoronoi(&Scene, 7, CVector{1, 1, 1}, CVector{1, 0, 0}, 1), 0);
}

}  // namespace fracture_test
