// The metaball generator's lists, and the metaball command before a surface
// builder exists.
#include <gtest/gtest.h>

#include "info_messages.h"
#include "mesh/volumes/metaballs.h"

namespace {

TEST(Metaballs, InitEmptiesBothListsAndTheCommandOnlySaysThereIsNothingToDo) {
  InfoMessages shown;
  METABALLS.Init();
  METABALLS.balls.Add(CMetaBall{CVector{1, 2, 3}, 0.5f, 0});
  METABALLS.balls.Add(CMetaBall{CVector{0, 0, 0}, 2.0f, 1});
  METABALLS.tubes.Add(CMetaTube{CVector{0, 0, 0}, CVector{0, 1, 0}, 0.25f, 0});

  MegaFunction();
  EXPECT_EQ(shown.texts(), std::vector<std::string>{kNothingToDo});
  EXPECT_EQ(METABALLS.balls.Count(), 2);  // left as it was
  EXPECT_EQ(METABALLS.tubes.Count(), 1);

  METABALLS.Init();
  EXPECT_EQ(METABALLS.balls.Count(), 0);
  EXPECT_EQ(METABALLS.tubes.Count(), 0);
  EXPECT_EQ(METABALLS.balls.First, nullptr);
}

}  // namespace
