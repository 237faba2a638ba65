// Sprites, a ribbon, a bubble, a smoke strip, a shock-wave ring, a height map and quick
// balls in pixels on the OpenGL device, each against a value computed by hand (frames kept
// in <artifacts>/script-effects/).
#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../../platform/duzod_gl_fixture.h"
#include "../../render/interface_fixture.h"  // FreeBuiltins
#include "foundation/globals.h"              // Required for: Camera, MVIEW
#include "foundation/runtime.h"              // Required for: QUADS_R to QUADS_A, INIT_QUICKBALLS()
#include "image/imagedata.h"
#include "image/png.h"
#include "render/api.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "scriptapi/world/glow.h"
#include "scriptapi/world/passes.h"  // Required for: secondary_rendertarget, scale_rendertarget
#include "scriptapi/world/quickballs.h"
#include "scriptapi/world/ribbons.h"
#include "scriptapi/world/sprites.h"
#include "gl_shots.h"
#include "scene_tables.h"
#include "world_fixture.h"

namespace effects_gl {

using world::Args;

constexpr int kWidth = 320, kHeight = 240;
enum { WHITE = 4, BLACK = 5, HALVES = 6, FLAT = 7 };

class EffectsGL : public DuzodGL {
 protected:
  C3DAPI* previous = nullptr;
  void SetUp() override {
    OpenDevice(kWidth, kHeight);
    if (HasFatalFailure()) return;
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    ASSERT_EQ(Render.InitVideoWindowed(kWidth, kHeight, 0), 1);
    const unsigned char white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
    Uniform(WHITE, white);
    Uniform(BLACK, black);
    // Red on the left half, blue on the right.
    static char halves[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) {
      const bool left = i % 4 < 2;
      halves[4 * i] = char(left ? 255 : 0), halves[4 * i + 1] = 0, halves[4 * i + 2] = char(left ? 0 : 255);
      halves[4 * i + 3] = char(255);
    }
    Render.CreateTexture(HALVES, 4, 4, halves, 4, 4, 0);
    nSpriteList = 0;
    Camera = CVector{0, 0, 0};
  }
  void TearDown() override {
    nSpriteList = 0;
    QUADS_R = QUADS_G = QUADS_B = QUADS_A = 1;
    ReleaseEffects();
    FreeQuickBalls();
    if (Render.videoReady) Render.FreeVideo();
    Render.videoReady = 0;
    FreeBuiltins();
    TheClass3DAPI = previous;
    CloseDevice();
  }
  // The object effects and shapes belong to the device that made them.
  static void ReleaseEffects() {
    for (CVertexBuffer** vb : {&vb_ribbon, &vb_eff_ribbon, &vb_bubble, &vb_bubble_fx, &vb_smoke, &vb_smoke_fx,
                               &vb_wave, &vb_wave_fx})
      ReleaseVertexBuffer(*vb);
  }
  static void Uniform(int slot, const unsigned char* rgba) {
    static char pixels[4 * 4 * 4];
    for (int i = 0; i < 64; ++i) pixels[i] = char(rgba[i % 4]);
    Render.CreateTexture(slot, 4, 4, pixels, 4, 4, 0);
  }
  // A frame on the window cleared to black, the eye at the origin looking along +z.
  static void Frame() {
    ASSERT_TRUE(Render.BEGIN());
    Render.SetParams(9, 13);
    Render.SetViewport(0, 0, kWidth, kHeight);
    Render.ClearVideoAndZBuffer(0, 0, 0, 1);
    Render.SetProjection();
    CMatrix id;
    id.Id();
    Render.LoadViewMatrix(id);
    Render.LoadWorldMatrix(id);
  }
  // The frame's pixels, kept as script-effects/name.png; the frame ends.
  static std::vector<unsigned char> Shot(const char* name) { return world_gl::Shot("script-effects", name); }
  static std::vector<int> At(const std::vector<unsigned char>& p, int x, int y) {
    return world_gl::Pixel(p, kWidth, x, y);
  }
  static void Near(const std::vector<int>& got, const std::vector<int>& want, int tolerance, const char* what) {
    world_gl::Near(got, want, tolerance, what);
  }
};

TEST_F(EffectsGL, SpritesShowTheirHalfOfTheTexture) {
  Frame();
  script_sprite_add(Args().S("left").I(HALVES).F(0).F(0).F(0.5f).F(1));
  script_sprite_add(Args().S("right").I(HALVES).F(0.5f).F(0).F(1).F(1));
  script_sprite_draw(Args().S("left").I(20).I(20).I(64).I(64).F(1).F(1).F(1).F(1));
  script_sprite_draw_id(Args().I(1).I(120).I(20).I(64).I(64).F(1).F(1).F(1).F(1));
  const std::vector<unsigned char> p = Shot("sprites");
  ASSERT_EQ(p.size(), size_t(4 * kWidth * kHeight));
  Near(At(p, 52, 52), {255, 0, 0}, 1, "left sprite");
  Near(At(p, 152, 52), {0, 0, 255}, 1, "right sprite");
  Near(At(p, 100, 150), {0, 0, 0}, 0, "outside");
}

// A ribbon of two points across the view at depth 10, its side vertical: the
// quad colour times white, no blending; black 1.5 x size past its edge.
TEST_F(EffectsGL, ARibbonInTheQuadColour) {
  float pos[6] = {-100, 0, 10, 100, 0, 10}, norms[6] = {0, 0, -1, 0, 0, -1};
  Variable globals[2];
  const char* names[2] = {"pos", "norms"};
  float* data[2] = {pos, norms};
  for (int k = 0; k < 2; ++k) {
    globals[k].name = const_cast<char*>(names[k]);
    globals[k].type = VAR_FLOAT_ARRAY;
    globals[k].fdata = data[k];
    globals[k].size = 6;
    globals[k].owns = 0;
  }
  Fonction f;
  f.globals = globals;
  f.nglobals = 2;
  Fonction* kept = function_in_execution;
  function_in_execution = &f;
  Frame();
  QUADS_R = 1, QUADS_G = 0.5f, QUADS_B = 0, QUADS_A = 1;
  const float size = 0.5f;
  EXPECT_EQ(script_draw_ribbons(Args().S("pos").S("norms").I(2).V(0, 0, 0).V(1, 1, 1).V(0, 0, 0).F(size).I(WHITE)), 0);
  const std::vector<unsigned char> p = Shot("ribbon");
  function_in_execution = kept;
  f.globals = nullptr;
  f.nglobals = 0;
  ASSERT_FALSE(p.empty());
  Near(At(p, kWidth / 2, kHeight / 2), {255, 128, 0}, 1, "middle");
  const int beyond = int(ceilf(2.5f * size * Render.focal / 10)) + 1;
  Near(At(p, kWidth / 2, kHeight / 2 + beyond), {0, 0, 0}, 0, "below");
  Near(At(p, kWidth / 2, kHeight / 2 - beyond), {0, 0, 0}, 0, "above");
}

// Black environment, no light term: the colour never goes below the ambient.
TEST_F(EffectsGL, ABubbleShowsItsAmbientOverABlackEnvironment) {
  Frame();
  EXPECT_EQ(script_draw_bubble(Args().V(0, 0, 10).F(2).V(0, 1, 0).V(0.2f, 0.4f, 0.6f).V(1, 1, 1).F(1).I(BLACK)), 0);
  const std::vector<unsigned char> p = Shot("bubble");
  ASSERT_FALSE(p.empty());
  Near(At(p, kWidth / 2, kHeight / 2), {51, 102, 153}, 1, "centre");
  Near(At(p, 2, 2), {0, 0, 0}, 0, "corner");
}

// A smoke strip at depth 20 straight ahead, scale (0, 4, 0): no sway, 0.52 wide and 4
// long from pos, facing the eye. Red times white over black, its alpha 1 at the far end
// and 0 at pos: at |y| world units from pos, 255 |y| / 4. It runs up or down the
// view; the other half stays black.
TEST_F(EffectsGL, ASmokeStripFadesTowardsItsFoot) {
  Frame();
  Camera = CVector{0, 0, 0};
  EXPECT_EQ(script_draw_fumee(Args().V(0, 0, 20).V(0, 4, 0).V(0, 1, 0).V(0, 0, 0).V(1, 0, 0).F(1).I(WHITE)), 0);
  const std::vector<unsigned char> p = Shot("smoke");
  ASSERT_FALSE(p.empty());
  const float unit = Render.focal / 20;  // pixels of one world unit at depth 20
  for (const float y : {1.0f, 2.0f, 3.0f}) {
    const int off = int(lroundf(y * unit));
    const std::vector<int> below = At(p, kWidth / 2, kHeight / 2 + off);
    const std::vector<int> above = At(p, kWidth / 2, kHeight / 2 - 1 - off);
    const std::vector<int>& lit = below[0] > above[0] ? below : above;
    const std::vector<int>& dark = below[0] > above[0] ? above : below;
    // The pixel's centre lies off + 0.5 from the projection's centre.
    Near(lit, {int(lroundf(255 * (float(off) + 0.5f) / unit / 4)), 0, 0}, 2, "along the strip");
    Near(dark, {0, 0, 0}, 0, "the other side");
  }
  const int side = int(ceilf(0.52f * unit)) + 2, mid = int(lroundf(2 * unit));
  for (const int y : {kHeight / 2 + mid, kHeight / 2 - 1 - mid}) {
    Near(At(p, kWidth / 2 + side, y), {0, 0, 0}, 0, "right of the strip");
    Near(At(p, kWidth / 2 - 1 - side, y), {0, 0, 0}, 0, "left of the strip");
  }
}

// A shock-wave ring at depth 40 turned to face the eye, scale (1, 1, 1): its outer
// vertices at (1 + 1) x 1 times their radius 2, so it covers radii 1 to 4; red times
// white at alpha 0.5 over black is 128 (within 1) there, black in the hole and past it.
TEST_F(EffectsGL, AShockWaveRingCoversRadiiOneToFour) {
  Frame();
  EXPECT_EQ(script_draw_wave(Args().V(0, 0, 40).V(1, 1, 1).V(-90, 0, 0).V(0, 0, 0).V(1, 0, 0).F(0.5f).I(WHITE)), 0);
  const std::vector<unsigned char> p = Shot("wave");
  ASSERT_FALSE(p.empty());
  const float unit = Render.focal / 40;
  ASSERT_LT(4.5f * unit, kHeight / 2);
  struct Row {
    float r;
    int red;
  };
  for (const Row& row : {Row{0.5f, 0}, Row{1.5f, 128}, Row{2.5f, 128}, Row{3.5f, 128}, Row{4.5f, 0}}) {
    const int off = int(lroundf(row.r * unit));
    for (const int x : {kWidth / 2 + off, kWidth / 2 - 1 - off})
      Near(At(p, x, kHeight / 2), {row.red, 0, 0}, row.red ? 1 : 0, ("radius " + std::to_string(row.r)).c_str());
  }
}

// A flat added quad at height 5 seen from below, heights offset by 0 and
// divided by 10: halfValue16ToRGB(-1, 0.5) is (0, fract(255 x 0.75), floor(191.25) / 255).
TEST_F(EffectsGL, TheHeightMapOfAFlatQuad) {
  EmptyScene();
  Scene.Renderer = &Render;
  ActualScene = &Scene;
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const float corners[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  for (int k = 0; k < 4; ++k) {
    o->Vertices[k].Stok.Init(corners[k][0], 5, corners[k][1]);
    o->Vertices[k].Norm.Init(0, -1, 0);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->SetFaces();
  o->M.Id();
  const int a = AddAdded(o);
  Scene.AddedVisible[a] = 1;
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->CreateFrom2(o, VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_MAPPING | VB_BUFFER_OBJECTS);
  Scene.AddedVB[a] = vb;
  Frame();
  Render.SetParams(4, 0);  // no culling: the height map leaves it to its caller
  const int draws = Render.statDraws;
  EXPECT_EQ(script_render_scene_heightmap(Args().F(40).F(40).V(0, 0, 0).F(0).F(10).I(0)), 0);
  EXPECT_EQ(Render.statDraws - draws, 1);
  const std::vector<unsigned char> p = Shot("heightmap");
  ReleaseVertexBuffer(Scene.AddedVB[a]);
  ReleaseVertexBuffer(effheight);
  EmptyScene();
  ActualScene = nullptr;
  ASSERT_FALSE(p.empty());
  Near(At(p, kWidth / 2, kHeight / 2), {0, 64, 191}, 1, "centre");
}

// Balls of radius 0.5 at depth 10 before the eye, light (0, 0, 1): each sprite
// adds 0.15 x 254 to the density image (blending 18); the composition of one
// over a flat (60, 100, 20) texture, its gradient zero at the centre, is twice
// the texture there.
TEST_F(EffectsGL, QuickBallsSplatAndCompose) {
  Render.setupRenderTexture(6, kWidth, kHeight);
  RENDERX = kWidth, RENDERY = kHeight;
  secondary_rendertarget = 13, scale_rendertarget = 0;
  MVIEW.Id();
  const unsigned char flat[4] = {60, 100, 20, 255};
  Uniform(FLAT, flat);
  InstallQuickBalls();
  INIT_QUICKBALLS();
  struct Row {
    int balls, density;
  };
  for (const Row& r : {Row{1, 38}, Row{2, 76}}) {
    Frame();
    script_reset_quickball(Args());
    for (int k = 0; k < r.balls; ++k) script_add_quickball(Args().F(0).F(0).F(10).F(0.5f));
    EXPECT_EQ(script_draw_quickball(Args().I(FLAT).V(0, 0, 1).F(1)), 0);
    const std::vector<unsigned char> p = Shot(r.balls == 1 ? "quickball" : "quickballs_two");
    ASSERT_FALSE(p.empty());
    if (r.balls == 1) Near(At(p, kWidth / 2, kHeight / 2), {120, 200, 40}, 3, "composition");
    unsigned char* density = nullptr;
    int w = 0, h = 0;
    Render.GetDataSecondary(50044, &density, &w, &h);
    ASSERT_TRUE(density != nullptr);
    // The density image's centre: the sprite's flat top.
    EXPECT_NEAR(density[4 * (size_t(h / 2) * w + w / 2)], r.density, 2) << r.balls;
    free(density);
  }
  nQuickBalls = 0;
}

// The silhouette pass with occluders: an added 4 x 4 quad facing the eye at depth 8
// (before the ball at 10) or 12 (behind it) is drawn black into the density image's
// depth first; the ball's sprite then adds 0.15 x 254 to red only where it is
// nearer than the occluder, and the pass's second quads add it to blue everywhere.
TEST_F(EffectsGL, AQuickBallBehindAnOccluderAddsNoDensity) {
  Render.setupRenderTexture(6, kWidth, kHeight);
  RENDERX = kWidth, RENDERY = kHeight;
  secondary_rendertarget = 13, scale_rendertarget = 0;
  MVIEW.Id();
  InstallQuickBalls();
  INIT_QUICKBALLS();
  struct Row {
    float depth;
    int red;
  };
  for (const Row& r : {Row{8, 0}, Row{12, 38}}) {
    EmptyScene();
    Scene.Renderer = &Render;
    ActualScene = &Scene;
    CObject3D* o = new CObject3D;
    o->Init(4, 2);
    const float corners[4][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    for (int k = 0; k < 4; ++k) {
      o->Vertices[k].Stok.Init(corners[k][0], corners[k][1], 0);
      o->Vertices[k].Norm.Init(0, 0, -1);
    }
    o->Faces[0].Init(0, 1, 2);
    o->Faces[1].Init(0, 2, 3);
    o->SetFaces();
    o->M.Id();
    o->M.Translation(0, 0, r.depth);
    o->Coo.Init(0, 0, r.depth);
    o->BoxCenter.Init(0, 0, 0);
    o->BoxRadius = 2;
    o->Radius = 3;
    const int a = AddAdded(o);
    Scene.AddedVisible[a] = 1;
    CVertexBuffer* vb = new CVertexBuffer;
    vb->SetAPI(&Render);
    vb->CreateFrom2(o, VB_POSITIONS | VB_NORMALS | VB_TEX0 | VB_MAPPING | VB_BUFFER_OBJECTS);
    Scene.AddedVB[a] = vb;
    Frame();
    script_reset_quickball(Args());
    script_draw_quickball_zfight(Args().I(1));
    script_add_quickball(Args().F(0).F(0).F(10).F(0.5f));
    EXPECT_EQ(script_draw_quickball(Args().I(WHITE).V(0, 0, 1).F(1)), 0);
    Shot(r.red ? "quickball_before_occluder" : "quickball_behind_occluder");
    unsigned char* density = nullptr;
    int w = 0, h = 0;
    Render.GetDataSecondary(50044, &density, &w, &h);
    ENVIRONMENT_QUICKBALLS = 0;
    ReleaseVertexBuffer(Scene.AddedVB[a]);
    EmptyScene();
    ActualScene = nullptr;
    ASSERT_TRUE(density != nullptr);
    const unsigned char* c = &density[4 * (size_t(h / 2) * w + w / 2)];
    EXPECT_NEAR(c[0], r.red, 2) << r.depth;
    EXPECT_NEAR(c[2], 38, 2) << r.depth;
    free(density);
  }
  nQuickBalls = 0;
}

}  // namespace effects_gl
