// Duzod draws and the function family: what each draw sets on the encoder, what
// it leaves in place, and the family's forwarding rules.
#include <string.h>

#include "duzod_fixture.h"

using namespace duzod;

namespace {

class DuzodDraws : public DuzodBackend {
 protected:
  // A quad (4 vertices, 6 indices) with an effect of these defines.
  CVertexBuffer* Quad(const char* defines, const char* passes = nullptr) {
    CVertexBuffer* vb = Buffer(VB_POSITIONS | VB_COLOURS | VB_TEX0, 4, 6);
    EXPECT_EQ(passes ? Attach(vb, Effect(defines, passes)) : Attach(vb, Effect(defines)), "");
    return vb;
  }
  void Frame() {
    MTLBegin();
    record::ClearLog();
  }
  void EndFrame() {
    MTLEnd();
    MTLFlipDoubleBuffer();
  }
  // Puts a back-end texture id into the named texture parameter (made if needed).
  static void SetTextureId(CVertexBuffer* vb, const char* name, int id) {
    vb->setTexture(name, -1);
    for (CElement<Env>* n = vb->effect->parameters.First; n; n = n->next)
      if (strcmp(n->data.name, name) == 0) n->data.texture = id;
    vb->parameters_changed = 1;
  }
  int Binds(UInteger index) {
    int n = 0;
    for (const record::Call& c : record::Calls()) n += c.name == "setFragmentTexture" && c.args[1] == (double)index;
    return n;
  }
};

TEST_F(DuzodDraws, TexturesBindOnlyWhereTheStageHoldsAnotherId) {
  MTLSetupRenderToTexture(2, 4, 4);
  CVertexBuffer* vb = Quad("TEXTURE T0;\nTEXTURE T1;\nTEXTURE T2;\n");
  std::vector<unsigned char> px(4, 255);
  int ids[8];
  for (int& id : ids) id = MTLAddTexture(px.data(), 1, 1);
  SetTextureId(vb, "T0", -3);  // surface 2's colour texture
  SetTextureId(vb, "T2", 7);
  Frame();
  MTLDrawPrimitives(vb, vb);
  SetTextureId(vb, "T2", 7);
  MTLDrawPrimitives(vb, vb);
  ASSERT_EQ(record::Draws().size(), 2u);
  EXPECT_EQ(record::Draws()[0].fragmentTextures[0], renderer->_renderSecondary[2].serial());
  EXPECT_EQ(record::Draws()[1].fragmentTextures[2], renderer->textures[7]->texture().serial());
  EXPECT_EQ(Binds(2), 1);
  EXPECT_EQ(Binds(0), 1);
  // A line draw binds what it walks and records it; a triangle draw then binds
  // texture 5 at stage 0 no more, texture 6 there again.
  SetTextureId(vb, "T0", 5);
  record::ClearLog();
  MTLDrawPrimitivesLines(vb, vb);
  EXPECT_EQ(Binds(0), 1);
  EXPECT_EQ(Binds(2), 1);  // without consulting the cache
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(Binds(0), 1);
  SetTextureId(vb, "T0", 6);
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(Binds(0), 2);
  EndFrame();
}

TEST_F(DuzodDraws, RepeatedDrawsSetPipelineAndBlocksOnce) {
  CVertexBuffer* vb = Quad("MATRIX M;\nPSVECTOR Tint;\n");
  vb->setMatrix("M", CMatrix());
  Frame();
  MTLDrawPrimitives(vb, vb);
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(CountCalls("newRenderPipelineStateWithDescriptor"), 1);
  EXPECT_EQ(CountCalls("setRenderPipelineState"), 1);
  EXPECT_EQ(CountCalls("setVertexBytes"), 1);
  EXPECT_EQ(CountCalls("setFragmentBytes"), 1);
  EXPECT_EQ(CountCalls("setDepthStencilState"), 1);
  ASSERT_EQ(record::Draws().size(), 2u);
  const record::DrawRecord& d = record::Draws()[1];
  EXPECT_EQ(d.count, 6u);
  EXPECT_EQ(d.vertexBuffers[1].bytes.size(), 64u);  // the block stays bound
  EXPECT_EQ(d.fragmentBuffers[0].bytes.size(), 16u);
  EXPECT_EQ(d.winding, (UInteger)WindingClockwise);
  EXPECT_EQ(d.clip, (UInteger)DepthClipModeClip);
  // A new encoder (a clear) gets the pipeline, depth state, cull and blocks again,
  // without a new pipeline state.
  MTLSetCull(4);
  MTLClearZBuffer();
  record::ClearLog();
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(CountCalls("newRenderPipelineStateWithDescriptor"), 0);
  EXPECT_EQ(CountCalls("setRenderPipelineState"), 1);
  EXPECT_EQ(CountCalls("setDepthStencilState"), 1);
  EXPECT_EQ(CountCalls("setVertexBytes"), 1);
  ASSERT_EQ(record::Draws().size(), 1u);
  EXPECT_EQ(record::Draws()[0].cull, (UInteger)CullModeBack);
  // A change of blend key makes a second state; coming back reuses the first.
  MTLSetAlphaBlending(true, 3, 4);
  MTLDrawPrimitives(vb, vb);
  MTLSetAlphaBlending(false, 3, 4);
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(CountCalls("newRenderPipelineStateWithDescriptor"), 1);
  EXPECT_EQ(record::Draws()[1].pipeline.colour[0].sourceRGBBlendFactor, (UInteger)BlendFactorSourceAlpha);
  EXPECT_FALSE(record::Draws()[2].pipeline.colour[0].blendingEnabled);
  EndFrame();
}

TEST_F(DuzodDraws, AHolderWithUnchangedParametersStillGetsItsOwnBlocks) {
  CVertexBuffer* a = Quad("VECTOR V;\n");
  CVertexBuffer* b = Quad("VECTOR V;\n");
  a->setVector4("V", CVector4{1, 1, 1, 1});
  b->setVector4("V", CVector4{2, 2, 2, 2});
  Frame();
  MTLDrawPrimitives(b, b);
  MTLDrawPrimitives(a, a);
  MTLDrawPrimitives(b, b);  // b's parameters did not change since its last draw
  ASSERT_EQ(record::Draws().size(), 3u);
  const std::vector<unsigned char>& block = record::Draws()[2].vertexBuffers[1].bytes;
  ASSERT_EQ(block.size(), 16u);
  EXPECT_EQ(((const float*)block.data())[0], 2.0f);
  EndFrame();
}

TEST_F(DuzodDraws, RangesStripsAndPasses) {
  CVertexBuffer* vb = Buffer(VB_POSITIONS, 4, 96);
  ASSERT_EQ(Attach(vb, Effect("MATRIX M;\n", "[PASS0]\n[SHADER]\nOut = vec4(0,0,0,1);\n[PASS1]\n[SHADER]\n"
                                              "Out = vec4(1,1,1,1);\n")),
            "");
  Frame();
  MTLDrawPrimitivesRangePass(0, vb, 0, 3, 30, 90, vb);
  ASSERT_EQ(record::Draws().size(), 1u);
  EXPECT_EQ(record::Draws()[0].count, 60u);
  EXPECT_EQ(record::Draws()[0].start, 120u);
  // Pass 1 draws with pass 1's functions.
  MTLDrawPrimitivesRangePass(1, vb, 0, 3, 0, 3, vb);
  ASSERT_EQ(record::Draws().size(), 2u);
  EXPECT_EQ(record::Draws()[1].pipeline.vertexFunction.name(), "RenderPassVS1");
  EXPECT_EQ(record::Draws()[1].pipeline.fragmentFunction.name(), "RenderPassPS1");
  // Strips make a state for each draw that needs one.
  record::ClearLog();
  MTLDrawPrimitivesRangePassStrip(1, vb, 0, 3, 3, 9, vb);
  MTLDrawPrimitivesRangePassStrip(1, vb, 0, 3, 3, 9, vb);
  EXPECT_EQ(CountCalls("newRenderPipelineStateWithDescriptor"), 2);
  EXPECT_EQ(record::Draws()[1].primitive, (UInteger)PrimitiveTypeTriangleStrip);
  // A triangle list after a range forgets the holder: the pipeline is set again.
  record::ClearLog();
  MTLDrawPrimitives(vb, vb);
  EXPECT_EQ(CountCalls("setRenderPipelineState"), 1);
  // Ranges past the uploaded indices, and geometry without indices, draw nothing.
  MTLDrawPrimitivesRangePass(0, vb, 0, 3, 90, 97, vb);
  CVertexBuffer* bare = Buffer(VB_POSITIONS, 4, 0);
  MTLDrawPrimitives(bare, vb);
  EXPECT_EQ(record::Draws().size(), 1u);
  EndFrame();
}

TEST_F(DuzodDraws, TwoSidedRecordsApplyOnEveryDraw) {
  CVertexBuffer* vb = Quad("MATRIX M;\n", "[PASS0]\n[SHADER]\nOut = vec4(0,0,0,1);\n[RENDER_STATE]\nRenderTarget TWOSIDED\n");
  Frame();
  MTLDrawPrimitives(vb, vb);
  EXPECT_FALSE(renderer->writeColor);
  MTLColorMask(true, true, true, true);
  MTLDrawPrimitives(vb, vb);
  EXPECT_FALSE(renderer->writeColor);
  ASSERT_EQ(record::Draws().size(), 2u);
  EXPECT_EQ(record::Draws()[1].pipeline.colour[0].writeMask_, (UInteger)ColorWriteMaskNone);
  EndFrame();
}

TEST_F(DuzodDraws, MorphBuffersBindBothStreamsAndTheBlockAtTwo) {
  CVertexBuffer* vb = new CVertexBuffer;
  buffers.push_back(vb);
  vb->format = VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_MORPH;
  vb->Init(4, 6, 2);
  ASSERT_EQ(vb->vertex_layout, 5);
  for (int i = 0; i < 6; ++i) vb->indices[i] = i % 4;
  vb->UnlockIndices();
  for (int s = 0; s < 2; ++s) {
    vb->LockStream(s);
    vb->UnlockStream();
  }
  vb->stream_a = 0;
  vb->stream_b = 1;
  ASSERT_EQ(Attach(vb, Effect("MATRIX M;\n")), "");
  vb->setMatrix("M", CMatrix());
  Frame();
  MTLDrawPrimitives(vb, vb);
  ASSERT_EQ(record::Draws().size(), 1u);
  const record::DrawRecord& d = record::Draws()[0];
  EXPECT_EQ(d.vertexBuffers[0].buffer, renderer->MTL_Buffers[(size_t)vb->stream_slots[0]].serial());
  EXPECT_EQ(d.vertexBuffers[1].buffer, renderer->MTL_Buffers[(size_t)vb->stream_slots[1]].serial());
  EXPECT_TRUE(d.vertexBuffers[2].inlineBytes);
  EXPECT_EQ(d.vertexBuffers[2].bytes.size(), 64u);
  EndFrame();
}

TEST_F(DuzodDraws, LineDrawsPassTheFragmentBlock) {
  CVertexBuffer* vb = Quad("MATRIX M;\nPSVECTOR Tint;\n");
  vb->setVector4("Tint", CVector4{0.5f, 0.25f, 0, 1});
  Frame();
  MTLDrawPrimitivesLines(vb, vb);
  ASSERT_EQ(record::Draws().size(), 1u);
  const record::DrawRecord& d = record::Draws()[0];
  EXPECT_EQ(d.primitive, (UInteger)PrimitiveTypeLine);
  EXPECT_EQ(d.count, 4u);
  ASSERT_EQ(d.fragmentBuffers[0].bytes.size(), 16u);
  EXPECT_EQ(((const float*)d.fragmentBuffers[0].bytes.data())[1], 0.25f);
  EndFrame();
}

bool VertexOnly(const std::string&, LibraryEntries* entries, Error*) {
  entries->vertex.push_back("RenderPassVS0");
  return true;
}

TEST_F(DuzodDraws, AMissingPassFunctionDrawsNothing) {
  SetLibraryTranslator(VertexOnly);
  CVertexBuffer* vb = Quad("MATRIX M;\n");
  SetLibraryTranslator(nullptr);
  Frame();
  MTLDrawPrimitives(vb, vb);
  MTLDrawPrimitivesRangePass(0, vb, 0, 3, 0, 6, vb);
  EXPECT_EQ(record::Draws().size(), 0u);
  EndFrame();
}

TEST_F(DuzodDraws, FamilyForwardingRules) {
  // Cull: 4 culls back faces, 5 front faces, 1 and 2 change nothing.
  CVertexBuffer* vb = Quad("MATRIX M;\n");
  MTLSetCull(5);
  MTLSetCull(1);
  MTLSetCull(2);
  EXPECT_EQ(renderer->cull, 2);
  Frame();
  MTLDrawPrimitives(vb, vb);
  ASSERT_EQ(record::Draws().size(), 1u);
  EXPECT_EQ(record::Draws()[0].cull, (UInteger)CullModeFront);
  // Draws and target switches outside a frame do nothing.
  EndFrame();
  record::ClearLog();
  MTLDrawPrimitives(vb, vb);
  MTLSetRenderTarget(50038);
  MTLClearStencil();
  EXPECT_EQ(record::Calls().size(), 0u);
  // Before the renderer exists every function does nothing and gives 0.
  DuzodDestroyRenderer();
  unsigned char px[4] = {};
  EXPECT_EQ(MTLBegin(), 0);
  EXPECT_EQ(MTLAddTexture(px, 1, 1), 0);
  EXPECT_EQ(MTLGetRawScreen(), nullptr);
  MTLDrawPrimitives(vb, vb);
  MTLFreeBuffer(vb);
  renderer = DuzodCreateRenderer(app);
  vb->vertex_slot = vb->index_slot = -1;  // its slots went with the old renderer
  vb->effect_slot = -1;
}

}  // namespace
