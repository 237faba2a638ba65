// Face group numbering into the light-map index.
#include "modelling/groups/grouptags.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace grouptags_test {

TEST(GroupTags, GroupsNumberedFromOneByFirstFaceThroughCoincidingCorners) {
  HeapObj o;
  // Faces 0 and 2 share an edge by position only (separate vertices); face 1
  // stands apart; face 3 touches face 1 by index.
  Build(*o.o,
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1},
         {6, 0, 1}},
        {{0, 2, 1}, {3, 5, 4}, {6, 7, 8}, {4, 5, 9}});
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 9;
  tagNL(o.o);
  const int want[4] = {1, 2, 1, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(o->Faces[i].nL, want[i]) << i;
    EXPECT_EQ(o->Faces[i].tag, 0) << i;
  }
}

TEST(GroupTags, ObjectsThatCannotBeReadAreLeftAlone) {
  HeapObj o;
  Build(*o.o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  o->Faces[0].v1 = 7;
  o->Faces[0].nL = 4;
  tagNL(o.o);
  EXPECT_EQ(o->Faces[0].nL, 4);
  tagNL(nullptr);
}

}  // namespace grouptags_test
