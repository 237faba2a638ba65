// glTF import: the scanning devices on raw JSON text, a scene document whose
// expected positions python computed from glTF's own transform rules, indices
// that point outside their tables, and small documents claiming huge counts.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/gltf.h"
#include "formats/import.h"  // Required for: ReleaseImportTrees()
#include "formats/importmedia.h"
#include "foundation/globals.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "model_digest.h"
#include "modelling/bones/bonetree.h"
#include "temp_dir.h"

namespace {

using GltfBytes = std::vector<unsigned char>;

TEST(GltfScan, Numbers) {
  struct Row {
    const char* text;
    bool found;
    double value;
  } rows[] = {
      {"{\"v\": 1e-05}", true, 1e-05},     {"{\"v\":1E-05}", true, 1e-05},  {"{\"v\" :  1e+05 }", true, 1e5},
      {"{\"v\":-2.5E+3,\"w\":1}", true, -2500}, {"{\"v\":12}", true, 12},   {"{\"w\":12}", false, 0},
      {"{\"v\":\"7\"}", false, 0},          {"{\"v\":-}", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    double v = 0;
    const int n = (int)strlen(r.text);
    EXPECT_EQ(gltf::GetNumber(r.text, 0, n, "\"v\"", &v), r.found);
    if (r.found) {
      EXPECT_NEAR(v, r.value, fabs(r.value) * 1e-9);
    }
  }
  // A translation with capital and signed exponents stays three numbers.
  gltf::Document doc;
  const char* node = "{\"nodes\":[{\"translation\":[1E+00, 2.5e-1,-3E0]}]}";
  gltf::Parse(&doc, node, (int)strlen(node), "");
  ASSERT_EQ(doc.nodes.size(), 1u);
  EXPECT_FLOAT_EQ(doc.nodes[0].translation[0], 1.0f);
  EXPECT_FLOAT_EQ(doc.nodes[0].translation[1], 0.25f);
  EXPECT_FLOAT_EQ(doc.nodes[0].translation[2], -3.0f);
}

// A node matrix (glTF column order) of translation (1, 2, 3), a quarter turn about Z
// and scale 2 splits into those three parts.
TEST(GltfScan, NodeMatrix) {
  const char* t = "{\"nodes\":[{\"translation\":[9,9,9],\"matrix\":[0,2,0,0, -2,0,0,0, 0,0,2,0, 1,2,3,1]}]}";
  gltf::Document doc;
  gltf::Parse(&doc, t, (int)strlen(t), "");
  ASSERT_EQ(doc.nodes.size(), 1u);
  const gltf::Node& n = doc.nodes[0];
  const float translation[3] = {1, 2, 3}, rotation[4] = {0.70710678f, 0, 0, 0.70710678f};
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(n.translation[k], translation[k], 1e-6);
    EXPECT_NEAR(n.scale[k], 2.0f, 1e-6);
  }
  for (int k = 0; k < 4; k++) EXPECT_NEAR(n.rotation[k], rotation[k], 1e-5) << k;
}

TEST(GltfScan, TextsKeysAndArrays) {
  const char* t = "{\"uri\" : \"a, b \\\"c\\\"\\/\\u00e9.png\", \"n\":1}";
  EXPECT_EQ(gltf::GetStr(t, 0, (int)strlen(t), "\"uri\""), "a, b \"c\"/\\u00e9.png");
  EXPECT_EQ(gltf::GetStr(t, 0, (int)strlen(t), "\"n\""), "");
  // A text value that reads like a key is not the key.
  const char* named = "{\"name\": \"mesh\", \"mesh\" : 3}";
  EXPECT_EQ(gltf::GetInt(named, 0, (int)strlen(named), "\"mesh\""), 3);

  // Only depth-1 keys are tables; an empty array is empty.
  const char* nested = "{\"extras\":{\"nodes\":[{\"mesh\":0}]},\"accessors\":[],\"images\":[{\"uri\":\"x.png\"}]}";
  const int n = (int)strlen(nested);
  EXPECT_LT(gltf::TopKey(nested, n, "\"nodes\""), 0);
  gltf::Document doc;
  gltf::Parse(&doc, nested, n, "dir");
  EXPECT_TRUE(doc.nodes.empty());
  EXPECT_TRUE(doc.accessors.empty());
  ASSERT_EQ(doc.images.size(), 2u);  // and the white one of a document without materials
  EXPECT_EQ(doc.images[0].path, "dir/x.png");
  EXPECT_EQ(doc.images[1].path, "dir/diffuse.png");

  // Objects of an array, nested ones kept inside their record; an unclosed one dropped.
  const char* arr = "[ {\"a\":{\"b\":1}} , {\"c\":\"}\"}, {\"d\":1";
  const auto objs = gltf::ArrayObjects(arr, 0, (int)strlen(arr));
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(std::string(arr + objs[0].first, arr + objs[0].second), "{\"a\":{\"b\":1}}");
  EXPECT_EQ(std::string(arr + objs[1].first, arr + objs[1].second), "{\"c\":\"}\"}");
}

std::string GltfTempDir() {
  char tmpl[] = "/tmp/gltf_testXXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

void GltfCopy(const std::string& name, const std::string& dir) {
  const GltfBytes b = ReadFixture("formats/gltf/" + name);
  ASSERT_FALSE(b.empty()) << "missing fixture formats/gltf/" << name << " (run make_fixtures.py there)";
  std::ofstream(dir + "/" + name, std::ios::binary).write((const char*)b.data(), (std::streamsize)b.size());
}

TEST(GltfRead, SceneKnownAnswers) {
  const std::string dir = GltfTempDir();
  ASSERT_FALSE(dir.empty());
  TempDir data;
  const std::string before = parentdir;
  snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
  for (const char* f : {"scene.gltf", "scene.bin", "other.bin"}) GltfCopy(f, dir);
  std::vector<float> expected;
  {
    std::ifstream in(FixturePath("formats/gltf/scene_expected.txt"));
    std::string word;
    float v;
    while (in >> word) {
      if (word == "centre") continue;
      v = strtof(word.c_str(), nullptr);
      expected.push_back(v);
    }
  }
  ASSERT_EQ(expected.size(), 33u);

  BASIC3D model;
  ASSERT_EQ(GLTF_Load((dir + "/scene.gltf").c_str(), &model), 0);
  ASSERT_EQ(model.meshes.Count(), 1);
  BASIC3D_Mesh* mesh = model.meshes.Find(666);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->object, nullptr);
  EXPECT_STREQ(mesh->name, "FIXED");
  CObject3D* o = mesh->object;
  EXPECT_STREQ(o->Name, "FIXED");
  // Both primitives of the node's mesh, and the mesh of a second root node.
  ASSERT_EQ(o->nVertices, 10);
  ASSERT_EQ(o->nFaces, 3);  // the triangle leaving its primitive is dropped
  EXPECT_NEAR(o->Coo.x, expected[0], 1e-4);
  EXPECT_NEAR(o->Coo.y, expected[1], 1e-4);
  EXPECT_NEAR(o->Coo.z, expected[2], 1e-4);
  for (int i = 0; i < 10; i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(o->Vertices[i].Stok.x, expected[3 + i * 3], 1e-4);
    EXPECT_NEAR(o->Vertices[i].Stok.y, expected[4 + i * 3], 1e-4);
    EXPECT_NEAR(o->Vertices[i].Stok.z, expected[5 + i * 3], 1e-4);
  }
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.x, 0.25f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.y, 0.25f);
  const int corners[3][3] = {{0, 1, 2}, {3, 5, 4}, {6, 7, 8}};
  const int textures[3] = {0, 1, -1};
  for (int f = 0; f < 3; f++) {
    EXPECT_EQ(o->Faces[f].v0, corners[f][0]);
    EXPECT_EQ(o->Faces[f].v1, corners[f][1]);
    EXPECT_EQ(o->Faces[f].v2, corners[f][2]);
    EXPECT_EQ(o->Faces[f].nT, textures[f]);
  }
  // Rigid binding to the node that shows the primitive.
  unsigned short bones[4];
  GetBoneIndices(o->Vertices[0], bones);
  EXPECT_EQ(bones[0], 1);
  GetBoneIndices(o->Vertices[9], bones);
  EXPECT_EQ(bones[0], 2);
  EXPECT_FLOAT_EQ(BoneWeight(o->Vertices[9], 0), 1.0f);

  // The texture keeps the comma of its name; the plain material gets the white
  // texture, made in the import's private folder and never beside the document.
  ASSERT_EQ(model.textures.Count(), 2);
  ASSERT_EQ(model.materials.Count(), 2);
  EXPECT_EQ(std::string(model.textures[0]->fileName), dir + "/wood, oak.png");
  const std::string white = model.textures[1]->fileName;
  EXPECT_EQ(white.rfind(ImportMediaFolder() + "/", 0), 0u) << white;
  EXPECT_EQ(white.substr(white.size() - 11), "diffuse.png");
  EXPECT_EQ(model.materials[1]->texture, 1);
  const GltfBytes png = [&] {
    std::ifstream in(white, std::ios::binary);
    return GltfBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png[19], 16);  // IHDR width
  EXPECT_EQ(png[23], 16);  // IHDR height
  EXPECT_NE(access((dir + "/diffuse.png").c_str(), F_OK), 0);
  for (const char* f : {"scene.gltf", "scene.bin", "other.bin"}) unlink((dir + "/" + f).c_str());
  EXPECT_EQ(rmdir(dir.c_str()), 0);  // nothing else in it
  model.Free();
  snprintf(parentdir, sizeof parentdir, "%s", before.c_str());
}

// assimp's glTF 2 export of a box and a wedge reads with the counts assimp reads.
TEST(GltfRead, AssimpExportCounts) {
  const std::string dir = GltfTempDir();
  ASSERT_FALSE(dir.empty());
  for (const char* f : {"box.gltf", "box.bin"}) GltfCopy(f, dir);
  int vertices = 0, faces = 0;
  std::ifstream(FixturePath("formats/gltf/box_counts.txt")) >> vertices >> faces;
  ASSERT_GT(vertices, 0) << "missing box_counts.txt (run make_assimp.py, needs assimp: apt-get install assimp-utils)";
  BASIC3D model;
  GltfWriteWhiteTexture = false;
  ASSERT_EQ(GLTF_Load((dir + "/box.gltf").c_str(), &model), 0);
  GltfWriteWhiteTexture = true;
  BASIC3D_Mesh* mesh = model.meshes.Find(666);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->object, nullptr);
  EXPECT_EQ(mesh->object->nVertices, vertices);
  EXPECT_EQ(mesh->object->nFaces, faces);
  for (const char* f : {"box.gltf", "box.bin"}) unlink((dir + "/" + f).c_str());
  rmdir(dir.c_str());
}

// Buffer data served from memory for the inline documents.
GltfBytes gltf_Bin;
bool GltfMemoryBin(const char*, std::vector<unsigned char>* out) {
  *out = gltf_Bin;
  return true;
}

// One triangle: 36 bytes of positions at 0, 24 bytes of texture coordinates at 36, three 16-bit indices at 60.
GltfBytes GltfTriangleBin() {
  const float p[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  const unsigned short idx[3] = {0, 1, 2};
  GltfBytes b(66);
  memcpy(b.data(), p, 60);
  memcpy(b.data() + 60, idx, 6);
  return b;
}

std::string GltfDoc(const std::string& accessors, const std::string& primitive, const std::string& extra = "") {
  return "{\"buffers\":[{\"uri\":\"t.bin\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0},"
         "{\"buffer\":0,\"byteOffset\":36},{\"buffer\":0,\"byteOffset\":60}],\"accessors\":[" +
         accessors + "],\"meshes\":[{\"primitives\":[" + primitive + "]}]" + extra + "}";
}

const char* const kGltfGood =
    "{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"},"
    "{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC2\"},"
    "{\"bufferView\":2,\"componentType\":5123,\"count\":3,\"type\":\"SCALAR\"}";

// A primitive whose data the buffer does not hold refuses the document (status
// 1); data the document leaves out (no position, corners past the vertices,
// a material or image it does not have) only leaves its part out.
TEST(GltfRead, DataOutsideTheBufferRefusesTheDocument) {
  struct Row {
    const char* name;
    std::string doc;
    int status;
    int faces;  // -1: no mesh
    int texture;
    float u;
  } rows[] = {
      {"Good", GltfDoc(kGltfGood, "{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1},\"indices\":2}"), 0, 1, 0, 0.5f},
      {"MaterialOutside",
       GltfDoc(kGltfGood, "{\"attributes\":{\"POSITION\":0},\"indices\":2,\"material\":7}",
               ",\"materials\":[{\"name\":\"m\"}]"),
       0, 1, -1, 0},
      {"ImageOutside",
       GltfDoc(kGltfGood, "{\"attributes\":{\"POSITION\":0},\"indices\":2,\"material\":0}",
               ",\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":5}}}]"),
       0, 1, -1, 0},
      {"TexcoordOutside", GltfDoc(kGltfGood, "{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":99},\"indices\":2}"), 1,
       -1, 0, 0},
      {"IndicesOutside", GltfDoc(kGltfGood, "{\"attributes\":{\"POSITION\":0},\"indices\":99}"), 1, -1, 0, 0},
      {"PositionOutside", GltfDoc(kGltfGood, "{\"attributes\":{\"POSITION\":-1},\"indices\":2}"), 0, -1, 0, 0},
      {"ViewOutside",
       GltfDoc("{\"bufferView\":9,\"componentType\":5126,\"count\":3},{},{\"bufferView\":2,\"componentType\":5123,"
               "\"count\":3}",
               "{\"attributes\":{\"POSITION\":0},\"indices\":2}"),
       1, -1, 0, 0},
      {"BufferTooShort",
       GltfDoc("{\"bufferView\":0,\"componentType\":5126,\"count\":6},{},{\"bufferView\":2,\"componentType\":5123,"
               "\"count\":3}",
               "{\"attributes\":{\"POSITION\":0},\"indices\":2}"),
       1, -1, 0, 0},
      {"CornerOutside",
       GltfDoc("{\"bufferView\":0,\"componentType\":5126,\"count\":2},{},{\"bufferView\":2,\"componentType\":5123,"
               "\"count\":3}",
               "{\"attributes\":{\"POSITION\":0},\"indices\":2}"),
       0, -1, 0, 0},
      {"HugeOffset",
       GltfDoc("{\"bufferView\":0,\"byteOffset\":9000000000000000000,\"componentType\":5126,\"count\":3},{},"
               "{\"bufferView\":2,\"componentType\":5123,\"count\":3}",
               "{\"attributes\":{\"POSITION\":0},\"indices\":2}"),
       1, -1, 0, 0},
  };
  gltf_Bin = GltfTriangleBin();
  GltfWriteWhiteTexture = false;
  GltfReadFileHook = GltfMemoryBin;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BASIC3D model;
    EXPECT_EQ(GLTF_LoadMemory(r.doc.data(), r.doc.size(), "", &model), r.status);
    if (r.status) continue;
    BASIC3D_Mesh* mesh = model.meshes.Find(666);
    if (r.faces < 0) {
      EXPECT_EQ(model.meshes.Count(), 0);
      continue;
    }
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->object, nullptr);
    EXPECT_EQ(mesh->object->nFaces, r.faces);
    EXPECT_EQ(mesh->object->Faces[0].nT, r.texture);
    EXPECT_FLOAT_EQ(mesh->object->Vertices[1].Map.x, r.u);
  }
  GltfReadFileHook = nullptr;
  GltfWriteWhiteTexture = true;
}

using GltfDigest = ModelDigest;

// Four vertices with their positions and 16-bit normalised texture pairs in one
// view of stride 20, 8-bit joints and normalised 8-bit weights, 8-bit corners
// of two triangles and 16-bit corners of two more, one of which leaves the
// vertices.
GltfBytes GltfPackedBin() {
  GltfBytes b(80 + 16 + 16 + 6 + 2 + 12);
  const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0.25f}};
  for (int i = 0; i < 4; i++) {
    memcpy(&b[i * 20], p[i], 12);
    const unsigned short uv[2] = {(unsigned short)(i * 20000), (unsigned short)(65535 - i * 9000)};
    memcpy(&b[i * 20 + 12], uv, 4);
  }
  const unsigned char joints[16] = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  const unsigned char weights[16] = {200, 55, 0, 0, 255, 0, 0, 0, 100, 155, 0, 0, 128, 127, 0, 0};
  memcpy(&b[80], joints, 16);
  memcpy(&b[96], weights, 16);
  const unsigned char small[6] = {0, 1, 2, 0, 2, 3};
  memcpy(&b[112], small, 6);
  const unsigned short wide[6] = {2, 1, 3, 0, 7, 1};
  memcpy(&b[120], wide, 12);
  return b;
}

std::string GltfPackedDoc(bool skinned) {
  return std::string(
             "{\"buffers\":[{\"uri\":\"p.bin\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteStride\":20},"
             "{\"buffer\":0,\"byteOffset\":80},{\"buffer\":0,\"byteOffset\":96},{\"buffer\":0,\"byteOffset\":112},"
             "{\"buffer\":0,\"byteOffset\":120}],\"accessors\":["
             "{\"bufferView\":0,\"componentType\":5126,\"count\":4,\"type\":\"VEC3\"},"
             "{\"bufferView\":0,\"byteOffset\":12,\"componentType\":5123,\"normalized\":true,\"count\":4,"
             "\"type\":\"VEC2\"},"
             "{\"bufferView\":1,\"componentType\":5121,\"count\":4,\"type\":\"VEC4\"},"
             "{\"bufferView\":2,\"componentType\":5121,\"normalized\":true,\"count\":4,\"type\":\"VEC4\"},"
             "{\"bufferView\":3,\"componentType\":5121,\"count\":6,\"type\":\"SCALAR\"},"
             "{\"bufferView\":4,\"componentType\":5123,\"count\":6,\"type\":\"SCALAR\"}],"
             "\"meshes\":[{\"primitives\":["
             "{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"JOINTS_0\":2,\"WEIGHTS_0\":3},\"indices\":4},"
             "{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"JOINTS_0\":2,\"WEIGHTS_0\":3},\"indices\":5}]}],"
             "\"nodes\":[{\"mesh\":0") +
         (skinned ? ",\"skin\":0},{\"name\":\"root\",\"children\":[2]},{\"name\":\"tip\",\"translation\":[1,0,0]}],"
                    "\"skins\":[{\"skeleton\":1,\"joints\":[1,2]}]}"
                  : "}]}");
}

// The imported models of the fixtures and of two packed documents keep the
// digests of the reader they were first read with.
TEST(GltfRead, ImportedModelsKeepTheirDigests) {
  const struct {
    const char* file;  // a fixture, or "packed" / "packed-skinned"
    unsigned long long digest;
  } rows[] = {
      {"scene.gltf", 0xfbfbbd09a429e310ULL},
      {"box.gltf", 0x7c28329812d6ef79ULL},
      {"cylinder.gltf", 0x92b56da4c7a7c696ULL},
      {"anims.gltf", 0x8dbc565b405093bcULL},
      {"skins.gltf", 0xdabe3df00c5b3a33ULL},
      {"keys30.gltf", 0xb532768efeabd792ULL},
      {"packed", 0x8e0dbb19416330c0ULL},
      {"packed-skinned", 0x259c671a7df77cc9ULL},
  };
  GltfWriteWhiteTexture = false;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    BASIC3D model;
    const std::string name = r.file;
    if (name.rfind("packed", 0) == 0) {
      gltf_Bin = GltfPackedBin();
      GltfReadFileHook = GltfMemoryBin;
      const std::string doc = GltfPackedDoc(name == "packed-skinned");
      ASSERT_EQ(GLTF_LoadMemory(doc.data(), doc.size(), "", &model), 0);
      GltfReadFileHook = nullptr;
    } else {
      ASSERT_EQ(GLTF_Load(FixturePath("formats/gltf/" + name).c_str(), &model), 0);
    }
    ASSERT_GT(model.meshes.Count(), 0);
    if (name.rfind("packed", 0) == 0) {
      const BASIC3D_Mesh* mesh = model.meshes.Find(name == "packed" ? 666 : 0);
      ASSERT_TRUE(mesh && mesh->object);
      EXPECT_EQ(mesh->object->nVertices, 8);
      EXPECT_EQ(mesh->object->nFaces, 3);  // the triangle past the vertices is left out
      EXPECT_EQ(mesh->tree != nullptr, name == "packed-skinned");
    }
    GltfDigest d;
    d.Model(model);
    EXPECT_EQ(d.h, r.digest) << std::hex << d.h;
    ReleaseImportTrees(&model);
  }
  GltfWriteWhiteTexture = true;
}

// Primitives whose corner indices overlap in a buffer of many pages: a later
// one reading the second half of the indices of the others, one reading them
// all twice. Every face keeps its corners, however the buffer is handed back
// while the faces are written.
TEST(GltfRead, PrimitivesSharingCornersKeepThem) {
  const int n = 64, T = 4000;
  GltfBytes bin((size_t)n * 12 + (size_t)T * 12);
  for (int i = 0; i < n; i++) {
    const float p[3] = {(float)(i % 8), (float)(i / 8), (float)((i * 5) % 3)};
    memcpy(&bin[(size_t)i * 12], p, 12);
  }
  auto corner = [n](int t, int k) { return (unsigned)((t * 5 + k) % n); };
  for (int t = 0; t < T; t++)
    for (int k = 0; k < 3; k++) {
      const unsigned c = corner(t, k);
      memcpy(&bin[(size_t)n * 12 + ((size_t)t * 3 + k) * 4], &c, 4);
    }
  char doc[1024];
  snprintf(doc, sizeof doc,
           "{\"buffers\":[{\"uri\":\"s.bin\"}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0},"
           "{\"buffer\":0,\"byteOffset\":%d}],\"accessors\":["
           "{\"bufferView\":0,\"componentType\":5126,\"count\":%d,\"type\":\"VEC3\"},"
           "{\"bufferView\":1,\"componentType\":5125,\"count\":%d,\"type\":\"SCALAR\"},"
           "{\"bufferView\":1,\"byteOffset\":%d,\"componentType\":5125,\"count\":%d,\"type\":\"SCALAR\"}],"
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":2},"
           "{\"attributes\":{\"POSITION\":0},\"indices\":1},{\"attributes\":{\"POSITION\":0},\"indices\":1}]}],"
           "\"nodes\":[{\"mesh\":0}]}",
           n * 12, n, 3 * T, T / 2 * 12, 3 * T / 2);
  gltf_Bin = bin;
  GltfWriteWhiteTexture = false;
  GltfReadFileHook = GltfMemoryBin;
  BASIC3D model;
  EXPECT_EQ(GLTF_LoadMemory(doc, strlen(doc), "", &model), 0);
  GltfReadFileHook = nullptr;
  GltfWriteWhiteTexture = true;
  const BASIC3D_Mesh* mesh = model.meshes.Find(666);
  ASSERT_TRUE(mesh && mesh->object);
  const CObject3D* o = mesh->object;
  ASSERT_EQ(o->nVertices, 3 * n);
  ASSERT_EQ(o->nFaces, T / 2 + 2 * T);
  const struct {
    int first, triangles, base;
  } parts[] = {{T / 2, T / 2, 0}, {0, T, n}, {0, T, 2 * n}};
  int f = 0;
  for (const auto& part : parts)
    for (int t = part.first; t < part.first + part.triangles; t++, f++) {
      const CFace& face = o->Faces[f];
      const int v[3] = {face.v0, face.v1, face.v2};
      for (int k = 0; k < 3; k++) {
        ASSERT_EQ(v[k], part.base + (int)corner(t, k)) << "face " << f;
        ASSERT_EQ(face.v[k], o->Vertices + v[k]);
      }
    }
}

// Small documents whose counts claim far more data than their buffer holds.
bool GltfHostileRead(const std::string& doc) {
  gltf_Bin = GltfTriangleBin();
  GltfWriteWhiteTexture = false;
  GltfReadFileHook = GltfMemoryBin;
  BASIC3D model;
  const int status = GLTF_LoadMemory(doc.data(), doc.size(), "", &model);
  return status == 1 && model.meshes.Count() == 0;  // refused: the buffer holds none of it
}

TEST(GltfHostile, HugeCountsWithinLimits) {
  const std::string rows[] = {
      "{\"buffers\":[{\"uri\":\"b\"}],\"bufferViews\":[{}],\"accessors\":[{\"bufferView\":0,\"componentType\":5125,"
      "\"count\":2147483646}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"indices\":0}]}]}",
      "{\"buffers\":[{\"uri\":\"b\"}],\"bufferViews\":[{\"byteStride\":200}],\"accessors\":[{\"bufferView\":0,"
      "\"componentType\":5126,\"count\":99999999}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},"
      "\"indices\":0}]}]}",
  };
  for (const std::string& doc : rows) {
    ASSERT_LT(doc.size(), 200u);
    const ChildOutcome out = RunLimited([&doc] { return GltfHostileRead(doc); });
    printf("%s\n", out.Describe().c_str());
    EXPECT_TRUE(out.Good());
    EXPECT_LE(out.PeakAboveBase(), 64LL << 20);
  }
}

}  // namespace
