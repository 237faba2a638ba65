// Render state kinds through OpenGL, read back with glGet: blending, depth,
// stencil functions and operations, the write modes of stencil passes, culling,
// depth bias and the texture-environment modes of units 0 and 1.
#include "opengl_fixture.h"

namespace {

class StatesGLTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    ASSERT_EQ(ViewerSetUp(), 1);
    api->BEGIN();  // depth test and writing on, as every frame starts
  }
  void TearDown() override {
    api->END();
    OpenGLTest::TearDown();
  }
};

TEST_F(StatesGLTest, BlendModesAndARepeatedModeMakesNoCall) {
  const struct {
    int value;
    bool on;
    GLenum source, destination;
  } rows[] = {
      {1, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {18, true, GL_SRC_ALPHA, GL_ONE},
      {62, true, GL_DST_COLOR, GL_ZERO},              {71, true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
      {104, true, GL_ONE, GL_ONE},                     {0, false, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    api->SetParams(6, row.value);
    EXPECT_EQ(glIsEnabled(GL_BLEND), row.on);
    if (row.on) {
      EXPECT_EQ(Get(GL_BLEND_SRC), (GLint)row.source);
      EXPECT_EQ(Get(GL_BLEND_DST), (GLint)row.destination);
    }
  }
  // The same mode again is skipped whole, its flush too: what OpenGL was given
  // meanwhile stays, and a quad queued meanwhile keeps waiting.
  api->Quad(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1, 1);
  api->SetParams(6, 1);
  EXPECT_EQ(api->quadCount, 0);
  glBlendFunc(GL_ONE, GL_ZERO);
  api->Quad(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1, 1);
  api->SetParams(6, 1);
  EXPECT_EQ(api->quadCount, 1);
  EXPECT_EQ(Get(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(api->getState(78), 1);
}

TEST_F(StatesGLTest, DepthKindFunctionsSwitchesAndRecordedOnlyValues) {
  const struct {
    int value;
    GLint function;
  } functions[] = {{256, GL_LESS},   {257, GL_GREATER}, {259, GL_LEQUAL}, {260, GL_GEQUAL},
                   {261, GL_EQUAL},  {262, GL_NOTEQUAL}, {266, GL_LEQUAL}};
  for (const auto& row : functions) {
    api->SetParams(1, row.value);
    EXPECT_EQ(Get(GL_DEPTH_FUNC), row.function) << row.value;
  }
  // ALWAYS and NEVER are only recorded: the function in force stays.
  api->SetParams(1, 256);
  for (int value : {258, 263}) {
    api->SetParams(1, value);
    EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(api->getState(81), value);
  }
  api->SetParams(1, 17);  // writing off, test on
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_FALSE);
  api->SetParams(1, 1);
  EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_TRUE);
  api->SetParams(1, 0);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Get(GL_DEPTH_WRITEMASK), GL_FALSE);
}

TEST_F(StatesGLTest, StencilFunctionsAndOperations) {
  const GLint keep = GL_KEEP;
  const struct {
    int value;
    GLint function, reference, mask, fail, depthFail, pass;
  } rows[] = {
      // Reference 1000, always passing; OpenGL reports it clamped to the 8 stencil bits.
      {2000, GL_ALWAYS, 255, -1, keep, keep, GL_REPLACE},
      {2001, GL_EQUAL, 1, -1, -2, -2, -2},                   // an equal test against 1; operations kept
      {78, GL_ALWAYS, 1, 1, keep, keep, GL_REPLACE},        // SET_ZERO writes as SET_ONE
      {24, GL_ALWAYS, 1, 1, keep, keep, GL_REPLACE},
      {22, GL_ALWAYS, 1, -1, keep, keep, GL_INCR_WRAP},
      {33, GL_ALWAYS, 1, -1, keep, keep, GL_DECR},
      {29, GL_NOTEQUAL, 0, -1, keep, keep, keep},
      {91, GL_EQUAL, 0, -1, keep, keep, GL_REPLACE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    api->SetParams(12, row.value);
    EXPECT_EQ(Get(GL_STENCIL_FUNC), row.function);
    EXPECT_EQ(Get(GL_STENCIL_REF), row.reference);
    EXPECT_EQ(Get(GL_STENCIL_VALUE_MASK) & 0xFF, row.mask & 0xFF);
    const GLint fail = row.fail == -2 ? GL_INVERT : row.fail;
    const GLint depthFail = row.depthFail == -2 ? GL_INVERT : row.depthFail;
    const GLint pass = row.pass == -2 ? GL_INVERT : row.pass;
    EXPECT_EQ(Get(GL_STENCIL_FAIL), fail);
    EXPECT_EQ(Get(GL_STENCIL_PASS_DEPTH_FAIL), depthFail);
    EXPECT_EQ(Get(GL_STENCIL_PASS_DEPTH_PASS), pass);
  }
  // After the pass that marks depth failures, depth failures replace.
  api->SetParams(9, 34);
  api->SetParams(12, 22);
  EXPECT_EQ(Get(GL_STENCIL_PASS_DEPTH_FAIL), GL_REPLACE);
}

TEST_F(StatesGLTest, WriteModesOfStencilPasses) {
  const struct {
    int value;
    bool colour, depthWrite, stencilTest;
    GLint shade;
  } rows[] = {
      {19, false, false, true, GL_FLAT},   {20, true, true, false, GL_SMOOTH}, {21, true, false, true, GL_SMOOTH},
      {34, false, false, true, GL_FLAT},   {35, false, true, false, GL_SMOOTH},
      {70, true, true, true, GL_SMOOTH},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    api->SetParams(9, 20);  // from the ordinary drawing state
    api->SetParams(9, row.value);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0] == GL_TRUE, row.colour);
    EXPECT_EQ(Get(GL_DEPTH_WRITEMASK) == GL_TRUE, row.depthWrite);
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST) == GL_TRUE, row.stencilTest);
    EXPECT_EQ(Get(GL_SHADE_MODEL), row.shade);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(api->getState(104), row.value);
  }
}

TEST_F(StatesGLTest, CullingWindingDepthBiasAndTextureUnits) {
  // Set-up leaves culling on with clockwise front faces.
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(Get(GL_FRONT_FACE), GL_CW);
  api->SetParams(4, 4);
  EXPECT_EQ(Get(GL_FRONT_FACE), GL_CCW);
  api->SetParams(4, 5);
  EXPECT_EQ(Get(GL_FRONT_FACE), GL_CW);
  api->SetParams(4, 0);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

  api->SetParams(11, 2);
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  GLfloat factor = 0, units = 0;
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
  EXPECT_FLOAT_EQ(factor, -0.4f);
  EXPECT_FLOAT_EQ(units, -0.4f);
  api->SetParams(11, 0);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));

  const struct {
    int kind, value, unit;
    GLint mode;
  } modes[] = {{5, 96, 0, GL_ADD}, {14, 96, 1, GL_ADD}, {5, 6, 0, GL_MODULATE}, {14, 6, 1, GL_MODULATE}};
  for (const auto& row : modes) {
    api->SetParams(row.kind, row.value);
    glActiveTextureARB(GL_TEXTURE0 + row.unit);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, row.mode) << row.kind << " " << row.value;
  }
  api->SetParams(5, 1);
  api->SetParams(14, 1);
  glActiveTextureARB(GL_TEXTURE0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  api->SetParams(5, 0);  // both units off
  for (int unit : {0, 1}) {
    glActiveTextureARB(GL_TEXTURE0 + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
  }
  glActiveTextureARB(GL_TEXTURE0);
}

}  // namespace
