// Scene files: the light table in layouts 1 to 5 (python-built fixtures), its
// reader options, import and capacity; the world-object key section in both
// chunk forms, records naming no object, and mismatched vertex counts.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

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

class SceneLights : public SceneFileTest {
 protected:
  void SetUp() override {
    SceneFileTest::SetUp();
    memset(&q->Header, 0, sizeof q->Header);
    q->ImportFlag = 0;
    q->nbLights = 0;
    q->LoadFailed = 0;
    q->Renderer = nullptr;
  }
  void TearDown() override {
    SceneFileTest::TearDown();
    q->Renderer = nullptr;
  }
};

// What the fixtures hold, by layout: light 0 stores range 3.5, shadow 0,
// fall-off 0.125 and lodlight 3; light 1 range 20, shadow 1, 0.25 and 0.
TEST_F(SceneLights, EveryLayoutWithItsDefaults) {
  struct Row {
    int layout;
    float range0;
    int shadow0;
    float falloff0, falloff1;
    int lod0, lod1;
  } rows[] = {
      {1, 12.0f, 1, 0.042f, 0.042f, 1, 1}, {2, 3.5f, 1, 0.042f, 0.042f, 1, 1},
      {3, 3.5f, 0, 0.042f, 0.042f, 1, 1},  {4, 3.5f, 0, 0.125f, 0.25f, 1, 1},
      {5, 3.5f, 0, 0.125f, 0.25f, 3, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.layout);
    q->LightPenumbra[5] = 9.0f;
    Bytes b = ReadFixture("scene/lights_" + std::to_string(r.layout) + ".qel");
    ASSERT_FALSE(b.empty());
    EXPECT_FALSE(LoadImage(b));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ASSERT_EQ(q->nbLights, 2);
    const SceneLight& l0 = q->LightCopies[0];
    EXPECT_EQ(l0.Position.z, 3.0f);
    EXPECT_EQ(l0.Color[1], 0.25f);
    EXPECT_EQ(l0.Attenuation, 0.75f);
    EXPECT_EQ(l0.Range, r.range0);
    EXPECT_EQ(l0.Shadow, r.shadow0);
    EXPECT_EQ(q->LightCopies[1].Range, r.layout == 1 ? 12.0f : 20.0f);
    EXPECT_EQ(q->LightCopies[1].Shadow, 1);
    EXPECT_EQ(q->LightPenumbra[0], r.falloff0);
    EXPECT_EQ(q->LightPenumbra[1], r.falloff1);
    EXPECT_EQ(q->LightPenumbra[5], 0.042f);  // the load's reset
    EXPECT_EQ(q->lodlight[0], r.lod0);
    EXPECT_EQ(q->lodlight[1], r.lod1);
    EXPECT_EQ(q->Textures[0].AverageColour, 0x10203040u);  // the trailer behind it
  }
  // A layout above 5 reads as 3.
  Bytes b = ReadFixture("scene/lights_3.qel");
  b[268] = 9;
  EXPECT_FALSE(LoadImage(b));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_EQ(q->LightCopies[0].Shadow, 0);
  EXPECT_EQ(q->Textures[0].AverageColour, 0x10203040u);
}

TEST_F(SceneLights, RendererGetsPointLightsSwitchedOff) {
  C3DAPIBASE* api = new C3DAPIBASE();
  q->Renderer = api;
  const Bytes b = ReadFixture("scene/lights_5.qel");
  // The section alone, behind the header.
  auto read = [&](unsigned options) {
    q->Header.LightsLayout = 5;
    SceneReader in;
    in.OpenMemory(b.data() + 360, (long long)b.size() - 360);
    const int first = q->ImportFlag ? q->nbLights : 0;
    SceneReadLights(q, &in, options);
    EXPECT_FALSE(in.Failed()) << in.Error();
    EXPECT_EQ(in.Left(), 8 + 448 * 4);  // the trailer
    SceneLightsToRenderer(q, first, options);
  };
  read(0);
  EXPECT_EQ(q->nbLights, 2);
  EXPECT_EQ(api->lightCount, 2);
  EXPECT_EQ(api->lights[0].pos[1], 2.0f);
  EXPECT_EQ(api->lights[0].range, 3.5f);
  EXPECT_EQ(api->lights[0].shadow, 0);
  EXPECT_EQ(api->lights[1].color[0], 1.0f);
  EXPECT_EQ(api->lights[1].enabled, 0);
  EXPECT_EQ(api->lights[1].directional, 0);
  // Import: a scene holding 3 lights ends with 5.
  q->ImportFlag = 1;
  q->nbLights = 3;
  read(0);
  EXPECT_EQ(q->nbLights, 5);
  EXPECT_EQ(api->lightCount, 5);
  EXPECT_EQ(q->LightCopies[4].Range, 20.0f);
  EXPECT_EQ(q->lodlight[3], 3);
  EXPECT_EQ(api->lights[3].attenuation, 0.75f);
  q->Renderer = nullptr;
  delete api;
}

// A damaged file leaves the renderer the lights the scene had.
TEST_F(SceneLights, DamagedFileKeepsTheRenderersLights) {
  C3DAPIBASE* api = new C3DAPIBASE();
  q->Renderer = api;
  Bytes good = ReadFixture("scene/lights_5.qel");
  EXPECT_FALSE(LoadImage(good));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(api->lightCount, 2);
  Bytes other = ReadFixture("scene/lights_4.qel");
  other.resize(364 + 20);  // cut inside its first light
  EXPECT_FALSE(LoadImage(other));
  EXPECT_EQ(q->LoadFailed, 1);
  EXPECT_EQ(q->nbLights, 2);
  EXPECT_EQ(api->lightCount, 2);
  EXPECT_EQ(api->lights[0].range, 3.5f);
  EXPECT_EQ(q->LightCopies[1].Range, 20.0f);
  q->Renderer = nullptr;
  delete api;
}

TEST_F(SceneLights, ReaderOptionsAndCapacity) {
  const Bytes good = ReadFixture("scene/lights_4.qel");
  // 0x20000: consumed, the scene keeps its lights.
  q->nbLights = 7;
  q->LightCopies[0].Range = -1.0f;
  Bytes b = good;
  EXPECT_FALSE(LoadImage(b, 0x20000));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_EQ(q->nbLights, 7);
  EXPECT_EQ(q->LightCopies[0].Range, -1.0f);
  EXPECT_EQ(q->Textures[0].AverageColour, 0x10203040u);
  // 0x2000: the scene's own copies only.
  C3DAPIBASE* api = new C3DAPIBASE();
  q->Renderer = api;
  api->lightCount = 0;
  api->lights[0].range = -3.0f;
  q->Header.LightsLayout = 4;
  SceneReader in;
  in.OpenMemory(good.data() + 360, (long long)good.size() - 360);
  SceneReadLights(q, &in, 0x2000);
  SceneLightsToRenderer(q, 0, 0x2000);
  EXPECT_FALSE(in.Failed()) << in.Error();
  EXPECT_EQ(q->nbLights, 2);
  EXPECT_EQ(q->LightCopies[0].Range, 3.5f);
  EXPECT_EQ(api->lightCount, 0);
  EXPECT_EQ(api->lights[0].range, -3.0f);
  q->Renderer = nullptr;
  delete api;
  // Counts that do not fit.
  struct Row {
    const char* name;
    int count;
    int import, before;
    const char* why;
  } rows[] = {
      {"1025 lights", 1025, 0, 0, "light count"},
      {"negative count", -1, 0, 0, "light count"},
      {"count past the bytes", 100, 0, 0, "past the end"},
      {"import past the table", 2, 1, 1023, "room"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    b = good;
    memcpy(&b[360], &r.count, 4);
    q->ImportFlag = r.import;
    q->nbLights = r.before;
    EXPECT_FALSE(LoadImage(b));
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, "light table"), nullptr) << q->LoadErrorText;
    EXPECT_NE(strstr(q->LoadErrorText, r.why), nullptr) << q->LoadErrorText;
    EXPECT_EQ(q->nbLights, r.before);
  }
}

TEST_F(SceneLights, WrittenLightsReadBack) {
  TempDir dir;
  q->nbLights = 2;
  for (int i = 0; i < 2; ++i) {
    SceneLight& l = q->LightCopies[i];
    l.Position.Init(1.0f + i, 2, 3);
    l.Color[0] = 0.5f;
    l.Color[1] = 0.25f * i;
    l.Color[2] = 1;
    l.Attenuation = 0.75f;
    l.Range = 8.0f + i;
    l.Shadow = i;
    q->LightPenumbra[i] = 0.5f + i;
    q->lodlight[i] = 4 - i;
  }
  std::string path = dir.File("lights.qel");
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0)) << q->SaveErrorText;
  Bytes b = ReadBytes(path);
  int layout;
  memcpy(&layout, &b[268], 4);
  EXPECT_EQ(layout, 5);
  q->nbLights = 0;
  memset(q->LightCopies, 0, 2 * sizeof(SceneLight));
  EXPECT_FALSE(q->Load(path.c_str(), 0));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(q->nbLights, 2);
  EXPECT_EQ(q->LightCopies[1].Position.x, 2.0f);
  EXPECT_EQ(q->LightCopies[1].Color[1], 0.25f);
  EXPECT_EQ(q->LightCopies[1].Range, 9.0f);
  EXPECT_EQ(q->LightCopies[1].Shadow, 1);
  EXPECT_EQ(q->LightPenumbra[1], 1.5f);
  EXPECT_EQ(q->lodlight[0], 4);
  // A texture bank holds no light table.
  q->nbLights = 2;
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0x1)) << q->SaveErrorText;
  b = ReadBytes(path);
  memcpy(&layout, &b[268], 4);
  EXPECT_EQ(layout, 0);
}

// World-object keys ---------------------------------------------------------------

// A triangle world object in slot `slot` (vertices at the origin).
CObject3D* Triangle() {
  CObject3D* o = new CObject3D();
  o->Init(3, 1);
  o->Faces[0].v0 = 0;
  o->Faces[0].v1 = 1;
  o->Faces[0].v2 = 2;
  return o;
}

class WorldKeys : public SceneLights {
 protected:
  void SetUp() override {
    SceneLights::SetUp();
    q->World[0] = Triangle();
    q->nbWorld = 1;
  }
  void TearDown() override {
    q->World[0]->Free();
    delete q->World[0];
    q->World[0] = nullptr;
    q->nbWorld = 0;
    SceneLights::TearDown();
  }
  // Reads a section's bytes with the world-object layout given.
  bool Read(const Bytes& b, int worldLayout, int base = 0, std::string* error = nullptr) {
    q->Header.WorldKeysFlag = 1;
    q->Header.WorldLayout = worldLayout;
    SceneReader in;
    in.OpenMemory(b.data(), (long long)b.size());
    SceneReadWorldKeys(q, &in, base);
    if (error) *error = in.Error();
    return !in.Failed() && in.Left() == 0;
  }
};

float Length(const CVector& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(WorldKeys, BothChunkFormsGiveKeysWithTheirOwnNormals) {
  struct Row {
    const char* fixture;
    int layout;
  } rows[] = {{"scene/world_keys_one_chunk.bin", 2}, {"scene/world_keys_per_object.bin", 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fixture);
    CObject3D* o = q->World[0];
    Bytes b = ReadFixture(r.fixture);
    ASSERT_FALSE(b.empty());
    ASSERT_TRUE(Read(b, r.layout));
    ASSERT_EQ(o->nKeys, 2);
    // Key 0 lies in the plane z = 0, key 1 in y = 0; positions of key 0 stay.
    EXPECT_EQ(o->Keys[1][1].Stok.z, 1.0f);
    EXPECT_EQ(o->Vertices[1].Stok.x, 1.0f);
    EXPECT_EQ(o->Vertices[2].Stok.y, 1.0f);
    for (int v = 0; v < 3; ++v) {
      EXPECT_NEAR(fabsf(o->Keys[0][v].Norm.z), 1.0f, 1e-6f) << v;
      EXPECT_NEAR(fabsf(o->Keys[1][v].Norm.y), 1.0f, 1e-6f) << v;
      EXPECT_NEAR(Length(o->Vertices[v].Norm), 1.0f, 1e-6f);
      EXPECT_NEAR(fabsf(o->Vertices[v].Norm.z), 1.0f, 1e-6f);
    }
  }
}

TEST_F(WorldKeys, RecordsNamingNoObjectAreSkippedAndMismatchesRefused) {
  // Import: index 0 of the file names object base + 0, absent here: both
  // records are passed over and the section still ends where it should.
  for (int layout : {2, 3}) {
    SCOPED_TRACE(layout);
    Bytes b = ReadFixture(layout == 2 ? "scene/world_keys_one_chunk.bin" : "scene/world_keys_per_object.bin");
    ASSERT_TRUE(Read(b, layout, 1));
    EXPECT_EQ(q->World[0]->nKeys, 0);
    // An object of four vertices refuses the three-vertex record.
    CObject3D* four = new CObject3D();
    four->Init(4, 1);
    CObject3D* three = q->World[0];
    q->World[0] = four;
    std::string error;
    EXPECT_FALSE(Read(b, layout, 0, &error));
    EXPECT_NE(error.find("vertex count differs"), std::string::npos) << error;
    EXPECT_EQ(four->nKeys, 0);
    q->World[0] = three;
    four->Free();
    delete four;
  }
  // A chunk cut short, and a one-chunk section without its closing -1.
  Bytes b = ReadFixture("scene/world_keys_per_object.bin");
  b.resize(b.size() - 10);
  EXPECT_FALSE(Read(b, 3));
  Bytes empty = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(Read(empty, 2));  // an empty chunk holds nothing
}

TEST_F(WorldKeys, WrittenKeysReadBack) {
  CObject3D* o = q->World[0];
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[3]();
    for (int v = 0; v < 3; ++v) o->Keys[k][v].Stok.Init((float)(v == 1), (float)(v == 2) * (1 - k), (float)(v == 2) * k);
  }
  for (int layout : {2, 3}) {
    for (int options : {0, 0x1000}) {
      SCOPED_TRACE(testing::Message() << layout << " " << options);
      q->Header.WorldKeysFlag = 1;
      q->Header.WorldLayout = layout;
      q->Header.RawContainers = (options & 0x1000) ? 1 : 0;
      SceneOutput out;
      SceneWriteWorldKeys(q, &out, options);
      Bytes b(out.data, out.data + out.length);
      ASSERT_TRUE(Read(b, layout));
      ASSERT_EQ(o->nKeys, 2);
      EXPECT_EQ(o->Keys[1][2].Stok.z, 1.0f);
      EXPECT_EQ(o->Keys[0][2].Stok.y, 1.0f);
      EXPECT_NEAR(fabsf(o->Keys[1][0].Norm.y), 1.0f, 1e-6f);
    }
  }
}

TEST_F(WorldKeys, SavedSceneKeepsTheKeys) {
  TempDir dir;
  CObject3D* o = q->World[0];
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[3]();
    for (int v = 0; v < 3; ++v) o->Keys[k][v].Stok.Init((float)(v == 1) * (k + 1), (float)(v == 2), 0);
  }
  for (int options : {0, 0x100, 0x1000}) {
    SCOPED_TRACE(options);
    std::string path = dir.File("keys.qel");
    ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, options)) << q->SaveErrorText;
    EXPECT_EQ(ReadBytes(path)[344], 1);
    EXPECT_FALSE(q->Load(path.c_str(), 0));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ASSERT_EQ(q->nbWorld, 1);
    o = q->World[0];
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->nKeys, 2);
    EXPECT_EQ(o->Keys[1][1].Stok.x, 2.0f);
    EXPECT_EQ(o->Vertices[1].Stok.x, 1.0f);  // key 0's positions
  }
}

}  // namespace
