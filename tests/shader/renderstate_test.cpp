// The render-state record and the effect-state lines of a pass.
#include <gtest/gtest.h>

#include "shader_fixture.h"

namespace {

std::vector<std::string> StateLines(CVertexProgram* vp, void (*set)(vpRenderState*)) {
  RS_Reset(&vp->render_states[1 * 4 + 2]);
  set(&vp->render_states[1 * 4 + 2]);
  CList<Code> list;
  vp->compile_render_state(1, 2, &list);
  return Lines(list);
}

}  // namespace

TEST(RenderStates, RecordHoldsItsFieldsInOrder) {
  vpRenderState r;
  EXPECT_EQ(r.State(0), &r.alpha_op[0]);
  EXPECT_EQ(r.State(108), &r.alpha_blend);
  EXPECT_EQ(r.State(122), &r.stencil);
  EXPECT_EQ(r.State(123), &r.spare_state);
  int keywords = 0, values = 0;
  while (vars[keywords].name) ++keywords;
  while (vals[values].name) ++values;
  EXPECT_EQ(keywords, 123);
  EXPECT_EQ(values, 73);
}

TEST(RenderStates, LinesFollowTheRecordOrder) {
  auto vp = MakeProgram(Target::Assembly);
  auto lines = StateLines(vp.get(), [](vpRenderState* r) {
    r->mag_filter[0] = 566;
    r->color_op[0] = 501;
    r->alpha_op[0] = 504;
    r->alpha_ref = 128;
    r->zbias = 2;
    r->alpha_blend = 508;
    r->dst_blend = 526;
    r->src_blend = 530;
    r->textures[0] = strdup("Base");
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"Texture[0] = <Base>;", "AlphaOp[0] = Disable;", "ColorOp[0] = Modulate;",
                                             "MagFilter[0] = Linear;", "AlphaBlendEnable = True;", "SrcBlend = ;",
                                             "DestBlend = invDestColor;", "Zbias = 0x02;", "AlphaRef = 0x80;", ""}));
  EXPECT_EQ(RS.alpha_ref, 128) << "RS keeps the copied record";
  EXPECT_STREQ(RS.textures[0], "Base");
}

TEST(RenderStates, UnsetModelThreeAndModernPasses) {
  auto vp = MakeProgram(Target::Assembly);
  EXPECT_EQ(StateLines(vp.get(), [](vpRenderState*) {}), std::vector<std::string>{""});
  vp->model3 = 1;
  auto lines = StateLines(vp.get(), [](vpRenderState* r) {
    r->mag_filter[0] = 566;
    r->cull = 514;
    r->textures[3] = strdup("Skipped");
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"CullMode = None;", ""}));
  vp->force_model3 = 1;
  EXPECT_TRUE(StateLines(vp.get(), [](vpRenderState* r) { r->cull = 514; }).empty());
}

TEST(RenderStates, StencilAndRenderTargetWriteTheirOwnLines) {
  auto vp = MakeProgram(Target::Assembly);
  auto lines = StateLines(vp.get(), [](vpRenderState* r) { r->stencil = 542; });
  EXPECT_EQ(lines, (std::vector<std::string>{"StencilRef = 0x0;", "StencilFunc = NotEqual;", "StencilPass = Replace;", ""}));
  lines = StateLines(vp.get(), [](vpRenderState* r) { r->stencil = 536; });
  EXPECT_EQ(lines[3], "StencilPass = Decr;");
  lines = StateLines(vp.get(), [](vpRenderState* r) { r->render_target = 533; });
  EXPECT_EQ(lines[4], "StencilZFail = Replace;");
  EXPECT_EQ(lines.size(), 9u);
  lines = StateLines(vp.get(), [](vpRenderState* r) { r->render_target = 666; });
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[17], "CullMode = None;\n");
}
