// The selection effects in pixels on the OpenGL device: all eleven compile through
// the GL translator, the cutout of every object effect sits between alpha bytes 7
// and 8, and the lower floor of the added-object shade (frames in
// <artifacts>/scene/).
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../scene/scene_gl_fixture.h"
#include "editor/viewport/seleffects.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"

namespace {

constexpr float kClear = 0.2f;
constexpr int kTextureSlot = 5;

class SelectionEffectsGL : public SceneGL {
 protected:
  CVertexBuffer* quad = nullptr;

  void SetUp() override {
    SceneGL::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
    InitShadersSelection();
  }
  void TearDown() override {
    DELETEVERTEXBUFFER(quad);
    quad = nullptr;
    KillShadersSelection();
    varInitShadersSelection = 0;
    SceneGL::TearDown();
  }

  // A texture of one colour, alpha given as a byte.
  void Texture(int alpha) {
    static unsigned char texels[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
      texels[4 * i] = texels[4 * i + 1] = texels[4 * i + 2] = 255;
      texels[4 * i + 3] = (unsigned char)alpha;
    }
    api->CreateTexture(kTextureSlot, 4, 4, (char*)texels, 4, 4, TEXTURE_KEEP_ALPHA);
  }

  // Two triangles over the whole view at depth 0.5 (identity matrices), white,
  // every normal n.
  void Quad(bool normals, const CVector& n) {
    DELETEVERTEXBUFFER(quad);
    quad = new CVertexBuffer;
    quad->format = VB_POSITIONS | VB_TEX0 | (normals ? VB_NORMALS : VB_COLOURS);
    quad->Init(4, 6);
    quad->LockVertices();
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      quad->SetVertex(i, corners[i][0], corners[i][1], 0.5f);
      quad->SetTexCoo(i, (corners[i][0] + 1) / 2, (corners[i][1] + 1) / 2);
      if (normals)
        quad->SetNormal(i, n);
      else
        quad->SetColor(i, 1, 1, 1, 1);
    }
    quad->UnlockVertices();
    quad->LockIndices();
    quad->SetIndices(0, 0, 1, 2);
    quad->SetIndices(1, 0, 2, 3);
    quad->UnlockIndices();
  }

  // One frame cleared to kClear, the quad drawn with the effect (its colour
  // parameter white, or `colour`), the centre pixel read back.
  std::vector<int> Draw(CVertexBuffer* fx, const std::string& name, float colour = 1.0f) {
    EXPECT_TRUE(api->BEGIN());
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kGLWidth, kGLHeight);
    api->ClearVideoAndZBuffer(kClear, kClear, kClear, 1);
    api->SetParams(1, 0);
    api->SetParams(4, 0);
    api->SetParams(6, 0);
    CMatrix identity;
    identity.Id();
    fx->setMatrix("WORLD", identity);
    fx->setMatrix("VIEWPROJ", identity);
    fx->setMatrix("PROJ", identity);
    fx->setRGBA("BLEND", 1, 1, 1, 1);
    fx->setRGBA("TEINTE", 1, 0, 0, 1);
    fx->setRGBA("COLOR", colour, colour, colour, 1);
    fx->setRGBA("Color", colour, colour, colour, 1);
    fx->setTexture("Tex", kTextureSlot);
    api->SetEffect(fx);
    api->SetVertexBuffer(quad);
    api->DrawVertexBuffer();
    api->SetEffect(nullptr);
    const std::vector<unsigned char> frame = ReadScreen(api, ("seleffects_" + name).c_str());
    api->END();
    if (frame.size() != (size_t)kGLWidth * kGLHeight * 4) return {};
    return PixelAt(frame, kGLWidth, kGLWidth / 2, kGLHeight / 2);
  }
};

bool Compiled(const CVertexBuffer* fx) { return fx && fx->effect && (fx->format & VB_EFFECT); }

TEST_F(SelectionEffectsGL, AllElevenCompileThroughTheTranslator) {
  for (const SelectionEffect& e : SelectionEffects) EXPECT_TRUE(Compiled(*e.effect)) << e.name;
}

// Alpha byte 7 (0.0275, the byte below 0.03) is cut and byte 8 (0.0314, the
// first at or above 0.0313) is drawn, by each of the eight object effects.
TEST_F(SelectionEffectsGL, CutoutSitsBetweenAlphaBytesSevenAndEight) {
  const int clear = (int)(kClear * 255 + 0.5f);
  for (int i = 3; i < SELECTION_EFFECTS; ++i) {
    const SelectionEffect& e = SelectionEffects[i];
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(Compiled(*e.effect));
    const bool normals = strstr(e.source, "XYZ NORMAL TEX0") != nullptr;
    Quad(normals, CVector{0, 0, -1});
    Texture(7);
    const std::vector<int> cut = Draw(*e.effect, std::string(e.name) + "_cut");
    ASSERT_EQ(cut.size(), 4u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(cut[c], clear, 1) << "channel " << c;
    Texture(8);
    const std::vector<int> drawn = Draw(*e.effect, std::string(e.name) + "_drawn");
    ASSERT_EQ(drawn.size(), 4u);
    int moved = 0;
    for (int c = 0; c < 3; ++c) moved += std::abs(drawn[c] - clear);
    EXPECT_GE(moved, 20) << drawn[0] << " " << drawn[1] << " " << drawn[2];
  }
}

// COLOR 0.5 over a white texel doubled: the pixel is the shade, 0.3 for a normal
// pointing up (its floor) and 1.0 for one pointing down.
TEST_F(SelectionEffectsGL, AddedShadeRunsFromThreeTenthsUpToOne) {
  ASSERT_TRUE(Compiled(eff_sel_addedN));
  Texture(255);
  const struct {
    CVector normal;
    float shade;
  } rows[] = {{{0, 1, 0}, 0.3f}, {{0, -1, 0}, 1.0f}};
  for (const auto& r : rows) {
    Quad(true, r.normal);
    const std::vector<int> p = Draw(eff_sel_addedN, "addedN_" + std::to_string((int)r.normal.y), 0.5f);
    ASSERT_EQ(p.size(), 4u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], r.shade * 255, 2) << "normal y " << r.normal.y << " channel " << c;
  }
}

// A uniform mask of alpha a sums to 20 a x 0.08 = 1.6 a in the glow of two rings
// and to 12 a x 0.088 = 1.056 a in the glow of one. Above 0.025 it takes the tint
// (red) and the alpha a^0.75, which passes the 0.05 cut; at or below, it keeps its
// own colour and its alpha falls under the cut.
TEST_F(SelectionEffectsGL, GlowTintsAboveItsThresholdAndCutsBelow) {
  const int clear = (int)(kClear * 255 + 0.5f);
  const struct {
    CVertexBuffer** effect;
    const char* name;
    float sum;  // the summed alpha per unit of mask alpha
    int alpha;  // byte
    bool tinted;
  } rows[] = {
      {&eff_dof, "dof_3", 1.6f, 3, false},      // 1.6 x 0.0118 = 0.0188
      {&eff_dof, "dof_5", 1.6f, 5, true},       // 1.6 x 0.0196 = 0.0314
      {&eff_dof2, "dof2_5", 1.056f, 5, false},  // 1.056 x 0.0196 = 0.0207
      {&eff_dof2, "dof2_8", 1.056f, 8, true},   // 1.056 x 0.0314 = 0.0331
      {&eff_dof, "dof_255", 1.6f, 255, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(Compiled(*r.effect));
    Quad(false, CVector{0, 0, -1});
    Texture(r.alpha);
    const std::vector<int> p = Draw(*r.effect, r.name);
    ASSERT_EQ(p.size(), 4u);
    // Blended over the clear colour with the tint's alpha (at most 1).
    const float a = r.tinted ? std::min(1.0f, powf(r.sum * r.alpha / 255, 0.75f)) : 0.0f;
    const float expected[3] = {255 * a + clear * (1 - a), clear * (1 - a), clear * (1 - a)};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[c], 2) << "channel " << c;
  }
}

}  // namespace
