// Pass render-state records applied through OpenGL and read back with glGet:
// each key, what a repeated record applies again, and what state calls in
// between make the next record apply again.
#include "opengl_fixture.h"
#include "shader/renderstate.h"

namespace {

enum {
  TRUE_ = 508, FALSE_ = 509, NONE = 514, CW = 515, CCW = 516, ONE = 518, SRCALPHA = 519,
  ZBUFFER = 534, SET_ONE = 537, EQUAL_ONE = 539, OFFSET_0 = 549, OFFSET_2 = 551, OFFSET_3 = 552,
};

class PassStatesTest : public OpenGLTest {
 protected:
  vpRenderState rs = {};
  void SetUp() override {
    OpenGLTest::SetUp();
    ASSERT_EQ(ViewerSetUp(), 1);
    api->SetViewport(0, 0, kWindowWidth, kWindowHeight);
    api->BEGIN();
    RS_Reset(&rs);
  }
  void TearDown() override {
    RS_Reset(&rs);
    api->END();
    OpenGLTest::TearDown();
  }
  static GLfloat Offset() {
    GLfloat v = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &v);
    return v;
  }
};

TEST_F(PassStatesTest, EachKeyReachesOpenGL) {
  rs.zbias = OFFSET_3;
  rs.alpha_blend = TRUE_;
  rs.dst_blend = ONE;  // the source left undefined counts as zero
  rs.zbuffer = FALSE_;
  rs.zbuffer_write = FALSE_;  // writes off wins: the test stays on
  rs.cull = CW;
  GLSetRenderState(&rs, api);
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_FLOAT_EQ(Offset(), -0.6f);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(Get(GL_BLEND_SRC), GL_ZERO);
  EXPECT_EQ(Get(GL_BLEND_DST), GL_ONE);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_FALSE);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Get(GL_FRONT_FACE), GL_CCW);  // clockwise faces are culled
  EXPECT_EQ(api->getState(80), 0);

  // Offset 0 switches the offset off, and so does a record that leaves it undefined.
  rs.zbias = OFFSET_0;
  GLSetRenderState(&rs, api);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  rs.zbias = OFFSET_2;
  GLSetRenderState(&rs, api);
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  RS_Reset(&rs);
  GLSetRenderState(&rs, api);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));

  // A depth-fail marking pass makes SET_ONE replace on depth failures.
  api->SetParams(9, 34);
  rs.stencil = SET_ONE;
  GLSetRenderState(&rs, api);
  EXPECT_EQ(Get(GL_STENCIL_FUNC), GL_ALWAYS);
  EXPECT_EQ(Get(GL_STENCIL_VALUE_MASK) & 0xFF, 1);
  EXPECT_EQ(Get(GL_STENCIL_FAIL), GL_KEEP);
  EXPECT_EQ(Get(GL_STENCIL_PASS_DEPTH_FAIL), GL_REPLACE);
  EXPECT_EQ(Get(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
}

// The same record twice: only its write mode is applied again. OpenGL state
// changed directly in between shows what the second call touched.
TEST_F(PassStatesTest, RepeatedRecordReappliesOnlyItsWriteMode) {
  rs.alpha_blend = TRUE_;
  rs.src_blend = SRCALPHA;
  rs.dst_blend = ONE;
  rs.zbias = OFFSET_2;
  rs.cull = NONE;
  rs.stencil = EQUAL_ONE;
  rs.render_target = ZBUFFER;
  GLSetRenderState(&rs, api);
  EXPECT_EQ(api->getState(104), 35);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glStencilFunc(GL_NEVER, 0, 0xFF);
  glColorMask(1, 1, 1, 1);
  GLSetRenderState(&rs, api);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Get(GL_STENCIL_FUNC), GL_NEVER);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_EQ(mask[0], GL_FALSE);  // the write mode again
}

// A record of undefined keys after undefined caches changes nothing.
TEST_F(PassStatesTest, UndefinedRecordChangesNothing) {
  GLSetPassDepthPair(RS_UNDEFINED, RS_UNDEFINED);
  api->SetParams(6, 18);
  api->SetParams(4, 4);
  glDepthMask(GL_FALSE);
  GLSetRenderState(&rs, api);  // caches at 500 meet keys at 500 (bias excepted: level 0 already)
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(Get(GL_BLEND_DST), GL_ONE);
  EXPECT_EQ(Get(GL_FRONT_FACE), GL_CCW);
  EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_FALSE);
}

// State calls between two draws of the same pass make its keys apply again.
TEST_F(PassStatesTest, StateCallsInBetweenMakeThePassApplyAgain) {
  rs.alpha_blend = TRUE_;
  rs.src_blend = SRCALPHA;
  rs.dst_blend = ONE;
  rs.cull = CCW;
  rs.zbias = OFFSET_3;
  GLSetRenderState(&rs, api);
  api->SetParams(6, 104);  // additive blending
  api->SetParams(4, 0);   // culling off
  api->SetParams(11, 0);  // no bias
  GLSetRenderState(&rs, api);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(Get(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Get(GL_FRONT_FACE), GL_CW);
  EXPECT_FLOAT_EQ(Offset(), -0.6f);
}

}  // namespace

namespace {

// Blending stays on from one record to the next while its factors change: the
// new factors reach OpenGL. Equal records apply nothing again.
TEST_F(PassStatesTest, NewBlendFactorsWhileBlendingStaysOn) {
  enum { INVSRCALPHA = 520, DSTCOLOR = 525 };
  const struct {
    int blend, source, destination;
    GLint glSource, glDestination;  // read back after the record
  } rows[] = {
      {TRUE_, ONE, ONE, GL_ONE, GL_ONE},
      {TRUE_, SRCALPHA, INVSRCALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {TRUE_, DSTCOLOR, 500, GL_DST_COLOR, GL_ZERO},
      {FALSE_, ONE, ONE, GL_DST_COLOR, GL_ZERO},  // off: the factors are not sent
      {TRUE_, ONE, ONE, GL_ONE, GL_ONE},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.source);
    rs.alpha_blend = r.blend;
    rs.src_blend = r.source;
    rs.dst_blend = r.destination;
    GLSetRenderState(&rs, api);
    EXPECT_EQ(glIsEnabled(GL_BLEND), r.blend == TRUE_);
    EXPECT_EQ(Get(GL_BLEND_SRC), r.glSource);
    EXPECT_EQ(Get(GL_BLEND_DST), r.glDestination);
  }
  glBlendFunc(GL_ZERO, GL_ZERO);
  GLSetRenderState(&rs, api);
  EXPECT_EQ(Get(GL_BLEND_SRC), GL_ZERO) << "the same record again sends nothing";
  glBlendFunc(GL_ONE, GL_ONE);  // OpenGL as the cache knows it, for the tests after
}

}  // namespace
