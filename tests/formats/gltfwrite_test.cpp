// The glTF writer: documents checked by a python structure reader and read back
// by assimp and tinygltf, the buffer's numbers, the folder names, the bone numbering, and the
// limits and failures (no texture, missing pixels, large trees, unwritable folders).
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_output.h"
#include "scene_tables.h"
#include "formats/gltfwrite.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "keyed_trees.h"
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "temp_dir.h"
#include "tinygltf_counts.h"

namespace {

// nv vertices at (i, 2i, -i) mapped (i / 8, i / 4); face f on f, f + 1, f + 2
// (modulo nv) with texture slot nT[f]; every vertex bound to bone Id bones[i % size].
CObject3D* gltfwrite_Object(int nv, const std::vector<short>& nT, const std::vector<unsigned short>& bones = {0}) {
  CObject3D* o = new CObject3D;
  o->Init(nv, (int)nT.size());
  for (int i = 0; i < nv; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok.Init((float)i, 2.0f * i, -(float)i);
    v.Map.Init(i / 8.0f, i / 4.0f);
    const unsigned short b[4] = {bones[(size_t)i % bones.size()], 0, 0, 0};
    SetBoneIndices(v, b);
    v.Diffuse.Init(1, 0, 0, 0);
  }
  for (size_t f = 0; f < nT.size(); ++f) {
    o->Faces[f].Init((int)f % nv, ((int)f + 1) % nv, ((int)f + 2) % nv);
    o->Faces[f].nT = nT[f];
  }
  return o;
}

// A 2 x 2 picture of bytes 200 in a slot.
struct gltfwrite_Slot : TwoByTwoSlot {
  explicit gltfwrite_Slot(int s, bool pixels = true)
      : TwoByTwoSlot(s, pixels, [](int, int) { return (unsigned char)200; }) {}
};

std::string gltfwrite_Check(const std::string& folder) {
  return CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/formats/gltfwrite/check_gltf.py '" + folder + "' 2>&1");
}

std::vector<float> gltfwrite_Floats(const std::string& name, size_t offset, size_t count) {
  const std::vector<unsigned char> bytes = ReadBytes(name);
  std::vector<float> out(count, -12345.0f);
  if (offset + 4 * count <= bytes.size()) memcpy(out.data(), bytes.data() + offset, 4 * count);
  return out;
}

int gltfwrite_Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

using gltfwrite_Keys = KeyCountGuard;

}  // namespace

TEST(GltfWrite, DocumentsPassTheStructureCheckAndReadBackInAssimp) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the files back: apt-get install assimp-utils";
  gltfwrite_Slot s3(3), s7(7);
  const struct {
    const char* name;
    std::vector<short> nT;
    int bones;  // 0: no tree
    int keys;
    long meshes, vertices, assimpBones;
    std::vector<const char*> lines;
  } cases[] = {
      {"slots", {7, 3, 3, 7}, 0, 0, 2, 10, 0,
       {"mesh topo0 vertices 4 faces 2 material 0", "mesh topo1 vertices 6 faces 2 material 1",
        "image textures/diffuse0.png 2x2", "image textures/diffuse1.png 2x2", "node 1 topo0", "node 2 topo1"}},
      {"untextured", {-1, -1}, 0, 0, 1, 4, 0, {"mesh topo0 vertices 4 faces 2 material none"}},
      {"mixed", {3, -1, 500}, 0, 0, 2, 7, 0,
       {"mesh topo0 vertices 3 faces 1 material 0", "mesh topo1 vertices 4 faces 2 material none"}},
      {"skin", {3, 3, 7}, 3, 20, 2, 7, 6,
       {"skin joints 3", "animation channels 9 keys 21 max 2.0", "node 1 bone0", "node 4 topo0", "node 5 topo0"}},
      {"still", {3}, 2, 0, 1, 3, 2, {"skin joints 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = dir.File("model");
    CObject3D* o = gltfwrite_Object(6, c.nT, {0, 1});
    std::vector<int> parents;
    for (int b = 0; b < c.bones; ++b) parents.push_back(b - 1);
    KeyedTree* tree = c.bones ? new KeyedTree(parents) : nullptr;
    gltfwrite_Keys keys(c.keys);
    EXPECT_TRUE(WriteGLTF(dir.File("model.gltf").c_str(), o, tree ? &tree->tree : nullptr));
    const std::string check = gltfwrite_Check(folder);
    EXPECT_EQ(check.rfind("OK\n", 0), 0u) << check;
    for (const char* line : c.lines) EXPECT_NE(check.find(std::string(line) + "\n"), std::string::npos) << line;
    const std::string json = ReadText(folder + "/scene.gltf");
    EXPECT_EQ(json.find("\"skins\"") != std::string::npos, c.bones > 0);
    EXPECT_EQ(json.find("\"animations\"") != std::string::npos, c.bones > 0 && c.keys > 0);
    const std::string info = CommandOutput("assimp info '" + folder + "/scene.gltf' 2>&1");
    EXPECT_EQ(AssimpCount(info, "Meshes"), c.meshes) << info;
    EXPECT_EQ(AssimpCount(info, "Vertices"), c.vertices) << info;
    EXPECT_EQ(AssimpCount(info, "Animations"), c.bones && c.keys ? 1 : 0) << info;
    EXPECT_EQ(AssimpCount(info, "Bones"), c.assimpBones) << info;
    if (c.bones && c.keys) {  // assimp's own dump of the animation: one channel a bone, K + 1 keys each
      CommandOutput("assimp dump '" + folder + "/scene.gltf' '" + folder + "/dump.xml' -s 2>&1");
      const std::string dump = ReadText(folder + "/dump.xml");
      EXPECT_EQ(gltfwrite_Occurrences(dump, "<NodeAnim "), c.bones) << dump.substr(0, 2000);
      char keys[64];
      snprintf(keys, sizeof keys, "num=\"%d\"", c.keys + 1);
      EXPECT_EQ(gltfwrite_Occurrences(dump, keys), 3 * c.bones) << dump.substr(0, 2000);
    }
    delete tree;
    o->Free();
    delete o;
    RemoveTree(folder);
  }
}

TEST(GltfWrite, DocumentsReadBackInTinyGltf) {
  ASSERT_TRUE(HaveTinyGltf()) << "tinygltf is needed to read the files back: apt-get install libtinygltf-dev, "
                                 "then configure the build again";
  gltfwrite_Slot s3(3), s7(7);
  const struct {
    const char* name;
    std::vector<short> nT;
    int bones, keys;
    std::vector<long> vertices, faces;  // per mesh: slot 3's first, untextured last
  } cases[] = {
      {"slots", {7, 3, 3, 7}, 0, 0, {4, 6}, {2, 2}},
      {"mixed", {3, -1, 500}, 0, 0, {3, 4}, {1, 2}},
      {"skin", {3, 3, 7}, 3, 20, {4, 3}, {2, 1}},
      {"still", {3}, 2, 0, {3}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CObject3D* o = gltfwrite_Object(6, c.nT, {0, 1});
    std::vector<int> parents;
    for (int b = 0; b < c.bones; ++b) parents.push_back(b - 1);
    KeyedTree* tree = c.bones ? new KeyedTree(parents) : nullptr;
    gltfwrite_Keys keys(c.keys);
    EXPECT_TRUE(WriteGLTF(dir.File("model.gltf").c_str(), o, tree ? &tree->tree : nullptr));
    const TinyGltfCounts read = ReadWithTinyGltf(dir.File("model/scene.gltf"));
    EXPECT_TRUE(read.loaded) << read.message;
    EXPECT_EQ(read.vertices, c.vertices);
    EXPECT_EQ(read.faces, c.faces);
    EXPECT_EQ(read.skinJoints, c.bones ? std::vector<long>{c.bones} : std::vector<long>{});
    // One translation, rotation and scale channel a bone, each sampler K + 1 keys.
    const size_t samplers = c.keys ? 3 * (size_t)c.bones : 0;
    EXPECT_EQ(read.channels, (long)samplers);
    EXPECT_EQ(read.keys, std::vector<long>(samplers, c.keys + 1));
    EXPECT_EQ(read.values, read.keys);
    delete tree;
    o->Free();
    delete o;
    RemoveTree(dir.File("model"));
  }
}

// Bones Id 5 (root, pivot 1 0 0), 2 (child of 5, 1 2 0), 9 (child of 2, 1 2 3)
// and 7 (child of 5, 4 0 0): met in the order 5, 2, 9, 7.
TEST(GltfWrite, BufferHoldsTheLayoutsNumbersAndTheBonesDepthFirst) {
  TempDir dir;
  gltfwrite_Slot s3(3);
  gltfwrite_Keys keys(2);
  KeyedTree t({-1, 0, 1, 0});
  const int ids[4] = {5, 2, 9, 7};
  const float pivots[4][3] = {{1, 0, 0}, {1, 2, 0}, {1, 2, 3}, {4, 0, 0}};
  for (int b = 0; b < 4; ++b) {
    t.bones[(size_t)b]->SetId(ids[b]);
    t.bones[(size_t)b]->SetPivot(pivots[b][0], pivots[b][1], pivots[b][2]);
  }
  t.bones[2]->KeyTranslate[1].Init(0.5f, 0, 0);
  t.bones[3]->KeyEuler[2].Init(0, 0, 90);
  t.bones[3]->Add(t.bones[0]);  // a loop back to the root is not followed
  CObject3D* o = gltfwrite_Object(3, {3}, {7, 9, 100});
  EXPECT_TRUE(WriteGLTF(dir.File("m.gltf").c_str(), o, &t.tree));
  t.bones[3]->Del(t.bones[0]);

  EXPECT_EQ(nNodesIdGLTF, 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(NodesIdGLTF[k], ids[k]);
  EXPECT_EQ(invNodesIdGLTF[9], 2);
  const std::string bin = dir.File("m/scene.bin");
  // 3 vertices: positions at 0, mapping at 36, joints at 60, weights at 84,
  // indices at 132; then 4 bind matrices at 144, 3 key times at 400, and per bone
  // 3 translations, 3 rotations and 3 scales (120 bytes) from 412.
  EXPECT_EQ(ReadBytes(bin).size(), 892u);
  EXPECT_EQ(gltfwrite_Floats(bin, 0, 9), std::vector<float>({0, 0, 0, 1, 2, -1, 2, 4, -2}));
  EXPECT_EQ(gltfwrite_Floats(bin, 36, 6), std::vector<float>({0, 1, 0.125f, 0.75f, 0.25f, 0.5f}));
  const std::vector<unsigned char> bytes = ReadBytes(bin);
  unsigned short joints[12];
  unsigned int indices[3];
  memcpy(joints, bytes.data() + 60, sizeof joints);
  memcpy(indices, bytes.data() + 132, sizeof indices);
  EXPECT_EQ(std::vector<unsigned short>(joints, joints + 12),
            std::vector<unsigned short>({3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<unsigned int>(indices, indices + 3), std::vector<unsigned int>({0, 1, 2}));
  EXPECT_EQ(gltfwrite_Floats(bin, 84, 4), std::vector<float>({1, 0, 0, 0}));
  EXPECT_EQ(gltfwrite_Floats(bin, 144 + 64 + 48, 4), std::vector<float>({-1, -2, 0, 1}));
  EXPECT_EQ(gltfwrite_Floats(bin, 400, 3), std::vector<float>({0, 0.1f, 0.2f}));
  EXPECT_EQ(gltfwrite_Floats(bin, 412 + 2 * 120, 9), std::vector<float>({0, 0, 3, 0.5f, 0, 3, 0, 0, 3}));
  const std::vector<float> q = gltfwrite_Floats(bin, 412 + 3 * 120 + 36 + 32, 4);
  EXPECT_NEAR(q[0], 0, 1e-6);
  EXPECT_NEAR(q[1], 0, 1e-6);
  EXPECT_NEAR(fabsf(q[2]), 0.70710678f, 1e-5);
  EXPECT_NEAR(fabsf(q[3]), 0.70710678f, 1e-5);
  EXPECT_EQ(gltfwrite_Floats(bin, 412 + 3 * 120 + 84, 3), std::vector<float>({1, 1, 1}));

  const std::string json = ReadText(dir.File("m/scene.gltf"));
  const char* lines[] = {
      "{\n\t\"accessors\": [\n\t\t{\n\t\t\t\"bufferView\": 0,\n\t\t\t\"byteOffset\": 0,\n\t\t\t\"componentType\": "
      "5126,\n\t\t\t\"count\": 3,\n\t\t\t\"min\": [ 0.0000000000000000, 0.0000000000000000, -2.0000000000000000 ],\n",
      "\t\t{\n\t\t\t\"bufferView\": 3,\n\t\t\t\"byteOffset\": 60,\n\t\t\t\"componentType\": 5123,\n",
      "\t\t\t\"min\": [ 0.0 ],\n\t\t\t\"max\": [ 0.200000 ],\n",
      "\t\t{\n\t\t\t\"children\": [ 2, 4 ],\n\t\t\t\"name\": \"bone0\",\n",
      "\t\t\t\"children\": [ 3 ],\n\t\t\t\"name\": \"bone1\",\n",
      "\t\t\t\"name\": \"bone2\",\n\t\t\t\"translation\": [\n\t\t\t0.000,\n\t\t\t0.000,\n\t\t\t3.000\n\t\t\t],\n",
      "\t\t\t\"children\": [ 6 ],\n\t\t\t\"name\": \"topo0\",\n",
      "\t\t\"inverseBindMatrices\": 5,\n\t\t\"joints\": [\n\t\t\t\t1,\n\t\t\t\t2,\n\t\t\t\t3,\n\t\t\t\t4\n\t\t],\n",
      "\t\t\t\"byteLength\": 892,\n\t\t\t\"uri\": \"scene.bin\"\n",
      "\t\t\t\"sampler\": 11,\n\t\t\t\"target\": {\n\t\t\t\t\"node\": 4,\n\t\t\t\t\"path\": \"scale\"\n"
      "\t\t\t\t}\n\t\t\t}\n\t\t],\n",
      "\t\t\t\"input\": 6,\n\t\t\t\"interpolation\": \"LINEAR\",\n\t\t\t\"output\": 18\n\t\t\t}\n\t\t\t]\n",
      "\t\"textures\": [\n\t\t{\n\t\t\t\"sampler\": 0,\n\t\t\t\"source\": 0\n\t\t}\n\t]\n}\n",
  };
  for (const char* line : lines) EXPECT_NE(json.find(line), std::string::npos) << line;
  const std::string check = gltfwrite_Check(dir.File("m"));
  EXPECT_EQ(check.rfind("OK\n", 0), 0u) << check;
  o->Free();
  delete o;
  RemoveTree(dir.File("m"));
}

TEST(GltfWrite, FolderAndTitleComeFromThePath) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("a/b").c_str(), 0700), 0);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  const struct {
    std::string path, folder, title;
  } cases[] = {
      {dir.File("a/b/model.gltf"), dir.File("a/b/model"), "model"},
      {"plain.gltf", dir.File("plain"), "plain"},  // no folder: the current one
      {dir.File("a/v1.2.gltf"), dir.File("a/v1.2"), "v1.2"},
      {dir.File("a/q\"uote"), dir.File("a/q\"uote"), "q\"uote"},
  };
  CObject3D* o = gltfwrite_Object(3, {-1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(WriteGLTF(c.path.c_str(), o, nullptr));
    struct stat st;
    EXPECT_EQ(stat((c.folder + "/textures").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(stat((c.folder + "/scene.bin").c_str(), &st), 0);
    const std::string check = gltfwrite_Check(c.folder);
    EXPECT_NE(check.find("OK\ntitle " + c.title + "\n"), std::string::npos) << check;
    RemoveTree(c.folder);
  }
  EXPECT_EQ(chdir(here), 0);
  EXPECT_FALSE(WriteGLTF(dir.File("a/").c_str(), o, nullptr));  // no name
  o->Free();
  delete o;
  RemoveTree(dir.File("a"));
}

TEST(GltfWrite, FailuresWriteNothingAndKeepThePreviousFiles) {
  TempDir dir;
  CObject3D* o = gltfwrite_Object(3, {-1});
  CObject3D* empty = gltfwrite_Object(3, {});
  WriteBytes(dir.File("file"), {'x'});
  EXPECT_FALSE(WriteGLTF(dir.File("file/m.gltf").c_str(), o, nullptr));  // parent is a file
  EXPECT_FALSE(WriteGLTF(dir.File("e.gltf").c_str(), empty, nullptr));   // no face
  EXPECT_NE(access(dir.File("e").c_str(), F_OK), 0);

  ASSERT_EQ(mkdir(dir.File("m").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("m/scene.bin").c_str(), 0700), 0);  // cannot be replaced
  WriteBytes(dir.File("m/scene.gltf"), {'o', 'l', 'd'});
  EXPECT_FALSE(WriteGLTF(dir.File("m.gltf").c_str(), o, nullptr));
  EXPECT_EQ(ReadText(dir.File("m/scene.gltf")), "old");
  std::string listing = CommandOutput("ls -A '" + dir.File("m") + "'");
  EXPECT_EQ(listing, "scene.bin\nscene.gltf\ntextures\n");
  o->Free();
  delete o;
  empty->Free();
  delete empty;
  RemoveTree(dir.File("m"));
}

// The buffer and the document replace the old pair together or not at all:
// when the document cannot go in (a folder holds its name) the old buffer stays;
// temporaries that a killed export left for the pair go at the next export,
// those of a writer still running stay.
TEST(GltfWrite, ThePairIsReplacedWholeOrNotAtAll) {
  TempDir dir;
  CObject3D* small = gltfwrite_Object(3, {-1});
  CObject3D* large = gltfwrite_Object(5, {-1, -1, -1});
  ASSERT_TRUE(WriteGLTF(dir.File("m.gltf").c_str(), small, nullptr));
  const std::vector<unsigned char> oldBin = ReadBytes(dir.File("m/scene.bin"));
  const std::string oldDocument = ReadText(dir.File("m/scene.gltf"));
  ASSERT_FALSE(oldBin.empty());

  ASSERT_EQ(unlink(dir.File("m/scene.gltf").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("m/scene.gltf").c_str(), 0700), 0);
  EXPECT_FALSE(WriteGLTF(dir.File("m.gltf").c_str(), large, nullptr));
  EXPECT_EQ(ReadBytes(dir.File("m/scene.bin")), oldBin);
  EXPECT_EQ(CommandOutput("ls -A '" + dir.File("m") + "'"), "scene.bin\nscene.gltf\ntextures\n");
  ASSERT_EQ(rmdir(dir.File("m/scene.gltf").c_str()), 0);
  WriteBytes(dir.File("m/scene.gltf"), std::vector<unsigned char>(oldDocument.begin(), oldDocument.end()));

  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string((int)gone), alive = std::to_string((int)getppid());
  const char* const left[] = {"scene.bin.~part.", "scene.gltf.~part."};
  for (const char* name : left) {
    WriteBytes(dir.File("m/") + name + dead + ".3", {'x'});
    WriteBytes(dir.File("m/") + name + alive + ".4", {'x'});
  }
  WriteBytes(dir.File("m/scene.bin.~part.") + dead + ".kept", {'x'});
  WriteBytes(dir.File("m/scene.bin.~other"), {'x'});
  EXPECT_TRUE(WriteGLTF(dir.File("m.gltf").c_str(), large, nullptr));
  EXPECT_NE(ReadBytes(dir.File("m/scene.bin")), oldBin);
  EXPECT_EQ(gltfwrite_Check(dir.File("m")).rfind("OK\n", 0), 0u);
  EXPECT_EQ(CommandOutput("ls -A '" + dir.File("m") + "'"),
            "scene.bin\nscene.bin.~other\nscene.bin.~part." + alive + ".4\nscene.gltf\nscene.gltf.~part." + alive +
                ".4\ntextures\n");
  for (CObject3D* o : {small, large}) {
    o->Free();
    delete o;
  }
  RemoveTree(dir.File("m"));
}

TEST(GltfWrite, LimitsLargeTreesKeyCountsAndMissingPixels) {
  TempDir dir;
  CObject3D* o = gltfwrite_Object(4, {3, 5});
  {  // more than 1024 bones: no skin
    std::vector<int> parents;
    for (int b = 0; b < 1100; ++b) parents.push_back(b ? (b - 1) / 8 : -1);
    KeyedTree t(parents);
    gltfwrite_Keys keys(4);
    EXPECT_TRUE(WriteGLTF(dir.File("big.gltf").c_str(), o, &t.tree));
    const std::string json = ReadText(dir.File("big/scene.gltf"));
    EXPECT_EQ(json.find("\"skins\""), std::string::npos);
    EXPECT_EQ(json.find("JOINTS_0"), std::string::npos);
    EXPECT_EQ(gltfwrite_Check(dir.File("big")).rfind("OK\n", 0), 0u);
    RemoveTree(dir.File("big"));
  }
  {  // K capped at 1023: 1024 keys within the bones' key tables
    KeyedTree t({-1, 0});
    gltfwrite_Keys keys(5000);
    EXPECT_TRUE(WriteGLTF(dir.File("keys.gltf").c_str(), o, &t.tree));
    const std::string check = gltfwrite_Check(dir.File("keys"));
    EXPECT_EQ(check.rfind("OK\n", 0), 0u) << check;
    EXPECT_NE(check.find("animation channels 6 keys 1024 max 102.3"), std::string::npos) << check;
    RemoveTree(dir.File("keys"));
  }
  {  // slot 3 only packed: decoded first; slot 5 without pixels: no material
    gltfwrite_Slot s3(3, false), s5(5, false);
    IMAGE_DATAS picture = {};
    std::vector<unsigned char> rgba(3 * 2 * 4, 90);
    picture.data = rgba.data();
    picture.width = 3;
    picture.height = 2;
    const int capacity = PngBlockCapacity(3, 2, 3);
    TextureSlot& t = Scene.Textures[3];
    t.Packed = (unsigned char*)malloc((size_t)capacity);
    COMPRESS_PNG(&picture, 0, (char*)t.Packed, capacity, &t.PackedSize);
    t.Opacity = 100;
    EXPECT_TRUE(WriteGLTF(dir.File("tex.gltf").c_str(), o, nullptr));
    const std::string check = gltfwrite_Check(dir.File("tex"));
    EXPECT_EQ(check.rfind("OK\n", 0), 0u) << check;
    EXPECT_NE(check.find("mesh topo0 vertices 3 faces 1 material 0\n"), std::string::npos) << check;
    EXPECT_NE(check.find("mesh topo1 vertices 3 faces 1 material none\n"), std::string::npos) << check;
    EXPECT_NE(check.find("image textures/diffuse0.png 3x2\n"), std::string::npos) << check;
    EXPECT_EQ(check.find("diffuse1"), std::string::npos) << check;
    RemoveTree(dir.File("tex"));
  }
  o->Free();
  delete o;
}
