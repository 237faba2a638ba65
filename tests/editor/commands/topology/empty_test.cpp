// Every topology command on what it cannot work on: an empty table, an object
// without geometry, a selection of one, in each selection mode. Each ends and
// leaves the table as it was.
#include "editor/state/banks.h"  // Required for: Bank_Object
#include "topology_fixture.h"

namespace {

const int kIds[] = {
    // objects
    40126, 250, 40089, 486, 16017, 15769, 40153, 263, 265, 351, 687, 264, 15656, 285, 325, 305,
    // vertices
    15694, 15768, 16012, 16013, 16248, 15862, 15863, 16214, 16229, 16429, 16430, 16230, 16231, 16478, 16479, 16025,
    16227, 40208, 16366, 266, 15773, 57287, 268, 15685, 15714,
    // faces
    40152, 608, 15695, 57009, 16413, 16414, 16415, 16416, 16417, 16418, 57000, 57001, 57204, 16357, 15000, 40117,
    40183, 40155, 230,
    // edges
    16089, 16406, 16090, 16091, 16092, 15843, 16485, 16486, 16009, 15844, 16016, 16064, 16327, 16328, 16329, 16297,
    16298, 16010, 16011, 16041, 16042};

class Empty : public TopologyTest {
 protected:
  void TearDown() override {
    DeleteObject(Bank_Object[0]);
    Bank_Object[0] = nullptr;
    TopologyTest::TearDown();
  }
};

TEST_F(Empty, EveryCommandEndsOnNothingToWorkOn) {
  for (const int id : kIds)
    for (const bool object : {false, true})
      for (const bool added : {false, true})
        for (const int mode : {0, 1, 2})  // object, face and vertex picking
          for (const bool multiple : {false, true}) {
            SCOPED_TRACE(testing::Message() << "command " << id << (object ? ", empty object" : ", empty table")
                                            << (added ? ", added" : ", world") << ", mode " << mode
                                            << (multiple ? ", multiple selection" : ""));
            Reset();
            TOGGLE_ADDED = added;
            Scene.FacesMode = mode == 1;
            Scene.VertexTagsMode = mode == 2;
            if (object) {
              (added ? AddAdded : AddWorld)(new CObject3D);
              WorldObjectSelected[0] = 1;
            }
            TOGGLE_SELECTION = multiple;
            DeleteObject(Bank_Object[0]);
            Bank_Object[0] = new CObject3D;
            Run(id);
            EXPECT_EQ(added ? Scene.nbAdded : Scene.nbWorld, object ? 1 : 0);
          }
}

}  // namespace
