// Slot upload with the overglow companion, the top-row crop with its mapping,
// the translucency test and the mapping edge pictures, on the editor scene.
#include "modelling/scene/textureutils.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/globals.h"  // Required for: current_path
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "recording_render.h"
#include "render/texture.h"
#include "render/texturestrip.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace textureutils_test {

std::vector<int>& Reloads() {
  static std::vector<int> r;
  return r;
}

class SlotUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    FreeTextureSlots();
    Reloads().clear();
    TextureUtilsReloadHook = [](int slot) { Reloads().push_back(slot); };
  }
  void TearDown() override {
    TextureUtilsReloadHook = nullptr;
    Scene.FreeBackupTextures();
    FreeTextureSlots();
    EmptyScene();
  }
  // n faces on n + 2 vertices (a fan), vertex i mapped (u, v[i]), every face on slot nt.
  static CObject3D* Fan(const std::vector<float>& v, short nt) {
    CObject3D* o = new CObject3D;
    const int nv = (int)v.size();
    o->Init(nv, nv - 2);
    for (int i = 0; i < nv; ++i) {
      o->Vertices[i].Stok.Init((float)i, (float)(i % 2), 0);
      o->Vertices[i].Map.Init(0.125f * i, v[(size_t)i]);
    }
    for (int f = 0; f < nv - 2; ++f) {
      o->Faces[f].Init(0, f + 1, f + 2);
      o->Faces[f].nT = nt;
    }
    o->SetFaces();
    return o;
  }
};

TEST_F(SlotUtils, TruncateFoldsTheMappingOntoTheRowsLeft) {
  const struct {
    const char* name;
    int height, rows;
    std::vector<float> v, want;
  } cases[] = {
      // No row removed: v folds into 0..1.
      {"0 rows", 256, 0, {1.25f, -0.5f, 0.5f, 1.0f}, {0.25f, 0.0f, 0.5f, 0.0f}},
      // 64 of 256: v 0.25 and v 1 (fmod 0) both go to 0.
      {"64 of 256 rows", 256, 64, {0.25f, 1.0f, 0.625f, 0.1f}, {0.0f, 0.0f, 0.5f, 0.0f}},
      {"the last row kept", 4, 3, {0.875f, 0.5f, 0.0f, 0.99f}, {0.5f, 0.0f, 0.0f, 0.96f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTextureSlots();
    EmptyScene();
    Reloads().clear();
    PatternTexture(3, 8, c.height, 200);
    const int world = AddWorld(Fan(c.v, 3));
    const int other = AddWorld(Fan(c.v, 4));  // another slot: mapping untouched
    const int added = AddAdded(Fan(c.v, 3));
    Scene.World[world]->Modified = Scene.World[other]->Modified = Scene.Added[added]->Modified = 0;
    ASSERT_TRUE(TruncateTexture(3, c.rows));

    const TextureSlot& t = Scene.Textures[3];
    EXPECT_EQ(t.Height, c.height - c.rows);
    EXPECT_EQ(t.Width, 8);
    EXPECT_EQ(t.Pixels[1], (unsigned char)c.rows);  // the first row left is old row `rows`
    EXPECT_EQ(t.Pixels[((size_t)(t.Height - 1) * 8 + 5) * 4 + 1], (unsigned char)(c.height - 1));
    EXPECT_EQ(Scene.BackupTextures[3].Height, c.height);  // undo copy of the old image
    for (CObject3D* o : {Scene.World[world], Scene.Added[added]})
      for (size_t i = 0; i < c.v.size(); ++i) {
        EXPECT_NEAR(o->Vertices[i].Map.y, c.want[i], 1e-6f) << i;
        EXPECT_FLOAT_EQ(o->Vertices[i].Map.x, 0.125f * i);
      }
    for (size_t i = 0; i < c.v.size(); ++i) EXPECT_FLOAT_EQ(Scene.World[other]->Vertices[i].Map.y, c.v[i]);
    EXPECT_EQ(Scene.World[world]->Modified, 1);
    EXPECT_EQ(Scene.World[other]->Modified, 1);
    EXPECT_EQ(Scene.Added[added]->Modified, 1);
    EXPECT_EQ(Reloads(), std::vector<int>{3});
  }
}

TEST_F(SlotUtils, TruncateRefusalsChangeNothing) {
  PatternTexture(3, 8, 16, 200);
  const int sound = AddWorld(Fan({0.5f, 0.25f, 0.75f}, 3));
  const struct {
    const char* name;
    int slot, rows;
    bool hostile;
  } cases[] = {
      {"negative slot", -1, 2, false},    {"slot 448", 448, 2, false},      {"empty slot", 5, 2, false},
      {"negative rows", 3, -1, false},    {"every row", 3, 16, false},      {"more rows", 3, 17, false},
      {"a face outside its vertices", 3, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* bad = nullptr;
    if (c.hostile) {
      bad = Fan({0.5f, 0.5f, 0.5f}, 3);
      bad->Faces[0].v2 = 7;
      AddAdded(bad);
    }
    const unsigned char* pixels = Scene.Textures[3].Pixels;
    EXPECT_FALSE(TruncateTexture(c.slot, c.rows));
    EXPECT_EQ(Scene.Textures[3].Pixels, pixels);
    EXPECT_EQ(Scene.Textures[3].Height, 16);
    EXPECT_FALSE(Scene.BackupTextures[3].Present);
    EXPECT_FLOAT_EQ(Scene.World[sound]->Vertices[1].Map.y, 0.25f);
    if (bad) {
      EXPECT_FLOAT_EQ(bad->Vertices[0].Map.y, 0.5f);
    }
    EXPECT_TRUE(Reloads().empty());
  }
}

TEST_F(SlotUtils, TranslucentBelow250) {
  const struct {
    const char* name;
    int slot;
    int alpha;        // every texel's alpha; -1: no texture
    int lastAlpha;    // the last texel's alpha
    bool want;
  } cases[] = {
      {"no texture", 4, -1, 0, false}, {"opaque", 4, 255, 255, false}, {"250 counts as opaque", 4, 250, 250, false},
      {"one texel at 249", 4, 255, 249, true}, {"slot out of range", 448, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FreeTextureSlots();
    if (c.alpha >= 0) {
      PatternTexture(4, 5, 3, (unsigned char)c.alpha);
      Scene.Textures[4].Pixels[14 * 4 + 3] = (unsigned char)c.lastAlpha;
    }
    EXPECT_EQ(TextureWithAlpha(c.slot), c.want);
  }
}

// The slot upload against the recording back end.
class SlotUpload : public SlotUtils {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;
  void SetUp() override {
    SlotUtils::SetUp();
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
    Scene.Renderer = api;
  }
  void TearDown() override {
    TextureStripShownHook = nullptr;
    InitTRenderTexturesHook = nullptr;
    NBRE_TEXTURES_TRENDER = 0;
    Scene.Renderer = nullptr;
    delete api;
    FreeBuiltins();
    TheClass3DAPI = previous;
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
    SlotUtils::TearDown();
  }
  const unsigned char* Uploaded(int number, int* w, int* h) {
    bool mip = false;
    const CTextureAPI* t = api->textureContainer->get(number);
    return t ? DuzodTexturePixels(t->getApiID(), w, h, &mip) : nullptr;
  }
};

TEST_F(SlotUpload, CompanionGoesBesideEveryOtherGlowCopy) {
  PatternTexture(5, 2, 1, 90);
  unsigned char* p = Scene.Textures[5].Pixels;
  p[0] = 128, p[1] = 255, p[2] = 0, p[4] = 255, p[5] = 64, p[6] = 200;
  Scene.Textures[5].GlowMode = 2;
  TextureStripShownHook = [] { return 1; };
  InitTRenderTexturesHook = [] { return 7; };
  ASSERT_TRUE(GetNT(5));
  int w = 0, h = 0;
  const unsigned char* colour = Uploaded(5, &w, &h);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(memcmp(colour, p, 8), 0);
  const unsigned char* glow = Uploaded(5 + 2048, &w, &h);
  ASSERT_NE(glow, nullptr);
  const unsigned char want[8] = {1, 255, 0, 90, 255, 0, 36, 90};  // 255 (c / 255)^8, alpha kept
  EXPECT_EQ(memcmp(glow, want, 8), 0);
  EXPECT_EQ(api->textureContainer->get(5 + 512), nullptr);  // another texture's bump slot stays free
  EXPECT_EQ(NBRE_TEXTURES_TRENDER, 7);
  EXPECT_EQ(api->textureContainer->get(5 + 448), nullptr);  // no bump map: no normal map
  // With a bump map its normal map is rebuilt.
  const int bumpsOn = Scene.BumpMapsOn;
  Scene.BumpMapsOn = 1;
  TextureSlot& b = Scene.BumpMaps[5];
  b.Present = 1, b.Width = 2, b.Height = 1;
  b.Pixels = (unsigned char*)calloc(2, 1);
  ASSERT_TRUE(GetNT(5));
  EXPECT_NE(api->textureContainer->get(5 + 448), nullptr);
  free(b.Pixels);
  free(b.NormalMap);
  b = TextureSlot{};
  Scene.BumpMapsOn = bumpsOn;
  // Without pixels: nothing uploaded.
  EXPECT_FALSE(GetNT(6));
  EXPECT_FALSE(GetNT(448));
  EXPECT_EQ(api->textureContainer->get(6), nullptr);
}

// The edge pictures go to the current model folder.
class MappingPictures : public SlotUtils {
 protected:
  TempDir dir;
  char saved[VELMORA_PATH_SIZE];
  void SetUp() override {
    SlotUtils::SetUp();
    memcpy(saved, current_path, sizeof saved);
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  }
  void TearDown() override {
    memcpy(current_path, saved, sizeof saved);
    SlotUtils::TearDown();
  }
  static IMAGE_DATAS Read(const std::string& path) {
    IMAGE_DATAS image = {};
    READ_PNG(path.c_str(), &image, 1);
    return image;
  }
};

TEST_F(MappingPictures, OnePicturePerUsedSlotWithTheEdgesInBlack) {
  PatternTexture(3, 64, 64, 180);
  PatternTexture(7, 16, 8, 255);
  PatternTexture(9, 4, 4, 255);  // used by no face: no picture
  // Faces on slots 3, 7, an empty slot 11 and slot 500; vertex pairs (0, 0),
  // (1, 1), (0, 1) and (0.5, 0).
  Obj o;
  o.Init(4, 5);
  const float maps[4][2] = {{0, 0}, {1, 1}, {0, 1}, {0.5f, 0}};
  for (int i = 0; i < 4; ++i) o.Vertices[i].Map.Init(maps[i][0], maps[i][1]);
  const int faces[5][4] = {{0, 1, 2, 3}, {0, 3, 0, 7}, {0, 1, 3, 11}, {1, 2, 3, 500}, {0, 1, 2, 7}};
  for (int f = 0; f < 5; ++f) {
    o.Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
    o.Faces[f].nT = (short)faces[f][3];
  }
  const std::vector<unsigned char> before(Scene.Textures[3].Pixels, Scene.Textures[3].Pixels + 64 * 64 * 4);
  EXPECT_EQ(GenereMappingPicture(&o), 2);
  std::vector<std::string> files = dir.Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"mapping_edges_3.png", "mapping_edges_7.png"}));

  // Slot 3: (0, 0)-(64, 64) is the clipped diagonal, (0, 64)-(0, 0) column 0,
  // (64, 64)-(0, 64) lies below the picture.
  IMAGE_DATAS p3 = Read(dir.File("mapping_edges_3.png"));
  ASSERT_NE(p3.data, nullptr);
  ASSERT_EQ(p3.width, 64);
  ASSERT_EQ(p3.height, 64);
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const unsigned char* q = p3.data + (y * 64 + x) * 4;
      const bool edge = x == y || x == 0;
      wrong += q[3] != 180;
      wrong += edge ? (q[0] | q[1] | q[2]) != 0 : (q[0] != x || q[1] != y || q[2] != 3);
    }
  EXPECT_EQ(wrong, 0);
  ImageFree(&p3);
  EXPECT_EQ(memcmp(Scene.Textures[3].Pixels, before.data(), before.size()), 0);  // the scene's copy untouched

  // Slot 7 (16 x 8): face 1 draws (0, 0)-(8, 0) and back, face 4 the diagonal (0, 0)-(16, 8) and column 0.
  IMAGE_DATAS p7 = Read(dir.File("mapping_edges_7.png"));
  ASSERT_NE(p7.data, nullptr);
  ASSERT_EQ(p7.width, 16);
  wrong = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const unsigned char* q = p7.data + (y * 16 + x) * 4;
      const bool edge = (y == 0 && x <= 8) || x == 0 || x / 2 == y;
      wrong += edge ? (q[0] | q[1] | q[2]) != 0 : q[2] != 7;
    }
  EXPECT_EQ(wrong, 0);
  ImageFree(&p7);
}

TEST_F(MappingPictures, NothingForEmptyOrHostileObjects) {
  PatternTexture(3, 8, 8, 255);
  EXPECT_EQ(GenereMappingPicture(nullptr), 0);
  Obj none;
  EXPECT_EQ(GenereMappingPicture(&none), 0);
  Obj o;
  o.Init(3, 1);
  o.Faces[0].Init(0, 1, 3);  // past the vertex array
  o.Faces[0].nT = 3;
  EXPECT_EQ(GenereMappingPicture(&o), 0);
  EXPECT_TRUE(dir.Files().empty());
}

}  // namespace textureutils_test
