// Script-drawn frames on the recording back end, each draw seen as the back end
// received it: the layered fog of a played scene, a single light pass over the
// scene drawn before it, and the mirrored scene of a reflection plane.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/globals.h"
#include "platform/duzod/recording.h"
#include "scene/effectslots.h"
#include "seen_draws.h"
#include "scriptapi/world/distances.h"
#include "scriptapi/world/lights.h"
#include "scriptapi/world/passes.h"
#include "scriptapi/world/contexts.h"
#include "scriptapi/world/shaders.h"
#include "scriptapi/world/shadows.h"
#include "world_fixture.h"

namespace {

using seen::Colour;
using seen::Draw;
using seen::SeenDraws;
using world::Args;

// Screen depth of a point z ahead of the eye under a left-handed perspective
// from zn to zf over a 0..1 depth range.
float DepthOf(float z, float zn, float zf) { return zf / (zf - zn) * (1 - zn / z); }

class Frames : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    kept = {FOG_set, FOG_nt, BROUILLARD_NB, R_FOG, G_FOG, B_FOG, ANIM};
    keptDistances = {FOG_zfar1, FOG_zfar2};
    Render.SetViewport(0, 0, 640, 480);
    Render.SetProjection(640, 480);
    Camera = CVector{0, 2, -20};
    Target = CVector{0, 0, 0};
    Render.BEGIN();
    DuzodClearLog();
  }
  void TearDown() override {
    Render.SetParams(9, 13);
    Render.END();
    Render.reflection.Id();
    force_reflection = 0;
    Scene.SetInverseCulling(0);
    FOG_set = kept[0], FOG_nt = kept[1], BROUILLARD_NB = kept[2];
    R_FOG = kept[3], G_FOG = kept[4], B_FOG = kept[5], ANIM = kept[6];
    FOG_zfar1 = keptDistances[0], FOG_zfar2 = keptDistances[1];
    Release(&Scene);
    WorldTest::TearDown();
  }
  // A shown, lit box of sides (sx, sy, sz) at p in the world table, drawn from
  // its smoothed buffer.
  static int Box(CVector p, float sx, float sy, float sz) {
    CObject3D* o = new CObject3D;
    o->Cube(sx, sy, sz);
    o->Coo = p;
    o->Status5 = 1;
    o->Lit = 1;
    o->Status4 = -1;
    o->CalculateRadius();
    const int i = Scene.nbWorld++;
    Scene.World[i] = o;
    Scene.WorldVisible[i] = 1;
    Scene.WorldLightingMode[i] = 1;
    Scene.WorldVB[i] = Render.CreateMultiGroupFrom(o, 0x20008D);
    Scene.SuperRendu = 1;
    return i;
  }
  static void Release(QEL* q) {
    q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
    q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
    q->Clean();
  }
  std::vector<int> kept;
  std::vector<float> keptDistances;
};

// A played frame with the volumetric fog from 10 to 50 in four layers: the far
// layer at 1.9 x 50 first, then the layers from 50 to 20, each a whole-view quad
// of the fog texture in the fog colour at 0.15.
TEST_F(Frames, TheLayeredFogOfAPlayedFrame) {
  Box({0, 0, 0}, 1, 1, 1);
  ANIM = 1;
  ASSERT_EQ(script_set_fog(Args().I(7).F(10).F(50)), 0);
  ASSERT_EQ(script_set_detail_fog(Args().I(4)), 0);
  ASSERT_EQ(script_set_color_fog(Args().I(50).I(25).I(100)), 0);
  SeenDraws seen;
  ASSERT_EQ(script_renderscene(Args().I(1)), 0);
  Render.Flush();
  // The quads of the fog texture in their order, whatever draws carried them.
  std::vector<float> depth, zNear, zFar;
  std::vector<Colour> colour;
  for (const Draw* d : SeenDraws::Quads(7))
    for (size_t k = 0; k < d->depth.size(); ++k) {
      depth.push_back(d->depth[k]);
      colour.push_back(d->colour[k]);
      zNear.push_back(d->zNear);
      zFar.push_back(d->zFar);
    }
  const float distances[] = {95, 50, 40, 30, 20};
  ASSERT_EQ(depth.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(distances[k]);
    EXPECT_NEAR(depth[k], DepthOf(distances[k], zNear[k], zFar[k]), 1e-6f);
    EXPECT_FLOAT_EQ(colour[k].r, 0.5f);
    EXPECT_FLOAT_EQ(colour[k].g, 0.25f);
    EXPECT_FLOAT_EQ(colour[k].b, 1.0f);
    EXPECT_FLOAT_EQ(colour[k].a, 0.15f);
  }
  // Without play, no fog.
  ANIM = 0;
  SeenDraws::Clear();
  script_renderscene(Args().I(1));
  Render.Flush();
  EXPECT_TRUE(SeenDraws::Quads(7).empty());
}

// A grey plane drawn by the scene, then one red light pass of range 12 above its
// centre: the plane is drawn again, adding the light's colour alone (blending one
// and one), with the pass's range; a plane farther than 12 from the light is
// not drawn again. The light count is as before.
TEST_F(Frames, ALightPassOverTheSceneDrawnBefore) {
  Scene.full_shaders_init();
  Scene.SelectVariantSet(QEL::VARIANT_BASIC);
  const int plane = Box({0, 0, 0}, 10, 0.2f, 10);
  const int far = Box({40, 0, 0}, 10, 0.2f, 10);
  Render.lightCount = 0;
  SeenDraws seen;
  ASSERT_EQ(script_renderscene(Args().I(1)), 0);
  const size_t scene = SeenDraws::All().size();
  ASSERT_EQ(SeenDraws::Of(Scene.WorldVB[plane]).size(), 1u);
  ASSERT_EQ(SeenDraws::Of(Scene.WorldVB[far]).size(), 1u);
  ASSERT_EQ(script_draw_lighting(Args().V(0, 3, 0).V(1, 0, 0).F(1).I(0)), 0);
  EXPECT_EQ(Render.lightCount, 0);
  EXPECT_EQ(SeenDraws::Of(Scene.WorldVB[far]).size(), 1u);
  const std::vector<const Draw*> lit = SeenDraws::Of(Scene.WorldVB[plane]);
  ASSERT_EQ(lit.size(), 2u);
  EXPECT_GE(SeenDraws::All().size(), scene + 1);
  const Draw& d = *lit[1];
  EXPECT_TRUE(d.blend);
  // One and one (the back end's factor 2): the light adds to what is there.
  EXPECT_EQ(d.source, 2);
  EXPECT_EQ(d.destination, 2);
  const std::vector<float>* color = d.Value("Color");
  const std::vector<float>* light = d.Value("Light");
  const std::vector<float>* range = d.Value("Range");
  ASSERT_TRUE(color && light && range);
  EXPECT_EQ(std::vector<float>(color->begin(), color->begin() + 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(std::vector<float>(light->begin(), light->begin() + 3), (std::vector<float>{0, 3, 0}));
  EXPECT_NEAR((*range)[0], 12, 1e-6f);
  EXPECT_NEAR((*range)[1], 8.4f, 1e-5f);
  EXPECT_NEAR((*range)[2], 1 / 3.6f, 1e-6f);
}

// Rows of the eight corners of world object n, placed (turned by nothing) in
// the world and mirrored by y = 0 when asked: a pinhole of focal 768 at the eye
// looking at the target, 640 x 480, the row growing downwards.
std::vector<double> HandRows(int n, bool mirrored) {
  const CObject3D* o = Scene.World[n];
  const double e[3] = {Camera.x, Camera.y, Camera.z};
  double f[3] = {Target.x - e[0], Target.y - e[1], Target.z - e[2]};
  const double lf = sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (double& c : f) c /= lf;
  // Left-handed: right = up x forward, up' = forward x right.
  double r[3] = {f[2], 0, -f[0]};
  const double lr = sqrt(r[0] * r[0] + r[2] * r[2]);
  r[0] /= lr, r[2] /= lr;
  const double u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  std::vector<double> rows;
  for (int k = 0; k < o->nVertices; ++k) {
    const CVector& v = o->Vertices[k].Stok;
    double p[3] = {v.x + o->Coo.x, v.y + o->Coo.y, v.z + o->Coo.z};
    if (mirrored) p[1] = -p[1];
    const double d[3] = {p[0] - e[0], p[1] - e[1], p[2] - e[2]};
    const double yc = d[0] * u[0] + d[1] * u[1] + d[2] * u[2], zc = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    rows.push_back(240 - 768 * yc / zc);
  }
  return rows;
}

// Rows of the same corners through a draw's WORLD, REFLEC (when it has one) and
// VIEWPROJ, row vectors; the projection turns y over (its element 5 is
// negative), so a row is (1 + y / w) x 240.
std::vector<double> DrawnRows(int n, const Draw& d) {
  const CObject3D* o = Scene.World[n];
  const std::vector<float>* chain[3] = {d.Value("WORLD"), d.Value("REFLEC"), d.Value("VIEWPROJ")};
  std::vector<double> rows;
  if (!chain[0] || !chain[2]) return rows;
  for (int k = 0; k < o->nVertices; ++k) {
    const CVector& v = o->Vertices[k].Stok;
    double p[4] = {v.x, v.y, v.z, 1};
    for (const std::vector<float>* m : chain) {
      if (!m) continue;
      double q[4];
      for (int j = 0; j < 4; ++j) q[j] = p[0] * (*m)[j] + p[1] * (*m)[4 + j] + p[2] * (*m)[8 + j] + p[3] * (*m)[12 + j];
      memcpy(p, q, sizeof p);
    }
    rows.push_back((1 + p[1] / p[3]) * 240);
  }
  return rows;
}

// A cube of side 2 at height 3 over a plane, the scene drawn, then mirrored by
// the plane y = 0 with its culling turned over: the mirrored cube's silhouette
// rows are those of the cube reflected about y = 0, by hand, within one pixel.
TEST_F(Frames, AMirrorPlaneDrawsTheCubeReflected) {
  Scene.full_shaders_init();
  Scene.SelectVariantSet(QEL::VARIANT_BASIC);
  Box({0, 0, 0}, 10, 0.2f, 10);
  const int cube = Box({0, 3, 0}, 2, 2, 2);
  MVIEW.View(Camera, Target - Camera, 0);
  SeenDraws seen;
  ASSERT_EQ(script_renderscene(Args().I(1)), 0);
  ASSERT_EQ(SeenDraws::Of(Scene.WorldVB[cube]).size(), 1u);
  const Draw plain = *SeenDraws::Of(Scene.WorldVB[cube])[0];
  SeenDraws::Clear();
  ASSERT_EQ(script_setreflectionplane(Args().F(0).F(1).F(0).F(0).I(1)), 0);
  ASSERT_EQ(script_renderscene(Args().I(1)), 0);
  ASSERT_EQ(SeenDraws::Of(Scene.WorldVB[cube]).size(), 1u);
  const Draw mirrored = *SeenDraws::Of(Scene.WorldVB[cube])[0];
  EXPECT_NE(mirrored.cull, plain.cull);
  for (bool m : {false, true}) {
    SCOPED_TRACE(m ? "mirrored" : "plain");
    const std::vector<double> hand = HandRows(cube, m), drawn = DrawnRows(cube, m ? mirrored : plain);
    ASSERT_EQ(drawn.size(), hand.size());
    ASSERT_FALSE(hand.empty());
    EXPECT_NEAR(*std::min_element(drawn.begin(), drawn.end()), *std::min_element(hand.begin(), hand.end()), 1);
    EXPECT_NEAR(*std::max_element(drawn.begin(), drawn.end()), *std::max_element(hand.begin(), hand.end()), 1);
  }
  // The reflection lies below the horizon row of the plane, the cube above it.
  const std::vector<double> up = HandRows(cube, false), down = HandRows(cube, true);
  EXPECT_LT(*std::max_element(up.begin(), up.end()), *std::min_element(down.begin(), down.end()));
}

// The scene's own effect of a lit world box swapped for a script effect through
// its reference, as the scene's effect set-up registered it: the box's draw takes
// the script effect, then the scene's again once the reference is restored.
TEST_F(Frames, AReferenceSwapsTheEffectOfTheScenesPass) {
  static const char kFlat[] =
      "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n[TECHNIQUE]\nModel3\n[PASS0]\n"
      "[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[END]\n";
  Scene.full_shaders_init();
  Scene.SelectVariantSet(QEL::VARIANT_BASIC);
  const int box = Box({0, 0, 0}, 2, 2, 2);
  Render.lightCount = 0;
  Args made;
  made.I(5);
  Variable* text = made;
  text[1].text = const_cast<char*>(kFlat);
  text[1].size = int(sizeof kFlat);
  ASSERT_EQ(script_create_shaders_from_str(text), 1);
  CVertexBuffer* script = Scene.ScriptShaders[5];
  ASSERT_NE(script, nullptr);
  auto drawnWith = [box]() -> const CVertexBuffer* {
    SeenDraws seen;
    SeenDraws::Clear();
    EXPECT_EQ(script_renderscene(Args().I(1)), 0);
    const std::vector<const Draw*> draws = SeenDraws::Of(Scene.WorldVB[box]);
    return draws.empty() ? nullptr : draws[0]->effect;
  };
  // With no light the box takes the ambient pass alone: the scene's ambient effect,
  // reference 33.
  const CVertexBuffer* builtIn = drawnWith();
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(builtIn, Scene.SceneEffects[FX_AMBIENT]);
  EXPECT_EQ(script_reference_shader(Args().I(33).I(5)), 0);
  EXPECT_EQ(drawnWith(), script);
  EXPECT_EQ(script_restore_reference_shader(Args().I(33)), 0);
  EXPECT_EQ(drawnWith(), builtIn);
  script_free_all_shaders(Args());
}

}  // namespace
