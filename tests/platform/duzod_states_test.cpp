// Render states of the Duzod renderer: factor, compare and stencil tables, depth
// modes, depth bias, shader pass records and the pipeline cache.
#include "duzod_fixture.h"
#include "shader/renderstate.h"

using namespace duzod;

namespace {

TEST_F(DuzodBackend, BlendFactorTable) {
  const UInteger expected[12] = {
      BlendFactorZero,        BlendFactorZero,          BlendFactorOne,
      BlendFactorSourceAlpha, BlendFactorOneMinusSourceAlpha, BlendFactorSourceColor,
      BlendFactorOneMinusSourceColor, BlendFactorDestinationAlpha, BlendFactorOneMinusDestinationAlpha,
      BlendFactorDestinationColor, BlendFactorOneMinusDestinationColor, BlendFactorZero,
  };
  RenderPipelineColorAttachmentDescriptor& c = renderer->pipelineStateDescriptor.colorAttachments(0);
  for (int code = 0; code < 12; ++code) {
    MTLSetAlphaBlending(true, code, 11 - code);
    renderer->blendWriteBack();
    EXPECT_TRUE(c.isBlendingEnabled());
    EXPECT_EQ(c.sourceRGBBlendFactor, expected[code]) << code;
    EXPECT_EQ(c.destinationRGBBlendFactor, expected[11 - code]) << code;
    EXPECT_EQ(c.sourceAlphaBlendFactor, (UInteger)BlendFactorOne);
    EXPECT_EQ(c.destinationAlphaBlendFactor, (UInteger)BlendFactorOne);
    EXPECT_EQ(c.rgbBlendOperation, (UInteger)BlendOperationAdd);
    EXPECT_EQ(c.alphaBlendOperation, (UInteger)BlendOperationMax);
  }
  // Codes outside the table leave blending as it was.
  MTLSetAlphaBlending(true, 3, 4);
  MTLSetAlphaBlending(true, 12, 4);
  MTLSetAlphaBlending(true, 3, -1);
  EXPECT_EQ(renderer->SrcBlend, 3);
  EXPECT_EQ(renderer->DstBlend, 4);
  renderer->blendWriteBack();
  EXPECT_EQ(renderer->CrcPipelinesStates(renderer->pipelineStateDescriptor), 323);
  MTLSetAlphaBlending(false, 0, 0);
  MTLColorMask(false, true, true, true);
  EXPECT_TRUE(renderer->BlendChange);  // the mask too reaches the next draw
  renderer->blendWriteBack();
  EXPECT_EQ(c.writeMask(), (UInteger)ColorWriteMaskNone);
  EXPECT_EQ(renderer->CrcPipelinesStates(renderer->pipelineStateDescriptor), 512);
}

TEST_F(DuzodBackend, DepthModesAndCompares) {
  const DepthStencilDescriptor& d = renderer->depthStateDesc;
  struct Row {
    int value;
    UInteger compare;
  };
  const Row compares[] = {{256, CompareFunctionLess},      {257, CompareFunctionGreater},
                          {258, CompareFunctionAlways},    {259, CompareFunctionLessEqual},
                          {260, CompareFunctionGreaterEqual}, {261, CompareFunctionGreaterEqual},
                          {262, CompareFunctionGreaterEqual}, {263, CompareFunctionGreaterEqual}};
  for (const Row& r : compares) {
    MTLSetZBufferStencil(1, r.value);
    EXPECT_EQ(d.depthCompareFunction, r.compare) << r.value;  // EQUAL, NOTEQUAL, NEVER not honoured
  }
  MTLSetZBufferStencil(1, 0);
  EXPECT_EQ(d.depthCompareFunction, (UInteger)CompareFunctionAlways);
  EXPECT_FALSE(d.depthWriteEnabled);
  renderer->changedepth = false;
  MTLSetZBufferStencil(1, 17);  // off stays off, yet counts as a change
  EXPECT_EQ(renderer->zbufferstate, 0);
  EXPECT_TRUE(renderer->changedepth);
  MTLSetZBufferStencil(1, 1);
  EXPECT_TRUE(d.depthWriteEnabled);
  EXPECT_EQ(d.depthCompareFunction, (UInteger)CompareFunctionGreaterEqual);
  MTLSetZBufferStencil(1, 17);
  EXPECT_EQ(renderer->zbufferstate, 1);
  EXPECT_FALSE(d.depthWriteEnabled);
  // Kind 5 only writes the depth part again.
  MTLSetZBufferStencil(12, 26);
  const StencilDescriptor front = d.front;
  MTLSetZBufferStencil(5, 22);
  EXPECT_TRUE(d.front == front);
  EXPECT_EQ(renderer->zbufferstate, 1);
}

TEST_F(DuzodBackend, StencilTable) {
  const UInteger K = StencilOperationKeep, R = StencilOperationReplace, IW = StencilOperationIncrementWrap,
                 DW = StencilOperationDecrementWrap, IC = StencilOperationIncrementClamp,
                 DC = StencilOperationDecrementClamp;
  const UInteger Z = 99;  // Replace with the interface's flag set, else Keep
  struct Row {
    int value;
    unsigned reference;
    UInteger compare;
    unsigned mask;
    UInteger front[3], back[3];
  };
  const unsigned all = 0xffffffffu;
  const Row rows[] = {
      {22, 1, CompareFunctionAlways, all, {K, Z, IW}, {K, K, K}},
      {23, 1, CompareFunctionAlways, all, {K, Z, DW}, {K, K, K}},
      {24, 1, CompareFunctionAlways, 1, {K, K, R}, {K, K, K}},
      {25, 0, CompareFunctionEqual, all, {K, K, K}, {K, K, K}},
      {26, 1, CompareFunctionEqual, all, {K, K, K}, {K, K, K}},
      {28, 1, CompareFunctionNotEqual, all, {K, K, K}, {K, K, K}},
      {29, 0, CompareFunctionNotEqual, all, {K, K, K}, {K, K, K}},
      {30, 1, CompareFunctionLessEqual, all, {K, K, K}, {K, K, K}},
      {31, 1, CompareFunctionGreaterEqual, all, {K, K, K}, {K, K, K}},
      {32, 1, CompareFunctionAlways, all, {K, Z, IC}, {K, K, K}},
      {33, 1, CompareFunctionAlways, all, {K, Z, DC}, {K, K, K}},
      {78, 1, CompareFunctionAlways, 1, {K, Z, R}, {K, K, K}},
      {90, 0, CompareFunctionNotEqual, all, {K, K, R}, {K, K, K}},
      {91, 0, CompareFunctionEqual, all, {K, K, R}, {K, K, K}},
      {107, 1, CompareFunctionAlways, 255, {K, Z, IW}, {K, Z, DW}},
      {108, 1, CompareFunctionAlways, 255, {K, IW, Z}, {K, DW, Z}},
      {258, 1, CompareFunctionAlways, all, {K, K, K}, {K, K, K}},
      {265, 0, CompareFunctionAlways, all, {K, K, K}, {K, K, K}},
  };
  MTLBegin();
  for (int flag = 0; flag < 2; ++flag) {
    C3DAPIBASE_ZBUFFER_TEST_STENCIL = flag;
    for (const Row& r : rows) {
      record::ClearLog();
      MTLSetZBufferStencil(12, r.value);
      const StencilDescriptor* faces[2] = {&renderer->depthStateDesc.front, &renderer->depthStateDesc.back};
      for (int f = 0; f < 2; ++f) {
        const UInteger* want = f ? r.back : r.front;
        const UInteger got[3] = {faces[f]->stencilFailureOperation, faces[f]->depthFailureOperation,
                                 faces[f]->depthStencilPassOperation};
        for (int k = 0; k < 3; ++k) {
          const UInteger w = want[k] == Z ? (flag ? R : K) : want[k];
          EXPECT_EQ(got[k], w) << "value " << r.value << " flag " << flag << " face " << f << " op " << k;
        }
        EXPECT_EQ(faces[f]->stencilCompareFunction, r.compare) << r.value;
        EXPECT_EQ(faces[f]->readMask, r.mask) << r.value;
        EXPECT_EQ(faces[f]->writeMask, all);
      }
      const record::Call* ref = record::FindCall("setStencilReferenceValue");
      ASSERT_NE(ref, nullptr) << r.value;
      EXPECT_EQ(ref->args[0], (double)r.reference) << r.value;
    }
  }
  MTLEnd();
  // 107 turns culling off, 108 keeps it; ENABLE changes no stencil setting yet marks both changes.
  MTLSetCull(4);
  MTLSetZBufferStencil(12, 108);
  EXPECT_EQ(renderer->cull, 1);
  MTLSetZBufferStencil(12, 107);
  EXPECT_EQ(renderer->cull, 0);
  const StencilDescriptor before = renderer->depthStateDesc.front;
  renderer->changerender = renderer->changedepth = false;
  MTLSetZBufferStencil(12, 264);
  EXPECT_TRUE(renderer->depthStateDesc.front == before);
  EXPECT_TRUE(renderer->changerender && renderer->changedepth);
  C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
}

TEST_F(DuzodBackend, DepthBiasAndFillModeInsideAFrameOnly) {
  MTLZBias(3);
  MTLFillMode(333);
  EXPECT_EQ(CountCalls("setDepthBias"), 0);
  MTLBegin();
  for (int level = 0; level < 8; ++level) {
    record::ClearLog();
    MTLZBias(level);
    const record::Call* c = record::FindCall("setDepthBias");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ((float)c->args[0], level * -0.2f);
    EXPECT_FLOAT_EQ((float)c->args[1], level * -0.2f);
    EXPECT_EQ(c->args[2], 0.0);
  }
  MTLFillMode(333);
  MTLFillMode(334);
  MTLFillMode(335);
  ASSERT_EQ(CountCalls("setTriangleFillMode"), 2);
  EXPECT_EQ(record::FindCall("setTriangleFillMode", 0)->args[0], (double)TriangleFillModeLines);
  MTLEnd();
  MTLFlipDoubleBuffer();
}

vpRenderState Record() {
  vpRenderState r;
  for (int i = 0; i < RS_STATE_COUNT; ++i) *r.State(i) = RS_UNDEFINED;
  for (char*& t : r.textures) t = nullptr;
  return r;
}

TEST_F(DuzodBackend, PassRenderStateRecords) {
  vpRenderState r = Record();
  r.zbuffer = 508;  // TRUE
  r.zbuffer_write = 509;  // FALSE
  renderer->RenderState(&r);
  EXPECT_EQ(renderer->zbufferstate, 1);  // test on, writes off
  r = Record();
  r.alpha_blend = 508;
  r.src_blend = 519;
  r.dst_blend = 520;
  r.cull = 515;  // CW
  renderer->RenderState(&r);
  EXPECT_EQ(renderer->SrcBlend, 3);
  EXPECT_EQ(renderer->DstBlend, 4);
  EXPECT_EQ(renderer->cull, 2);
  // TWOSIDED with variant 1: stencil 108, culling kept, colour writes off.
  MTLSetAlgo(1);
  r = Record();
  r.render_target = 666;
  renderer->RenderState(&r);
  EXPECT_EQ(renderer->depthStateDesc.front.depthFailureOperation, (UInteger)StencilOperationIncrementWrap);
  EXPECT_EQ(renderer->cull, 2);
  EXPECT_FALSE(renderer->writeColor);
  // STENCIL mode: blending ZERO, ONE; stencil keyword EQUAL_ONE (539) gives mode 26.
  r = Record();
  r.render_target = 530;
  r.stencil = 539;
  renderer->RenderState(&r);
  EXPECT_TRUE(renderer->BlendEnable);
  EXPECT_EQ(renderer->SrcBlend, 1);
  EXPECT_EQ(renderer->DstBlend, 2);
  EXPECT_EQ(renderer->depthStateDesc.front.stencilCompareFunction, (UInteger)CompareFunctionEqual);
  renderer->RenderState(nullptr);
}

}  // namespace
