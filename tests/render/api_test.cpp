// The interface object as a whole: construction defaults without back-end calls,
// destruction, first and later video set-ups, what Misc builds, target sizes,
// release, timing, the log and the small free functions.
#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/builtin_effects.h"
#include "render/shaderhooks.h"
#include "render/texture.h"
#include "shader/vertexprogram.h"
#include "interface_fixture.h"
#include "temp_dir.h"

namespace {

bool IsIdentity(const CMatrix& m) {
  for (int i = 0; i < 16; i++)
    if (m.m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  return true;
}

class ApiTest : public InterfaceTest {
 protected:
  void Init(int w = 800, int h = 600) { ASSERT_EQ(api->InitVideoWindowed(w, h, 0), 1); }
  int AddPixel() {
    unsigned char rgba[4] = {1, 2, 3, 4};
    return api->AddTexture(1, (char*)rgba, 1, 0);
  }

};

TEST_F(ApiTest, ConstructionWritesTheDefaultsWithoutTheBackEnd) {
  delete api;
  DuzodClearLog();
  EffectSharing = 1;
  api = new C3DAPI;
  EXPECT_EQ(DuzodLogCount(), 0) << "the static instance is built before any back end";
  EXPECT_EQ(EffectSharing, 0);

  struct IntCase {
    const char* name;
    int actual, expected;
  } ints[] = {
      {"bumpBase", api->bumpBase, 1},
      {"stencilOn", api->stencilOn, 0},
      {"projSize[0]", api->projSize[0], -1},
      {"projSize[1]", api->projSize[1], -1},
      {"specularOn", api->specularOn, 1},
      {"quadLightmap", api->quadLightmap, -666},
      {"quadLightmap2", api->quadLightmap2, -666},
      {"zBias", api->zBias, -666},
      {"drawOn", api->drawOn, 1},
      {"flag", api->flag, -1},
      {"videoReady", api->videoReady, 0},
      {"width", api->width, 1024},
      {"height", api->height, 768},
      {"secondarySize", api->secondarySize, 256},
      {"requested size of surface 0", api->secondaryRequested[0], 128},
      {"requested size of surface 23", api->secondaryRequested[23], 256},
      {"texture of stage 0", api->textures[0], -555},
      {"texture of stage 7", api->textures[7], -555},
      {"first light enabled", api->lights[0].enabled, 0},
      {"last light shadow", api->lights[RENDER_LIGHTS - 1].shadow, 1},
      {"quadCount", api->quadCount, 0},
      {"largest texture size (Stating ran)", api->getState(68), 256},
  };
  for (const IntCase& c : ints) EXPECT_EQ(c.actual, c.expected) << c.name;

  struct FloatCase {
    const char* name;
    float actual, expected;
  } floats[] = {
      {"alphaRef", api->alphaRef, 0.0625f},
      {"screenRatio", api->screenRatio, 1.0f},
      {"focal", api->focal, 768.0f},
      {"zNear", api->zNear, 0.1f},
      {"zFar", api->zFar, 3000.0f},
      {"viewport width", api->viewport[2], 1024.0f},
      {"viewport height", api->viewport[3], 768.0f},
      {"viewport maxZ", api->viewport[5], 1.0f},
      {"surface viewport maxZ", api->secondaryViewports[7][5], 1.0f},
  };
  for (const FloatCase& c : floats) EXPECT_FLOAT_EQ(c.actual, c.expected) << c.name;

  const CMatrix* identities[] = {&api->world,   &api->worldCopy, &api->proj,     &api->projCopy, &api->reflection,
                                 &api->apiProj, &api->apiView,   &api->apiWorld, &api->matrix2D};
  for (const CMatrix* m : identities) EXPECT_TRUE(IsIdentity(*m));

  ASSERT_NE(api->ownTextures, nullptr);
  ASSERT_NE(api->ownLightmaps, nullptr);
  EXPECT_NE(api->ownTextures, api->ownLightmaps);
  EXPECT_EQ(api->textureContainer, api->ownTextures);
  EXPECT_EQ(api->lightmapContainer, api->ownLightmaps);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(api->drawTextures[i], api->ownTextures);
    EXPECT_EQ(api->drawLightmaps[i], api->ownLightmaps);
  }
  EXPECT_EQ(api->ownTextures->api, api);
  EXPECT_EQ(api->ownLightmaps->api, api);
  EXPECT_EQ(TheClass3DAPI, nullptr) << "only video set-up names the interface";
}

TEST_F(ApiTest, DestructionFreesTheOwnTexturesAndForgetsTheInterface) {
  Init();
  AddPixel();
  AddPixel();
  EXPECT_EQ(TheClass3DAPI, api);
  DuzodClearLog();
  delete api;
  api = nullptr;
  EXPECT_EQ(DuzodCountApplied("MTLFreeTexture"), 2);
  EXPECT_EQ(TheClass3DAPI, nullptr) << "the global pointer does not outlive its object";
}

TEST_F(ApiTest, FirstVideoSetUp) {
  api->secondaryOn = 1;
  api->secondaryCount = 2;
  const int early = AddPixel();
  ASSERT_GE(early, 0);
  DuzodClearLog();
  Init(800, 600);

  EXPECT_EQ(TheClass3DAPI, api);
  EXPECT_EQ(api->width, 800);
  EXPECT_EQ(api->height, 600);
  const float viewport[6] = {0, 0, 800, 600, 0, 1};
  for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(api->viewport[i], viewport[i]) << i;
  EXPECT_EQ(api->getState(68), 8192);
  EXPECT_EQ(api->getState(87), 1);
  EXPECT_EQ(api->getState(106), 1);
  EXPECT_EQ(api->stencilOn, 1);
  EXPECT_EQ(api->videoReady, 1);
  EXPECT_EQ(G_Multitexture, 1);
  EXPECT_EQ(api->surface, 13);
  EXPECT_EQ(api->IsActiveTexture(early), 0) << "the texture container is cleaned";

  ASSERT_EQ(DuzodCountCalls("MTLSetupRenderToTexture"), 2);
  const int sizes[2] = {128, 256};
  for (int i = 0; i < 2; i++) {
    const DuzodCall* c = DuzodFindCall("MTLSetupRenderToTexture", i);
    EXPECT_EQ(c->ints[0], i);
    EXPECT_EQ(c->ints[1], sizes[i]);
    EXPECT_EQ(c->ints[2], sizes[i]);
    EXPECT_EQ(api->secondaryWidth[i], sizes[i]);
    EXPECT_FLOAT_EQ(api->secondaryViewports[i][2], (float)sizes[i]);
    EXPECT_FLOAT_EQ(api->secondaryViewports[i][5], 1.0f);
  }
  const DuzodCall* v = DuzodFindCall("MTLSetViewport", 0);
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->floats[2], 800.0f);
  EXPECT_FLOAT_EQ(v->floats[3], 600.0f);

  // Viewport matrix and 2D projection of an 800 x 600 window.
  const struct {
    const CMatrix* m;
    int element;
    float value;
  } elements[] = {
      {&api->screen, 0, 400},        {&api->screen, 12, 400},        {&api->screen, 5, 300}, {&api->screen, 13, 300},
      {&api->screen, 10, 1},         {&api->screen, 14, 0},          {&api->screen, 15, 1},  {&api->screen, 1, 0},
      {&api->proj2D, 0, 2.0f / 800}, {&api->proj2D, 5, -2.0f / 600}, {&api->proj2D, 10, 1},  {&api->proj2D, 15, 1},
      {&api->proj2D, 12, 0},
  };
  for (const auto& e : elements) EXPECT_FLOAT_EQ(e.m->m[e.element], e.value) << e.element;
}

TEST_F(ApiTest, VideoSetUpKeepsAnInterfaceAlreadyNamed) {
  TheClass3DAPI = &Render;
  Init();
  EXPECT_EQ(TheClass3DAPI, &Render);
}

TEST_F(ApiTest, MiscBuildsTheBatchesTheWhiteTextureAndTheSetUpEffects) {
  Init();
  ASSERT_GE(DuzodCountCalls("MTLSetCull"), 2);
  EXPECT_EQ(DuzodFindCall("MTLSetCull", 0)->ints[0], 1);
  EXPECT_EQ(DuzodFindCall("MTLSetCull", 1)->ints[0], 4);
  EXPECT_EQ(api->getState(80), 1);
  EXPECT_GT(lib3d_prevdt, 0.0);

  for (const BuiltinEffect* b = BUILTIN; b->effect; ++b) {
    if (b->setup) {
      EXPECT_NE(b->effect->effect, nullptr) << b->name << " is compiled at set-up";
      EXPECT_TRUE(b->effect->format & VB_EFFECT) << b->name;
    } else {
      EXPECT_EQ(b->effect->effect, nullptr) << b->name << " waits for its first use";
    }
  }

  struct BufferCase {
    const char* name;
    CVertexBuffer* vb;
    int format, vertices, indices;
  } buffers[] = {
      {"quads", &api->quads, 0x4000087, 2048, 3072},
      {"quads2", &api->quads2, 0x40004c7, 2048, 3072},
      {"immediate quad", &api->immediateQuad, 0x4000087, 4, 6},
      {"immediate colour quad", &api->immediateQuadColour, 0x4000003, 4, 6},
      {"quad2", &api->quad2, 0x40000c7, 4, 6},
      {"effect quad", &api->effectQuad, 0x6000000, 4, 6},
      {"2D lines", &api->lines2D, 0x4000003, 512, 3},
      {"3D lines", &api->lines3D, 0x4000003, 512, 3},
      {"flat immediate", &api->immediateBuffers[0], 131, 20000, 20000},
      {"mapped immediate", &api->immediateBuffers[1], 135, 20000, 20000},
      {"third immediate", &api->immediateBuffers[2], 3, 20000, 20000},
      {"fourth immediate", &api->immediateBuffers[3], 1671, 20000, 20000},
  };
  for (const BufferCase& c : buffers) {
    EXPECT_EQ(c.vb->format, c.format) << c.name;
    EXPECT_EQ(c.vb->vertex_capacity, c.vertices) << c.name;
    EXPECT_EQ(c.vb->index_capacity, c.indices) << c.name;
    EXPECT_TRUE(c.vb->initialised) << c.name;
  }
  EXPECT_EQ(api->immediate, &api->immediateBuffers[1]);

  // Quad q: triangles (4q, 4q+1, 4q+2) and (4q, 4q+2, 4q+3).
  const int first[6] = {0, 1, 2, 0, 2, 3};
  const int last[6] = {2044, 2045, 2046, 2044, 2046, 2047};
  for (CVertexBuffer* vb : {&api->quads, &api->quads2}) {
    for (int i = 0; i < 6; i++) {
      EXPECT_EQ(vb->indices[i], first[i]);
      EXPECT_EQ(vb->indices[3066 + i], last[i]);
    }
  }
  for (int i = 0; i < 6; i++) EXPECT_EQ(api->effectQuad.indices[i], first[i]);
  for (int i = 0; i < 3; i++) EXPECT_EQ(api->lines2D.indices[i], i);
  EXPECT_EQ(api->lines2DCount, 0);
  EXPECT_EQ(api->quadCount, 0);
  EXPECT_EQ(api->quadCount2, 0);

  const DuzodCall* white = DuzodFindCall("MTLAddTextureMipMap", 0);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->ints[2], 0) << "no mip-map levels asked";
  int w = 0, h = 0;
  bool mip = false;
  const unsigned char* pixels = DuzodTexturePixels(api->whiteTexture, &w, &h, &mip);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 16);
  int white_bytes = 0;
  for (int i = 0; i < 16 * 16 * 4; i++) white_bytes += pixels[i] == 255;
  EXPECT_EQ(white_bytes, 16 * 16 * 4);

  EXPECT_EQ(api->secondarySizesSet, 1);
  EXPECT_EQ(api->secondaryRequested[0], 128);
  EXPECT_EQ(api->secondaryRequested[23], 256);
}

TEST_F(ApiTest, SurfaceSizesAreClampedToTheLargestTextureSize) {
  struct Case {
    const char* name;
    int secondarySize;
    bool presetSizes;
    int expected0, expected1, expected2;
  } cases[] = {
      {"default sizes", 256, false, 128, 256, 256},
      {"large default size", 20000, false, 8192, 8192, 8192},
      {"sizes set by the tiling call", 256, true, 100, 8192, 64},
  };
  for (const Case& c : cases) {
    delete api;
    FreeBuiltins();
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
    api->secondarySize = c.secondarySize;
    if (c.presetSizes) {
      api->secondarySizesSet = 1;
      api->secondaryRequested[0] = 100;
      api->secondaryRequested[1] = 9000;
      api->secondaryRequested[2] = 64;
    }
    Init();
    EXPECT_EQ(api->secondaryRequested[0], c.expected0) << c.name;
    EXPECT_EQ(api->secondaryRequested[1], c.expected1) << c.name;
    EXPECT_EQ(api->secondaryRequested[2], c.expected2) << c.name;
    api->FreeVideo();
  }
}

TEST_F(ApiTest, SizesBecomeUnsetWithoutALargestSize) {
  api->states[68].active = 0;
  api->Misc();
  for (int i = 0; i < RENDER_SURFACES; i++) EXPECT_EQ(api->secondaryRequested[i], RENDER_UNSET) << i;
  api->MiscFree();
}

TEST_F(ApiTest, LaterVideoSetUps) {
  Init(800, 600);
  const CMatrix proj2D = api->proj2D, screen = api->screen;
  DuzodClearLog();
  EXPECT_EQ(api->InitVideoWindowed(800, 600, 7), 1);
  EXPECT_EQ(DuzodLogCount(), 0) << "the same size changes nothing";
  EXPECT_EQ(memcmp(&proj2D, &api->proj2D, sizeof proj2D), 0);
  EXPECT_EQ(memcmp(&screen, &api->screen, sizeof screen), 0);

  EXPECT_EQ(api->InitVideoWindowed(1280, 720, 0), 1);
  EXPECT_EQ(DuzodLogCount(), 1) << "only the back-end viewport: nothing is recreated";
  const DuzodCall* v = DuzodFindCall("MTLSetViewport", 0);
  ASSERT_NE(v, nullptr);
  const float rect[4] = {0, 0, 1280, 720};
  for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(v->floats[i], rect[i]);
  EXPECT_EQ(api->width, 1280);
  EXPECT_EQ(api->height, 720);
  EXPECT_FLOAT_EQ(api->viewport[2], 1280.0f);
  EXPECT_FLOAT_EQ(api->proj2D.m[0], 2.0f / 1280);
  EXPECT_FLOAT_EQ(api->proj2D.m[5], -2.0f / 720);
  EXPECT_FLOAT_EQ(api->screen.m[0], 640.0f);
  EXPECT_FLOAT_EQ(api->screen.m[13], 360.0f);
}

TEST_F(ApiTest, TargetSizes) {
  Init(640, 480);
  const int sizes[][3] = {{2, 64, 32}, {13, 48, 24}, {23, 16, 8}};
  for (const auto& z : sizes) api->secondaryWidth[z[0]] = z[1], api->secondaryHeight[z[0]] = z[2];
  struct Case {
    int surface, target, width, height;
    const char* name;
  } cases[] = {
      {13, 13, 640, 480, "13 after set-up while the target is the window"},
      {13, 50051, 48, 24, "a switch to surface 13"},
      {-1, 13, 640, 480, "the window"},
      {2, 50040, 64, 32, "surface 2"},
      {23, 50061, 16, 8, "the last surface"},
      {24, 50062, 640, 480, "past the surfaces"},
      {-7, 13, 640, 480, "below the window"},
  };
  for (const Case& c : cases) {
    api->surface = c.surface;
    api->add(74, c.target);
    EXPECT_EQ(api->GetWidth(), c.width) << c.name;
    EXPECT_EQ(api->GetHeight(), c.height) << c.name;
  }
}

// Right after set-up `surface` still holds 13 while the window is the target: the
// window is measured, never surface 13 (256 x 256 when made, 0 x 0 when not).
TEST_F(ApiTest, AfterVideoSetUpTheWindowIsMeasured) {
  for (int count : {0, 14}) {
    Drop();
    Make();
    api->secondaryOn = count > 0;
    api->secondaryCount = count;
    Init(640, 480);
    ASSERT_EQ(api->surface, 13);
    EXPECT_EQ(api->secondaryWidth[13], count ? 256 : 0);
    EXPECT_EQ(api->GetWidth(), 640) << count << " surfaces";
    EXPECT_EQ(api->GetHeight(), 480) << count << " surfaces";
  }
}

TEST_F(ApiTest, InitViewportCoversTheCurrentTarget) {
  Init(640, 480);
  api->secondaryWidth[1] = 256;
  api->secondaryHeight[1] = 128;
  struct Case {
    int surface, target;
    float width, height;
  } cases[] = {{1, 50039, 256, 128}, {-1, 13, 640, 480}, {13, 13, 640, 480}};
  for (const Case& c : cases) {
    api->surface = c.surface;
    api->add(74, c.target);
    DuzodClearLog();
    api->InitViewport();
    const DuzodCall* v = DuzodFindCall("MTLSetViewport", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->floats[0], 0.0f);
    EXPECT_FLOAT_EQ(v->floats[2], c.width) << c.surface;
    EXPECT_FLOAT_EQ(v->floats[3], c.height) << c.surface;
  }
}

TEST_F(ApiTest, SmallOperations) {
  DuzodClearLog();
  EXPECT_EQ(api->InitVideo(800, 600, 0), -1);
  C3DAPIBASE::DeInitVideo();
  EXPECT_EQ(DuzodLogCount(), 0);
  EXPECT_EQ(api->videoReady, 0);
  api->SetFlag(7);
  EXPECT_EQ(api->flag, 7);
}

TEST_F(ApiTest, FreeVideoReleasesTheBuffersAndTheCurrentGroup) {
  Init();
  api->SetTextureGroup("A");
  const int a1 = AddPixel(), a2 = AddPixel();
  api->SetTextureGroup("B");
  const int b = AddPixel();
  api->SetTextureGroup("A");
  api->quadCount = 5;
  EXPECT_GT(VertexBufferContainer.Count(), 0);
  EXPECT_EQ(api->FreeVideo(), 2) << "the textures deleted";
  EXPECT_EQ(api->IsActiveTexture(a1), 0);
  EXPECT_EQ(api->IsActiveTexture(a2), 0);
  EXPECT_EQ(api->IsActiveTexture(b), 1);
  EXPECT_EQ(api->quadCount, 0);
  FreeBuiltins();  // the built-in effects' cubes belong to those globals
  EXPECT_EQ(VertexBufferContainer.Count(), 0);
  EXPECT_EQ(api->quads.indices, nullptr);
  EXPECT_EQ(api->immediateBuffers[1].vertex_slot, -1);
  api->SetTextureGroup(nullptr);
}

TEST_F(ApiTest, SetUpEffectNamesAreLoggedWhenLogging) {
  std::string expected;
  for (const BuiltinEffect* b = BUILTIN; b->effect; ++b)
    if (b->setup) expected += std::string(b->name) + "\n";
  LOGING = 1;
  testing::internal::CaptureStdout();
  Init();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST_F(ApiTest, TimingReturnsElapsedMilliseconds) {
  const double before = getLIB3DTime();
  api->TimeInitFPS();
  EXPECT_GE(lib3d_prevdt, before);
  const float first = api->TimeGetFPS();
  const float second = api->TimeGetFPS();
  EXPECT_GE(first, 0.0f);
  EXPECT_GE(second, 0.0f);
  EXPECT_LT(second, 1000.0f) << "an elapsed time in ms, not a frame rate";
  EXPECT_GE(getLIB3DTime(), lib3d_prevdt);
}

TEST(ApiLog, ThreeFormsWriteOneLineToStandardOutput) {
  const std::string longText(2000, 'x');
  struct Case {
    const char* name;
    void (*write)(const std::string&);
    std::string expected;
  } cases[] = {
      {"text", [](const std::string&) { LIB3DLog("hello"); }, "hello\n"},
      {"vector",
       [](const std::string&) {
         LIB3DLog("pos", CVector{1, -2.5f, 3});
       },
       "pos:1.000000,-2.500000,3.000000\n"},
      {"int", [](const std::string&) { LIB3DLog("count", -42); }, "count:-42\n"},
      {"null text", [](const std::string&) { LIB3DLog(nullptr); }, ""},
      {"long text cut to the buffer", [](const std::string& t) { LIB3DLog(t.c_str(), 5); },
       std::string(1023, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.write(longText);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.name;
  }
}

TEST(ApiFunctions, Exposantde2) {
  struct Case {
    int n, expected;
  } cases[] = {{0, 1},
               {1, 1},
               {2, 2},
               {5, 8},
               {8, 8},
               {9, 16},
               {-5, 1},
               {4096, 4096},
               {1 << 30, 1 << 30},
               {(1 << 30) + 1, 1 << 30},
               {0x7fffffff, 1 << 30}};
  for (const Case& c : cases) EXPECT_EQ(Exposantde2(c.n), c.expected) << c.n;
}

TEST(ApiFunctions, Convertss) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"a\nb", " ( a | b ) "}, {nullptr, ""}, {"", " (  ) "}, {"x\r\ny\r", " ( x | y ) "}, {"\n\n", " (  |  |  ) "},
  };
  for (const Case& c : cases) EXPECT_STREQ(convertss(c.text), c.expected) << (c.text ? c.text : "null");
  EXPECT_EQ(convertss("a"), sstempcnvss) << "the shared buffer";

  // Longer than the buffer: cut, still closed, never past 4096 bytes.
  const std::string lines(5000, '\n');
  const char* out = convertss(lines.c_str());
  const size_t n = strlen(out);
  EXPECT_LT(n, sizeof sstempcnvss);
  EXPECT_STREQ(out + n - 3, " ) ");
  EXPECT_EQ(std::string(out, 6), " (  | ");
}

TEST(ApiFunctions, FilesAndCores) {
  TempDir dir;
  const std::string path = dir.File("present.bin");
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  fclose(f);
  EXPECT_EQ(FichierExistant(path.c_str()), 1);
  EXPECT_EQ(FichierExistant(dir.File("absent.bin").c_str()), 0);
  EXPECT_EQ(FichierExistant(nullptr), 0);
  EXPECT_GE(getNumCores(), 1);
}

}  // namespace
