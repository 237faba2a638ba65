// Cloud layers and grass: the clouds' places, colours and texel addressing
// from the reproducible table, the pictures that are not used and the draw
// bound; the grass blades' points, their count per face, the cover test and
// the bounds; and the layers script in the three executors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "particles_fixture.h"
#include "scene_tables.h"
#include "scriptapi/world/particlelayers.h"
#include "scriptapi/world/petals.h"

namespace {

using world::Args;

// A grey w x h PNG whose texel (x, y) is grey(x, y), stored in the scene as name.
void StoreGreyPicture(const char* name, int w, int h, unsigned char (*grey)(int x, int y)) {
  std::vector<unsigned char> texels((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texels[(size_t)y * w + x] = grey(x, y);
  IMAGE_DATAS im{texels.data(), w, h, 0, 0, 1};
  std::vector<char> block((size_t)PngBlockCapacity(w, h, 1));
  int length = 0;
  COMPRESS_PNG_GRAYSCALE(&im, 0, block.data(), (int)block.size(), &length);
  ASSERT_GT(length, 0);
  ASSERT_NE(Scene.SavingInsideFile(name, block.data(), length), 0);
}

unsigned char White(int, int) { return 255; }
unsigned char Dark(int, int) { return 230; }
unsigned char RightHalf(int x, int) { return x >= 128 ? 240 : 0; }

// A one-face world object with Stok and Calc at a, b, c and texture nt.
CObject3D* LayerTriangle(CVector a, CVector b, CVector c, short nt) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  const CVector p[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) o->Vertices[i].Stok = o->Vertices[i].Calc = p[i];
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].nT = nt;
  o->Impostor = -1;
  o->CalculateOptimalRadius();
  return o;
}

class ParticleLayers : public world::ParticlesTest {
 protected:
  void SetUp() override {
    world::ParticlesTest::SetUp();
    pos_RAND = 0;
    Scene.DayLightColor.Init(1.0f, 0.8f, 0.6f);
  }
  void TearDown() override {
    pos_RAND = 0;
    world::ParticlesTest::TearDown();
  }
};

// From table position 0: the first draw is 41 and 18467, so the first cloud
// lies at 8 dim - 41 x 0.0016 dim and 8 dim - 8467 x 0.0016 dim; every cloud
// within -7.9984 dim to 8 dim, at height high, grey 255 / 256, size 35.
TEST_F(ParticleLayers, CloudsFromAWhitePicture) {
  StoreGreyPicture("sky.png", 256, 256, White);
  struct Case {
    float dim, high;
  };
  for (const Case c : {Case{1, -30}, Case{2.5f, 4}}) {
    SCOPED_TRACE(c.dim);
    pos_RAND = 0;
    EXPECT_EQ(script_create_clouds(Args().I(2).S("sky.png").I(7).F(c.dim).F(c.high)), 0);
    const particules* s = pParticules[2];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, CLOUDS_COUNT);
    EXPECT_EQ(s->cloud, 1);
    EXPECT_NE(s->vb, nullptr);
    EXPECT_EQ(pos_RAND, 2 * CLOUDS_COUNT);
    const particule& p = s->particles[0];
    EXPECT_NEAR(p.pos.x, 7.9344f * c.dim, 1e-4f * c.dim);
    EXPECT_NEAR(p.pos.z, -5.5472f * c.dim, 1e-4f * c.dim);
    EXPECT_EQ(p.pos.y, c.high);
    EXPECT_EQ(p.r, 255.0f / 256.0f);
    EXPECT_EQ(p.nt, 7);
    EXPECT_EQ(p.R, 35.0f);
    for (int i = 0; i < s->count; ++i) {
      const CVector& q = s->particles[i].pos;
      ASSERT_TRUE(q.x >= -7.9985f * c.dim && q.x <= 8 * c.dim && q.z >= -7.9985f * c.dim && q.z <= 8 * c.dim) << i;
    }
  }
}

// The first value of a draw picks the column, the second the row: a picture
// bright only in its right half places clouds at x <= 0 and z on both sides.
TEST_F(ParticleLayers, CloudTexelsByColumnAndRow) {
  StoreGreyPicture("half.png", 256, 256, RightHalf);
  EXPECT_EQ(script_create_clouds(Args().I(0).S("half.png").I(1).F(1).F(0)), 0);
  const particules* s = pParticules[0];
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->count, CLOUDS_COUNT);
  int north = 0;
  for (int i = 0; i < s->count; ++i) {
    ASSERT_LE(s->particles[i].pos.x, 0.0f) << i;
    north += s->particles[i].pos.z > 0;
    ASSERT_EQ(s->particles[i].r, 240.0f / 256.0f);
  }
  EXPECT_GT(north, 1000);
  EXPECT_LT(north, 3096);
}

// Pictures a layer cannot use leave the slot as it was and the result 0; a
// picture with no texel above 230 stops after 1,048,576 draws (the table's
// cursor is back where it began) with an empty layer.
TEST_F(ParticleLayers, PicturesThatGiveNoLayer) {
  StoreGreyPicture("small.png", 16, 16, White);
  StoreGreyPicture("dark.png", 256, 256, Dark);
  script_init(Args().I(5).I(3));
  particules* before = pParticules[5];
  for (const char* name : {"small.png", "missing.png", "../sky.png", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(script_create_clouds(Args().I(5).S(name).I(1).F(1).F(0)), 0);
    EXPECT_EQ(pParticules[5], before);
  }
  pos_RAND = 77;
  EXPECT_EQ(script_create_clouds(Args().I(5).S("dark.png").I(1).F(1).F(0)), 0);
  ASSERT_NE(pParticules[5], before);
  EXPECT_EQ(pParticules[5]->count, 0);
  EXPECT_EQ(pos_RAND, 77);
  Clear();
  EXPECT_EQ(script_create_clouds(Args().I(128).S("dark.png").I(1).F(1).F(0)), -1);
  EXPECT_EQ(Error(), "Overbounds (petalsCreateClouds in ) 128 of [0..127]");
}

// Points a3 ((1 - a1) A + a1 B) + (1 - a3) ((1 - a2) A + a2 C): from table
// position 0, a1, a2, a3 = 0.51, 0.77, 0.24 give (1.224, 0, 5.852).
TEST_F(ParticleLayers, GrassBladesOverAFace) {
  AddWorld(LayerTriangle({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, 3));
  EXPECT_EQ(GrassPerFace(Scene.World[0]), 4);  // 100 x 25 / 512
  EXPECT_EQ(script_create_fur_or_grass(Args().I(1).I(0).I(3).I(9)), 0);
  const particules* s = pParticules[1];
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->count, 4);
  EXPECT_EQ(pos_RAND, 12);
  const particule& p = s->particles[0];
  EXPECT_NEAR(p.pos.x, 1.224f, 1e-5f);
  EXPECT_NEAR(p.pos.z, 5.852f, 1e-5f);
  EXPECT_EQ(p.pos.y, 0.0f);
  EXPECT_EQ(p.nt, 9);
  EXPECT_EQ(p.kind, 4);
  EXPECT_FLOAT_EQ(p.r, 1.0f);
  EXPECT_FLOAT_EQ(p.g, 0.8f);
  EXPECT_FLOAT_EQ(p.b, 0.6f);
  EXPECT_NE(s->vb, nullptr);
  // Faces of another texture get nothing; an object below 20.48 of area none.
  EXPECT_EQ(script_create_fur_or_grass(Args().I(1).I(0).I(4).I(9)), 0);
  EXPECT_EQ(pParticules[1]->count, 0);
  AddWorld(LayerTriangle({0, 0, 0}, {4, 0, 0}, {0, 0, 5}, 3));
  EXPECT_EQ(GrassPerFace(Scene.World[1]), 0);
  EXPECT_EQ(script_create_fur_or_grass(Args().I(1).I(1).I(3).I(9)), 0);
  EXPECT_EQ(pParticules[1]->capacity, 0);
  EXPECT_EQ(pParticules[1]->count, 0);
}

// The cover test: another object above the point (smaller y) whose box holds
// it strictly, hit on a face of another texture.
TEST_F(ParticleLayers, CoverTest) {
  AddWorld(LayerTriangle({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, 3));
  AddWorld(LayerTriangle({-1, -1, -1}, {30, -1, -1}, {-1, -1, 30}, 5));  // a roof
  AddWorld(LayerTriangle({-1, 1, -1}, {30, 1, -1}, {-1, 1, 30}, 5));     // a floor below
  AddWorld(LayerTriangle({-1, -1.5f, -1}, {30, -1.5f, -1}, {-1, -1.5f, 30}, 3));  // a roof of the grass's texture
  struct Case {
    int n;
    CVector p;
    int nt;
    int covered;
  };
  const Case cases[] = {
      {0, {1, 0, 1}, 3, 1},    // under the roof
      {1, {1, 0, 1}, 3, 0},    // the roof left out: the floor is below, the other roof of the grass's texture
      {0, {1, 0, 1}, 5, 1},    // for grass of texture 5 the roof of texture 3 covers
      {0, {40, 0, 1}, 3, 0},   // outside every box
      {0, {-1, 0, 1}, 3, 0},   // on the box's edge: not strictly inside
      {0, {1, -3, 1}, 3, 0},   // above the roof: the segment misses it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " " << c.p.x << " " << c.p.y << " " << c.nt);
    EXPECT_EQ(TextureObjectForGrass(c.n, c.p, c.nt), c.covered);
  }
  // Every point covered: five tries for the first blade, then the face stops.
  EXPECT_EQ(script_create_fur_or_grass(Args().I(0).I(0).I(3).I(9)), 0);
  EXPECT_EQ(pParticules[0]->capacity, 4);
  EXPECT_EQ(pParticules[0]->count, 0);
  EXPECT_EQ(pos_RAND, 15);
}

TEST_F(ParticleLayers, GrassRefusals) {
  AddWorld(LayerTriangle({0, 0, 0}, {10000, 0, 0}, {0, 0, 10000}, 3));  // 4,882,812 blades
  AddWorld(LayerTriangle({0, 0, 0}, {3.2e7f, 0, 0}, {0, 0, 3.2e7f}, 3));  // 5e13 blades, past the int range
  script_init(Args().I(3).I(2));
  particules* before = pParticules[3];
  struct Case {
    int cnt, n;
    const char* error;
  };
  const Case cases[] = {
      {3, 0, "Overbounds (petalsCreateFurOrGrass in ) 4882812 of [0..1048576]"},
      {3, 1, "Overbounds (petalsCreateFurOrGrass in ) 2147483647 of [0..1048576]"},
      {3, 2, "Number of -World Objects- is overpassed."},
      {3, -1, "Number of -World Objects- is overpassed."},
      {-1, 0, "Overbounds (petalsCreateFurOrGrass in ) -1 of [0..127]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Clear();
    EXPECT_EQ(script_create_fur_or_grass(Args().I(c.cnt).I(c.n).I(3).I(9)), -1);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(pParticules[3], before);
  }
}

void LayersScene() {
  StoreGreyPicture("sky.png", 256, 256, White);
  AddWorld(LayerTriangle({0, 0, 0}, {10, 0, 0}, {0, 0, 10}, 3));
  Scene.DayLightColor.Init(1.0f, 1.0f, 0.9f);
  pos_RAND = 0;
}

// The layers script: a cloud layer and a grass layer made, read back and drawn.
TEST(ScriptParticlePlay, TheLayersScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(world::ParticlesScript("layers.qes"), LayersScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  std::vector<std::string> texts;
  for (const play::Emitted& e : run.All()) texts.push_back(play::Text(e));
  world::ExpectTexts(texts,
                     std::vector<std::string>{"0", "4", "9", "~1.224,~0,~5.852", "0", "4096", "~14", "~-30", "-1"},
                     1e-4f);
  EXPECT_EQ(run.phases.back().error, "Number of -World Objects- is overpassed.");
  world::EmptyParticleBanks();
  pos_RAND = 0;
}

}  // namespace
