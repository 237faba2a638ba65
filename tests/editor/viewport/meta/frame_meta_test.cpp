// The metaball preview inside the view's frame: a request is served by the
// frame that follows it, and no metaball object leaves the surface alone.
#include "../frame/frame_fixture.h"
#include "editor/state/extra_meta.h"
#include "editor/state/extra_undo.h"
#include "mesh/volumes/metaballs.h"

namespace {

class FrameMetaballs : public FrameTest {
 protected:
  void TearDown() override {
    METABALLS.nBalls = METABALLS.nTubes = 0;
    METABALLS.Free();
    CALC_METABALLS = 0;
    FrameTest::TearDown();
  }
};

TEST_F(FrameMetaballs, TheNextFrameServesARequest) {
  const struct {
    int attribute;
    int balls, negative;
  } cases[] = {{666, 1, 0}, {667, 1, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    EmptyEditorScene();
    CObject3D* o = PlacedBox({0, 0, 10}, 2);
    o->Status = c.attribute;
    AddWorld(o);
    METABALLS.nBalls = METABALLS.nTubes = 0;
    METABALLS.Iter = -1;
    CALC_METABALLS = 1;
    Frame();
    bool ran = false;
    for (int i = 0; i < trace.count; ++i)
      if (std::string(trace.lines[i].name) == "DrawMetaballPreview") ran = trace.lines[i].ran;
    EXPECT_TRUE(ran);
    EXPECT_EQ(CALC_METABALLS, 0);
    ASSERT_EQ(METABALLS.nBalls, c.balls);
    if (c.balls) {
      EXPECT_EQ(METABALLS.Balls[0].negative, c.negative);
      EXPECT_EQ(METABALLS.Balls[0].centre.z, 10.0f);
      EXPECT_EQ(METABALLS.Iter, METABALLS_ITER);
    } else {
      EXPECT_EQ(METABALLS.Iter, -1);  // dropped: nothing built
    }
  }
}

}  // namespace
