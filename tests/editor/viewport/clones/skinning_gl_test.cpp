// The skinning effect on the OpenGL device: it compiles in strict mode for the
// editor, links through the translator, and its vertex stage blends four bones of
// the 256-matrix palette (frames in <artifacts>/scene/).
#include <string.h>

#include <string>
#include <vector>

#include "../../../scene/effects_fixture.h"
#include "../../../scene/scene_gl_fixture.h"
#include "editor/viewport/skinning.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"

namespace {

constexpr int kTextureSlot = 5;
constexpr unsigned kEditorWord = 0x1043800;
constexpr unsigned kSkinnedFormat = 0x20808D;

CMatrix Move(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

// A quarter turn about y (row vectors: (x, y, z) -> (z, y, -x)), then 0.5 along z.
CMatrix TurnY() {
  CMatrix m = Move(0, 0, 0.5f);
  m.m[0] = 0, m.m[2] = -1, m.m[8] = 1, m.m[10] = 0;
  return m;
}

class SkinningGL : public SceneGL {
 protected:
  CVertexBuffer* quad = nullptr;

  void SetUp() override {
    SceneGL::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
  }
  void TearDown() override {
    DELETEVERTEXBUFFER(quad);
    quad = nullptr;
    if (shader_tree) {
      shader_tree->Release();
      delete shader_tree;
      shader_tree = nullptr;
    }
    SceneGL::TearDown();
  }

  void Texture(int r, int g, int b, int a) {
    static unsigned char texels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
      texels[4 * i] = (unsigned char)r;
      texels[4 * i + 1] = (unsigned char)g;
      texels[4 * i + 2] = (unsigned char)b;
      texels[4 * i + 3] = (unsigned char)a;
    }
    api->CreateTexture(kTextureSlot, 4, 4, (char*)texels, 4, 4, TEXTURE_KEEP_ALPHA);
  }

  // The square of half-side 0.5 at depth 0.5, normal -z, every vertex on bones 3,
  // 200, 255 and 7 with weights 0.5, 0.25, 0.25 and 0.
  void Quad() {
    quad = new CVertexBuffer;
    quad->format = kSkinnedFormat;
    quad->Init(4, 6);
    quad->LockVertices();
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const int bones[4] = {3, 200, 255, 7};
    const float weights[4] = {0.5f, 0.25f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i) {
      quad->SetVertex(i, corners[i][0], corners[i][1], 0.5f);
      quad->SetNormal(i, 0, 0, -1);
      quad->SetTexCoo(i, corners[i][0] + 0.5f, corners[i][1] + 0.5f);
      for (int k = 0; k < 4; ++k) {
        quad->SetMatrixIndex(i, k, bones[k]);
        quad->SetWeights(i, k, weights[k]);
      }
    }
    quad->UnlockVertices();
    quad->LockIndices();
    quad->SetIndices(0, 0, 1, 2);
    quad->SetIndices(1, 0, 2, 3);
    quad->UnlockIndices();
  }

  // One frame: the quad through the effect with the light l and colour (1, 0.5, 0.25).
  std::vector<unsigned char> Draw(CVertexBuffer* fx, const CVector& l, const std::string& name) {
    EXPECT_TRUE(api->BEGIN());
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kGLWidth, kGLHeight);
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    api->SetParams(4, 0);
    CMatrix identity;
    identity.Id();
    for (int i = 0; i < 256; ++i) fx->setMatrixArrayElement("PALETTE", i, Move(9, 9, 9));
    fx->setMatrixArrayElement("PALETTE", 3, Move(0.4f, 0, 0));
    fx->setMatrixArrayElement("PALETTE", 200, Move(-0.4f, 0.2f, 0));
    fx->setMatrixArrayElement("PALETTE", 255, TurnY());
    fx->setMatrix("VIEWPROJ", identity);
    fx->setVector("Light", l);
    fx->setVector("Color", CVector{1, 0.5f, 0.25f});
    fx->setTexture("Tex", kTextureSlot);
    api->SetEffect(fx);
    api->SetVertexBuffer(quad);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
    std::vector<unsigned char> frame = ReadScreen(api, ("skinning_" + name).c_str());
    api->END();
    return frame;
  }
};

TEST_F(SkinningGL, CompilesStrictlyForTheEditorAndLinks) {
  const Reading r = ReadStrict(script_tree, kEditorWord);
  ASSERT_EQ(r.ok, 1) << r.message;
  EXPECT_EQ(r.vp->get_pass_count(), 1);
  EXPECT_NE(strstr(script_tree, "[TECHNIQUE]\nModel3\n[PASS0]\n"), nullptr);
  CVertexBuffer* fx = ShaderTree();
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->format & VB_EFFECT);
  EXPECT_EQ(ShaderTree(), fx) << "made once";
  for (const char* name : {"VIEWPROJ", "PALETTE", "Light", "Color"})
    EXPECT_EQ(VertexProgramDefinedVar(fx, name), 1) << name;
}

// Known answer (numpy, row vectors): the corners (+-0.5, +-0.5, 0.5, 1) blended
// 0.5 P3 + 0.25 P200 + 0.25 P255 land on x -0.15 .. 0.6 and y -0.45 .. 0.55, so the
// quad covers columns 27.2 .. 51.2 and rows 10.8 .. 34.8; the normal blends to
// (-0.25, 0, -0.75), so the light (0, 0, -1) gives 0.75, (-1, 0, 0) 0.25 and
// (0, 0, 1) the floor 0.2. Bone 7 (weight 0) would throw the quad off the view.
TEST_F(SkinningGL, VertexStageBlendsFourBonesOfThePalette) {
  CVertexBuffer* fx = ShaderTree();
  ASSERT_NE(fx, nullptr);
  Quad();
  Texture(200, 255, 160, 255);
  const struct {
    CVector light;
    float shade;
    const char* name;
  } rows[] = {{{0, 0, -1}, 0.75f, "front"}, {{-1, 0, 0}, 0.25f, "side"}, {{0, 0, 1}, 0.2f, "floor"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<unsigned char> frame = Draw(fx, row.light, row.name);
    ASSERT_EQ(frame.size(), (size_t)kGLWidth * kGLHeight * 4);
    const float want[3] = {200 * row.shade, 255 * 0.5f * row.shade, 160 * 0.25f * row.shade};
    for (const auto& in : {std::pair<int, int>{29, 12}, {49, 12}, {29, 33}, {49, 33}, {39, 22}}) {
      const std::vector<int> p = PixelAt(frame, kGLWidth, in.first, in.second);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], 2.5) << in.first << "," << in.second << " channel " << c;
    }
    for (const auto& out : {std::pair<int, int>{25, 22}, {53, 22}, {39, 9}, {39, 36}, {10, 40}}) {
      const std::vector<int> p = PixelAt(frame, kGLWidth, out.first, out.second);
      EXPECT_EQ(p[0] + p[1] + p[2], 0) << out.first << "," << out.second;
    }
  }
}

// The alpha test passes texel alpha 16 and cuts 15 (reference 0x0F, greater).
TEST_F(SkinningGL, AlphaTestCutsAtFifteen) {
  CVertexBuffer* fx = ShaderTree();
  ASSERT_NE(fx, nullptr);
  Quad();
  for (int alpha : {15, 16}) {
    Texture(255, 255, 255, alpha);
    const std::vector<unsigned char> frame = Draw(fx, CVector{0, 0, -1}, "alpha" + std::to_string(alpha));
    ASSERT_EQ(frame.size(), (size_t)kGLWidth * kGLHeight * 4);
    const std::vector<int> p = PixelAt(frame, kGLWidth, 39, 22);
    if (alpha == 15)
      EXPECT_EQ(p[0], 0);
    else
      EXPECT_NEAR(p[0], 191, 2.5);
  }
}

}  // namespace
