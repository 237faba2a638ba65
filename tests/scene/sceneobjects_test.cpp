// Scene files: world objects, added objects and L.O.D. meshes in every stored
// form (known bytes made with python struct, zlib and numpy), import offsets,
// the writer's forms and its 32-bit fallback, packed scenes saved again, and
// damaged or hostile files.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "../support/test_rng.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scenefile_fixture.h"

namespace {

const char kWorldName[] = "W0123456789012345678901234567890123456789012345678901234567890123456789";

unsigned char Prop(int i) { return (unsigned char)((i * 5 + 1) & 0xFF); }

// Packed positions rebuilt by numpy float32: label -> vertex -> x, y, z.
struct Rebuilt {
  std::vector<std::string> labels;
  std::vector<CVector> points;
  CVector Get(const std::string& label, int i) const {
    for (size_t k = 0; k < labels.size(); ++k)
      if (labels[k] == label + std::to_string(i)) return points[k];
    ADD_FAILURE() << "no rebuilt position " << label << i;
    return CVector{0, 0, 0};
  }
};

Rebuilt ReadRebuilt() {
  Bytes b = ReadFixture("scene/objects_positions.txt");
  std::string text(b.begin(), b.end());
  Rebuilt r;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    char label[16];
    int i;
    unsigned x, y, z;
    if (sscanf(text.substr(at, end - at).c_str(), "%15s %d %x %x %x", label, &i, &x, &y, &z) == 5) {
      CVector p;
      memcpy(&p.x, &x, 4);
      memcpy(&p.y, &y, 4);
      memcpy(&p.z, &z, 4);
      r.labels.push_back(std::string(label) + std::to_string(i));
      r.points.push_back(p);
    }
    at = end + 1;
  }
  return r;
}

void ExpectVector(const CVector& got, float x, float y, float z, const char* what) {
  EXPECT_EQ(got.x, x) << what;
  EXPECT_EQ(got.y, y) << what;
  EXPECT_EQ(got.z, z) << what;
}
void ExpectVector(const CVector& got, const CVector& want, const char* what) { ExpectVector(got, want.x, want.y, want.z, what); }

// The suite's scene, emptied before each test.
class SceneObjects : public SceneFileTest {
 protected:
  TempDir dir;
  static void TearDownTestSuite() {
    if (shared) SceneDropObjects(shared, 0, 0);
    SceneFileTest::TearDownTestSuite();
  }
  void SetUp() override {
    SceneFileTest::SetUp();
    SceneDropObjects(q, 0, 0);
    memset(&q->Header, 0, sizeof q->Header);
    memset(q->AddedProps, 0, sizeof q->AddedProps);
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    for (int s = 0; s < SCENE_SLOTS; ++s) q->Textures[s].Present = 0;
    q->ImportFlag = 0;
    q->DontLoadTextures = 0;
    q->Renderer = nullptr;
    q->LoadFailed = 0;
    q->Comment[0] = 0;
    q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = 0;
  }
  void TearDown() override {
    SceneFileTest::TearDown();
    SceneDropObjects(q, 0, 0);
    for (int s = 0; s < SCENE_SLOTS; ++s) q->Textures[s].Present = 0;
    q->ImportFlag = 0;
  }
  // The fixture from disk, or from a memory image of it.
  void LoadFixture(const char* name, bool image, unsigned options = 0) {
    Bytes b = ReadFixture(std::string("scene/") + name);
    ASSERT_FALSE(b.empty()) << name;
    if (image) {
      LoadImage(b, options);
    } else {
      std::string path = dir.File(name);
      WriteBytes(path, b);
      q->Load(path.c_str(), options);
    }
  }
};

// ---- Fixture C: every form ----------------------------------------------------

struct FormRow {
  const char* file;
  bool packed;
  bool raw;
  int tag;  // what the world face's stored tag 9 reads back as
};

const FormRow kForms[] = {
    {"objects_raw.qel", false, true, 0},
    {"objects_full_rawchunks.qel", false, false, 9},
    {"objects_full.qel", false, false, 9},
    {"objects_pack16.qel", true, false, 1},
    {"objects_pack32.qel", true, false, 1},
};

void ExpectWorld(const QEL* q, const FormRow& r, const Rebuilt& rebuilt) {
  ASSERT_EQ(q->nbWorld, 1);
  const CObject3D* w = q->World[0];
  ASSERT_NE(w, nullptr);
  if (r.packed) {
    EXPECT_EQ(strlen(w->Name), 64u);
    EXPECT_EQ(strncmp(w->Name, kWorldName, 64), 0);
    for (int i = 64; i < OBJECT_NAME_SIZE; ++i) EXPECT_EQ(w->Name[i], 0) << i;
  } else {
    EXPECT_STREQ(w->Name, kWorldName);
  }
  ASSERT_EQ(w->nVertices, 3);
  ASSERT_EQ(w->nFaces, 1);
  EXPECT_EQ(w->Smooth, r.raw ? 0 : 1);  // scene word 1027
  EXPECT_EQ(w->SceneID, r.raw ? 0 : 3);
  EXPECT_EQ(w->NurbsLevel, r.raw ? 0 : 2);
  ExpectVector(w->Coo, 10, 20, 30, "position");
  ExpectVector(w->Rot, 0, 90, 0, "rotation");
  EXPECT_EQ(w->ReflectBuild, 1);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(w->Params[i], i * 0.5f) << i;
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(w->ReflectionNb[p], r.raw ? 0 : p + 1) << p;
    EXPECT_EQ(w->ReflectionStep[p], r.raw ? 0.0f : 0.25f * (p + 1)) << p;
  }
  EXPECT_EQ(w->nPlanes, 2);
  EXPECT_EQ(w->Status, 2);
  EXPECT_EQ(w->Exclusion, 0);  // stored 1; the post-load steps clear it
  EXPECT_EQ(w->InView, 1);     // and mark every object in view
  const float exact[3][3] = {{0.0f, 1.5f, -1.0f}, {2.0f, 1.5f, 4.0f}, {0.7f, 1.5f, 0.3f}};
  const float uv[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
  for (int i = 0; i < 3; ++i) {
    if (r.packed)
      ExpectVector(w->Vertices[i].Stok, rebuilt.Get("world", i), "packed world vertex");
    else
      ExpectVector(w->Vertices[i].Stok, exact[i][0], exact[i][1], exact[i][2], "world vertex");
    EXPECT_EQ(w->Vertices[i].Map.x, uv[i][0]);
    EXPECT_EQ(w->Vertices[i].Map.y, uv[i][1]);
  }
  if (r.packed) {
    EXPECT_EQ(w->Vertices[0].Stok.y, 1.5f) << "a flat axis reads back its value";
  }
  const CFace& f = w->Faces[0];
  EXPECT_EQ(f.v0, 0);
  EXPECT_EQ(f.v1, 1);
  EXPECT_EQ(f.v2, 2);
  EXPECT_EQ(f.nT, 2);
  EXPECT_EQ(f.nT2, r.raw ? 4 : 0);
  EXPECT_EQ(f.ref, 1);
  EXPECT_EQ(f.flags, 5);
  EXPECT_EQ(f.tag, r.tag);
  EXPECT_EQ(f.v[0], &w->Vertices[0]) << "face pointers set";
  EXPECT_GT(w->Radius, 0.0f);
}

void ExpectAdded(const QEL* q, const FormRow& r, const Rebuilt& rebuilt) {
  ASSERT_EQ(q->nbAdded, 3);
  const CObject3D* a = q->Added[0];
  EXPECT_EQ(a->InView, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->Name, "Added A");
  EXPECT_EQ(a->Status2, 10);
  ASSERT_EQ(a->nVertices, 3);
  ASSERT_EQ(a->nFaces, 1);
  EXPECT_EQ(a->SceneID, r.raw ? 0 : 2);
  ExpectVector(a->Coo, 1, 2, 3, "added position");
  ExpectVector(a->Rot, 0, 0, 45, "added rotation");
  EXPECT_EQ(a->Status, 4);
  EXPECT_EQ(a->Env, r.raw ? 0 : 1);
  ASSERT_NE(a->AnimString, nullptr);
  EXPECT_STREQ(a->AnimString, "DRAWLAST");
  EXPECT_EQ(q->AddedPlacements[0][0], nullptr);
  EXPECT_EQ(q->AddedPlacements[0][2], nullptr);
  ASSERT_NE(q->AddedPlacements[0][1], nullptr);
  ASSERT_NE(q->AddedPlacements[0][3], nullptr);
  ExpectVector(q->AddedPlacements[0][1]->Scaling, 2, 2, 2, "placement 1 scaling");
  ExpectVector(q->AddedPlacements[0][3]->Position, -1, 0, 5, "placement 3 position");
  ExpectVector(q->AddedPlacements[0][3]->Rotation, 0, 180, 0, "placement 3 rotation");
  ASSERT_EQ(a->nKeys, 2);
  const float keys[2][3][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 0, 1}, {3, 0, 1}, {0, 1, 1}}};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) {
      if (r.packed)
        ExpectVector(a->Keys[k][i].Stok, rebuilt.Get(k ? "key1" : "key0", i), "packed key");
      else
        ExpectVector(a->Keys[k][i].Stok, keys[k][i][0], keys[k][i][1], keys[k][i][2], "key");
    }
  for (int i = 0; i < 3; ++i) ExpectVector(a->Vertices[i].Stok, a->Keys[0][i].Stok, "positions are key 0's");
  EXPECT_EQ(a->Vertices[2].Map.y, 1.0f);
  const CFace& f = a->Faces[0];
  EXPECT_EQ(f.v2, 2);
  EXPECT_EQ(f.nT, -1) << "texture 65535 reads back as the same 16 bits";
  EXPECT_EQ(f.nT2, 3);
  EXPECT_EQ(f.ref, r.raw ? 0 : 2);

  const CObject3D* b = q->Added[1];
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->Name, "Added B");
  EXPECT_EQ(b->Status2, 2);
  EXPECT_EQ(b->nKeys, 0);
  if (r.raw) {
    EXPECT_EQ(b->AnimString, nullptr) << "the raw form's empty text is no text";
  } else {
    ASSERT_NE(b->AnimString, nullptr);
    EXPECT_STREQ(b->AnimString, "");
  }
  for (int s = 0; s < 4; ++s) EXPECT_EQ(q->AddedPlacements[1][s], nullptr);
  const float plain[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
  for (int i = 0; i < 3; ++i) {
    if (r.packed)
      ExpectVector(b->Vertices[i].Stok, rebuilt.Get("plain", i), "packed plain vertex");
    else
      ExpectVector(b->Vertices[i].Stok, plain[i][0], plain[i][1], plain[i][2], "plain vertex");
  }
  EXPECT_EQ(b->Faces[0].v0, 2);
  EXPECT_EQ(b->Faces[0].nT, 1);
  EXPECT_EQ(q->Added[2]->SceneID, r.raw ? 0 : 1);
  EXPECT_EQ(q->Added[2]->Faces[0].nT, 0);

  // The L.O.D. mesh of object 1 and the physics-shape table.
  const CObject3D* lod = b->child;
  ASSERT_NE(lod, nullptr);
  ASSERT_EQ(lod->nVertices, 3);
  ASSERT_EQ(lod->nFaces, 1);
  ExpectVector(lod->Vertices[1].Stok, 2, 0, 0, "L.O.D. vertex");
  EXPECT_EQ(lod->Faces[0].v1, 2);
  EXPECT_EQ(lod->Faces[0].nT, 6);
  EXPECT_EQ(q->Added[0]->child, nullptr);
  for (int i : {0, 1, 2, 1023}) EXPECT_EQ(q->AddedProps[i], Prop(i)) << i;
}

TEST_F(SceneObjects, EveryFormOfTheKnownFileLoads) {
  const Rebuilt rebuilt = ReadRebuilt();
  ASSERT_EQ(rebuilt.points.size(), 12u);
  for (const FormRow& r : kForms)
    for (bool image : {false, true}) {
      SCOPED_TRACE(std::string(r.file) + (image ? " (image)" : " (file)"));
      LoadFixture(r.file, image);
      ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
      ExpectWorld(q, r, rebuilt);
      ExpectAdded(q, r, rebuilt);
    }
}

// Fields of the records that neither the file nor the steps after reading set
// are blank, whatever the memory held before: records from reused memory are
// poisoned first (and new memory is filled with a pattern under ASan).
void Poison(int nv, int nf) {
  for (int k = 0; k < 8; ++k) {
    CVertex* v = new CVertex[nv];
    CFace* f = new CFace[nf];
    memset((void*)v, 0xA5, sizeof(CVertex) * nv);
    memset((void*)f, 0xA5, sizeof(CFace) * nf);
    delete[] v;
    delete[] f;
  }
}

void ExpectBlankFields(const CObject3D* o, const char* what) {
  for (int i = 0; i < o->nVertices; ++i) {
    SCOPED_TRACE(testing::Message() << what << " vertex " << i);
    const CVertex& v = o->Vertices[i];
    ExpectVector(v.Stok0, 0, 0, 0, "Stok0");
    EXPECT_EQ(v.Diffuse.r, 0.0f);
    EXPECT_EQ(v.Diffuse.a, 0.0f);
    EXPECT_EQ(v.Map2.x, 0.0f);
    EXPECT_EQ(v.Map2.y, 0.0f);
    EXPECT_EQ(v.flags, 0);
    EXPECT_EQ(v.Group, 0);
  }
  for (int i = 0; i < o->nFaces; ++i) {
    SCOPED_TRACE(testing::Message() << what << " face " << i);
    const CFace& f = o->Faces[i];
    EXPECT_EQ(f.f01, 0);
    EXPECT_EQ(f.f20, 0);
    EXPECT_EQ(f.mp0.x, 0.0f);
    EXPECT_EQ(f.mp2.y, 0.0f);
    EXPECT_EQ(f.Cell, 0);
    EXPECT_EQ(f.nL, 0);
    EXPECT_EQ(f.nLV, 0);
    EXPECT_EQ(f.tag2, 0);
    EXPECT_EQ(f.shadow, 0);
    EXPECT_EQ(f.shadow2, 0);
    EXPECT_EQ(f.tag3, 0);
  }
}

TEST_F(SceneObjects, FieldsTheFileDoesNotHoldReadBlank) {
  for (const FormRow& r : kForms) {
    SCOPED_TRACE(r.file);
    SceneDropObjects(q, 0, 0);
    Poison(3, 1);
    LoadFixture(r.file, true);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ExpectBlankFields(q->World[0], "world");
    for (int i = 0; i < q->nbAdded; ++i) ExpectBlankFields(q->Added[i], "added");
  }
  // A section that stops at a face naming no vertex leaves its last object
  // with blank records until the load drops it.
  Bytes b = ReadFixture("scene/objects_raw.qel");
  const size_t kWorldCount = 452;
  PutInt(b, kWorldCount + 4 + 304 + 60 + 8, 3);  // the face's third corner
  SceneReader in;
  in.OpenMemory(b.data() + kWorldCount, (long long)(b.size() - kWorldCount));
  SceneDropObjects(q, 0, 0);
  memset(&q->Header, 0, sizeof q->Header);  // the raw form
  q->Header.WorldLayout = 2;
  Poison(3, 1);
  SceneReadWorldObjects(q, &in, 0, 0);
  EXPECT_TRUE(in.Failed());
  ASSERT_EQ(q->nbWorld, 1);
  const CObject3D* w = q->World[0];
  ASSERT_EQ(w->nFaces, 1);
  ExpectBlankFields(w, "stopped");
  EXPECT_EQ(w->Faces[0].v0, 0);
  EXPECT_EQ(w->Vertices[2].Stok.x, 0.0f);
  SceneDropObjects(q, 0, 0);
}

// ---- Import ----------------------------------------------------------------------

TEST_F(SceneObjects, ImportShiftsTexturesAndObjectIndices) {
  struct Row {
    const char* file;
    int dontLoad;
    unsigned options;
    short world, added, added2;  // texture numbers of the first faces read
  };
  const Row rows[] = {
      {"objects_pack16.qel", 0, 0, 7, 4, 8},
      {"objects_pack16.qel", 1, 0, 0, 0, 0},
      {"objects_pack16.qel", 1, 0x40000, 2, -1, 3},
      {"objects_raw.qel", 0, 0, 7, 4, 8},
      {"objects_raw.qel", 0, 0x40000, 7, 4, 3},
      {"objects_raw.qel", 1, 0, 0, 0, 0},
      {"objects_raw.qel", 1, 0x40000, 2, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.file) + " dont_load_textures " + std::to_string(r.dontLoad) + " options " +
                 std::to_string(r.options));
    // Texture slots 0 to 4 in use, one world and ten added objects.
    for (int s = 0; s < 5; ++s) q->Textures[s].Present = 1;
    q->World[0] = new CObject3D;
    q->nbWorld = 1;
    for (int i = 0; i < 10; ++i) q->Added[i] = new CObject3D;
    q->nbAdded = 10;
    memset(q->AddedProps, 77, sizeof q->AddedProps);
    q->ImportFlag = 1;
    q->DontLoadTextures = r.dontLoad;
    LoadFixture(r.file, true, r.options);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ASSERT_EQ(q->nbWorld, 2);
    ASSERT_EQ(q->nbAdded, 13);
    EXPECT_EQ(q->World[1]->Faces[0].nT, r.world);
    EXPECT_EQ(q->Added[10]->Faces[0].nT, r.added);
    EXPECT_EQ(q->Added[10]->Faces[0].nT2, r.added2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(q->AddedProps[i], 77) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q->AddedProps[10 + i], Prop(i)) << i;
    EXPECT_EQ(q->AddedProps[13], 77);
    EXPECT_NE(q->Added[11]->child, nullptr) << "L.O.D. mesh on the second object read";
    EXPECT_EQ(q->Added[1]->child, nullptr);
    EXPECT_EQ(q->Added[11]->child->Faces[0].nT, 6) << "L.O.D. textures are not shifted";
    SceneDropObjects(q, 0, 0);
    for (int s = 0; s < 5; ++s) q->Textures[s].Present = 0;
  }
}

TEST_F(SceneObjects, ImportThatDoesNotFitAppendsNothing) {
  // Table slots taken by placeholders; the file brings one world and three added objects.
  struct Row {
    int world, added;
    const char* section;
  };
  const Row rows[] = {{SCENE_OBJECTS, 0, "world-object section"}, {5, SCENE_OBJECTS - 2, "added-object section"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.section);
    q->nbWorld = r.world;
    q->nbAdded = r.added;
    q->ImportFlag = 1;
    LoadFixture("objects_full.qel", true);
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, r.section), nullptr) << q->LoadErrorText;
    EXPECT_EQ(q->nbWorld, r.world);
    EXPECT_EQ(q->nbAdded, r.added);
    if (r.world < SCENE_OBJECTS) {
      EXPECT_EQ(q->World[r.world], nullptr) << "the appended world object is gone";
    }
    q->nbWorld = q->nbAdded = 0;
  }
}

// ---- Damaged and hostile files -----------------------------------------------

TEST_F(SceneObjects, DamagedFilesAreRefused) {
  // Offsets in the raw fixture: header 360, settings 92; the world count at 452,
  // its record (304 bytes before the vertices, three vertices of 20 bytes),
  // then the added count at 844 and the first added record.
  const size_t kWorldCount = 452, kWorldFaces = kWorldCount + 4 + 132, kFaceA = kWorldCount + 4 + 304 + 60;
  const size_t kAddedCount = kWorldCount + 4 + 388, kKeyCount = kAddedCount + 4 + 128 + 4 + 8 + 24 + 4;
  const size_t kSlot = kKeyCount + 4 + 9;
  struct Row {
    const char* name;
    const char* file;
    size_t at;  // an int to change, or the length to cut to (value 0)
    int value;
    const char* section;
  };
  const Row rows[] = {
      {"world count past the table", "objects_raw.qel", kWorldCount, SCENE_OBJECTS + 1, "world-object section"},
      {"negative world count", "objects_raw.qel", kWorldCount, -1, "world-object section"},
      {"face count past the bytes", "objects_raw.qel", kWorldFaces, 0x7FFFFFFF, "world-object section"},
      {"vertex index past the count", "objects_raw.qel", kFaceA, 3, "world-object section"},
      {"negative vertex index", "objects_raw.qel", kFaceA, -1, "world-object section"},
      {"added count past the table", "objects_raw.qel", kAddedCount, SCENE_OBJECTS + 1, "added-object section"},
      {"key count past the capacity", "objects_raw.qel", kKeyCount, MAX_KEYS + 1, "added-object section"},
      {"placement slot 4", "objects_raw.qel", kSlot, 4, "added-object section"},
      {"world layout 4", "objects_full.qel", 260, 4, "world-object section"},
      {"packing form 2", "objects_pack16.qel", 332, 2, "world-object section"},
      {"cut inside the world section", "objects_raw.qel", 600, 0, "world-object section"},
      {"cut inside the added section", "objects_full_rawchunks.qel", 1100, 0, "added-object section"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes b = ReadFixture(std::string("scene/") + r.file);
    ASSERT_GT(b.size(), r.at + 4);
    if (r.value == 0)
      b.resize(r.at);
    else if (r.at == 332)
      b[332] = (unsigned char)r.value;
    else
      PutInt(b, r.at, r.value);
    LoadImage(b);
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, r.section), nullptr) << q->LoadErrorText;
    EXPECT_EQ(q->nbWorld, 0);
    EXPECT_EQ(q->nbAdded, 0);
  }
  // The L.O.D. block names an object that is not there; a zlib chunk is damaged.
  Bytes b = ReadFixture("scene/objects_full_rawchunks.qel");
  const size_t lodIndex = b.size() - 1800 - 4 - 94 - 4;
  ASSERT_EQ(GetInt(b, lodIndex), 1);
  PutInt(b, lodIndex, 3);
  LoadImage(b);
  EXPECT_EQ(q->LoadFailed, 1);
  EXPECT_NE(strstr(q->LoadErrorText, "L.O.D. mesh block"), nullptr) << q->LoadErrorText;
  b = ReadFixture("scene/objects_full.qel");
  for (size_t i = 456 + 8 + 10; i < 456 + 8 + 40; ++i) b[i] ^= 0x5A;
  LoadImage(b);
  EXPECT_EQ(q->LoadFailed, 1);
  EXPECT_NE(strstr(q->LoadErrorText, "world-object section"), nullptr) << q->LoadErrorText;
  EXPECT_EQ(q->nbWorld, 0);
}

// ---- Writer --------------------------------------------------------------------

// The known settings, and the opening sections left empty.
void FillSettings(QEL* q) {
  FillKnownSettings(q);
  for (int k = 0; k < 4; ++k) {
    free(q->ScriptTexts[k]);
    q->ScriptTexts[k] = nullptr;
  }
  free(q->Thumbnail.Data);
  q->Thumbnail.Data = nullptr;
  q->Thumbnail.Size = 0;
  q->nbLinks = 0;
  q->RunScriptsMask = 0;
  q->HeightmapOption = q->TextureRawDataOption = 0;
  q->GlowSwitch = 0;
  q->HighPrecision = 0;
  q->Displacement = 0;
  q->RepertoireQELTemporaire[0] = 0;
}

CObject3D* Triangle(const char* name, const float (*p)[3]) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    o->Vertices[i].Stok.Init(p[i][0], p[i][1], p[i][2]);
    o->Vertices[i].Map.x = uv[i][0];
    o->Vertices[i].Map.y = uv[i][1];
  }
  o->Faces[0].Init(0, 1, 2);
  return o;
}

// After a load every world object holds its world copies (positions moved by its
// position, normals as computed from the file's faces), the box of its world
// positions and its face corners, whether or not the scene has added objects.
TEST_F(SceneObjects, LoadedWorldObjectsHoldTheirWorldCopiesAndBox) {
  const float a[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}}, b[3][3] = {{1, 1, 1}, {1, 3, 1}, {1, 1, 4}};
  const float hall[3][3] = {{-10, -10, -10}, {10, 10, 0}, {0, 10, 20}};  // its box holds the wall's centre
  for (int added : {0, 1}) {
    SCOPED_TRACE(added ? "with an added object" : "without added objects");
    SetUp();
    FillSettings(q);
    q->World[0] = Triangle("floor", a);
    q->World[1] = Triangle("wall", b);
    q->World[0]->Coo.Init(10, 20, 30);
    q->World[1]->Coo.Init(-4, 0.5f, 8);
    q->World[2] = Triangle("hall", hall);
    q->nbWorld = 3;
    if (added) {
      q->Added[0] = Triangle("crate", a);
      q->Added[0]->Coo.Init(11, 21, 31);
      q->nbAdded = 1;
    }
    const std::string path = dir.File("copies.qel");
    ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0)) << q->SaveErrorText;
    SceneDropObjects(q, 0, 0);
    q->Load(path.c_str(), 0x400);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ASSERT_EQ(q->nbWorld, 3);
    ASSERT_EQ(q->nbAdded, added);
    // The links come from the world boxes: the wall lies in the hall, the floor outside.
    EXPECT_EQ(q->worldAdjacencyCount[0], 0);
    ASSERT_EQ(q->worldAdjacencyCount[1], 1);
    EXPECT_EQ(q->worldAdjacency[1][0], 2);
    // The faces' normals, (c - a) x (b - a) made unit: +y for the floor, -x for the wall.
    const CVector normals[2] = {{0, 1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 2; ++i) {
      const CObject3D* w = q->World[i];
      const float(*p)[3] = i == 0 ? a : b;
      ASSERT_EQ(w->nVertices, 3);
      float box[6] = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};  // of the world positions
      for (int v = 0; v < 3; ++v) {
        const CVertex& x = w->Vertices[v];
        ExpectVector(x.Calc, p[v][0] + w->Coo.x, p[v][1] + w->Coo.y, p[v][2] + w->Coo.z, "world position");
        ExpectVector(x.Norm, normals[i], "vertex normal");
        ExpectVector(x.NormCalc, normals[i], "world vertex normal");
        EXPECT_EQ(w->Faces[0].v[v], &w->Vertices[w->Faces[0].v0 + v]) << "face corner";
        const float c[3] = {x.Calc.x, x.Calc.y, x.Calc.z};
        for (int k = 0; k < 3; ++k) {
          box[2 * k] = std::min(box[2 * k], c[k]);
          box[2 * k + 1] = std::max(box[2 * k + 1], c[k]);
        }
      }
      ExpectVector(w->Faces[0].NormCalc, normals[i], "world face normal");
      for (int k = 0; k < 6; ++k) EXPECT_EQ(w->Bounds[k], box[k]) << "box " << k;
    }
  }
}

TEST_F(SceneObjects, WriterMatchesTheKnownBytes) {
  FillSettings(q);
  const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0.5f, 0.25f}};
  CObject3D* t = Triangle("Tri", p);
  t->Smooth = 1;
  t->SceneID = 2;
  t->Coo.Init(1, 2, 3);
  t->Rot.Init(0, 45, 0);
  t->Params[21] = 1.0f;
  t->Params[23] = -2.0f;
  for (int k = 0; k < 6; ++k) {
    t->ReflectionNb[k] = k;
    t->ReflectionStep[k] = 0.5f * k;
  }
  t->nPlanes = 1;
  t->Status = 2;
  t->Faces[0].nT = 3;
  t->Faces[0].ref = 1;
  t->Faces[0].tag = 5;
  q->World[0] = t;
  q->nbWorld = 1;
  std::string path = dir.File("written.qel");
  ExpectSavedAsKnown(q, path, "scene/written_objects.qel");
  if (HasFatalFailure()) return;
  SceneDropObjects(q, 0, 0);
  q->Load(path.c_str(), 0);
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(q->nbWorld, 1);
  EXPECT_STREQ(q->World[0]->Name, "Tri");
  EXPECT_EQ(q->World[0]->Smooth, 1);
  EXPECT_EQ(q->World[0]->SceneID, 2);
  EXPECT_EQ(q->World[0]->Faces[0].tag, 5);
  EXPECT_EQ(q->World[0]->Vertices[2].Stok.z, 0.25f);
}

// A scene of two world and three added objects using every stored field.
void FillObjects(QEL* q, const std::string& longText) {
  const float p[3][3] = {{-1, 0, 2}, {3, 0.5f, 2}, {0.25f, 7, 2}};
  CObject3D* w = Triangle("World one with a name longer than the sixty-four bytes of the packed form", p);
  w->NurbsLevel = 1;
  w->Smooth = 1;
  w->SceneID = 1;
  w->Faces[0].tag = 13;
  w->Faces[0].nT = 9;
  w->Faces[0].flags = 3;
  w->Exclusion = 1;
  w->ReflectBuild = 1;
  w->nPlanes = 6;
  q->World[0] = w;
  q->World[1] = Triangle("World two", p);
  q->nbWorld = 2;

  CObject3D* a = Triangle("Keyed", p);
  a->Env = 1;
  a->Status2 = 10;
  a->Faces[0].nT = -1;
  a->Faces[0].nT2 = 4;
  a->Faces[0].ref = 2;
  for (int k = 0; k < 3; ++k) {
    a->Keys[k] = new CShortVertex[3]();
    for (int i = 0; i < 3; ++i) a->Keys[k][i].Stok.Init(p[i][0] + k, p[i][1] * (k + 1), p[i][2] - k);
  }
  a->nKeys = 3;
  a->AnimString = strdup(longText.c_str());
  q->Added[0] = a;
  for (int s : {0, 2}) {
    q->AddedPlacements[0][s] = new AddedPlacement;
    q->AddedPlacements[0][s]->Position.Init(1.0f * s, 2, 3);
    q->AddedPlacements[0][s]->Rotation.Init(0, 90, 0);
    q->AddedPlacements[0][s]->Scaling.Init(1, 1, 0.5f);
  }
  CObject3D* b = Triangle("Plain", p);
  b->SceneID = 3;
  b->child = Triangle("Low", p);
  b->child->Faces[0].nT = 12;
  q->Added[1] = b;
  q->Added[2] = Triangle("Third", p);
  q->nbAdded = 3;
}

void ExpectClose(const CVector& got, const CVector& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST_F(SceneObjects, RoundTripsForEveryOption) {
  std::string longText(5000, 'x');  // longer than any fixed text buffer
  longText.replace(0, 8, "DRAWLAST");
  struct Row {
    int options;
    unsigned char packing;
    bool raw;
  };
  const Row rows[] = {{0, 0, false},        {0x4, 0, false},     {0x20, 0, true},    {0x40, 3, false},
                      {0x80, 4, false},     {0xC0, 4, false},    {0x100, 0, false},  {0x1000, 0, false},
                      {0x1020, 0, true},    {0x1040, 3, false},  {0x140, 3, false},  {0x24, 0, true}};
  QEL* expected = new QEL;  // the same objects again, to compare with
  FillObjects(expected, longText);
  for (const Row& r : rows) {
    SCOPED_TRACE("options " + std::to_string(r.options));
    SetUp();
    FillSettings(q);
    FillObjects(q, longText);
    std::string path = dir.File("round.qel");
    ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, r.options)) << q->SaveErrorText;
    if (r.raw) {
      EXPECT_EQ(q->World[0]->Faces[0].tag, 0) << "the raw writer clears the tags it wrote";
    }
    SceneDropObjects(q, 0, 0);
    q->Load(path.c_str(), 0);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    EXPECT_EQ(q->Header.PackingForm, r.packing);
    ASSERT_EQ(q->nbWorld, 2);
    ASSERT_EQ(q->nbAdded, 3);
    const bool packed = r.packing != 0;
    for (int i = 0; i < 2; ++i) {
      const CObject3D* got = q->World[i];
      const CObject3D* want = expected->World[i];
      EXPECT_EQ(strncmp(got->Name, want->Name, packed ? 64 : OBJECT_NAME_SIZE), 0);
      ASSERT_EQ(got->nVertices, 3);
      for (int v = 0; v < 3; ++v) {
        if (packed)
          ExpectClose(got->Vertices[v].Stok, want->Vertices[v].Stok, 8.0f / 65535, "packed world vertex");
        else
          ExpectVector(got->Vertices[v].Stok, want->Vertices[v].Stok, "world vertex");
        EXPECT_EQ(got->Vertices[v].Map.y, want->Vertices[v].Map.y);
      }
      EXPECT_EQ(got->Faces[0].nT, want->Faces[0].nT);
      EXPECT_EQ(got->Faces[0].flags, want->Faces[0].flags);
      EXPECT_EQ(got->Faces[0].tag, r.raw ? 0 : packed ? (want->Faces[0].tag & 7) : want->Faces[0].tag);
      EXPECT_EQ(got->Smooth, r.raw ? 0 : want->Smooth);
      EXPECT_EQ(got->NurbsLevel, r.raw ? 0 : want->NurbsLevel);
      EXPECT_EQ(got->Exclusion, 0);  // cleared after every load
      EXPECT_EQ(got->ReflectBuild, want->ReflectBuild);
      EXPECT_EQ(got->nPlanes, want->nPlanes);
    }
    const CObject3D* a = q->Added[0];
    ASSERT_EQ(a->nKeys, 3);
    for (int k = 0; k < 3; ++k)
      for (int v = 0; v < 3; ++v) {
        if (packed)
          ExpectClose(a->Keys[k][v].Stok, expected->Added[0]->Keys[k][v].Stok, 24.0f / 65535, "packed key");
        else
          ExpectVector(a->Keys[k][v].Stok, expected->Added[0]->Keys[k][v].Stok, "key");
      }
    ASSERT_NE(a->AnimString, nullptr);
    EXPECT_EQ(std::string(a->AnimString), longText);
    EXPECT_EQ(a->Status2, 10);
    EXPECT_EQ(a->Env, r.raw ? 0 : 1);
    EXPECT_EQ(a->Faces[0].nT, -1);
    EXPECT_EQ(a->Faces[0].nT2, 4);
    EXPECT_EQ(a->Faces[0].ref, r.raw ? 0 : 2);
    ASSERT_NE(q->AddedPlacements[0][2], nullptr);
    EXPECT_EQ(q->AddedPlacements[0][1], nullptr);
    ExpectVector(q->AddedPlacements[0][2]->Position, 2, 2, 3, "placement");
    EXPECT_EQ(q->AddedPlacements[0][2]->Scaling.z, 0.5f);
    EXPECT_EQ(q->Added[1]->SceneID, r.raw ? 0 : 3);
    ASSERT_NE(q->Added[1]->child, nullptr);
    EXPECT_EQ(q->Added[1]->child->Faces[0].nT, 12);
    ExpectVector(q->Added[1]->child->Vertices[2].Stok, 0.25f, 7, 2, "L.O.D. vertex");
    // Once one object has a text every object stores one; the raw form reads an empty one as none.
    EXPECT_EQ(q->Added[2]->AnimString == nullptr, r.raw);
  }
  SceneDropObjects(expected, 0, 0);
  delete expected;
}

TEST_F(SceneObjects, SixteenBitPackingFallsBackToThirtyTwo) {
  struct Row {
    int vertices, faces;
    bool world;
    unsigned char packing;
  };
  const Row rows[] = {{3, 1, true, 3}, {70000, 1, true, 4}, {3, 65536, false, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.vertices) + " vertices, " + std::to_string(r.faces) + " faces");
    FillSettings(q);
    CObject3D* o = new CObject3D;
    o->Init(r.vertices, r.faces);
    snprintf(o->Name, OBJECT_NAME_SIZE, "Big");
    for (int i = 0; i < r.vertices; ++i) o->Vertices[i].Stok.Init((float)(i % 1000), (float)(i / 1000), 0);
    for (int f = 0; f < r.faces; ++f) o->Faces[f].Init(0, (f + 1) % r.vertices, r.vertices - 1);
    if (r.world) {
      q->World[0] = o;
      q->nbWorld = 1;
    } else {
      q->Added[0] = o;
      q->nbAdded = 1;
    }
    std::string path = dir.File("packed.qel");
    ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0x40)) << q->SaveErrorText;
    Bytes b = ReadBytes(path);
    ASSERT_GT(b.size(), 360u);
    EXPECT_EQ(b[332], r.packing);
    std::string text((const char*)&b[4], strnlen((const char*)&b[4], 256));
    EXPECT_NE(text.find(r.packing == 4 ? "PACK32!\r\n" : "PACK!\r\n"), std::string::npos) << text;
    SceneDropObjects(q, 0, 0);
    q->Load(path.c_str(), 0);
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    const CObject3D* got = r.world ? q->World[0] : q->Added[0];
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->nVertices, r.vertices);
    EXPECT_EQ(got->nFaces, r.faces);
    EXPECT_EQ(got->Faces[r.faces - 1].v2, r.vertices - 1);
    SceneDropObjects(q, 0, 0);
  }
}

TEST_F(SceneObjects, PackedWriterStoresTheBoxEnds) {
  // A vertex at the box maximum stores 65535, one at the minimum or on a flat
  // axis 0; the record is found by its name in the raw chunk.
  FillSettings(q);
  const float p[3][3] = {{-2, 5, 1}, {6, 5, 3}, {2, 5, 1.5f}};
  q->World[0] = Triangle("FindThisName", p);
  q->nbWorld = 1;
  std::string path = dir.File("box.qel");
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0x40 | 0x1000)) << q->SaveErrorText;
  Bytes b = ReadBytes(path);
  std::string all(b.begin(), b.end());
  size_t name = all.find("FindThisName");
  ASSERT_NE(name, std::string::npos);
  // Name 64, two word counts, scene word, position and rotation, reflect-build
  // byte, planes, six reflection pairs, plane count, status, exclusion, box.
  size_t vertices = name + 64 + 4 + 4 + 24 + 1 + 96 + 48 + 6 + 24;
  auto word = [&](size_t at) { return (int)(b[at] | b[at + 1] << 8); };
  const int want[3][3] = {{0, 0, 0}, {65535, 0, 65535}, {32767, 0, 16383}};
  for (int v = 0; v < 3; ++v)
    for (int a = 0; a < 3; ++a) EXPECT_EQ(word(vertices + 14 * v + 2 * a), want[v][a]) << v << " " << a;
}

// A packed scene loaded and saved again keeps its bytes: thirty cycles of save
// and load write the same file from the second save on, and the positions stay
// within one step of the grid of the first save's box (for a world object and
// an added object's keys, boxes away from the origin and across it).
TEST_F(SceneObjects, PackedScenesSavedAgainKeepTheirBytes) {
  Rng rng{12345};
  auto Coordinate = [&rng](float low, float high) { return low + (high - low) * (float)rng.Below(1u << 20) / (1 << 20); };
  const float ranges[3][2] = {{-73.3f, 128.9f}, {1000.25f, 1003.5f}, {-0.002f, 0.003f}};
  const int kVertices = 200, kKeys = 2;
  for (int options : {0x40, 0x80}) {
    SCOPED_TRACE("options " + std::to_string(options));
    FillSettings(q);
    CObject3D* w = new CObject3D;
    w->Init(kVertices, 1);
    snprintf(w->Name, OBJECT_NAME_SIZE, "Spread");
    CObject3D* a = new CObject3D;
    a->Init(kVertices, 1);
    snprintf(a->Name, OBJECT_NAME_SIZE, "Keyed");
    for (int k = 0; k < kKeys; ++k) a->Keys[k] = new CShortVertex[kVertices]();
    a->nKeys = kKeys;
    for (int i = 0; i < kVertices; ++i) {
      CVector& p = w->Vertices[i].Stok;
      p.Init(Coordinate(ranges[0][0], ranges[0][1]), Coordinate(ranges[1][0], ranges[1][1]),
             Coordinate(ranges[2][0], ranges[2][1]));
      for (int k = 0; k < kKeys; ++k)
        a->Keys[k][i].Stok.Init(Coordinate(ranges[1][0], ranges[1][1]), Coordinate(ranges[2][0], ranges[2][1]),
                                Coordinate(ranges[0][0], ranges[0][1]) * (k + 1));
    }
    w->Faces[0].Init(0, 1, 2);
    a->Faces[0].Init(0, 1, 2);
    q->World[0] = w;
    q->nbWorld = 1;
    q->Added[0] = a;
    q->nbAdded = 1;
    // The original positions and, per axis, the step of the first save's grid.
    std::vector<CVector> original;
    for (int i = 0; i < kVertices; ++i) original.push_back(w->Vertices[i].Stok);
    for (int k = 0; k < kKeys; ++k)
      for (int i = 0; i < kVertices; ++i) original.push_back(a->Keys[k][i].Stok);
    std::vector<CVector> steps;
    auto StepOf = [](const std::vector<CVector>& p, size_t from, size_t n) {
      CVector lo = p[from], hi = p[from];
      for (size_t i = from; i < from + n; ++i) {
        lo.Init(std::min(lo.x, p[i].x), std::min(lo.y, p[i].y), std::min(lo.z, p[i].z));
        hi.Init(std::max(hi.x, p[i].x), std::max(hi.y, p[i].y), std::max(hi.z, p[i].z));
      }
      return CVector{(hi.x - lo.x) / 65535, (hi.y - lo.y) / 65535, (hi.z - lo.z) / 65535};
    };
    for (int part = 0; part <= kKeys; ++part) steps.push_back(StepOf(original, (size_t)part * kVertices, kVertices));

    Bytes second;
    double firstError = 0, lastError = 0, firstSteps = 0, lastSteps = 0;
    for (int cycle = 1; cycle <= 30; ++cycle) {
      const std::string path = dir.File("cycle.qel");
      ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, options)) << q->SaveErrorText;
      Bytes saved = ReadBytes(path);
      std::fill(saved.begin() + 4, saved.begin() + 260, 0);  // the header's text
      if (cycle == 2) second = saved;
      if (cycle > 2) {
        EXPECT_TRUE(saved == second) << "save " << cycle << " differs from the second";
      }
      SceneDropObjects(q, 0, 0);
      q->Load(path.c_str(), 0);
      ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
      ASSERT_EQ(q->nbWorld, 1);
      ASSERT_EQ(q->nbAdded, 1);
      ASSERT_EQ(q->Added[0]->nKeys, kKeys);
      double error = 0, inSteps = 0;
      int outside = 0;  // values further than one step (and the rebuild's rounding)
      for (size_t i = 0; i < original.size(); ++i) {
        const size_t part = i / kVertices;
        const CVector& got = part == 0 ? q->World[0]->Vertices[i].Stok : q->Added[0]->Keys[part - 1][i % kVertices].Stok;
        const double g[3] = {got.x, got.y, got.z};
        const double want[3] = {original[i].x, original[i].y, original[i].z};
        const double step[3] = {steps[part].x, steps[part].y, steps[part].z};
        for (int axis = 0; axis < 3; ++axis) {
          const double d = fabs(g[axis] - want[axis]);
          error = std::max(error, d);
          inSteps = std::max(inSteps, d / step[axis]);
          if (d > step[axis] * 1.0001 + fabs(want[axis]) * 1.2e-7) ++outside;
        }
      }
      EXPECT_EQ(outside, 0) << "cycle " << cycle;
      if (cycle == 1) firstError = error, firstSteps = inSteps;
      lastError = error, lastSteps = inSteps;
    }
    printf("largest error after one cycle %.6g (%.3f steps), after thirty %.6g (%.3f steps)\n", firstError, firstSteps,
           lastError, lastSteps);
    EXPECT_EQ(lastError, firstError);
    SceneDropObjects(q, 0, 0);
  }
}

TEST_F(SceneObjects, TextureBankStoresSlotsWithoutObjects) {
  FillSettings(q);
  const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  q->World[0] = Triangle("World", p);
  q->nbWorld = 1;
  q->Added[0] = Triangle("Added", p);
  q->nbAdded = 1;
  unsigned char pixels[16];
  memset(pixels, 200, sizeof pixels);
  q->InitTexture(3, reinterpret_cast<char*>(pixels), 2, 2);
  std::string path = dir.File("bank.qel");
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0x1)) << q->SaveErrorText;
  Bytes b = ReadBytes(path);
  ASSERT_GE(b.size(), 360u);
  for (int at : {260, 264, 268, 272, 296, 300, 304, 308}) EXPECT_EQ(GetInt(b, at), 0) << at;
  EXPECT_EQ(b[329], 0);
  EXPECT_EQ(b[344], 0);
  EXPECT_EQ(GetInt(b, 276), 2);  // the slots still go in, with their flat bump maps
  EXPECT_EQ(GetInt(b, 288), 2);
  SceneDropObjects(q, 0, 0);
  q->Load(path.c_str(), 0x10000);
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_EQ(q->nbWorld, 0);
  EXPECT_EQ(q->nbAdded, 0);
  q->EraseTexture(3);
  q->EraseBump(3);
}

TEST_F(SceneObjects, ObjectShowingAPlacedTreeIsWrittenAtItsRecordedPlacement) {
  // Raw form: name, two counts, then position and rotation.
  FillSettings(q);
  const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  q->World[0] = Triangle("PlacedByPlay", p);
  q->World[1] = Triangle("OwnTreeShown", p);
  q->nbWorld = 2;
  CTree* own = new CTree;
  own->Root = new CNode(nullptr, 0);
  CTree* shown = new CTree;
  shown->Root = new CNode(nullptr, 0);
  q->WorldTreesSaved[0] = own;  // object 0 shows a duplicate placed from another object
  q->WorldTrees[0] = shown;
  q->WorldSavedPosition[0].Init(1, 2, 3);
  q->WorldSavedRotation[0].Init(0, 90, 0);
  q->World[0]->Coo.Init(5, 6, 7);
  q->World[0]->Rot.Init(10, 20, 30);
  q->World[1]->Coo.Init(-1, -2, -3);
  q->WorldSavedPosition[1].Init(9, 9, 9);  // no own tree recorded: written as it stands
  std::string path = dir.File("placed.qel");
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0x20)) << q->SaveErrorText;
  Bytes b = ReadBytes(path);
  std::string all(b.begin(), b.end());
  auto placement = [&](const char* name, float* out) {
    size_t at = all.find(name);
    ASSERT_NE(at, std::string::npos) << name;
    memcpy(out, &b[at + OBJECT_NAME_SIZE + 8], 24);
  };
  float got[6];
  placement("PlacedByPlay", got);
  const float want[6] = {1, 2, 3, 0, 90, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], want[k]) << k;
  placement("OwnTreeShown", got);
  EXPECT_EQ(got[0], -1.0f);
  // The scene keeps the object where play put it.
  ExpectVector(q->World[0]->Coo, 5, 6, 7, "position after the save");
  ExpectVector(q->World[0]->Rot, 10, 20, 30, "rotation after the save");
  SceneDropBones(q, 0);
  q->WorldTreesSaved[0] = nullptr;
  shown->Free();
  shown->FreeMatrices();
  delete shown;
}

}  // namespace
