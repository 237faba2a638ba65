// Generated objects added to the editor's scene: fur over the current world
// object, copies of a model over a surface, and the probe box and panorama
// read from cube-map cross images.
#include "modelling/scene/populate.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../scene/scene_fixture.h"  // EmptyScene
#include "foundation/random.h"
#include "image/imagedata.h"
#include "image/tga.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/generate/fur.h"
#include "modelling/generate/probes.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "temp_dir.h"

namespace populate_cases {

// A flat grid over x 0..sx, z 0..sz in y = 0 of cells of side `cell`, every
// face normal n.
CObject3D* Plane(float sx, float sz, float cell, CVector n) {
  CObject3D* o = new CObject3D;
  const int nx = (int)lroundf(sx / cell), nz = (int)lroundf(sz / cell);
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) p.push_back({i * cell, 0, j * cell});
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
      t.push_back({a, c, b});
      t.push_back({a, d, c});
    }
  Build(*o, p, t);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].Norm = n;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Norm = n;
  return o;
}

// A unit box standing on y = 0.
CObject3D* Model() {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.y += 0.5f;
  return o;
}

CVector Mean(const CObject3D* o, int first, int n) {
  CVector m{0, 0, 0};
  for (int i = first; i < first + n; ++i) m += o->Vertices[i].Stok;
  return m / (float)n;
}

class Populate : public ::testing::Test {
 protected:
  void TearDown() override {
    Scene.CurrentType = 0;
    EmptyScene(&Scene);
  }
};

TEST_F(Populate, OneCopyPerCellStoodOnThePlaneRepeatedAfterARewind) {
  // The plane covers x 1..5, z -1..1 at y = 3: cells of 0.4, each point
  // jittered by up to half a cell; points off the plane get no copy.
  Scene.World[0] = Plane(4, 2, 0.5f, CVector{0, -1, 0});
  Scene.World[0]->Coo.Init(1, 3, -1);
  Scene.nbWorld = 1;
  Scene.CurrentType = 6;
  HeapObj model;
  DeleteObject(model.o);
  model.o = Model();
  const int nv = model->nVertices;
  initrandom();
  ASSERT_TRUE(GeneratePopulated(0, 0, model.o));
  ASSERT_EQ(Scene.nbAdded, 1);
  const CObject3D* r = Scene.Added[0];
  EXPECT_STREQ(r->Name, "POPULATED");
  EXPECT_EQ(r->Status, 2);
  EXPECT_EQ(r->Layer, 6);
  EXPECT_EQ(Scene.Focus, 0);
  const float cell = 0.4f;
  const int nx = (int)(4.0f / cell), nz = (int)(2.0f / cell), cells = nx * nz;
  EXPECT_EQ(pos_RAND, 2 * cells);
  int copy = 0;
  for (int k = 0; k < cells; ++k) {
    const int i = k / nz, j = k % nz;
    const float x = 1 + 4.0f * (float)i / (float)nx + ((FILE_RAND[2 * k] % 10000) * 0.0001f - 0.5f) * cell;
    const float z = -1 + 2.0f * (float)j / (float)nz + ((FILE_RAND[2 * k + 1] % 10000) * 0.0001f - 0.5f) * cell;
    if (x < 1 || x > 5 || z < -1 || z > 1) continue;
    SCOPED_TRACE(k);
    ASSERT_LE((copy + 1) * nv, r->nVertices);
    const CVector c = Mean(r, copy * nv, nv);
    EXPECT_NEAR(c.x, x, 1e-4f);
    EXPECT_NEAR(c.z, z, 1e-4f);
    // Upright (y along minus the face normal) on the plane's height.
    float lo = 1e9f, hi = -1e9f;
    for (int v = copy * nv; v < (copy + 1) * nv; ++v) {
      lo = fminf(lo, r->Vertices[v].Stok.y);
      hi = fmaxf(hi, r->Vertices[v].Stok.y);
    }
    EXPECT_NEAR(lo, 3, 1e-4f);
    EXPECT_NEAR(hi, 4, 1e-4f);
    ++copy;
  }
  EXPECT_GT(copy, cells / 2);
  EXPECT_LT(copy, cells);  // some points fall off the edges
  EXPECT_EQ(r->nVertices, copy * nv);
  EXPECT_EQ(r->nFaces, copy * model->nFaces);
  for (int f = 0; f < r->nFaces; ++f) EXPECT_EQ(r->Faces[f].tag2, 0);

  initrandom();
  ASSERT_TRUE(GeneratePopulated(0, 0, model.o));
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(Scene.Focus, 1);
  const CObject3D* again = Scene.Added[1];
  ASSERT_EQ(again->nVertices, r->nVertices);
  for (int v = 0; v < r->nVertices; ++v) ASSERT_EQ(memcmp(&again->Vertices[v].Stok, &r->Vertices[v].Stok, 12), 0);
}

TEST_F(Populate, TheSignOfTheBaseTurnsTheCopies) {
  // Normals down: a plain world base stands copies up, one with a Status
  // hangs them below; an added base always takes the sign 1.
  struct Case {
    bool added;
    int status;
    bool up;
  } cases[] = {{false, 0, true}, {false, 1, false}, {true, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added * 10 + c.status);
    EmptyScene(&Scene);
    CObject3D* base = Plane(2, 2, 1, CVector{0, -1, 0});
    base->Status = c.status;
    if (c.added) {
      base->Impostor = -1;
      Scene.Added[0] = base;
      Scene.nbAdded = 1;
    } else {
      Scene.World[0] = base;
      Scene.nbWorld = 1;
    }
    HeapObj model;
    DeleteObject(model.o);
    model.o = Model();
    initrandom();
    ASSERT_TRUE(GeneratePopulated(c.added, 0, model.o));
    const CObject3D* r = Scene.Added[Scene.nbAdded - 1];
    ASSERT_GT(r->nVertices, 0);
    float lo = 1e9f, hi = -1e9f;
    for (int v = 0; v < r->nVertices; ++v) {
      lo = fminf(lo, r->Vertices[v].Stok.y);
      hi = fmaxf(hi, r->Vertices[v].Stok.y);
    }
    EXPECT_NEAR(c.up ? lo : hi, 0, 1e-4f);
    EXPECT_NEAR(c.up ? hi : lo, c.up ? 1 : -1, 1e-4f);
  }
}

TEST_F(Populate, TheLowestHitOfAStackIsKept) {
  // Two planes one above the other in one object: copies land on the lower.
  CObject3D* a = Plane(2, 2, 1, CVector{0, -1, 0});
  CObject3D* b = Plane(2, 2, 1, CVector{0, -1, 0});
  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].Stok.y = 5;
  a->Add(b);
  DeleteObject(b);
  Scene.World[0] = a;
  Scene.nbWorld = 1;
  HeapObj model;
  DeleteObject(model.o);
  model.o = Model();
  initrandom();
  ASSERT_TRUE(GeneratePopulated(0, 0, model.o));
  const CObject3D* r = Scene.Added[0];
  ASSERT_GT(r->nVertices, 0);
  float lo = 1e9f;
  for (int v = 0; v < r->nVertices; ++v) lo = fminf(lo, r->Vertices[v].Stok.y);
  EXPECT_NEAR(lo, 0, 1e-4f);
}

TEST_F(Populate, OnEqualHeightsTheFirstFaceInOrderTilts) {
  // The same plane twice, normals down then up: every copy stands up as the
  // first plane's faces say, and the other order hangs them.
  for (bool downFirst : {true, false}) {
    SCOPED_TRACE(downFirst);
    EmptyScene(&Scene);
    CObject3D* a = Plane(2, 2, 1, CVector{0, -1, 0});
    CObject3D* b = Plane(2, 2, 1, CVector{0, -1, 0});
    a->Add(b);
    DeleteObject(b);
    const float first = downFirst ? -1.0f : 1.0f;
    for (int f = 0; f < a->nFaces; ++f) a->Faces[f].Norm.Init(0, f < a->nFaces / 2 ? first : -first, 0);
    Scene.World[0] = a;
    Scene.nbWorld = 1;
    HeapObj model;
    DeleteObject(model.o);
    model.o = Model();
    initrandom();
    ASSERT_TRUE(GeneratePopulated(0, 0, model.o));
    const CObject3D* r = Scene.Added[0];
    ASSERT_GT(r->nVertices, 0);
    float hi = -1e9f;
    for (int v = 0; v < r->nVertices; ++v) hi = fmaxf(hi, r->Vertices[v].Stok.y);
    EXPECT_NEAR(hi, downFirst ? 1 : 0, 1e-4f);
  }
}

TEST_F(Populate, RefusalsAddNothing) {
  Scene.World[0] = Plane(2, 2, 1, CVector{0, -1, 0});
  Scene.nbWorld = 1;
  Scene.Added[0] = Plane(2, 2, 1, CVector{0, -1, 0});
  Scene.Added[0]->Impostor = 3;
  Scene.nbAdded = 1;
  HeapObj model, flat, heavy;
  DeleteObject(model.o);
  model.o = Model();
  flat->Init(3, 1);  // no depth
  flat->Vertices[1].Stok.Init(1, 0, 0);
  flat->Vertices[2].Stok.Init(1, 1, 0);
  flat->Faces[0].Init(0, 1, 2);
  // 200,000 vertices 0.004 wide and deep: 1,000 x 1,000 cells over the
  // plane, past the int range.
  heavy->Init(200000, 1);
  heavy->Vertices[1].Stok.Init(0.004f, 0, 0.004f);
  heavy->Faces[0].Init(0, 1, 2);
  struct Case {
    const char* what;
    int added, index;
    CObject3D* model;
  } cases[] = {
      {"impostor base", 1, 0, model.o},   {"world index outside", 0, 1, model.o},
      {"added index outside", 1, 1, model.o}, {"negative index", 0, -1, model.o},
      {"no model", 0, 0, nullptr},        {"model without depth", 0, 0, flat.o},
      {"builder past the int range", 0, 0, heavy.o},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(GeneratePopulated(c.added, c.index, c.model));
    EXPECT_EQ(Scene.nbAdded, 1);
  }
  Scene.nbAdded = SCENE_OBJECTS;  // a full added table
  EXPECT_FALSE(GeneratePopulated(0, 0, model.o));
  Scene.nbAdded = 1;
}

TEST_F(Populate, FurIsAddedOverTheCurrentWorldObjectAfterTheBounds) {
  // The current world object: one triangle of s = 3.75 moved by (0, 2, 0).
  HeapObj strand;
  DeleteObject(strand.o);
  strand.o = Plume(0.1f, 1.0f);
  CObject3D* base = new CObject3D;
  Build(*base, {{0, 0, 0}, {5, 0, 0}, {0, 0, 5}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) base->Vertices[i].Norm.Init(0, 1, 0);
  base->Coo.Init(0, 2, 0);
  Scene.World[0] = base;
  Scene.nbWorld = 1;
  Scene.Focus = 0;
  Scene.CurrentType = 3;
  // An added cube at x = 10 and an impostor of it placed at y = 20.
  CObject3D* cube = MakeCube("cube", 1);
  cube->Coo.Init(10, 0, 0);
  cube->Impostor = -1;
  CObject3D* impostor = MakeCube("impostor", 4);
  impostor->Impostor = 0;
  impostor->Coo.Init(0, 20, 0);
  Scene.Added[0] = cube;
  Scene.Added[1] = impostor;
  Scene.nbAdded = 2;

  initrandom();
  ASSERT_TRUE(CreatePlumes(&Scene, strand.o, CVector{0, 0, 1}, 0, 0, 100, 0, 5));
  const float cubeBox[6] = {9.5f, 10.5f, -0.5f, 0.5f, -0.5f, 0.5f};
  const float impostorBox[6] = {-0.5f, 0.5f, 19.5f, 20.5f, -0.5f, 0.5f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(cube->Bounds[k], cubeBox[k], 1e-5f) << k;
    EXPECT_NEAR(impostor->Bounds[k], impostorBox[k], 1e-5f) << k;
  }
  ASSERT_EQ(Scene.nbAdded, 3);
  const CObject3D* fur = Scene.Added[2];
  EXPECT_STREQ(fur->Name, "FUR");
  EXPECT_EQ(fur->nVertices, 48);
  EXPECT_EQ(fur->Status, 2);
  EXPECT_EQ(fur->Status2, 2);
  EXPECT_EQ(fur->Layer, 3);
  EXPECT_EQ(fur->Modified, 1);
  EXPECT_EQ(pos_RAND, 18);
  for (int f = 0; f < fur->nFaces; ++f) EXPECT_EQ(fur->Faces[f].nT, 5);
  // Strands stand on the placed object.
  float lo = 1e9f;
  for (int v = 0; v < fur->nVertices; ++v) lo = fminf(lo, fur->Vertices[v].Stok.y + fur->Coo.y);
  EXPECT_NEAR(lo, 2, 1e-3f);

  // No density: an empty fur is still added.
  ASSERT_TRUE(CreatePlumes(&Scene, strand.o, CVector{0, 0, 1}, 0, 0, 0, 0, 5));
  ASSERT_EQ(Scene.nbAdded, 4);
  EXPECT_EQ(Scene.Added[3]->nFaces, 0);
  EXPECT_STREQ(Scene.Added[3]->Name, "FUR");

  // Without a current world object, or a strand, nothing is added.
  Scene.Focus = 1;
  EXPECT_FALSE(CreatePlumes(&Scene, strand.o, CVector{0, 0, 1}, 0, 0, 100, 0, 5));
  Scene.Focus = 0;
  EXPECT_FALSE(CreatePlumes(&Scene, nullptr, CVector{0, 0, 1}, 0, 0, 100, 0, 5));
  EXPECT_FALSE(CreatePlumes(nullptr, strand.o, CVector{0, 0, 1}, 0, 0, 100, 0, 5));
  EXPECT_EQ(Scene.nbAdded, 4);
}

// Probe images written as 32-bit TGA files whose pixel (x, y) is
// (x mod 256, y mod 256, (x / 256) * 16 + y / 256, 77), so each tile's source
// can be told.
class Probes : public Populate {
 protected:
  void SetUp() override {
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
  }
  void TearDown() override {
    Populate::TearDown();
    SceneSlotsBind(nullptr);
  }
  std::string Image(int w, int h) {
    IMAGE_DATAS im = {};
    EXPECT_TRUE(ImageAllocate(&im, w, h, 4));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* p = im.data + ((size_t)y * w + x) * 4;
        p[0] = (unsigned char)(x % 256), p[1] = (unsigned char)(y % 256);
        p[2] = (unsigned char)((x / 256) * 16 + y / 256), p[3] = 77;
      }
    im.alpha = 1;
    std::string name = dir.File("probe" + std::to_string(w) + "x" + std::to_string(h) + ".tga");
    SAVE_TGA(&name[0], &im);
    ImageFree(&im);
    return name;
  }
  static int Used() {
    int n = 0;
    for (int s = 0; s < SCENE_SLOTS; ++s) n += Scene.Textures[s].Present ? 1 : 0;
    return n;
  }
  TempDir dir;
};

TEST_F(Probes, BothCrossesGiveSixTilesAndABoxOnThem) {
  struct Case {
    int w, h;
    int cell[6][2];
    bool turned[6];
  } cases[] = {
      {768, 1024, {{0, 1}, {1, 1}, {2, 1}, {1, 3}, {1, 2}, {1, 0}}, {0, 0, 0, 1, 1, 0}},
      {1024, 768, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 0}}, {0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EmptyScene(&Scene);
    // Slots 0 to 9 in use: the tiles go to 10 to 15.
    for (int s = 0; s < 10; ++s) Scene.Textures[s].Present = 1;
    Scene.CurrentType = 2;
    ASSERT_EQ(GenerateFromProbe(Image(c.w, c.h).c_str()), 1);
    for (int q = 0; q < 6; ++q) {
      SCOPED_TRACE(q);
      const TextureSlot& t = Scene.Textures[10 + q];
      ASSERT_TRUE(t.Present && t.Pixels);
      ASSERT_EQ(t.Width, 256);
      ASSERT_EQ(t.Height, 256);
      // The tile's first pixel: its top-left source pixel, or its bottom-right
      // one turned.
      const int code = c.cell[q][0] * 16 + c.cell[q][1];
      const std::vector<int> want = c.turned[q] ? std::vector<int>{255, 255, code} : std::vector<int>{0, 0, code};
      EXPECT_EQ((std::vector<int>{t.Pixels[0], t.Pixels[1], t.Pixels[2]}), want);
    }
    EXPECT_EQ(Used(), 16);
    ASSERT_EQ(Scene.nbWorld, 1);
    const CObject3D* box = Scene.World[0];
    EXPECT_STREQ(box->Name, "PROBE");
    EXPECT_EQ(box->Status, 2);
    EXPECT_EQ(box->Layer, 2);
    EXPECT_EQ(Scene.Focus, 0);
    ASSERT_EQ(box->nFaces, 12);
    for (int f = 0; f < 12; ++f) EXPECT_EQ(box->Faces[f].nT, 10 + f / 2) << f;
    CVector lo, hi;
    Box(const_cast<CObject3D*>(box), lo, hi);
    ExpectEq(hi - lo, {100, 100, 100}, "size");
  }
}

TEST_F(Probes, NoMatchOrNoRoomLoadsNothing) {
  const std::string square = Image(1000, 1000), cross = Image(768, 1024);
  struct Case {
    const char* what;
    std::string path;
    int highestUsed;  // -1: none
    int panorama;
  } cases[] = {{"no layout", square, -1, 0},
               {"no file", dir.File("missing.tga"), -1, 0},
               {"five slots left", cross, 442, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyScene(&Scene);
    if (c.highestUsed >= 0) Scene.Textures[c.highestUsed].Present = 1;
    const int before = Used();
    EXPECT_EQ(GenerateFromProbe(c.path.c_str()), 0);
    EXPECT_EQ(Used(), before);
    EXPECT_EQ(Scene.nbWorld, 0);
    // The panorama needs one slot.
    EXPECT_EQ(GenerateFromProbeCyl(c.path.c_str()), c.panorama);
    EXPECT_EQ(Used(), before + c.panorama);
  }
  // Six slots left are enough; no slot left refuses the panorama.
  EmptyScene(&Scene);
  Scene.Textures[441].Present = 1;
  EXPECT_EQ(GenerateFromProbe(cross.c_str()), 1);
  EXPECT_TRUE(Scene.Textures[447].Present);
  EXPECT_EQ(GenerateFromProbeCyl(cross.c_str()), 0);
  EXPECT_EQ(Used(), 7);
}

TEST_F(Probes, ThePanoramaGoesToTheFirstFreeSlot) {
  Scene.Textures[4].Present = 1;
  ASSERT_EQ(GenerateFromProbeCyl(Image(1024, 768).c_str()), 1);
  const TextureSlot& t = Scene.Textures[5];
  ASSERT_TRUE(t.Present && t.Pixels);
  EXPECT_EQ(t.Width, 2048);
  EXPECT_EQ(t.Height, 1536);
  EXPECT_EQ(Scene.nbWorld, 0);
  // Straight along +x: the centre of tile 2, cell (2, 1) of the horizontal cross.
  const unsigned char* p = t.Pixels + (size_t)768 * 2048 * 4;
  EXPECT_EQ(p[2], 2 * 16 + 1);
  EXPECT_EQ(p[3], 255);
}

}  // namespace populate_cases
