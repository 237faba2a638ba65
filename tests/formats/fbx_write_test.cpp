// The FBX writer: documents walked record by record by a python reader (ends
// inside their parents, footer bytes, definitions, objects, links, curves) and
// read back by assimp, the totals and windings, the skin and the take, texture
// files and their embedded copies, and the failures that leave no file.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "command_output.h"
#include "fbx_objects.h"
#include "scene_tables.h"
#include "formats/fbx_export.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "keyed_trees.h"
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "temp_dir.h"

namespace {

// The scene's object tables for one test, emptied again by the destructor.
struct fbxwrite_Scene {
  std::vector<CObject3D*> owned;
  fbxwrite_Scene() { Clear(); }
  ~fbxwrite_Scene() {
    Clear();
    for (CObject3D* o : owned) DeleteObject(o);
  }
  void Clear() {
    for (int i = 0; i < 8; ++i) Scene.World[i] = Scene.Added[i] = nullptr, Scene.WorldTrees[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
  }
  CObject3D* World(CObject3D* o, int status = 1) {
    o->Status = status;
    owned.push_back(o);
    Scene.World[Scene.nbWorld++] = o;
    return o;
  }
  CObject3D* Added(CObject3D* o) {
    owned.push_back(o);
    Scene.Added[Scene.nbAdded++] = o;
    return o;
  }
};

// A 2 x 2 picture in a slot, its bytes differing by slot.
struct fbxwrite_Slot : TwoByTwoSlot {
  explicit fbxwrite_Slot(int s, bool pixels = true)
      : TwoByTwoSlot(s, pixels, [](int k, int i) { return (unsigned char)(40 * k + 13 * i); }) {}
};

using fbxwrite_Keys = KeyCountGuard;

std::string fbxwrite_Check(const std::string& file) {
  return CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/formats/fbx/write/check_fbx.py '" + file + "' 2>&1");
}

bool fbxwrite_Has(const std::string& text, const std::string& line) {
  return text.find("\n" + line + "\n") != std::string::npos;
}

int fbxwrite_Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// `assimp info -r` of the file (read without post-processing) and the number
// after "label:" in its summary, -1 when absent.
std::string fbxwrite_Info(const std::string& file) { return CommandOutput("assimp info '" + file + "' -r 2>&1"); }
// A three-bone chain: 0 root at (1, 2, 3), 1 at (2, 5, 1), 2 at (2, 5, 4).
struct fbxwrite_Tree {
  KeyedTree t{{-1, 0, 1}};
  fbxwrite_Tree() {
    const float pivots[3][3] = {{1, 2, 3}, {2, 5, 1}, {2, 5, 4}};
    for (int b = 0; b < 3; ++b) {
      t.bones[(size_t)b]->SetPivot(pivots[b][0], pivots[b][1], pivots[b][2]);
      snprintf(t.bones[(size_t)b]->Name, sizeof t.bones[(size_t)b]->Name, "bone%d", b);
    }
  }
};

}  // namespace

TEST(FbxWrite, EmptySceneHasTheFrameDefinitionsAndTake) {
  TempDir dir;
  fbxwrite_Scene scene;
  fbxwrite_Keys keys(0);
  const std::string file = dir.File("empty.fbx");
  ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
  const std::vector<unsigned char> bytes = ReadBytes(file);
  ASSERT_GT(bytes.size(), 27u + 160u);
  EXPECT_EQ(memcmp(bytes.data(), "Kaydara FBX Binary  \0\x1a\0", 23), 0);
  EXPECT_EQ(bytes[23] | bytes[24] << 8 | bytes[25] << 16 | bytes[26] << 24, 7400);
  EXPECT_EQ(bytes.size() % 16, 0u);  // the footer pads the closing block to 16 bytes

  const std::string check = fbxwrite_Check(file);
  ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
  for (const char* line :
       {"version 7400",
        "top FBXHeaderExtension FileId CreationTime Creator GlobalSettings Documents References Definitions Objects "
        "Connections Takes",
        "definitions total 1", "type GlobalSettings 1 template none rows 0", "type Model 0 template FbxNode rows 71",
        "type Geometry 0 template FbxMesh rows 6", "type Material 0 template FbxSurfacePhong rows 22",
        "type Texture 0 template FbxFileTexture rows 16", "type Video 0 template FbxVideo rows 15", "connections 0",
        "take 0 46186158000", "active stack ''"})
    EXPECT_TRUE(fbxwrite_Has(check, line)) << line << "\n" << check;
  EXPECT_EQ(fbxwrite_Count(check, "\ntype "), 6) << check;
}

TEST(FbxWrite, ScenesWithoutBonesCountWindAndReadBackInAssimp) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the files back: apt-get install assimp-utils";
  fbxwrite_Slot s3(3), s7(7), s9(9);
  const struct {
    const char* name;
    std::vector<int> world;  // Status of each world object
    int added;
    int k;
    int meshes;  // objects split by material
    const char* firsts[3];
    const char* materials[3];
  } cases[] = {
      {"status0", {0}, 0, 2, 2, {"0 2 1"}, {"1 0 1 0"}},
      {"status1", {1}, 0, 2, 2, {"0 1 2"}, {"1 0 1 0"}},
      {"added", {1, 0}, 1, 3, 6, {"0 1 2", "0 2 1", "0 2 1"}, {"1 0 1 0", "1 0 1 0", "2 0"}},
      {"addedonly", {}, 2, 2, 3, {"0 2 1", "0 2 1"}, {"1 0", "0 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fbxwrite_Scene scene;
    fbxwrite_Keys keys(3);
    for (int status : c.world) {
      CObject3D* o = scene.World(FbxTestObject(5, {7, 3, 7, -1}), status);
      o->Coo.Init(1, 2, 3);
    }
    for (int a = 0; a < c.added; ++a) scene.Added(FbxTestObject(4, {a ? (short)3 : (short)9, 500}));
    const std::string file = dir.File("scene.fbx");
    ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
    const std::string check = fbxwrite_Check(file);
    ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
    const int wa = (int)c.world.size() + c.added;
    const std::string total = "definitions total " + std::to_string(1 + 2 * wa + 3 * c.k);
    EXPECT_TRUE(fbxwrite_Has(check, total)) << total << "\n" << check;
    EXPECT_TRUE(fbxwrite_Has(check, "connections " + std::to_string(2 * wa + wa * c.k + 2 * c.k))) << check;
    EXPECT_TRUE(fbxwrite_Has(check, "take 0 34639618500")) << check;
    EXPECT_TRUE(fbxwrite_Has(check, "objects Video/Clip " + std::to_string(c.k))) << check;
    for (int g = 0; g < wa; ++g) {
      SCOPED_TRACE(g);
      const size_t at = check.find("geometry " + std::to_string(g) + " ");
      ASSERT_NE(at, std::string::npos) << check;
      const std::string line = check.substr(at, check.find('\n', at) - at);
      EXPECT_NE(line.find(std::string("first ") + c.firsts[g] + " "), std::string::npos) << line;
      EXPECT_NE(line.find(std::string("materials ") + c.materials[g] + " "), std::string::npos) << line;
      EXPECT_NE(line.find("uvindex_same yes"), std::string::npos) << line;
    }
    // World objects keep their rotation in the geometry and their place in the model.
    if (!c.world.empty()) {
      EXPECT_TRUE(fbxwrite_Has(check, "model obj5 Mesh translation 1 -2 -3 parent root")) << check;
      EXPECT_NE(check.find("geometry 0 vertices 5 v0 1 -2 1 "), std::string::npos) << check;
    }
    // assimp splits each mesh by material and gives every corner its own vertex.
    const std::string info = fbxwrite_Info(file);
    const long faces = 4L * (long)c.world.size() + 2L * c.added;
    EXPECT_EQ(AssimpCount(info, "Meshes"), c.meshes) << info;
    EXPECT_EQ(AssimpCount(info, "Vertices"), 3 * faces) << info;
    EXPECT_EQ(AssimpCount(info, "Faces"), faces) << info;
    EXPECT_EQ(AssimpCount(info, "Materials"), c.k) << info;
    EXPECT_EQ(AssimpCount(info, "Textures (embed.)"), c.k) << info;
    EXPECT_EQ(AssimpCount(info, "Bones"), 0) << info;
    EXPECT_EQ(AssimpCount(info, "Animations"), 0) << info;
  }
}

// One skinned world object: vertices 0, 2, 4 on bone 0 and 1, 3, 5 on bone 1 in
// slot 0 (weight 0.75), every vertex on bone 0 in slot 1 (0.25); bone 2 is named
// by no vertex. N = 5000 is cut to 1023 keys.
TEST(FbxWrite, SkinnedSceneHasLimbsPoseClustersAndTake) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the files back: apt-get install assimp-utils";
  fbxwrite_Slot s5(5);
  const struct {
    int N;
    int keys;
    const char* take;
    const char* firsts[3];
  } cases[] = {
      {0, 1, "take 0 46186158000",
       {"curve TX keys 1 last 0 first 1 default 1", "curve RZ keys 1 last 0 first 30 default 30",
        "curve TZ keys 1 last 0 first -3 default -3"}},
      {4, 5, "take 0 46186158000",
       {"curve TX keys 5 last 46186158000 first 0 default 1", "curve RZ keys 5 last 46186158000 first -0 default 30",
        "curve TX keys 5 last 46186158000 first 0.5 default 0"}},
      {5000, 1024, "take 0 11812109908500", {"curve TX keys 1024 last 11812109908500 first 0 default 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.N);
    TempDir dir;
    fbxwrite_Scene scene;
    fbxwrite_Keys keys(c.N);
    fbxwrite_Tree tree;
    tree.t.bones[1]->SetTranslate(1, 2, 3);
    tree.t.bones[2]->SetEuler(0, 0, 30);
    tree.t.bones[0]->KeyTranslate[0].Init(0.5f, 0, 0);
    CObject3D* o = scene.World(FbxTestObject(6, {5, 5, -1}, {0, 1}));
    o->Coo.Init(1, 2, 3);
    Scene.WorldTrees[0] = &tree.t.tree;
    const std::string file = dir.File("skin.fbx");
    ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
    EXPECT_EQ(o->Coo.x, 1.0f);  // the model stood at the origin only while it was built
    const std::string check = fbxwrite_Check(file);
    ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
    for (const char* line :
         {"definitions total 43", "type Model 4 template FbxNode rows 71",
          "type NodeAttribute 3 template FbxSkeleton rows 3", "type Deformer 4 template none rows 0",
          "type AnimationCurve 18 template none rows 0", "type AnimationCurveNode 6 template FbxAnimCurveNode rows 1",
          "type Pose 1 template none rows 0", "objects Deformer/Cluster 2", "objects Deformer/Skin 1",
          "objects Model/LimbNode 3", "objects Pose/BindPose 1", "connections 47", "active stack 'Velmora Take'",
          "model obj6 Mesh translation 0 -0 -0 parent root", "model bone0 LimbNode translation 1 -2 -3 parent root",
          "model bone1 LimbNode translation 1 -3 2 parent bone0",
          "model bone2 LimbNode translation 0 -0 -3 parent bone1",
          "cluster bone0 indexes 0 0 1 2 2 3 4 4 5 weights 0.75 0.25 0.25 0.75 0.25 0.25 0.75 0.25 0.25",
          "cluster bone1 indexes 1 3 5 weights 0.75 0.75 0.75", c.take})
      EXPECT_TRUE(fbxwrite_Has(check, line)) << line << "\n" << check;
    EXPECT_EQ(check.find("cluster bone2"), std::string::npos) << check;
    for (const char* line : c.firsts)
      if (line) {
        EXPECT_NE(check.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << check;
      }
    // Vertices y up relative to the object: vertex 0 at (1, 2, -1) gives (1, -2, 1).
    EXPECT_NE(check.find("geometry 0 vertices 6 v0 1 -2 1 "), std::string::npos) << check;
    EXPECT_EQ(fbxwrite_Count(check, " keys " + std::to_string(c.keys) + " "), 18) << check;

    const std::string info = fbxwrite_Info(file);
    EXPECT_EQ(AssimpCount(info, "Meshes"), 1) << info;
    EXPECT_EQ(AssimpCount(info, "Vertices"), 9) << info;
    EXPECT_EQ(AssimpCount(info, "Faces"), 3) << info;
    EXPECT_EQ(AssimpCount(info, "Materials"), 1) << info;
    EXPECT_EQ(AssimpCount(info, "Bones"), 2) << info;
    EXPECT_EQ(AssimpCount(info, "Animations"), 1) << info;
    // assimp's dump of the take: one channel a bone with N + 1 position and rotation keys.
    CommandOutput("assimp dump '" + file + "' '" + dir.File("dump.xml") + "' -s 2>&1");
    const std::string dump = ReadText(dir.File("dump.xml"));
    EXPECT_EQ(fbxwrite_Count(dump, "<NodeAnim "), 3) << dump.substr(0, 3000);
    for (const char* list : {"<PositionKeyList num=\"", "<RotationKeyList num=\""})
      EXPECT_EQ(fbxwrite_Count(dump, list + std::to_string(c.keys) + "\""), 3) << list;
  }
}

TEST(FbxWrite, TwoWorldObjectsExportWithoutTheirTree) {
  TempDir dir;
  fbxwrite_Scene scene;
  fbxwrite_Tree tree;
  scene.World(FbxTestObject(3, {-1}));
  scene.World(FbxTestObject(4, {-1, -1}));
  Scene.WorldTrees[0] = &tree.t.tree;
  const std::string file = dir.File("two.fbx");
  ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
  const std::string check = fbxwrite_Check(file);
  ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
  for (const char* line : {"definitions total 5", "type Model 2 template FbxNode rows 71", "active stack ''",
                           "connections 4",
                           "geometry 0 vertices 3 v0 1 -2 1 triangles 1 first 0 1 2 materials 0 uvindex_same yes"})
    EXPECT_TRUE(fbxwrite_Has(check, line)) << line << "\n" << check;
  EXPECT_EQ(check.find("LimbNode"), std::string::npos) << check;
  EXPECT_EQ(check.find("AnimationStack"), std::string::npos) << check;
}

// Slot 2 has pixels and is used, slot 8 only its PNG copy (decoded first), slot 4
// is used but has no pixels (left out, its faces take material 0), slot 6 has
// pixels and no face.
TEST(FbxWrite, TextureFilesAreWrittenNamedAndEmbedded) {
  fbxwrite_Slot s2(2), s4(4, false), s6(6), s8(8, false);
  {
    IMAGE_DATAS picture = {};
    std::vector<unsigned char> rgba(3 * 2 * 4, 90);
    picture.data = rgba.data();
    picture.width = 3;
    picture.height = 2;
    const int capacity = PngBlockCapacity(3, 2, 3);
    TextureSlot& t = Scene.Textures[8];
    t.Width = t.Height = 0;
    t.Packed = (unsigned char*)malloc((size_t)capacity);
    COMPRESS_PNG(&picture, 0, (char*)t.Packed, capacity, &t.PackedSize);
    t.Opacity = 100;
  }
  fbxwrite_Scene scene;
  scene.World(FbxTestObject(4, {4, 2, -1, 8}));
  TempDir dir;
  const std::string file = dir.File("tex.fbx"), png = dir.File("texture_tex_0.png");

  ASSERT_TRUE(ExportFBX(file.c_str(), Scene, false));  // names only: nothing to embed yet
  std::string check = fbxwrite_Check(file);
  ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
  struct stat st;
  EXPECT_NE(stat(png.c_str(), &st), 0);
  for (const char* line :
       {"definitions total 9", "texture tex0 file texture_tex_0.png relative texture_tex_0.png",
        "texture tex1 file texture_tex_1.png relative texture_tex_1.png", "video tex0 content 0 png no",
        "video tex1 content 0 png no",
        "geometry 0 vertices 4 v0 1 -2 1 triangles 4 first 0 1 2 materials 0 0 0 1 uvindex_same yes"})
    EXPECT_TRUE(fbxwrite_Has(check, line)) << line << "\n" << check;
  EXPECT_EQ(fbx_textures_corres[2], 0);
  EXPECT_EQ(fbx_textures_corres[4], -1);
  EXPECT_EQ(fbx_textures_corres[6], -1);
  EXPECT_EQ(fbx_textures_corres[8], 1);

  ASSERT_TRUE(ExportFBX(file.c_str(), Scene));  // with the texture file
  ASSERT_EQ(stat(png.c_str(), &st), 0);
  EXPECT_EQ(dir.Files().size(), 3u);
  check = fbxwrite_Check(file);
  EXPECT_TRUE(fbxwrite_Has(check, "video tex0 content " + std::to_string(st.st_size) + " png yes")) << check;
  // The PNG holds the slot's four pixels with alpha.
  const std::string pixels = CommandOutput("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + png +
                                           "'); print(im.mode, im.size, list(im.getdata()))\" 2>&1");
  EXPECT_EQ(pixels,
            "RGBA (2, 2) [(80, 93, 106, 119), (132, 145, 158, 171), (184, 197, 210, 223), (236, 249, 6, 19)]\n");
  const std::string decoded = CommandOutput("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" +
                                            dir.File("texture_tex_1.png") + "'); print(im.size)\" 2>&1");
  EXPECT_EQ(decoded, "(3, 2)\n");

  ASSERT_TRUE(ExportFBX(file.c_str(), Scene, false));  // the file already there is embedded
  EXPECT_TRUE(fbxwrite_Has(fbxwrite_Check(file), "video tex0 content " + std::to_string(st.st_size) + " png yes"));
}

TEST(FbxWrite, FailedExportLeavesNoFile) {
  fbxwrite_Scene scene;
  scene.World(FbxTestObject(3, {-1}));
  TempDir dir;
  EXPECT_FALSE(ExportFBX(dir.File("missing/out.fbx").c_str(), Scene));
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_FALSE(ExportFBX("", Scene));
  // A directory in the way: the rename fails and no temporary file stays.
  ASSERT_EQ(mkdir(dir.File("taken.fbx").c_str(), 0700), 0);
  EXPECT_FALSE(ExportFBX(dir.File("taken.fbx").c_str(), Scene));
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"taken.fbx"});
  rmdir(dir.File("taken.fbx").c_str());
  // An existing file is replaced whole.
  const std::string file = dir.File("old.fbx");
  WriteBytes(file, std::vector<unsigned char>(100000, 'x'));
  ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
  EXPECT_EQ(fbxwrite_Check(file).rfind("OK\n", 0), 0u);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"old.fbx"});
}

// An added impostor takes the geometry of the added object it stands for, at its
// own place and under its own name; a second export draws new ids and keeps the
// structure.
TEST(FbxWrite, ImpostorTakesItsSourceGeometryAndReexportKeepsTheStructure) {
  fbxwrite_Scene scene;
  scene.Added(FbxTestObject(5, {-1, -1}));
  CObject3D* imp = scene.Added(FbxTestObject(3, {-1}));
  imp->Impostor = 0;
  imp->Coo.Init(10, 0, 0);
  snprintf(imp->Name, sizeof imp->Name, "imp");
  TempDir dir;
  const std::string a = dir.File("a.fbx"), b = dir.File("b.fbx");
  ASSERT_TRUE(ExportFBX(a.c_str(), Scene));
  ASSERT_TRUE(ExportFBX(b.c_str(), Scene));
  const std::string check = fbxwrite_Check(a);
  ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
  EXPECT_NE(check.find("geometry 1 vertices 5 v0 1 -2 1 triangles 2 "), std::string::npos) << check;
  EXPECT_TRUE(fbxwrite_Has(check, "model imp Mesh translation 10 -0 -0 parent root")) << check;
  EXPECT_EQ(check, fbxwrite_Check(b));
  EXPECT_NE(ReadBytes(a), ReadBytes(b));
}

// Bone ids 0 and 5 (ids 1 to 4 unused) export two bones; a tree of 1025 bones
// exports without bones.
TEST(FbxWrite, BoneTablesFollowThePresentBonesUpToTheLimit) {
  const struct {
    int bones;
    const char* lines[3];
  } cases[] = {
      {2, {"definitions total 29", "objects Model/LimbNode 2", "cluster bone5 indexes 1 3 weights 0.75 0.75"}},
      {1025, {"definitions total 3", "active stack ''", "type Model 1 template FbxNode rows 71"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bones);
    fbxwrite_Scene scene;
    std::vector<int> parents;
    for (int i = 0; i < c.bones; ++i) parents.push_back(i - 1);
    KeyedTree tree(parents);
    if (c.bones == 2) tree.bones[1]->SetId(5);
    for (size_t i = 0; i < tree.bones.size(); ++i)
      snprintf(tree.bones[i]->Name, sizeof tree.bones[i]->Name, "bone%d", tree.bones[i]->Id);
    scene.World(FbxTestObject(4, {-1}, {0, 5}));
    Scene.WorldTrees[0] = &tree.tree;
    TempDir dir;
    const std::string file = dir.File("bones.fbx");
    ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
    const std::string check = fbxwrite_Check(file);
    ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
    for (const char* line : c.lines) EXPECT_TRUE(fbxwrite_Has(check, line)) << line << "\n" << check;
    if (c.bones == 2) tree.bones[1]->SetId(1);  // the tree frees its bones by id
  }
}

// A face with a corner outside the vertices is left out; an object without
// vertices, and an impostor naming no added object, export their own (empty)
// geometry.
TEST(FbxWrite, BrokenAndEmptyObjectsExportWhatIsSound) {
  fbxwrite_Scene scene;
  CObject3D* broken = scene.World(FbxTestObject(3, {-1, -1}));
  broken->Faces[1].Init(0, 1, 7);
  scene.Added(new CObject3D);
  CObject3D* lost = scene.Added(FbxTestObject(4, {-1}));
  lost->Impostor = 99;
  TempDir dir;
  const std::string file = dir.File("broken.fbx");
  ASSERT_TRUE(ExportFBX(file.c_str(), Scene));
  const std::string check = fbxwrite_Check(file);
  ASSERT_EQ(check.rfind("OK\n", 0), 0u) << check;
  for (const char* line : {"definitions total 7",
                           "geometry 0 vertices 3 v0 1 -2 1 triangles 1 first 0 1 2 materials 0 uvindex_same yes",
                           "geometry 1 vertices 0 v0  triangles 0 first  materials  uvindex_same yes",
                           "geometry 2 vertices 4 v0 1 -2 1 triangles 1 first 0 2 1 materials 0 uvindex_same yes"})
    EXPECT_TRUE(fbxwrite_Has(check, line)) << line << "\n" << check;
}
