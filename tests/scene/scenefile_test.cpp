// Scene files: the header record, the opening sections, the writer (known bytes,
// options, safe replacement) and the bounded reader (fixtures, hostile input).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scenefile_fixture.h"

namespace {

void AppendInt(Bytes& b, int v) {
  unsigned char p[4];
  memcpy(p, &v, 4);
  b.insert(b.end(), p, p + 4);
}

// Puts back every field these tests read or change.
void ResetScene(QEL* q) {
  memset(&q->Header, 0, sizeof q->Header);
  memset(q->Comment, 0, sizeof q->Comment);
  for (int k = 0; k < 4; ++k) {
    free(q->ScriptTexts[k]);
    q->ScriptTexts[k] = nullptr;
  }
  free(q->Thumbnail.Data);
  q->Thumbnail.Data = nullptr;
  q->Thumbnail.Size = 0;
  memset(q->ScriptParameters, 0, sizeof q->ScriptParameters);
  memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
  memset(q->AddedProps, 0, sizeof q->AddedProps);
  memset(q->Links, 0, sizeof q->Links);
  q->nbLinks = 0;
  q->nbWorld = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    q->Textures[s].Present = 0;
    q->Textures[s].AverageColour = 0;
  }
  q->ImportFlag = 0;
  q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = 0;
  q->RunScriptsMask = 0;
  q->HeightmapOption = q->TextureRawDataOption = 0;
  q->RepertoireQELTemporaire[0] = 0;
  q->saveProgress = nullptr;
  q->loadProgress = nullptr;
  q->LoadFailed = 0;
}

// The suite's scene, reset before each test.
class SceneFile : public SceneFileTest {
 protected:
  TempDir dir;
  void SetUp() override {
    SceneFileTest::SetUp();
    ResetScene(q);
  }
  void SetScript(int k, const char* text) {
    free(q->ScriptTexts[k]);
    q->ScriptTexts[k] = text ? strdup(text) : nullptr;
  }
};

// Opening sections of the fixture: comment "abc", script "x" (parameters 1 to
// 16, three empty texts), lighting modes, link 4 -> 7, 9 with value -5.
void ExpectOpeningB(const QEL* q, bool offsets) {
  EXPECT_STREQ(q->Comment, "abc");
  ASSERT_NE(q->ScriptTexts[0], nullptr);
  EXPECT_STREQ(q->ScriptTexts[0], "x");
  for (int k = 1; k < 4; ++k) {
    ASSERT_NE(q->ScriptTexts[k], nullptr);
    EXPECT_STREQ(q->ScriptTexts[k], "");
  }
  for (int k = 0; k < 16; ++k) EXPECT_EQ(q->ScriptParameters[k], k + 1);
  for (int i : {0, 1, 2, 1000, 2047}) EXPECT_EQ(q->WorldLightingMode[i], (i * 7) % 3) << i;
  EXPECT_EQ(q->WorldLightingMode[2048], 0);
  ASSERT_EQ(q->nbLinks, 1);
  const LinkRecord& l = q->Links[0];
  EXPECT_EQ(l.Parent, 4);
  ASSERT_EQ(l.nbChildren, 2);
  EXPECT_EQ(l.Children[0], 7);
  EXPECT_EQ(l.Children[1], 9);
  float want[6] = {1.5f, -2.0f, 3.25f, 0.5f, 8.0f, -0.125f};
  for (int c = 0; c < 2; ++c) {
    const CVector& o = l.Offsets[c];
    EXPECT_EQ(o.x, offsets ? want[3 * c] : 0.0f);
    EXPECT_EQ(o.y, offsets ? want[3 * c + 1] : 0.0f);
    EXPECT_EQ(o.z, offsets ? want[3 * c + 2] : 0.0f);
  }
  for (int i : {0, 1, 1023}) EXPECT_EQ(q->AddedProps[i], (i * 5 + 1) & 0xFF) << i;
}

unsigned FixtureColour(int i) { return 0x10203040u + (unsigned)i * 0x00010307u; }

TEST(SceneHeaderRecord, FieldsLieAtTheirOffsets) {
  SceneHeader h;
  memset(&h, 0, sizeof h);
  h.WorldLayout = 3;
  h.CameraLayout = 4;
  h.NurbsFlag = 1;
  h.SkinLayout = 2;
  h.LodFlag = 1;
  h.ReflectionFlag = 1;
  h.PropsLayout = 3;
  h.WorldKeysFlag = 1;
  h.ShadowMethod = -2;
  h.InsideFilesLayout = 2;
  h.TextureOptions = 0x11;
  unsigned char b[SCENE_HEADER_SIZE];
  SceneHeaderToBytes(&h, b);
  struct {
    int at;
    int value;
  } rows[] = {{260, 3}, {292, 4}, {294, 1}, {312, 2}, {314, 1}, {315, 1}, {328, 3},
              {344, 1}, {354, 0xFE}, {355, 0xFF}, {356, 2}, {358, 0x11}, {359, 0}};
  for (auto& r : rows) EXPECT_EQ(b[r.at], r.value) << "offset " << r.at;
}

TEST(SceneHeaderRecord, ShortImageKeepsLaterFields) {
  SceneHeader written;
  memset(&written, 0x5A, sizeof written);
  unsigned char b[SCENE_HEADER_SIZE];
  SceneHeaderToBytes(&written, b);
  // Field starts in file order: a field starting before the end is read.
  std::vector<int> starts = {0, 4};
  for (int at = 260; at <= 320; at += 4) starts.push_back(at);
  for (int at = 324; at <= 359; ++at)
    if (at != 355 && at != 357) starts.push_back(at);
  starts.push_back(SCENE_HEADER_SIZE);
  for (int size : {200, 262, 359, 360}) {
    SceneHeader h;
    memset(&h, 0x11, sizeof h);
    SetQELTemporaryFile((char*)b, size);
    QEL::ReadHeader(&h, nullptr);
    EXPECT_EQ(MyFILEBuffer, (char*)b + size);
    const unsigned char* got = reinterpret_cast<const unsigned char*>(&h);
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
      bool read = starts[k] < size;
      for (int i = starts[k]; i < starts[k + 1]; ++i)
        if ((got[i] == 0x5A) != (read && i < size)) {
          ADD_FAILURE() << "size " << size << " byte " << i;
          break;
        }
    }
  }
  MyFILEBuffer = nullptr;
}

TEST_F(SceneFile, EmptyFixtureLoadsAndItsVariants) {
  const Bytes a = ReadFixture("scene/empty_sections.qel");
  ASSERT_EQ(a.size(), 2160u);
  struct Row {
    const char* name;
    size_t cut;  // bytes kept (0: all)
    int mark;
    int runScripts;
    int import;
    unsigned options;
    bool result;
    int shadow;
    bool colours;
  } rows[] = {
      {"plain", 0, 1992, 0, 0, 0, false, 2, true},
      {"mark 1991", 0, 1991, 0, 0, 0, false, 2, false},
      {"run scripts", 0, 1992, 15, 0, 0, false, 2, true},
      {"run scripts, import", 0, 1992, 15, 1, 0, false, 7, true},
      {"option 0x4000", 0, 1992, 0, 0, 0x4000, false, 2, true},
      {"cut after header", 360, 1992, 0, 0, 0, false, 2, false},
      {"option 0x8000", 0, 1992, 0, 0, 0x8000, true, 2, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetScene(q);
    q->shadowsMethod = 7;
    q->RunScriptsMask = 3;
    q->ImportFlag = r.import;
    strcpy(q->Comment, "old");
    q->Textures[2].AverageColour = 0xABCDEF01u;
    Bytes b = a;
    PutInt(b, 360, r.mark);
    b[340] = (unsigned char)r.runScripts;
    if (r.cut) b.resize(r.cut);
    EXPECT_EQ(LoadImage(b, r.options | (r.options & 0x4000 ? 0 : 0)), r.result);
    EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(MyFILEBuffer, nullptr);
    EXPECT_EQ(q->shadowsMethod, r.options & 0x4000 ? 2 : r.shadow);
    EXPECT_EQ(q->RunScriptsMask, r.import ? 3 : r.runScripts);
    EXPECT_STREQ(q->Comment, r.import ? "old" : "");
    EXPECT_EQ(q->Textures[2].AverageColour, r.colours ? FixtureColour(2) : 0xABCDEF01u);
    if (!r.result) {
      EXPECT_EQ(q->TextureRawDataOption, 1);
      EXPECT_EQ(q->HeightmapOption, 1);
    }
  }
}

TEST_F(SceneFile, LoadResetsBaseColourSwitchesAndVegetationShadows) {
  const Bytes a = ReadFixture("scene/empty_sections.qel");
  struct Row {
    const char* name;
    unsigned options;
    bool damaged;       // a comment cut short
    int vegetalBefore;  // the scene's vegetation shadow setting
    int vegetalAfter;
    bool grey;       // base colour reset to 0.3
    bool secondary;  // marked secondary
    bool closed;     // read to the end: visible-set switch off, walk depth 2
  } rows[] = {
      {"plain, setting 1", 0, false, 1, 9, true, false, true},
      {"setting 0", 0, false, 0, 9, true, false, true},
      {"setting 666 kept", 0, false, 666, 666, true, false, true},
      {"setting 2 kept", 0, false, 2, 2, true, false, true},
      {"option 0x8 keeps the base colour", 0x8, false, 1, 9, false, false, true},
      {"option 0x2000", 0x2000, false, 1, 9, true, true, true},
      {"early end", 0x8000, false, 1, 9, true, false, false},
      {"damaged: the scene as it was", 0x2000, true, 1, 1, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetScene(q);
    q->VegetalFullShadowMaps = r.vegetalBefore;
    q->BaseColor.Init(0.5f, 0.25f, 0.125f, 0.75f);
    q->LoadedAsSecondary = 0;
    q->PVSOn = 1;
    q->PVSWalkDepth = 7;
    Bytes b = a;
    b[334] = 9;
    if (r.damaged) {
      b[336] = 1;
      b.resize(SCENE_HEADER_SIZE + 10);
    }
    LoadImage(b, r.options);
    EXPECT_EQ(q->LoadFailed, r.damaged ? 1 : 0) << q->LoadErrorText;
    EXPECT_EQ(q->VegetalFullShadowMaps, r.vegetalAfter);
    const CRGBA want = r.grey ? CRGBA{0.3f, 0.3f, 0.3f, 0.75f} : CRGBA{0.5f, 0.25f, 0.125f, 0.75f};
    EXPECT_EQ(q->BaseColor.r, want.r);
    EXPECT_EQ(q->BaseColor.g, want.g);
    EXPECT_EQ(q->BaseColor.b, want.b);
    EXPECT_EQ(q->BaseColor.a, want.a);
    EXPECT_EQ(q->LoadedAsSecondary, r.secondary ? 1 : 0);
    EXPECT_EQ(q->PVSOn, r.closed ? 0 : 1);
    EXPECT_EQ(q->PVSWalkDepth, r.closed ? 2 : 7);
  }
  q->LoadedAsSecondary = 0;
}

TEST(SceneFileDefaults, NewSceneSettingsValues) {
  QEL* fresh = new QEL;
  EXPECT_EQ(fresh->MetaballsPercent, 27);
  EXPECT_EQ(fresh->MetaballsPotential, 35);
  EXPECT_EQ(fresh->MetaVegetation, 1);
  EXPECT_EQ(fresh->Focus, -1);
  EXPECT_EQ(fresh->FocusOld, -1);
  EXPECT_EQ(fresh->CamXDep, 0);
  EXPECT_EQ(fresh->CamYDep, -512);
  EXPECT_EQ(fresh->CamZoom, 500000.0f);
  delete fresh;
}

TEST_F(SceneFile, LoadResetsPerLoadTables) {
  Bytes a = ReadFixture("scene/empty_sections.qel");
  for (int import = 0; import <= 1; ++import) {
    SCOPED_TRACE(import);
    ResetScene(q);
    q->ImportFlag = import;
    q->TextureUnpacked[7] = 1;
    q->TextureUpdates[9].TextureChanged = q->TextureUpdates[9].BumpChanged = 1;
    q->SecondaryScenes.Add(nullptr);
    q->AddedAnimated[100] = 0;
    q->AddedVisible[3] = q->WorldVisible[4] = 0;
    q->AddedOnlyShadows[5] = q->WorldOnlyShadows[6] = 1;
    q->GroupMasks[2] = 1;
    q->LightPenumbra[1000] = 0.5f;
    q->IgnoreTextureKeywords = 1;
    q->shadowMappingPrecision = 2;
    q->drawMethodStatic = 1;
    q->placementRotation.Init(0, 90, 0);
    q->placementTranslation.Init(1, 2, 3);
    q->placementMatrix.m[13] = 5.0f;
    EXPECT_FALSE(LoadImage(a));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(q->TextureUnpacked[7], 0);
    EXPECT_EQ(q->TextureUpdates[9].TextureChanged, 0);
    EXPECT_EQ(q->TextureUpdates[9].BumpChanged, 0);
    EXPECT_EQ(q->SecondaryScenes.Count(), 0);
    EXPECT_EQ(q->AddedAnimated[100], 1);
    EXPECT_EQ(q->AddedVisible[3], 1);
    EXPECT_EQ(q->WorldVisible[4], 1);
    EXPECT_EQ(q->AddedOnlyShadows[5], 0);
    EXPECT_EQ(q->WorldOnlyShadows[6], 0);
    EXPECT_EQ(q->GroupMasks[2], 15);
    EXPECT_EQ(q->LightPenumbra[1000], import ? 0.5f : 0.042f);  // an import keeps the fall-offs
    EXPECT_EQ(q->IgnoreTextureKeywords, 0);
    EXPECT_EQ(q->shadowMappingPrecision, 0);
    EXPECT_EQ(q->drawMethodStatic, -1);
    EXPECT_EQ(q->placementRotation.y, 0.0f);
    EXPECT_EQ(q->placementTranslation.z, 0.0f);
    CMatrix id;
    id.Id();
    EXPECT_EQ(memcmp(&q->placementMatrix, &id, sizeof id), 0);
  }
  // Option 0x20000 keeps the fall-offs too.
  ResetScene(q);
  q->LightPenumbra[1000] = 0.5f;
  EXPECT_FALSE(LoadImage(a, 0x20000));
  EXPECT_EQ(q->LightPenumbra[1000], 0.5f);
  // Raw pixels swapped out stay out while the scene keeps its textures; a file
  // with textures brings its pixels into memory.
  q->RawDataInMemory = 0;
  EXPECT_FALSE(LoadImage(a));
  EXPECT_EQ(q->RawDataInMemory, 0);
  Bytes textured = ReadFixture("scene/tex_raw.qel");
  LoadImage(textured, 0x10000);
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_EQ(q->RawDataInMemory, 1);
}

TEST_F(SceneFile, ImportGivesTrailerColoursAfterTheSceneTextures) {
  Bytes b = ReadFixture("scene/empty_sections.qel");
  q->ImportFlag = 1;
  q->Textures[4].Present = 1;  // texture offset 5
  q->Textures[3].AverageColour = 1;
  EXPECT_FALSE(LoadImage(b));
  EXPECT_EQ(q->Textures[3].AverageColour, 1u);
  EXPECT_EQ(q->Textures[5].AverageColour, FixtureColour(0));
  EXPECT_EQ(q->Textures[447].AverageColour, FixtureColour(442));
  q->Textures[4].Present = 0;
}

TEST_F(SceneFile, OpeningSectionsFromFileAndImage) {
  Bytes b = ReadFixture("scene/opening_sections.qel");
  ASSERT_FALSE(b.empty());
  EXPECT_FALSE(q->Load(FixturePath("scene/opening_sections.qel").c_str(), 0));
  EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ExpectOpeningB(q, true);
  EXPECT_EQ(q->RunScriptsMask, 15);
  EXPECT_EQ(q->shadowsMethod, 1);
  ResetScene(q);
  EXPECT_FALSE(LoadImage(b));
  EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ExpectOpeningB(q, true);
  // Loading again gives the same scene.
  EXPECT_FALSE(LoadImage(b));
  ExpectOpeningB(q, true);
}

TEST_F(SceneFile, LinkLayoutOneHasNoOffsetsAndKeepsTheValue) {
  q->Links[0].IsWorld = 33;
  EXPECT_FALSE(q->Load(FixturePath("scene/opening_links1.qel").c_str(), 0));
  EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ExpectOpeningB(q, false);
}

TEST_F(SceneFile, ImportKeepsCommentAndScriptsButTakesModesAndLinks) {
  strcpy(q->Comment, "mine");
  SetScript(0, "mine");
  q->ImportFlag = 1;
  q->shadowsMethod = 3;
  Bytes b = ReadFixture("scene/opening_sections.qel");
  EXPECT_FALSE(LoadImage(b));
  EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_STREQ(q->Comment, "mine");
  EXPECT_STREQ(q->ScriptTexts[0], "mine");
  EXPECT_EQ(q->shadowsMethod, 3);
  EXPECT_EQ(q->WorldLightingMode[1], 1);
  EXPECT_EQ(q->nbLinks, 1);
}

// The header of the empty fixture with a script block of the given layout.
Bytes ScriptFile(int layout, const std::string& script) {
  Bytes b = ReadFixture("scene/empty_sections.qel");
  b.resize(SCENE_HEADER_SIZE);
  b[338] = (unsigned char)layout;
  if (layout <= 3) {
    size_t size = layout == 1 ? 8192 : 131072;
    Bytes text(size, 0);
    memcpy(text.data(), script.data(), script.size());
    b.insert(b.end(), text.begin(), text.end());
  } else {
    AppendInt(b, (int)script.size() + 1);
    b.insert(b.end(), script.begin(), script.end());
    b.push_back(0);
  }
  if (layout >= 3)
    for (int k = 0; k < 16; ++k) AppendInt(b, 100 + k);
  if (layout == 5)
    for (const char* t : {"one", "", "three"}) {
      AppendInt(b, *t ? (int)strlen(t) + 1 : 0);
      b.insert(b.end(), t, t + strlen(t) + (*t ? 1 : 0));
    }
  return b;
}

TEST_F(SceneFile, ScriptLayouts) {
  for (int layout = 1; layout <= 5; ++layout) {
    SCOPED_TRACE(layout);
    for (int k = 0; k < 4; ++k) SetScript(k, "before");
    for (int k = 0; k < 16; ++k) q->ScriptParameters[k] = -1;
    Bytes b = ScriptFile(layout, "void OPEN() { }");
    EXPECT_FALSE(LoadImage(b));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_STREQ(q->ScriptTexts[0], "void OPEN() { }");
    EXPECT_STREQ(q->ScriptTexts[1], layout == 5 ? "one" : "");
    EXPECT_STREQ(q->ScriptTexts[2], "");
    EXPECT_STREQ(q->ScriptTexts[3], layout == 5 ? "three" : "");
    EXPECT_EQ(q->ScriptParameters[15], layout >= 3 ? 115 : -1);
  }
}

TEST_F(SceneFile, DamagedOrRefusedFilesStopWithAMessage) {
  const Bytes good = ReadFixture("scene/opening_sections.qel");
  const size_t script = 360 + 4096;
  const size_t links = script + 4 + 2 + 64 + 12 + 2048;
  struct Row {
    const char* name;
    size_t cut;
    size_t at;
    int width;  // 1 byte or 4 bytes
    int value;
    const char* section;
    int thumbnail;  // 1: the header announces a thumbnail
  } rows[] = {
      {"cut in comment", 2000, 0, 0, 0, "comment", 0},
      {"cut in scripts", script + 30, 0, 0, 0, "script block", 0},
      {"cut in modes", script + 100, 0, 0, 0, "lighting-mode table", 0},
      {"cut in links", links + 20, 0, 0, 0, "link list", 0},
      {"cut in shapes", links + 44 + 10, 0, 0, 0, "physics-shape table", 0},
      {"script length", 0, script, 4, SCENE_SCRIPT_BUFFER + 1, "script block", 0},
      {"script length past end", 0, script, 4, 9000, "script block", 0},
      {"negative script length", 0, script, 4, -2, "script block", 0},
      {"script layout 6", 0, 338, 1, 6, "script block", 0},
      {"link count", 0, links, 4, 257, "link list", 0},
      {"negative link count", 0, links, 4, -1, "link list", 0},
      {"child count", 0, links + 8, 1, 33, "link list", 0},
      {"link layout 3", 0, 351, 1, 3, "link list", 0},
      {"thumbnail size", 0, script, 4, 0x7FFFFFF0, "thumbnail", 1},
      {"negative thumbnail size", 0, script, 4, -1, "thumbnail", 1},
      {"key frames", 0, 337, 1, 8, "key-frame section", 0},
      {"settings layout 5", 0, 292, 1, 5, "settings section", 0},
      {"world objects", 0, 260, 4, 3, "world-object section", 0},
      {"textures", 0, 276, 4, 2, "texture section", 0},
      {"stored files", 0, 356, 1, 2, "stored-file list", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetScene(q);
    strcpy(q->Comment, "old");
    SetScript(0, "old");
    Bytes b = good;
    if (r.cut) b.resize(r.cut);
    if (r.width == 1) b[r.at] = (unsigned char)r.value;
    if (r.width == 4) PutInt(b, r.at, r.value);
    if (r.thumbnail) b[339] = 1;
    EXPECT_FALSE(LoadImage(b));
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, r.section), nullptr) << q->LoadErrorText;
    EXPECT_EQ(MyFILEBuffer, nullptr);
    EXPECT_EQ(q->nbLinks, 0);
    EXPECT_EQ(q->Thumbnail.Data, nullptr);
    // A damaged or refused file leaves the scene as it was.
    EXPECT_STREQ(q->Comment, "old");
    EXPECT_STREQ(q->ScriptTexts[0], "old");
  }
}

TEST(SceneFileNames, TrunkKeepsTheLastName) {
  struct {
    const char* path;
    const char* name;
  } rows[] = {{"a/b\\c.qel", "c.qel"}, {"/x", "/x"}, {"", ""}, {"plain.qel", "plain.qel"},
              {"a/b/", ""}, {"\\\\x", "x"}};
  for (auto& r : rows) {
    EXPECT_STREQ(TRUNK(r.path), r.name) << r.path;
    EXPECT_STREQ(TRUNK2(r.path), r.name) << r.path;
  }
  EXPECT_EQ(TRUNK("q"), temp_trunc_str);
  EXPECT_EQ(TRUNK2("q"), temp_trunc_str2);
}

TEST_F(SceneFile, ImageReadsStopAtTheImageEnd) {
  char image[10];
  for (int i = 0; i < 10; ++i) image[i] = (char)('a' + i);
  SetQELTemporaryFile(image, 10);
  EXPECT_EQ(Myfopen("any.qel", "rb"), nullptr);
  char got[16];
  memset(got, '-', sizeof got);
  EXPECT_EQ(Myfread(got, 2, 2, nullptr), 4);
  EXPECT_EQ(std::string(got, 4), "abcd");
  memset(got, '-', sizeof got);
  EXPECT_EQ(Myfread(got, 4, 2, nullptr), 6);  // cut by the end: the bytes there are
  EXPECT_EQ(std::string(got, 8), "efghij--");
  memset(got, '-', sizeof got);
  EXPECT_EQ(Myfread(got, 1, 1, nullptr), 1975);
  EXPECT_EQ(got[0], '-');
  Myfclose(nullptr);
  EXPECT_EQ(MyFILEBuffer, nullptr);
  // From a file: fread's item count.
  std::string path = dir.File("ten.bin");
  WriteBytes(path, Bytes(image, image + 10));
  FILE* f = Myfopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Myfread(got, 4, 3, f), 2);
  Myfclose(f);
}

TEST_F(SceneFile, UnreadablePathLeavesTheScene) {
  strcpy(q->Comment, "kept");
  EXPECT_FALSE(q->Load(dir.File("missing.qel").c_str(), 0));
  EXPECT_EQ(q->LoadFailed, 1);
  EXPECT_STREQ(q->Comment, "kept");
}

// Settings (version s) and environment (version e) after the empty fixture's header.
Bytes SettingsFile(int s, int e, unsigned char angleMarker, unsigned char glowMarker, float zoom) {
  Bytes b = ReadFixture("scene/empty_sections.qel");
  b.resize(SCENE_HEADER_SIZE);
  b[292] = (unsigned char)s;
  b[330] = (unsigned char)e;
  auto f = [&](float v) {
    int bits;
    memcpy(&bits, &v, 4);
    AppendInt(b, bits);
  };
  if (s) {
    for (int v : {5, 6, 1, 1, 0}) AppendInt(b, v);
    b.push_back(angleMarker);
    AppendInt(b, 100);
    b.push_back(0);
    AppendInt(b, 200);
    b.push_back(0);
    f(zoom);
    b.push_back(glowMarker);
    AppendInt(b, 9);
    for (int v : {1, 11, 12, 13, 14}) AppendInt(b, v);
    b.insert(b.end(), {1, 1, 1, 1});
    if (s >= 2)
      for (int v : {3, 3, 3, 3, 4}) AppendInt(b, v);
    if (s >= 3)
      for (int v : {50, 60}) AppendInt(b, v);
  }
  if (e) {
    for (int k = 0; k < 4; ++k) f(0.5f);
    if (e >= 2)
      for (int k = 0; k < 4; ++k) f(0.25f);
    for (int k = 0; k < 8; ++k) f(1.0f);
    for (int k = 0; k < 3; ++k) f(-1.0f);
    if (e == 3)
      for (int k = 0; k < 3; ++k) f(4.0f);
  }
  return b;
}

TEST_F(SceneFile, SettingsAndEnvironmentVersions) {
  struct Row {
    int s, e;
    unsigned char angleMarker, glowMarker;
    float zoom;
    int import;
    unsigned options;
    int meta, angle, glow;
    float wantZoom;
    int mask, metaball;
    float ambient, second, multiY, multiX;
  } rows[] = {
      {3, 3, 0, 1, 2.0f, 0, 0, 0, 100, 9, 2.0f, 3, 50, 0.5f, 0.25f, 4.0f, 4.0f},
      {4, 3, 0, 1, 2.0f, 0, 0, 1, 100, 9, 2.0f, 3, 50, 0.5f, 0.25f, 4.0f, 4.0f},
      {3, 3, 255, 0, 0.5f, 0, 0, 0, 0, -7, 5.0f, 3, 50, 0.5f, 0.25f, 4.0f, 4.0f},
      {3, 3, 0, 1, 1.0f, 0, 0, 0, 100, 9, 1.0f, 3, 50, 0.5f, 0.25f, 4.0f, 4.0f},
      {1, 1, 0, 1, 2.0f, 0, 0, 0, 100, 9, 2.0f, 15, -3, 0.5f, -2.0f, 10.0f, -5.0f},
      {2, 2, 0, 1, 2.0f, 0, 0, 0, 100, 9, 2.0f, 3, -3, 0.5f, 0.25f, 10.0f, -5.0f},
      {3, 3, 0, 1, 2.0f, 0, 0x8, 0, 100, 9, 2.0f, 3, 50, -2.0f, -2.0f, 4.0f, 4.0f},
      {4, 3, 0, 1, 0.5f, 1, 0, 1, 0, -7, 5.0f, 15, -3, -2.0f, -2.0f, -5.0f, -5.0f},
      {0, 0, 0, 1, 2.0f, 0, 0, 0, 0, -7, 0.0f, 15, -3, -2.0f, -2.0f, -5.0f, -5.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.s << " " << r.e << " options " << r.options << " import " << r.import);
    ResetScene(q);
    q->ImportFlag = r.import;
    q->MetaVegetation = 1 - r.meta;
    q->GlowLevel = -7;
    q->MetaballsPercent = -3;
    q->Ambient.Init(-2.0f, -2.0f, -2.0f);
    q->AmbientSecond.Init(-2.0f, -2.0f, -2.0f);
    VECTOR_MULTI.Init(-5.0f, -5.0f, -5.0f);
    Bytes b = SettingsFile(r.s, r.e, r.angleMarker, r.glowMarker, r.zoom);
    EXPECT_FALSE(LoadImage(b, r.options));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(q->MetaVegetation, r.meta);
    EXPECT_EQ(q->CamXDep, r.angle);
    EXPECT_EQ(q->GlowLevel, r.glow);
    EXPECT_EQ(q->CamZoom, r.wantZoom);
    EXPECT_EQ(q->GroupMasks[0], r.mask);
    EXPECT_EQ(q->MetaballsPercent, r.metaball);
    EXPECT_EQ(q->Ambient.r, r.ambient);
    EXPECT_EQ(q->AmbientSecond.g, r.second);
    EXPECT_EQ(VECTOR_MULTI.y, r.multiY);
    EXPECT_EQ(VECTOR_MULTI.x, r.multiX);
    // A cut section is damaged.
    b.resize(b.size() - 1);
    if (r.s || r.e) {
      EXPECT_FALSE(LoadImage(b, r.options));
      EXPECT_EQ(q->LoadFailed, 1);
      EXPECT_NE(strstr(q->LoadErrorText, r.e ? "environment section" : "settings section"), nullptr);
    }
  }
}

TEST_F(SceneFile, RendererTakesTheAmbientColour) {
  struct Row {
    int e;
    unsigned options;
    int import;
    float want;  // the renderer's ambient red afterwards
  } rows[] = {{3, 0, 0, 0.5f}, {0, 0, 0, -2.0f}, {3, 0x8, 0, 9.0f}, {3, 0, 1, 9.0f}};
  C3DAPIBASE* api = new C3DAPIBASE();
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "environment " << r.e << " options " << r.options << " import " << r.import);
    ResetScene(q);
    q->Renderer = api;
    q->ImportFlag = r.import;
    q->Ambient.Init(-2.0f, -2.0f, -2.0f);
    api->SetAmbient(9.0f, 9.0f, 9.0f);
    Bytes b = SettingsFile(3, r.e, 0, 1, 2.0f);
    EXPECT_FALSE(LoadImage(b, r.options | 0x400));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(api->ambient[0], r.want);
  }
  q->Renderer = nullptr;
  delete api;
}

// The scene the writer fixture was made from.
void FillWrittenScene(QEL* q) {
  strcpy(q->Comment, "abc");
  free(q->ScriptTexts[0]);
  free(q->ScriptTexts[1]);
  free(q->ScriptTexts[3]);
  q->ScriptTexts[0] = strdup("x");
  q->ScriptTexts[1] = strdup("");
  q->ScriptTexts[3] = strdup("yz");
  for (int k = 0; k < 16; ++k) q->ScriptParameters[k] = k + 1;
  q->Thumbnail.Data = (unsigned char*)malloc(5);
  memcpy(q->Thumbnail.Data, "\x89PNG", 5);
  q->Thumbnail.Size = 5;
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    q->WorldLightingMode[i] = (unsigned char)((i * 7) % 3);
    q->AddedProps[i] = (unsigned char)((i * 5 + 1) & 0xFF);
  }
  CVector a, b;
  a.Init(1.5f, -2.0f, 3.25f);
  b.Init(0.5f, 8.0f, -0.125f);
  ASSERT_EQ(q->setlink(4, 7, a), 0);
  ASSERT_EQ(q->setlink(4, 9, b), 0);
  q->Links[0].IsWorld = -5;
  q->shadowsMethod = 3;
  q->RunScriptsMask = 15;
  q->HeightmapOption = 1;
  FillKnownSettings(q);
}

TEST_F(SceneFile, WriterMatchesTheKnownBytes) {
  FillWrittenScene(q);
  std::string path = dir.File("written.qel");
  ExpectSavedAsKnown(q, path, "scene/written_opening.qel");
  if (HasFatalFailure()) return;
  // Read back into an emptied scene.
  ResetScene(q);
  EXPECT_FALSE(q->Load(path.c_str(), 0));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_STREQ(q->Comment, "abc");
  EXPECT_STREQ(q->ScriptTexts[0], "x");
  EXPECT_STREQ(q->ScriptTexts[3], "yz");
  ASSERT_EQ(q->Thumbnail.Size, 5);
  EXPECT_EQ(memcmp(q->Thumbnail.Data, "\x89PNG", 5), 0);
  EXPECT_EQ(q->Links[0].Offsets[1].z, -0.125f);
  EXPECT_EQ(q->Links[0].IsWorld, -5);
  EXPECT_EQ(q->HeightmapOption, 1);
  EXPECT_EQ(q->CamYDep, -512);
  EXPECT_EQ(q->CamZoom, 7.5f);
  EXPECT_EQ(q->GroupMasks[3], 1);
  EXPECT_EQ(q->MetaballsPotential, 35);
  EXPECT_EQ(q->FourthColor.a, 0.25f);
  EXPECT_EQ(q->DayLightVector.y, -0.25f);
}

TEST_F(SceneFile, WriterOptionsAndOpeningText) {
  struct Row {
    int options;
    int packing;
    const char* third;
    int lightingModes;
    int raw;
    int storage;
  } rows[] = {
      {0, 0, "", 2, 0, 2},          {0x40, 3, "PACK!", 2, 0, 2},   {0x80, 4, "PACK32!", 2, 0, 2},
      {0xC0, 4, "PACK!", 2, 0, 2},  {0x400, 0, "", 0, 0, 2},       {0x1000, 0, "", 2, 1, 2},
      {0x20, 0, "", 2, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.options);
    std::string path = dir.File("options.qel");
    ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, r.options)) << q->SaveErrorText;
    Bytes b = ReadBytes(path);
    ASSERT_GE(b.size(), 360u);
    EXPECT_EQ(memcmp(b.data(), "QEL", 4), 0);
    std::string text = std::string("Velmora scene file\r\nBinary data follows, do not edit\r\n") + r.third + "\r\n";
    EXPECT_EQ(std::string((const char*)&b[4]), text);
    for (size_t i = 4 + text.size(); i < 260; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[332], r.packing);
    EXPECT_EQ(b[348], r.lightingModes);
    EXPECT_EQ(b[350], r.raw);
    EXPECT_EQ(GetInt(b, 320), r.storage);
    // Opening-sections edge values of an empty scene.
    EXPECT_EQ(GetInt(b, 272), 1);
    EXPECT_EQ(b[315], 1);
    EXPECT_EQ(b[325], 1);
    EXPECT_EQ(b[328], 3);
    EXPECT_EQ(b[338], 0);
    EXPECT_EQ(b[351], 2);
    EXPECT_EQ(b[359], 0);
    EXPECT_EQ(GetInt(b, (int)b.size() - 4), (int)0xFF707070);
    EXPECT_FALSE(q->Load(path.c_str(), 0));
    EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  }
}

std::vector<float> progress;
void RecordProgress(float f) { progress.push_back(f); }

TEST_F(SceneFile, SaveProgressArrivesInOrder) {
  progress.clear();
  q->saveProgress = RecordProgress;
  ASSERT_TRUE(q->Save(dir.File("p.qel").c_str(), false, 0, false, 0));
  std::vector<float> want = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.85f, 1.0f};
  EXPECT_EQ(progress, want);
}

TEST_F(SceneFile, FailedSaveKeepsTheOldFile) {
  std::string path = dir.File("scene.qel");
  const Bytes old = ReadFixture("scene/opening_sections.qel");
  WriteBytes(path, old);
  // A full disk.
  FillWrittenScene(q);
  WithFileSizeLimit(4096, [&] { EXPECT_FALSE(q->Save(path.c_str(), false, 0, false, 0)); });
  EXPECT_NE(q->SaveErrorText[0], 0);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(dir.Files().size(), 1u);  // no temporary file left
  // A missing folder.
  EXPECT_FALSE(q->Save(dir.File("none/scene.qel").c_str(), false, 0, false, 0));
}

TEST_F(SceneFile, BackupHoldsThePreviousFile) {
  TempDir backups;
  snprintf(q->RepertoireQELTemporaire, sizeof q->RepertoireQELTemporaire, "%s", backups.path.c_str());
  std::string path = dir.File("scene.qel");
  const Bytes old = ReadFixture("scene/opening_sections.qel");
  WriteBytes(path, old);
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0));
  EXPECT_EQ(ReadBytes(backups.File("temporary_backup.qel")), old);
  // A new name leaves the older backup alone.
  ASSERT_TRUE(q->Save(dir.File("new.qel").c_str(), false, 0, false, 0));
  EXPECT_EQ(ReadBytes(backups.File("temporary_backup.qel")), old);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// What the writer stores of a scene stands for the whole scene: a failed load
// must leave the scene saving to the bytes it saved to before.
TEST_F(SceneFile, FailedLoadsLeaveTheSceneAsItWas) {
  // World and added objects, with an opening, stored files and lights of their own.
  EXPECT_FALSE(q->Load(FixturePath("scene/objects_full.qel").c_str(), 0x400));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_GT(q->nbWorld, 0);
  ASSERT_GT(q->nbAdded, 0);
  FillWrittenScene(q);
  ASSERT_EQ(q->SavingInsideFile("notes.txt", "stored", 6), 1);
  q->nbLights = 2;
  q->LightCopies[1].Range = 12.5f;
  const std::string a = dir.File("a.qel"), b = dir.File("b.qel");
  ASSERT_TRUE(q->Save(a.c_str(), false, 0, false, 0)) << q->SaveErrorText;
  EXPECT_FALSE(q->Load(a.c_str(), 0x400));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_TRUE(q->Save(b.c_str(), false, 0, false, 0));
  const Bytes want = ReadBytes(b);  // the scene as loaded
  int refused = 0;
  for (size_t cut = 0; cut < want.size(); cut += want.size() / 40 + 1) {
    SCOPED_TRACE(cut);
    Bytes part(want.begin(), want.begin() + (long)cut);
    LoadImage(part, 0x400);
    if (!q->LoadFailed) continue;  // a file may end before its trailer
    ++refused;
    EXPECT_STREQ(q->SceneName, a.c_str());
    ASSERT_TRUE(q->Save(b.c_str(), false, 0, false, 0));
    EXPECT_EQ(ReadBytes(b), want);
  }
  EXPECT_GE(refused, 38);
  q->ResetWorldObjectsAnd(0);  // the suite's scene without the objects
}

// The sample as the editor saved it (samples/welcome_cube.drive): the four
// scripts, world object 0 a cube of side 3 at the origin, the camera above the
// grid, 20 away.
TEST_F(SceneFile, WelcomeSampleHoldsFourScriptsAndACube) {
  std::string path = std::string(VELMORA_FIXTURES) + "/../../samples/welcome.qel";
  std::unique_ptr<QEL> own(new QEL);
  QEL* s = own.get();
  EXPECT_FALSE(s->Load(path.c_str(), 0));
  ASSERT_EQ(s->LoadFailed, 0) << s->LoadErrorText;
  EXPECT_STREQ(s->Comment, "Welcome scene of the Velmora viewer.");
  ASSERT_EQ(s->Header.ScriptLayout, 5);
  const char* starts[4] = {"// Welcome to Velmora.", "// Second page: a module.", "// Third page: notes.",
                           "// Fourth page."};
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(s->ScriptTexts[k], nullptr);
    EXPECT_EQ(strncmp(s->ScriptTexts[k], starts[k], strlen(starts[k])), 0) << s->ScriptTexts[k];
  }
  EXPECT_NE(strstr(s->ScriptTexts[0], "setObjectRotation(0, 0.0, angle, 0.0);"), nullptr);
  EXPECT_EQ(s->ScriptParameters[15], 15);
  ASSERT_EQ(s->nbWorld, 1);
  const CObject3D* cube = s->World[0];
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->nVertices, 24);  // four corners a face
  EXPECT_EQ(cube->nFaces, 12);
  for (int v = 0; v < cube->nVertices; ++v)
    for (float c : {cube->Vertices[v].Stok.x, cube->Vertices[v].Stok.y, cube->Vertices[v].Stok.z})
      EXPECT_FLOAT_EQ(fabsf(c), 1.5f) << v;
  EXPECT_FLOAT_EQ(cube->Coo.Norme(), 0);
  EXPECT_EQ(s->CamXDep, 512);
  EXPECT_EQ(s->CamYDep, -320);
  EXPECT_EQ(s->CamZoom, 20.0f);
  for (int i = 0; i < 100000 && s->ProcessDeferredTextures(); ++i) usleep(1000);
  s->CleanWorld = s->QELFields::CleanAdded = s->CleanLights = s->CleanVegetals = 1;
  s->CleanTextures = s->CleanInsideFiles = s->CleanLightmapData = 1;
  s->Clean();
}

}  // namespace
