// Surface shading and the unlit, normal and mapping queries: a textured quad
// under a point light and the sun against the numpy transcription in
// tests/fixtures/raytrace, the texture and ambient rules, mirrors, emitters,
// vegetation, the wrap of negative coordinates and the environment lookup.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "image/imagedata.h"
#include "publish/raytrace/shading.h"
#include "ray_fixture.h"
#include "render/api.h"
#include "world/vegetal.h"

namespace {

// The square of side 4 at z 5 facing the eye, mapped u = (x + 2) / 4, v = (y + 2) / 4.
CObject3D* Quad(int nt) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const float c[4][2] = {{-2, -2}, {-2, 2}, {2, 2}, {2, -2}};
  for (int i = 0; i < 4; ++i) {
    o->Vertices[i].Stok.Init(c[i][0], c[i][1], 5);
    o->Vertices[i].Map.Init((c[i][0] + 2) / 4, (c[i][1] + 2) / 4);
  }
  o->Faces[0].Init(0, 2, 1);
  o->Faces[1].Init(0, 3, 2);
  o->SetFaces();
  o->CalculateFaceNormals();
  for (int i = 0; i < 4; ++i) o->Vertices[i].Norm = o->Faces[0].Norm;
  for (int f = 0; f < 2; ++f) o->Faces[f].nT = (short)nt;
  for (int& p : o->Properties) p = -1;
  return o;
}

class ShadingTest : public RaySceneTest {
 protected:
  void SetUp() override {
    RaySceneTest::SetUp();
    savedLights[0] = Render.lights[0], savedLights[1] = Render.lights[1];
    savedCount = Render.lightCount;
    Render.lightCount = 0;
    Scene.Ambient.Init(0, 0, 0);
    Scene.AmbientSecond.Init(0, 0, 0);
    Scene.DayLightColor.Init(0, 0, 0);
    Scene.DayLightVector = CVector{0, 0, 1};
    view.scene = &Scene;
    view.api = &Render;
  }
  void TearDown() override {
    Render.lights[0] = savedLights[0], Render.lights[1] = savedLights[1];
    Render.lightCount = savedCount;
    RaySceneTest::TearDown();
  }
  // The texture of the transcription in slot s.
  static void Texture(int s) {
    PatternTexture(s, 4, 4, 255);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        unsigned char* p = Scene.Textures[s].Pixels + (y * 4 + x) * 4;
        p[0] = (unsigned char)(40 + 50 * x), p[1] = (unsigned char)(30 + 60 * y), p[2] = (unsigned char)(200 - 40 * x);
      }
  }
  // The colour seen towards the quad's point (x, y).
  std::vector<int> See(float x, float y, int depth = 0) {
    CVector D{x, y, 5};
    D.Normalise();
    int c[3];
    shader.Color(view, depth, CVector{0, 0, 0}, 100.0f * D, D, c);
    return {c[0], c[1], c[2]};
  }
  RayView view;
  RayShader shader{2};
  CLight3D savedLights[2];
  int savedCount = 0;
};

TEST_F(ShadingTest, LitQuadMatchesTheTranscription) {
  Texture(3);
  const int k = AddWorld(Quad(3));
  Scene.World[k]->Properties[0] = 0;
  Scene.World[k]->Properties[1] = -666;
  Scene.Ambient.Init(0.2f, 0.2f, 0.2f);
  Scene.DayLightColor.Init(0.5f, 0.4f, 0.3f);
  Scene.DayLightVector = CVector{0.3f, -0.2f, 0.9f};
  Render.SetLightPoint(0, CVector{1, 0.5f, 2}, 0.6f, 0.7f, 0.8f, 0.3f, 20.0f);
  Render.lightCount = 1;
  Tags(&Scene, RayIdentity());
  FILE* f = fopen(VELMORA_FIXTURES "/raytrace/lit_pixels.txt", "r");
  ASSERT_NE(f, nullptr);
  float x, y;
  int r, g, b, rows = 0;
  while (fscanf(f, "%f %f %d %d %d", &x, &y, &r, &g, &b) == 5) {
    const std::vector<int> c = See(x, y);
    EXPECT_NEAR(c[0], r, 1) << x << " " << y;
    EXPECT_NEAR(c[1], g, 1) << x << " " << y;
    EXPECT_NEAR(c[2], b, 1) << x << " " << y;
    ++rows;
  }
  fclose(f);
  EXPECT_EQ(rows, 4);
  // A light behind the surface adds nothing; one beyond its range neither.
  Scene.World[k]->Properties[1] = -1;
  Render.lightCount = 0;
  const std::vector<int> ambientOnly = See(0.35f, 1.1f);
  Render.lightCount = 1;
  for (CVector at : {CVector{1, 0.5f, 8}, CVector{1, 0.5f, -30}}) {
    Render.SetLightPoint(0, at, 0.6f, 0.7f, 0.8f, 0.3f, 20.0f);
    EXPECT_EQ(See(0.35f, 1.1f), ambientOnly);
  }
}

// A 16 x 16 render of the quad with a bump map against the transcription.
TEST_F(ShadingTest, BumpedQuadGridMatchesTheTranscription) {
  Texture(3);
  const int k = AddWorld(Quad(3));
  Scene.World[k]->Properties[0] = 0;
  Scene.World[k]->Properties[1] = -666;
  Scene.Ambient.Init(0.2f, 0.2f, 0.2f);
  Scene.DayLightColor.Init(0.5f, 0.4f, 0.3f);
  Scene.DayLightVector = CVector{0.3f, -0.2f, 0.9f};
  Render.SetLightPoint(0, CVector{1, 0.5f, 2}, 0.6f, 0.7f, 0.8f, 0.3f, 20.0f);
  Render.lightCount = 1;
  TextureSlot& b = Scene.BumpMaps[3];
  b = TextureSlot{};
  b.Width = b.Height = 4;
  b.TextureKind = 1;
  b.Pixels = (unsigned char*)calloc(16, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) b.Pixels[y * 4 + x] = (unsigned char)((37 * x + 71 * y * y + 13 * x * y) % 256);
  Tags(&Scene, RayIdentity());
  FILE* f = fopen(VELMORA_FIXTURES "/raytrace/lit_grid.txt", "r");
  ASSERT_NE(f, nullptr);
  int i, j, r, g, bl, rows = 0;
  while (fscanf(f, "%d %d %d %d %d", &i, &j, &r, &g, &bl) == 5) {
    const std::vector<int> c = See(-1.875f + 0.25f * (float)i, -1.8125f + 0.25f * (float)j);
    EXPECT_NEAR(c[0], r, 1) << i << " " << j;
    EXPECT_NEAR(c[1], g, 1) << i << " " << j;
    EXPECT_NEAR(c[2], bl, 1) << i << " " << j;
    ++rows;
  }
  fclose(f);
  free(b.Pixels);
  b = TextureSlot{};
  EXPECT_EQ(rows, 256);
}

// Without a present texture the face is black but for the highlight; an added
// object without lighting bits takes the second ambient colour and no sun.
TEST_F(ShadingTest, TextureAndAmbientRules) {
  const int k = AddWorld(Quad(7));
  Scene.World[k]->Properties[0] = 0;
  Scene.Ambient.Init(1, 1, 1);
  Render.SetLightPoint(0, CVector{0, 0, 1}, 1, 1, 1, 0.3f, 20.0f);
  Render.lightCount = 1;
  Tags(&Scene, RayIdentity());
  const std::vector<int> c = See(0.1f, 0.05f);
  EXPECT_GT(c[0], 0);  // the highlight lifts the black
  EXPECT_EQ(c[0], c[1]);
  EXPECT_EQ(c[1], c[2]);
  Render.lightCount = 0;
  EXPECT_EQ(See(0.1f, 0.05f), (std::vector<int>{0, 0, 0}));
  // The same quad as an added object.
  EmptyScene();
  Texture(3);
  CObject3D* a = Quad(3);
  AddAdded(a);
  Scene.Ambient.Init(1, 1, 1);
  Scene.AmbientSecond.Init(0.5f, 0.5f, 0.5f);
  Scene.DayLightColor.Init(1, 1, 1);
  Scene.DayLightVector = CVector{0, 0, 1};
  Tags(&Scene, RayIdentity());
  a->Shading = 0;
  const std::vector<int> second = See(-1.3f, -0.7f);
  a->Shading = 1;
  const std::vector<int> first = See(-1.3f, -0.7f);
  // Texel (0, 1) of the 4 x 4 texture at u 0.175, v 0.325: bilinear weights 0.7, 0.3.
  EXPECT_EQ(first[0], 75);  // full light: the texture itself
  EXPECT_EQ(second[0], (int)truncf(75 * 0.5f));
}

// A mirror face of an object with reflection count 0 blends towards red by
// its texel alpha; with a count the reflected miss is black.
TEST_F(ShadingTest, MirrorsBlend) {
  PatternTexture(3, 4, 4, 100);
  for (int i = 0; i < 16; ++i) Scene.Textures[3].Pixels[4 * i] = Scene.Textures[3].Pixels[4 * i + 1] = 0;
  const int k = AddWorld(Quad(3));
  for (int f = 0; f < 2; ++f) Scene.World[k]->Faces[f].ref = 1;
  Scene.Ambient.Init(1, 1, 1);
  Tags(&Scene, RayIdentity());
  std::vector<int> c = See(0.3f, 0.2f);
  // Texels (0, 0, 3, 100): red 255 x (1 - 100 / 255), blue 3 x 100 / 255.
  EXPECT_EQ(c[0], (int)(255.0f * (1.0f - 100.0f / 255.0f)));
  EXPECT_EQ(c[2], (int)(3.0f * (100.0f / 255.0f)));
  Scene.World[k]->ReflectionNb[0] = 1;
  c = See(0.3f, 0.2f);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[2], (int)(3.0f * (100.0f / 255.0f)));
}

// An emitting added object lights through a record of the worker's own: the
// interface's light table is not written, even when it is full.
TEST_F(ShadingTest, EmittersUseTheirOwnLightRecord) {
  Texture(3);
  const int k = AddWorld(Quad(3));
  CObject3D* lamp = RayBox(CVector{0, 0, 1}, 0.1f);
  lamp->Lights[0].Att = 0.3f;
  lamp->Lights[0].Range = 20;
  lamp->Lights[0].Color.Init(1, 1, 1);
  lamp->Lights[0].Pos = CVector{0, 0, -0.5f};  // outside its own box
  AddAdded(lamp);
  Render.lightCount = RENDER_LIGHTS;
  const CLight3D before = Render.lights[0];
  Tags(&Scene, RayIdentity());
  (void)k;
  const std::vector<int> lit = See(1.3f, 0.7f);
  lamp->Lights[0].Att = 0;
  const std::vector<int> dark = See(1.3f, 0.7f);
  EXPECT_GT(lit[0], dark[0]);
  EXPECT_EQ(memcmp(&before, &Render.lights[0], sizeof before), 0);
}

// Vegetation gets the sun without a shadow test.
TEST_F(ShadingTest, VegetationSunWithoutShadow) {
  Texture(3);
  CVegetalParams params{};
  CVegetal g;
  CObject3D* trunk = Quad(0);
  params.levels = 1;
  g.params = &params;
  g.objects[0] = trunk;
  g.objects[1] = RayTriangle(-50.0f, 0.1f);  // leaves far away
  g.tex[0] = 3;
  g.bump[0] = -1;
  g.tex[1] = 3;
  Scene.Vegetals[0].Near = &g;
  Scene.nbVegetals = 1;
  // A blocker on the sun's segment, off the camera's.
  AddAdded(RayBox(CVector{-1.3f, -0.7f, -20}, 2.0f));
  Scene.DayLightColor.Init(1, 1, 1);
  Scene.DayLightVector = CVector{0, 0, 1};
  Tags(&Scene, RayIdentity());
  const std::vector<int> c = See(-1.3f, -0.7f);
  EXPECT_EQ(c[0], 75);
  // The same quad as a world object is shadowed.
  CObject3D* leaves = g.objects[1];
  g.objects[0] = g.objects[1] = nullptr;
  g.params = nullptr;
  Scene.Vegetals[0].Near = nullptr;
  Scene.nbVegetals = 0;
  Scene.World[AddWorld(Quad(3))]->Properties[0] = -666;
  Tags(&Scene, RayIdentity());
  EXPECT_EQ(See(-1.3f, -0.7f)[0], 0);
  for (CObject3D* o : {trunk, leaves}) {
    o->Free();
    delete o;
  }
}

// Unlit: a slot without pixels is white, an absent one black; negative
// coordinates wrap with the fraction's sign.
TEST_F(ShadingTest, UnlitColours) {
  AddWorld(Quad(5));
  Tags(&Scene, RayIdentity());
  CVector D{0.3f, 0.2f, 5};
  D.Normalise();
  int c[3];
  shader.ColorSingle(view, CVector{0, 0, 0}, 100.0f * D, c);
  EXPECT_EQ(c[0], 0);
  Scene.Textures[5].Present = 1;
  shader.ColorSingle(view, CVector{0, 0, 0}, 100.0f * D, c);
  EXPECT_EQ(c[0], 255);
  Scene.Textures[5].Present = 0;
  // u -0.3 on a 4-wide texture: column 4 - 1 - 1 = 2, fraction -0.2.
  Texture(5);
  for (int i = 0; i < 4; ++i) Scene.World[0]->Vertices[i].Map.x -= 1.0f;
  Tags(&Scene, RayIdentity());
  CVector P{-0.8f, 0.1f, 5};  // u 0.3 - 1 = -0.7
  P.Normalise();
  shader.ColorSingle(view, CVector{0, 0, 0}, 100.0f * P, c);
  // Column 4 - 1 - (int(2.8) % 4) = 1, next 2; fraction -0.8: 90 + (140 - 90) x -0.8 = 50.
  EXPECT_NEAR(c[0], 50, 1);  // 49 in float; a positive fraction would give 100
}

// The environment texel: the azimuth picks the row (mod W, at most H - 1) and
// the polar angle the column (mod H, at most W - 1).
TEST(RayEnvironmentTest, RowAndColumnRule) {
  std::vector<unsigned char> px(6 * 3 * 4);
  for (int i = 0; i < 18; ++i) px[4 * i] = (unsigned char)i;
  IMAGE_DATAS im{};
  im.data = px.data();
  im.width = 6;
  im.height = 3;
  struct Case {
    CVector dir;
    int index;  // row x 6 + column, worked by hand from the rule
  } cases[] = {
      {{1, 0, 0}, 1 * 6 + 0}, {{0, 1, 0}, 2 * 6 + 0}, {{0, -1, 0.5f}, 2 * 6 + 0}, {{0.2f, 0.1f, -1}, 2 * 6 + 2}};
  for (const Case& c : cases) {
    int r, g, bl;
    RayEnvironment(&im, c.dir, &r, &g, &bl);
    EXPECT_EQ(r, c.index);
  }
}

// Normals: the flat face normal without bump; with a bump the 2 x 2 block
// differences over 4 and z 45.
TEST_F(ShadingTest, NormalWithAndWithoutBump) {
  Texture(3);
  AddWorld(Quad(3));
  Tags(&Scene, RayIdentity());
  CVector D{0.3f, 0.2f, 5};
  D.Normalise();
  CVector n = shader.Normal(view, CVector{0, 0, 0}, 100.0f * D);
  EXPECT_NEAR(n.x, 0, 1e-5f);
  EXPECT_NEAR(n.y, 0, 1e-5f);
  EXPECT_NEAR(n.z, -1, 1e-5f);
  // A bump rising by 8 a column: dx = (2 x 8 x 2 + ... ) / 4 = 16, dy 0.
  TextureSlot& b = Scene.BumpMaps[3];
  b = TextureSlot{};
  b.Width = b.Height = 8;
  b.TextureKind = 1;
  b.Pixels = (unsigned char*)calloc(64, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b.Pixels[y * 8 + x] = (unsigned char)(8 * x + 50);
  n = shader.Normal(view, CVector{0, 0, 0}, 100.0f * D);
  free(b.Pixels);
  b = TextureSlot{};
  // The bump vector normalise(16, 0, 45) in the frame whose z axis is the
  // normal: its length is 1 and its part along the normal 45 / sqrt(16² + 45²).
  n.Normalise();
  EXPECT_NEAR(-n.z, 45.0f / sqrtf(16 * 16 + 45 * 45), 1e-4f);
}

TEST_F(ShadingTest, MappingOfAHit) {
  AddWorld(Quad(9));
  Tags(&Scene, RayIdentity());
  CVector D{0.0f, 0.5f, 5};  // u 0.5, v 0.625
  D.Normalise();
  float u, v;
  int nt;
  shader.Mapping(view, CVector{0, 0, 0}, 100.0f * D, &u, &v, &nt);
  EXPECT_NEAR(u, 0.5f, 1e-5f);
  EXPECT_NEAR(v, 0.625f, 1e-5f);
  EXPECT_EQ(nt, 9);
  shader.Mapping(view, CVector{0, 0, 0}, CVector{0, 100, 0}, &u, &v, &nt);
  EXPECT_EQ(nt, 255);
}

}  // namespace
