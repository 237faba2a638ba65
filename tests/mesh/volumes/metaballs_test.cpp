// The metaball generator's lists, capacities, settings and result, and the
// metaball command before a surface builder exists.
#include <gtest/gtest.h>

#include "info_messages.h"
#include "mesh/volumes/metaballs.h"

namespace {

TEST(Metaballs, InitEmptiesBothListsAndTheCommandOnlySaysThereIsNothingToDo) {
  InfoMessages shown;
  METABALLS.Init();
  METABALLS.balls.Add(CMetaBall{CVector{1, 2, 3}, 0.5f, 0});
  METABALLS.balls.Add(CMetaBall{CVector{0, 0, 0}, 2.0f, 1});
  METABALLS.tubes.Add(CMetaTube{CVector{0, 0, 0}, CVector{0, 1, 0}, 0.25f, 0.25f, 0});

  MegaFunction();
  EXPECT_EQ(shown.texts(), std::vector<std::string>{kNothingToDo});
  EXPECT_EQ(METABALLS.balls.Count(), 2);  // left as it was
  EXPECT_EQ(METABALLS.tubes.Count(), 1);

  METABALLS.Init();
  EXPECT_EQ(METABALLS.balls.Count(), 0);
  EXPECT_EQ(METABALLS.tubes.Count(), 0);
  EXPECT_EQ(METABALLS.balls.First, nullptr);
}

TEST(Metaballs, AddsSignedBallsAndTubesUpToItsCapacity) {
  CMetaballs g;
  EXPECT_TRUE(g.AddMetaball(CVector{1, 2, 3}, 0.5f));
  EXPECT_TRUE(g.SubMetaball(CVector{4, 5, 6}, 1.5f));
  EXPECT_TRUE(g.AddMetaballTube(CVector{0, 0, 0}, CVector{0, 1, 0}, 0.25f, 0.75f));
  EXPECT_TRUE(g.SubMetaballTube(CVector{1, 0, 0}, CVector{2, 0, 0}, 2, 3));
  ASSERT_EQ(g.balls.Count(), 2);
  EXPECT_EQ(g.balls.First->data.negative, 0);
  EXPECT_EQ(g.balls.Last->data.negative, 1);
  EXPECT_EQ(g.balls.Last->data.radius, 1.5f);
  ASSERT_EQ(g.tubes.Count(), 2);
  EXPECT_EQ(g.tubes.First->data.rb, 0.75f);
  EXPECT_EQ(g.tubes.Last->data.negative, 1);

  while (g.balls.Count() < METABALLS_MAX_BALLS) ASSERT_TRUE(g.AddMetaball(CVector{0, 0, 0}, 1));
  while (g.tubes.Count() < METABALLS_MAX_TUBES)
    ASSERT_TRUE(g.SubMetaballTube(CVector{0, 0, 0}, CVector{1, 0, 0}, 1, 1));
  EXPECT_FALSE(g.AddMetaball(CVector{0, 0, 0}, 1));
  EXPECT_FALSE(g.SubMetaball(CVector{0, 0, 0}, 1));
  EXPECT_FALSE(g.AddMetaballTube(CVector{0, 0, 0}, CVector{1, 0, 0}, 1, 1));
  EXPECT_FALSE(g.SubMetaballTube(CVector{0, 0, 0}, CVector{1, 0, 0}, 1, 1));
  EXPECT_EQ(g.balls.Count(), METABALLS_MAX_BALLS);
  EXPECT_EQ(g.tubes.Count(), METABALLS_MAX_TUBES);
}

TEST(Metaballs, KeepsTheIsoLevelAndAHundredthOfTheStep) {
  CMetaballs g;
  g.SetEquipotentielle(0.25f, 0.5f);
  EXPECT_EQ(g.Equipotentielle, 0.25f);
  EXPECT_FLOAT_EQ(g.Step, 0.005f);
}

TEST(Metaballs, CalculateWithoutASurfaceBuilderLeavesAnEmptyResultAtTheOrigin) {
  CMetaballs g;
  g.AddMetaball(CVector{1, 2, 3}, 1);
  g.nVertices = 3;
  g.Vertices = new CMetaVertex[3];
  g.nTriangles = 1;
  g.Triangles = new CMetaTriangle[1]{{{&g.Vertices[0], &g.Vertices[1], &g.Vertices[2]}}};
  g.Origin = CVector{4, 5, 6};
  g.Calculate();
  EXPECT_EQ(g.nTriangles, 0);
  EXPECT_EQ(g.Triangles, nullptr);
  EXPECT_EQ(g.nVertices, 0);
  EXPECT_EQ(g.Vertices, nullptr);
  EXPECT_EQ(g.Origin.x, 0.0f);
  EXPECT_EQ(g.Origin.z, 0.0f);
  EXPECT_EQ(g.balls.Count(), 1);  // the sources stay
}

}  // namespace
