// Scene files: the key-frame section in its versions (python-built fixtures),
// import, the shared records, hostile counts and the writer's round trip.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "foundation/globals.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scenefile_fixture.h"

namespace {

class SceneKeys : public SceneFileTest {
 protected:
  anim_class* record = nullptr;
  void SetUp() override {
    SceneFileTest::SetUp();
    memset(&q->Header, 0, sizeof q->Header);
    q->ImportFlag = 0;
    q->nbWorld = q->nbAdded = 0;
    q->AnimUpdated = 0;
    q->LoadFailed = 0;
    record = new anim_class();
    q->anim = record;
    SceneKeyCap = ANIM_SLOTS;
  }
  void TearDown() override {
    SceneFileTest::TearDown();
    AnimReleaseKeys(record);
    delete record;
    q->anim = nullptr;
    AnimReleaseKeys(&anim_container_by_default);
    AnimReleaseKeys(&anim_container_by_default_void);
    SceneKeyCap = ANIM_SLOTS;
  }
};

void ExpectVector(const CVector& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

// The record every fixture holds (see make_scene_files.py): two keys, two world
// objects and one added object; what a version lacks reads as its default.
void ExpectFixtureRecord(const anim_class* a, int version) {
  EXPECT_EQ(a->allocated, 1);
  EXPECT_EQ(a->key, 1);
  EXPECT_EQ(a->frame, 1);
  EXPECT_EQ(a->nbFrames, 1);
  EXPECT_EQ(a->speed, 20);
  EXPECT_EQ(a->tags[0], 0);
  EXPECT_EQ(a->tags[1], 1);
  EXPECT_EQ(a->tags[5000], version == 8 ? 1 : 0);
  ASSERT_NE(a->cameraKeys, nullptr);
  if (version != 1) {
    ExpectVector(a->startCamera, 1, 2, 3);
    ExpectVector(a->startDecal, 7, 8, 9);
    EXPECT_EQ(a->startZoom, 2.5f);
    ExpectVector(a->cameraKeys[1], 11, 0, 0);
    ExpectVector(a->targetKeys[0], 0, 20, 0);
    ExpectVector(a->decalKeys[1], 0, 0, 31);
    EXPECT_EQ(a->zoomKeys[1], 1.5f);
  } else {
    ExpectVector(a->startCamera, -1, -1, -1);  // left as it was
  }
  ExpectVector(a->startPosition[1], 1, 1, 0);
  ExpectVector(a->startRotation[1], 0, 1, 1);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k) {
      ExpectVector(a->positionKeys[i][k], (float)(i * 10 + k), 0.5f, 0);
      ExpectVector(a->rotationKeys[i][k], 0, 0, i + k * 0.25f);
      EXPECT_EQ(a->morphKeys[i][k], version >= 6 ? k + 1.5f : 0.0f);
    }
  ExpectVector(a->startPositionAdded[0], 5, 6, 7);
  for (int k = 0; k < 2; ++k) {
    ExpectVector(a->positionAddedKeys[0][k], (float)k, -1, 0);
    ExpectVector(a->rotationAddedKeys[0][k], 0.5f, 0, 0);
    const CQuaternion& r = a->quaternionKeys[0][k];
    if (version >= 3) {
      EXPECT_EQ(r.s, 0.5f);
      EXPECT_EQ(r.x, 0.25f * k);
      EXPECT_EQ(r.y, -0.5f);
      EXPECT_EQ(r.z, 0.75f);
    } else {
      EXPECT_EQ(r.s, 1.0f);
      EXPECT_EQ(r.x, 0.0f);
      EXPECT_EQ(r.y, 0.0f);
      EXPECT_EQ(r.z, 0.0f);
    }
    EXPECT_EQ(a->morphAddedKeys[0][k], version >= 6 ? 3.0f + k : 0.0f);
  }
  // Slots past the file's objects have arrays too.
  ASSERT_NE(a->positionKeys[ANIM_SLOTS - 1], nullptr);
  ASSERT_NE(a->quaternionKeys[ANIM_SLOTS - 1], nullptr);
}

TEST_F(SceneKeys, EveryVersionReadsTheSameRecord) {
  for (int version : {1, 3, 5, 6, 8}) {
    SCOPED_TRACE(version);
    record->startCamera.Init(-1, -1, -1);
    Bytes b = ReadFixture("scene/keys_v" + std::to_string(version) + ".qel");
    ASSERT_FALSE(b.empty());
    q->AnimUpdated = 0;
    EXPECT_FALSE(LoadImage(b));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(q->AnimUpdated, 1);
    EXPECT_EQ(q->anim, record);
    ExpectFixtureRecord(record, version);
    // The trailer behind the section is found.
    EXPECT_EQ(q->Textures[0].AverageColour, 0x10203040u);
  }
  // Read from disk as well.
  record->startCamera.Init(-1, -1, -1);
  EXPECT_FALSE(q->Load(FixturePath("scene/keys_v6.qel").c_str(), 0));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ExpectFixtureRecord(record, 6);
}

TEST_F(SceneKeys, SceneWithoutRecordGetsTheSharedOne) {
  q->anim = nullptr;
  anim_container_by_default.startCamera.Init(-1, -1, -1);
  anim_container_by_default.key = 77;
  Bytes b = ReadFixture("scene/keys_v8.qel");
  EXPECT_FALSE(LoadImage(b));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(q->anim, &anim_container_by_default);
  ExpectFixtureRecord(q->anim, 8);
  // Without a section the scene stays without a record.
  q->anim = nullptr;
  Bytes empty = ReadFixture("scene/empty_sections.qel");
  EXPECT_FALSE(LoadImage(empty));
  EXPECT_EQ(q->anim, nullptr);
}

TEST_F(SceneKeys, ImportKeepsTheScenesRecordFromVersionThree) {
  for (int version : {1, 3, 8}) {
    SCOPED_TRACE(version);
    AnimReleaseKeys(record);
    memset(record, 0, sizeof *record);
    record->key = 42;
    record->startCamera.Init(-1, -1, -1);
    q->ImportFlag = 1;
    Bytes b = ReadFixture("scene/keys_v" + std::to_string(version) + ".qel");
    EXPECT_FALSE(LoadImage(b));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    if (version >= 3) {
      EXPECT_EQ(record->key, 42);
      EXPECT_EQ(record->allocated, 0);
      EXPECT_EQ(anim_container_by_default_void.cameraKeys, nullptr);  // read and dropped
      EXPECT_EQ(anim_container_by_default_void.positionKeys[0], nullptr);
    } else {
      ExpectFixtureRecord(record, version);
    }
  }
}

TEST_F(SceneKeys, HostileCountsAreRefusedAndLeaveTheRecordCleared) {
  const Bytes v3 = ReadFixture("scene/keys_v3.qel");
  const Bytes v8 = ReadFixture("scene/keys_v8.qel");
  const size_t counts = 360 + 4 + 20;      // keyed flag, KEY, FRAME, NBFRAMES, SPEED
  const size_t objects = counts + 2048 + 4;  // past the TAG flags and "XXX"
  struct Row {
    const char* name;
    size_t at;  // int to change (0: none)
    int value;
    size_t cut;  // bytes kept (0: all)
    int cap;
    const char* why;
  } rows[] = {
      {"NBFRAMES 8192", counts - 8, 8192, 0, ANIM_SLOTS, "key count"},
      {"negative NBFRAMES", counts - 8, -1, 0, ANIM_SLOTS, "key count"},
      {"W 8193", objects, 8193, 0, ANIM_SLOTS, "object count"},
      {"negative A", objects + 4, -1, 0, ANIM_SLOTS, "object count"},
      {"W past the bytes", objects, 8192, 0, ANIM_SLOTS, "past the end"},
      {"NBFRAMES past the bytes", counts - 8, 8191, 0, ANIM_SLOTS, "past the end"},
      {"cut in the keys", 0, 0, 1000, ANIM_SLOTS, "past the end"},
      {"above the key cap", 0, 0, 0, 1, "more keys"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    record->allocated = 0;
    Bytes b = v3;
    if (r.at) PutInt(b, r.at, r.value);
    if (r.cut) b.resize(r.cut);
    SceneKeyCap = r.cap;
    EXPECT_FALSE(LoadImage(b));
    SceneKeyCap = ANIM_SLOTS;
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, "key-frame section"), nullptr) << q->LoadErrorText;
    EXPECT_NE(strstr(q->LoadErrorText, r.why), nullptr) << q->LoadErrorText;
    EXPECT_EQ(record->allocated, 0);
    EXPECT_EQ(record->cameraKeys, nullptr);
    EXPECT_EQ(record->positionKeys[0], nullptr);
    EXPECT_EQ(MyFILEBuffer, nullptr);
  }
  // A layout above 8, and a damaged chunk.
  Bytes b = v3;
  b[337] = 9;
  EXPECT_FALSE(LoadImage(b));
  EXPECT_NE(strstr(q->LoadErrorText, "key-frame section has an unknown layout"), nullptr) << q->LoadErrorText;
  b = v8;
  b[360 + 4 + 8 + 3] ^= 0x55;
  EXPECT_FALSE(LoadImage(b));
  EXPECT_NE(strstr(q->LoadErrorText, "key-frame section"), nullptr) << q->LoadErrorText;
  EXPECT_EQ(record->allocated, 0);
  // A raw chunk that ends inside the counts.
  b.assign(v8.begin(), v8.begin() + 360);
  b[350] = 1;
  b.insert(b.end(), {'A', 'N', 'M', 0, 20, 0, 0, 0, 20, 0, 0, 0});
  b.resize(b.size() + 20, 1);
  EXPECT_FALSE(LoadImage(b));
  EXPECT_NE(strstr(q->LoadErrorText, "key-frame section runs past the end of its chunk"), nullptr)
      << q->LoadErrorText;
  EXPECT_EQ(record->allocated, 0);
}

// A record of three keys for two world and two added objects.
void FillRecord(anim_class* a) {
  a->nbFrames = 2;
  a->key = 2;
  a->frame = 2;
  a->speed = 15;
  a->allocated = 1;
  a->tags[2] = 1;
  a->tags[8191] = 1;
  a->startCamera.Init(1, 2, 3);
  a->startZoom = 4;
  const int n = 3;
  a->zoomKeys = new float[n]();
  a->cameraKeys = new CVector[n]();
  a->targetKeys = new CVector[n]();
  a->decalKeys = new CVector[n]();
  for (int i = 0; i < ANIM_SLOTS; ++i) {
    a->positionKeys[i] = new CVector[n]();
    a->rotationKeys[i] = new CVector[n]();
    a->morphKeys[i] = new float[n]();
    a->positionAddedKeys[i] = new CVector[n]();
    a->rotationAddedKeys[i] = new CVector[n]();
    a->quaternionKeys[i] = new CQuaternion[n]();
    a->morphAddedKeys[i] = new float[n]();
  }
  for (int k = 0; k < n; ++k) {
    a->cameraKeys[k].Init((float)k, 1, 2);
    a->zoomKeys[k] = 0.25f * k;
    for (int i = 0; i < 2; ++i) {
      a->positionKeys[i][k].Init((float)i, (float)k, 3);
      a->morphKeys[i][k] = (float)(i + k);
      a->quaternionKeys[i][k].Init(1, 0.5f * i, (float)k, -1);
      a->morphAddedKeys[i][k] = 7.0f + k;
    }
  }
  a->startPositionAdded[1].Init(9, 8, 7);
}

TEST_F(SceneKeys, WrittenRecordReadsBack) {
  for (int options : {0, 0x4, 0x1000}) {
    SCOPED_TRACE(options);
    AnimReleaseKeys(record);
    memset(record, 0, sizeof *record);
    FillRecord(record);
    q->Header.KeysLayout = 8;
    q->Header.RawContainers = (options & 0x1000) ? 1 : 0;
    q->nbWorld = q->nbAdded = 2;
    SceneOutput out;
    SceneWriteKeys(q, &out, options);
    ASSERT_EQ(out.failed, 0);
    ASSERT_GT(out.length, 8u);
    EXPECT_EQ(memcmp(out.data, "ANM", 4), 0);
    if (options & 0x1000) {  // a raw chunk: both lengths equal
      int packed, unpacked;
      memcpy(&packed, out.data + 4, 4);
      memcpy(&unpacked, out.data + 8, 4);
      EXPECT_EQ(packed, unpacked);
    }
    anim_class* back = new anim_class();
    q->anim = back;
    SceneReader in;
    in.OpenMemory(out.data, (long long)out.length);
    SceneReadKeys(q, &in);
    ASSERT_FALSE(in.Failed()) << in.Error();
    EXPECT_EQ(in.Left(), 0);
    EXPECT_EQ(back->allocated, 1);
    EXPECT_EQ(back->nbFrames, 2);
    EXPECT_EQ(back->speed, 15);
    EXPECT_EQ(back->tags[8191], 1);
    EXPECT_EQ(back->startZoom, 4.0f);
    ExpectVector(back->cameraKeys[2], 2, 1, 2);
    EXPECT_EQ(back->zoomKeys[2], 0.5f);
    ExpectVector(back->positionKeys[1][2], 1, 2, 3);
    EXPECT_EQ(back->morphKeys[1][2], 3.0f);
    EXPECT_EQ(back->quaternionKeys[1][2].x, 0.5f);
    EXPECT_EQ(back->quaternionKeys[1][2].y, 2.0f);
    EXPECT_EQ(back->morphAddedKeys[1][1], 8.0f);
    ExpectVector(back->startPositionAdded[1], 9, 8, 7);
    AnimReleaseKeys(back);
    delete back;
    q->anim = record;
  }
}

TEST_F(SceneKeys, SaveWritesKeyFramesUnlessAskedNot) {
  TempDir dir;
  FillRecord(record);
  struct Row {
    int options;
    int layout;
  } rows[] = {{0, 8}, {0x200, 0}, {0x1000, 8}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.options);
    std::string path = dir.File("keys.qel");
    ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, r.options)) << q->SaveErrorText;
    Bytes b = ReadBytes(path);
    ASSERT_GT(b.size(), 360u);
    EXPECT_EQ(b[337], r.layout);
    anim_class* back = new anim_class();
    q->anim = back;
    EXPECT_FALSE(q->Load(path.c_str(), 0));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(back->allocated, r.layout ? 1 : 0);
    if (r.layout) {
      EXPECT_EQ(back->nbFrames, 2);
      ExpectVector(back->cameraKeys[1], 1, 1, 2);
    }
    AnimReleaseKeys(back);
    delete back;
    q->anim = record;
  }
  // A scene without an animation writes none.
  q->anim = nullptr;
  ASSERT_TRUE(q->Save(dir.File("none.qel").c_str(), false, 0, false, 0));
  EXPECT_EQ(ReadBytes(dir.File("none.qel"))[337], 0);
  q->anim = record;
}

// The settings and environment sections that follow the key frames, one
// python-built file per version.
TEST_F(SceneKeys, SettingsFixturesOfEveryVersion) {
  struct Row {
    int version;
    int meta, angle;
    float zoom;
    int mask, metaball;
    float second, multiX, multiY;
  } rows[] = {
      {1, 0, 100, 2.0f, 15, -3, -2.0f, -5.0f, 10.0f},
      {2, 0, 100, 2.0f, 3, -3, 0.25f, -5.0f, 10.0f},
      {3, 0, 0, 5.0f, 3, 50, 0.25f, 4.0f, 4.0f},  // marker 255 skips the angle; zoom 0.5 loads as 5.0
      {4, 1, 100, 1.0f, 3, 50, 0.25f, 4.0f, 4.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.version);
    q->MetaVegetation = 1 - r.meta;
    q->MetaballsPercent = -3;
    q->AmbientSecond.Init(-2.0f, -2.0f, -2.0f);
    VECTOR_MULTI.Init(-5.0f, -5.0f, -5.0f);
    Bytes b = ReadFixture("scene/settings_" + std::to_string(r.version) + ".qel");
    ASSERT_FALSE(b.empty());
    EXPECT_FALSE(LoadImage(b));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(q->MetaVegetation, r.meta);
    EXPECT_EQ(q->Focus, 5);
    EXPECT_EQ(q->CamXDep, r.angle);
    EXPECT_EQ(q->CamYDep, 200);
    EXPECT_EQ(q->CamZoom, r.zoom);
    EXPECT_EQ(q->GlowLevel, 9);
    EXPECT_EQ(q->GroupMasks[0], r.mask);
    EXPECT_EQ(q->MetaballsPercent, r.metaball);
    EXPECT_EQ(q->Ambient.r, 0.5f);
    EXPECT_EQ(q->AmbientSecond.g, r.second);
    EXPECT_EQ(VECTOR_MULTI.x, r.multiX);
    EXPECT_EQ(VECTOR_MULTI.y, r.multiY);
    EXPECT_EQ(q->Textures[0].AverageColour, 0x10203040u);
  }
}

}  // namespace
