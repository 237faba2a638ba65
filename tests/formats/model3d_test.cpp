// .3d model files: the compact layout's morph frames and placement, the plain
// layout, the chunked layout's chunks from python-made files, damaged counts,
// and the writer read back and checked with zlib.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/model3d.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

bool model3d_Load(BASIC3D* model, const char* name) {
  const Bytes b = ReadFixture(std::string("formats/model3d/") + name);
  EXPECT_FALSE(b.empty()) << "missing fixture " << name;
  return BASIC3D_LoadMemory(model, b.data(), b.size());
}

void model3d_Near(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

char* model3d_Text(const char* s) {
  char* t = (char*)malloc(strlen(s) + 1);
  strcpy(t, s);
  return t;
}

// The chunk stream of a saved file, unpacked with zlib.
Bytes model3d_Stream(const Bytes& file) {
  if (file.size() < 45) return {};
  unsigned packed, unpacked;
  memcpy(&packed, &file[37], 4);
  memcpy(&unpacked, &file[41], 4);
  Bytes z = {0x78, 0xDA};
  z.insert(z.end(), file.begin() + 45, file.begin() + 45 + packed);
  Bytes out(unpacked);
  uLongf n = unpacked;
  if (uncompress(out.data(), &n, z.data(), z.size()) != Z_OK) return {};
  out.resize(n);
  return out;
}

size_t model3d_Find(const Bytes& s, const char* tag) {
  for (size_t i = 0; i + 4 <= s.size(); ++i)
    if (!memcmp(&s[i], tag, 4)) return i;
  return std::string::npos;
}

TEST(Model3DCompact, MorphFramesFollowTheBytesAfterTheFaces) {
  struct Case {
    const char* file;
    int frames;
    const char* name;
  } cases[] = {{"morph48.3d", 1, "MORPH"}, {"morph47.3d", 0, "OBJECT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    BASIC3D model;
    ASSERT_TRUE(model3d_Load(&model, c.file));
    BASIC3D_Mesh* m = model.meshes.Find(0);
    ASSERT_TRUE(m && m->object);
    CObject3D* o = m->object;
    EXPECT_EQ(o->nKeys, c.frames);
    EXPECT_STREQ(o->Name, c.name);
    EXPECT_STREQ(m->name, c.name);
    EXPECT_EQ(m->flags, 1);
    model3d_Near(o->Vertices[0].Stok, 1, -1, -2);
    EXPECT_FLOAT_EQ(o->Vertices[0].Map.x, 1.0f);
    EXPECT_FLOAT_EQ(o->Vertices[0].Map.y, 0.0f);
    EXPECT_FLOAT_EQ(o->Vertices[1].Map.y, 1.0f);
    ASSERT_EQ(o->nFaces, 1);
    EXPECT_EQ(o->Faces[0].v2, 2);
    if (c.frames) model3d_Near(o->Keys[0][0].Stok, 1, -2, 3);
  }
}

TEST(Model3DPlain, ReadsFloatsAndDropsAFaceOutsideTheObject) {
  BASIC3D model;
  ASSERT_TRUE(model3d_Load(&model, "plain.3d"));
  CObject3D* o = model.meshes.Find(0)->object;
  ASSERT_EQ(o->nVertices, 3);
  EXPECT_EQ(o->nFaces, 1);
  model3d_Near(o->Vertices[1].Stok, 1, 0, 0);
  EXPECT_FLOAT_EQ(o->Vertices[2].Map.y, 1.0f);
  EXPECT_FLOAT_EQ(o->Vertices[2].Diffuse.a, 1.0f);
  EXPECT_STREQ(o->Name, "OBJECT");
}

// The same chunk stream in one packed chunk and split over two.
TEST(Model3DChunked, ReadsEveryChunkOfTheStream) {
  for (const char* file : {"full.3d", "split.3d"}) {
    SCOPED_TRACE(file);
    BASIC3D model;
    ASSERT_TRUE(model3d_Load(&model, file));
    ASSERT_EQ(model.textures.Count(), 1);
    BASIC3D_TEXTURE* t = model.textures[0];
    EXPECT_EQ(t->id, 7);
    EXPECT_STREQ(t->fileName, "wood.png");
    EXPECT_EQ(t->option1, 1);
    EXPECT_EQ(t->option2, 2);
    EXPECT_FLOAT_EQ(t->uvParams[2], 2.0f);
    EXPECT_FLOAT_EQ(t->uvMatrix.m[5], 5.0f);
    ASSERT_EQ(model.materials.Count(), 2);
    EXPECT_EQ(model.materials[0]->id, 10);
    EXPECT_EQ(model.materials[1]->id, 20);

    BASIC3D_Mesh* tri = model.meshes.Find(5);
    ASSERT_TRUE(tri && tri->object);
    EXPECT_STREQ(tri->name, "tri");
    EXPECT_EQ(tri->firstFrame, 2);  // from "INFO"
    EXPECT_EQ(tri->lastFrame, 9);
    EXPECT_FLOAT_EQ(tri->rotation.s, 1.0f);
    model3d_Near(tri->object->Coo, 1, 2, 3);
    EXPECT_EQ(tri->object->Faces[0].nT, 1);  // the second "MAT_" chunk
    EXPECT_EQ(tri->object->Faces[0].tag, 0);
    // "ANI2" over the box (0, 0, 0)-(1023, 2046, 0); the "ANI3" of two vertices is skipped.
    ASSERT_EQ(tri->object->nKeys, 2);
    EXPECT_EQ(tri->animFrames, 2);
    EXPECT_STREQ(tri->object->AnimString, "ab");
    model3d_Near(tri->object->Keys[0][0].Stok, 1, 4, 0);
    model3d_Near(tri->object->Keys[0][1].Stok, 1023, 0, 0);
    model3d_Near(tri->object->Keys[1][2].Stok, 0, 10, 0);

    // Flags 3 read rotation keys; the position keys then keep that rotation.
    BASIC3D_Mesh* keyed = model.meshes.Find(9);
    ASSERT_TRUE(keyed);
    EXPECT_FALSE(keyed->object);
    EXPECT_EQ(keyed->animInfo, 4);

    BASIC3D_Mesh* lamp = model.meshes.Find(8);
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->flags, 64);
    EXPECT_STREQ(lamp->name, "lamp");
    model3d_Near(lamp->position, 4, 5, 6);
    BASIC3D_KEY* k = keyed->keys.Find(4);
    ASSERT_TRUE(k && k->rotation && k->position);
    EXPECT_FLOAT_EQ(k->rotation->s, 1.0f);
    model3d_Near(*k->position, 7, 8, 9);

    BASIC3D_Mesh* skinned = model.meshes.Find(6);
    ASSERT_TRUE(skinned && skinned->object && skinned->object->Skin);
    EXPECT_EQ(skinned->parent, 5);
    const CSkinVertex& s = skinned->object->Skin[0];
    ASSERT_EQ(s.count, 2);
    model3d_Near(s.offsets[1], 4, 5, 6);
    EXPECT_EQ(s.bones[0], 3);
    EXPECT_EQ(s.bones[1], 4);
    EXPECT_EQ(s.values[0], 1);
    EXPECT_FLOAT_EQ(s.weights[1], 0.75f);
    EXPECT_EQ(skinned->object->Skin[1].count, 0);
    ASSERT_EQ(skinned->object->nKeys, 1);
    EXPECT_EQ(skinned->animInfo, 42);
    model3d_Near(skinned->object->Keys[0][2].Stok, 7, 8, 9);

    EXPECT_FALSE(model.meshes.Find(77));  // after "ENDF"
  }
}

Bytes model3d_Compact(int nv, int nf, int trailing) {
  Bytes b = {'B', '!', 0, 0, (unsigned char)nv, (unsigned char)(nv >> 8), (unsigned char)nf,
             (unsigned char)(nf >> 8)};
  b.resize(b.size() + 16 * (size_t)(nv + nf) + trailing);
  return b;
}

Bytes model3d_PlainHead(int nv, int nf, size_t body) {
  Bytes b(18 + body);
  memcpy(b.data(), "3Dv1.0", 6);
  memcpy(&b[10], &nv, 4);
  memcpy(&b[14], &nf, 4);
  return b;
}

TEST(Model3DDamaged, CountsMustFitTheFile) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool read;
  } cases[] = {
      {"compact counts past the end", [] { Bytes b = model3d_Compact(0, 0, 0); b[5] = 0xFF; return b; }(), false},
      {"compact without vertices, bytes after the faces", model3d_Compact(0, 1, 40), true},
      {"plain counts past the end", model3d_PlainHead(1000000, 0, 20), false},
      {"plain negative count", model3d_PlainHead(-1, 0, 0), false},
      {"plain exact", model3d_PlainHead(1, 0, 20), true},
      {"chunked, wrong version", Bytes{'X', 'X', 'X', '3', 'D', 'v', '2', '.', '0'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BASIC3D model;
    EXPECT_EQ(BASIC3D_LoadMemory(&model, c.bytes.data(), c.bytes.size()), c.read);
    BASIC3D_Mesh* m = model.meshes.Find(0);
    if (c.read) {
      ASSERT_TRUE(m && m->object);
      EXPECT_EQ(m->object->nKeys, 0);
    } else {
      EXPECT_EQ(model.meshes.Count(), 0);
    }
  }
}

TEST(Model3DDamaged, InfluenceCountAbove32EndsTheStream) {
  BASIC3D model;
  EXPECT_FALSE(model3d_Load(&model, "skin33.3d"));
  BASIC3D_Mesh* m = model.meshes.Find(1);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->object);
  EXPECT_EQ(model.materials.Count(), 0);
}

TEST(Model3DDamaged, LongTextIsCutTo2047Characters) {
  Bytes stream = {'T', 'E', 'X', '_', 1, 0, 0, 0};
  stream.resize(stream.size() + 3000, 'a');
  stream.push_back(0);
  uLongf n = compressBound(stream.size());
  Bytes z(n);
  ASSERT_EQ(compress(z.data(), &n, stream.data(), stream.size()), Z_OK);
  Bytes file(37, 0);
  memcpy(file.data(), "XXX3Dv1.1HDR_", 13);
  const unsigned head[2] = {(unsigned)n - 2, (unsigned)stream.size()};
  file.insert(file.end(), (const unsigned char*)head, (const unsigned char*)head + 8);
  file.insert(file.end(), z.begin() + 2, z.begin() + n);
  file.resize(file.size() + 8, 0);
  BASIC3D model;
  ASSERT_TRUE(BASIC3D_LoadMemory(&model, file.data(), file.size()));
  ASSERT_EQ(model.textures.Count(), 1);
  EXPECT_EQ(strlen(model.textures[0]->fileName), 2047u);
}

TEST(Model3DFile, MissingFileIsReportedAndChangesNothing) {
  TempDir dir;
  BASIC3D model;
  POK_INFO_Text[0] = 0;
  model.Load(dir.File("none.3d").c_str());
  EXPECT_STREQ(POK_INFO_Text, "Error: File invalid.");
  EXPECT_EQ(model.meshes.Count(), 0);
}

// Two meshes (the second with two key frames, flat on z) and a texture and a material.
void model3d_Model(BASIC3D* model) {
  for (int key : {2, 3}) {
    BASIC3D_Mesh* m = model->GetMeshByKey(key);
    m->name = model3d_Text(key == 2 ? "first" : "second");
    m->flags = 1;
    m->parent = key == 3 ? 2 : -1;
    m->position.Init(1, -2, (float)key);
    m->rotation.Init(0.6f, 0.8f, 0, 0);
    m->scaling.Init(1, 1, 1);
    CObject3D* o = new CObject3D;
    o->Init(3, 1);
    for (int i = 0; i < 3; ++i) {
      o->Vertices[i].Stok.Init((float)i, (float)(i * i), 0.5f);
      o->Vertices[i].Map.x = 0.25f * i;
      o->Vertices[i].Map.y = 0.5f;
    }
    o->Faces[0].Init(0, 1, 2);
    o->Faces[0].nT = -1;
    if (key == 3) {
      for (int k = 0; k < 2; ++k) {
        o->Keys[k] = new CShortVertex[3]();
        for (int i = 0; i < 3; ++i) o->Keys[k][i].Stok.Init((float)(i + k), (float)(-10 * i), 4.0f);
      }
      o->nKeys = 2;
    }
    m->object = o;
  }
  ADD2BASIC3DMATERIAL(model, 4, "stone.png");
}

TEST(Model3DSave, SaveThenLoadGivesTheSameModel) {
  TempDir dir;
  const std::string path = dir.File("out.3d");
  BASIC3D a;
  model3d_Model(&a);
  a.Save(path.c_str());
  BASIC3D b;
  b.Load(path.c_str());
  ASSERT_EQ(b.meshes.Count(), 2);
  for (int key : {2, 3}) {
    SCOPED_TRACE(key);
    BASIC3D_Mesh* x = a.meshes.Find(key);
    BASIC3D_Mesh* y = b.meshes.Find(key);
    ASSERT_TRUE(y && y->object);
    EXPECT_STREQ(x->name, y->name);
    EXPECT_EQ(x->parent, y->parent);
    model3d_Near(y->position, x->position.x, x->position.y, x->position.z);
    EXPECT_FLOAT_EQ(y->rotation.x, 0.8f);
    ASSERT_EQ(y->object->nVertices, 3);
    ASSERT_EQ(y->object->nFaces, 1);
    EXPECT_EQ(y->object->Faces[0].nT, -1);
    for (int i = 0; i < 3; ++i) {
      const CVertex &p = x->object->Vertices[i], &q = y->object->Vertices[i];
      model3d_Near(q.Stok, p.Stok.x, p.Stok.y, p.Stok.z);
      EXPECT_FLOAT_EQ(q.Map.x, p.Map.x);
    }
    EXPECT_EQ(y->object->nKeys, x->object->nKeys);
  }
  // Packed key positions come back within a step of the box.
  CObject3D* o = b.meshes.Find(3)->object;
  // One step of the box: 1.01 x 3 / 1023 on x, 1.01 x 20 / 1023 on y; z is flat.
  EXPECT_NEAR(o->Keys[1][2].Stok.x, 3, 0.003f);
  EXPECT_NEAR(o->Keys[1][2].Stok.y, -20, 0.02f);
  EXPECT_FLOAT_EQ(o->Keys[1][2].Stok.z, 4);
  EXPECT_NEAR(o->Keys[1][1].Stok.y, -10, 0.02f);
  ASSERT_EQ(b.materials.Count(), 1);
  EXPECT_EQ(b.materials[0]->id, 4);
  ASSERT_EQ(b.textures.Count(), 1);
  EXPECT_STREQ(b.textures[0]->fileName, "stone.png");
}

TEST(Model3DSave, PackedNumbersStayInsideTheWidenedBox) {
  BASIC3D a;
  model3d_Model(&a);
  Bytes file;
  ASSERT_TRUE(BASIC3D_SaveMemory(&a, 0, &file));
  ASSERT_EQ(memcmp(file.data(), "XXX3Dv1.1HDR_", 13), 0);
  const Bytes s = model3d_Stream(file);
  const size_t at = model3d_Find(s, "ANI2");
  ASSERT_NE(at, std::string::npos);
  // tag, four ints, L 0, V 3, box, then 2 x 3 words.
  const size_t words = at + 4 + 24 + 24;
  ASSERT_LE(words + 24, s.size());
  for (int i = 0; i < 6; ++i) {
    unsigned w;
    memcpy(&w, &s[words + 4 * i], 4);
    const unsigned x = w >> 20 & 1023, y = w >> 10 & 1023, z = w & 1023;
    EXPECT_TRUE(x >= 5 && x <= 1017) << x;
    EXPECT_TRUE(y >= 5 && y <= 1017) << y;
    EXPECT_EQ(z, 0u);  // the flat axis
  }
}

TEST(Model3DSave, OptionsLeaveOutChunks) {
  struct Case {
    int options;
    bool mesh, ani2, mat;
  } cases[] = {{0, true, true, true}, {1, true, true, true}, {2, true, false, true}, {4, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    BASIC3D a;
    model3d_Model(&a);
    Bytes file;
    ASSERT_TRUE(BASIC3D_SaveMemory(&a, c.options, &file));
    const Bytes s = model3d_Stream(file);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(model3d_Find(s, "MESH") != std::string::npos, c.mesh);
    EXPECT_EQ(model3d_Find(s, "ANI2") != std::string::npos, c.ani2);
    EXPECT_EQ(model3d_Find(s, "MAT_") != std::string::npos, c.mat);
    EXPECT_EQ(model3d_Find(s, "TEX_") != std::string::npos, c.mat);
  }
}

}  // namespace
