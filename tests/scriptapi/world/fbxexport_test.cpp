// The FBX export of the scene with its clones: the play script in the three
// executors, each written file read back by assimp (an independent reader) as
// the world boxes of its meshes; and the names an export refuses, which write
// nothing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_output.h"
#include "foundation/globals.h"  // Required for: Camera, parentdir
#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/script_anim.h"  // Required for: PositionFBX
#include "scriptapi/world/fbxexport.h"
#include "scriptapi/world/meshparticles.h"  // Required for: processs_vertices_function
#include "temp_dir.h"
#include "world_fixture.h"

namespace fbxexport {

using world::Args;

// A cube of side 2 at the origin as world object 0, and one at (100, 0, 0) as
// added object 0 (outside every sphere of the script); type-0 clones at
// (5, 0, 0), (0, 5, 0), (0, 0, 5) and (8, 0, 0), and
// type-2 clones of the added cube at (0, -20, 0) and (0, -24, 0).
void ExportScene() {
  Scene.resetClones();
  CObject3D* w = new CObject3D;
  w->Cube(2, 2, 2);
  const int wo = AddWorld(w);
  Scene.WorldVisible[wo] = 1;
  CObject3D* a = new CObject3D;
  a->Cube(2, 2, 2);
  a->Impostor = -1;
  a->Coo = CVector{100, 0, 0};
  AddAdded(a);
  const CVector at[6] = {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}, {8, 0, 0}, {0, -20, 0}, {0, -24, 0}};
  for (int c = 0; c < 6; ++c) {
    Scene.Clones[c].Source = 0;
    Scene.Clones[c].CloneKind = c < 4 ? 0 : 2;
    Scene.Clones[c].Position = at[c];
  }
  Scene.nbClones = 6;
  Camera = CVector{0, 0, 0};
}

std::string Boxes(const std::string& file) {
  return CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/scriptapi/world/fbx_boxes.py '" + file + "' 2>&1");
}

class FBXExport : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();  // it sets the user data folder of the runs once
    snprintf(saved, sizeof saved, "%s", parentdir);
    snprintf(parentdir, sizeof parentdir, "%s", dir.path.c_str());
    RadiusFBX = -1;
    GEN_FBX = 0;
    PositionFBX = CVector{0, 0, 0};
    processs_vertices_function = nullptr;
  }
  void TearDown() override {
    snprintf(parentdir, sizeof parentdir, "%s", saved);
    RadiusFBX = -1;
    GEN_FBX = 0;
    PositionFBX = CVector{0, 0, 0};
    processs_vertices_function = nullptr;
    Scene.resetClones();
  }
  TempDir dir;
  char saved[sizeof parentdir] = {};
};

std::vector<std::string>* read = nullptr;
std::string folder;

// After each executor's frame: the four documents it wrote, read back.
void ReadBack(Program*) {
  for (const char* f : {"near", "gen", "whole"}) read->push_back(Boxes(folder + f + ".fbx"));
  // A document without a model: assimp refuses it, the structure walk reads it.
  read->push_back(CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/formats/fbx/write/check_fbx.py '" + folder +
                                "nothing.fbx' 2>&1"));
}

// The file's meshes in the editor's axes mapped by the writer: x stays, y and z
// swap signs as assimp reads them back.
TEST_F(FBXExport, TheSceneAndItsClonesReadBackByAssimp) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the files back: apt-get install assimp-utils";
  std::vector<std::string> seen;
  read = &seen;
  folder = dir.path + "/exports/";
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/world/fbxexport.qes"), ExportScene, 1, &differences, ReadBack);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "1", "-1", "0", "0",
                                                               "0", "-1"}));
  ASSERT_EQ(seen.size(), 12u);
  // Mesh boxes in the writer's axes: (x, y, z) placed at (x, -y, -z).
  const std::string near =
      "meshes 4\n12 -1.000 -1.000 -1.000 1.000 1.000 1.000\n12 -1.000 -1.000 -6.000 1.000 1.000 -4.000\n"
      "12 -1.000 -6.000 -1.000 1.000 -4.000 1.000\n12 4.000 -1.000 -1.000 6.000 1.000 1.000\n";
  // Clone 4 at (0, -20, 0): the ten triangles around its upper vertices, then whole.
  const std::string kept = "meshes 1\n10 -1.000 19.000 -1.000 1.000 21.000 1.000\n";
  const std::string whole = "meshes 1\n12 -1.000 19.000 -1.000 1.000 21.000 1.000\n";
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(seen[4 * mode], near);
    EXPECT_EQ(seen[4 * mode + 1], kept);
    EXPECT_EQ(seen[4 * mode + 2], whole);
    EXPECT_EQ(seen[4 * mode + 3].rfind("OK\n", 0), 0u) << seen[4 * mode + 3];
    EXPECT_NE(seen[4 * mode + 3].find("\ntype Model 0 "), std::string::npos) << seen[4 * mode + 3];
  }
  struct stat st;
  EXPECT_NE(stat((dir.path + "/up.fbx").c_str(), &st), 0);
  EXPECT_NE(stat((dir.path + "/exports/nested.fbx").c_str(), &st), 0);
  EXPECT_EQ(stat((dir.path + "/exports").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  read = nullptr;
}

// Direct calls on the scene: names that leave the user data folder, or that
// reach anything but a regular file, are refused and write nothing; a nested
// export is refused; the scene's texture slots are the same after an export.
// A folder of five parts of 200 characters: 1,004 bytes.
std::string Long(char c) {
  const std::string part(200, c);
  return part + "/" + part + "/" + part + "/" + part + "/" + part;
}

class FBXNames : public world::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    snprintf(saved, sizeof saved, "%s", parentdir);
    snprintf(parentdir, sizeof parentdir, "%s", dir.path.c_str());
    RadiusFBX = -1;
    GEN_FBX = 0;
    ExportScene();
  }
  void TearDown() override {
    snprintf(parentdir, sizeof parentdir, "%s", saved);
    GEN_FBX = 0;
    Scene.resetClones();
    FreeTextureSlots();
    WorldTest::TearDown();
  }
  int Export(const std::string& folder, const std::string& file, int textures = 0) {
    Args a;
    a.S("").S("").I(textures);
    Variable* v = a;
    v[0].text = const_cast<char*>(folder.c_str());
    v[1].text = const_cast<char*>(file.c_str());
    return script_generate_fbx(v);
  }
  bool Exists(const std::string& relative) const {
    struct stat st;
    return lstat((dir.path + "/" + relative).c_str(), &st) == 0;
  }
  TempDir dir;
  char saved[sizeof parentdir] = {};
};

TEST_F(FBXNames, NamesOutsideTheUserFolderOrOnLinksAreRefused) {
  ASSERT_EQ(mkdir(dir.File("links").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/tmp", dir.File("links/out").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("elsewhere.fbx").c_str(), dir.File("links/doc.fbx").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("elsewhere.png").c_str(), dir.File("links/texture_tex_3.png").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("links/dir.fbx").c_str(), 0700), 0);
  const struct {
    std::string folder, file;
  } cases[] = {
      {"../up", "a"},     {"/tmp", "a"},           {"a/../b", "c"},          {"ok", "a/b"},
      {"ok", ".x"},       {"ok", ""},              {"", "a"},                {".hidden", "a"},
      {"ok//deep", "a"},  {"links/out", "a"},      {"links", "doc"},         {"links", "dir"},
      {"links", "tex"},   {Long('f'), std::string(14, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder + " / " + c.file);
    EXPECT_EQ(Export(c.folder, c.file), -1);
    EXPECT_EQ(GEN_FBX, 0);
  }
  for (const char* never : {"up", "ok", "a", ".hidden", "elsewhere.fbx", "elsewhere.png"})
    EXPECT_FALSE(Exists(never)) << never;
  struct stat st;
  // Without a user data folder nothing is written anywhere.
  parentdir[0] = 0;
  EXPECT_EQ(Export("exports", "nowhere"), -1);
  EXPECT_NE(stat("exports/nowhere.fbx", &st), 0);
  snprintf(parentdir, sizeof parentdir, "%s", dir.path.c_str());
  // A document path of 1,022 bytes still fits the 1,024 of the two names.
  EXPECT_EQ(Export(Long('g'), std::string(13, 'a')), 0);
  // A folder of several parts is made, each part 0700.
  EXPECT_EQ(Export("one/two", "a"), 0);
  EXPECT_TRUE(Exists("one/two/a.fbx"));
  ASSERT_EQ(stat(dir.File("one").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FBXNames, ANestedExportIsRefusedAndTheTexturesStayTheScenes) {
  GEN_FBX = 1;
  EXPECT_EQ(Export("exports", "inner"), -1);
  EXPECT_EQ(GEN_FBX, 1);
  EXPECT_FALSE(Exists("exports/inner.fbx"));
  GEN_FBX = 0;
  PatternTexture(3, 4, 4, 255);
  for (int f = 0; f < Scene.World[0]->nFaces; ++f) Scene.World[0]->Faces[f].nT = 3;
  const TextureSlot before = Scene.Textures[3];
  const std::vector<unsigned char> pixels(before.Pixels, before.Pixels + 64);
  EXPECT_EQ(Export("exports", "tex", 1), 0);
  EXPECT_EQ(GEN_FBX, 0);
  EXPECT_TRUE(Exists("exports/tex.fbx"));
  EXPECT_TRUE(Exists("exports/texture_tex_0.png"));
  const TextureSlot& after = Scene.Textures[3];
  EXPECT_EQ(after.Pixels, before.Pixels);
  EXPECT_EQ(after.Width, 4);
  EXPECT_EQ(after.Present, 1);
  EXPECT_EQ(std::vector<unsigned char>(after.Pixels, after.Pixels + 64), pixels);
}

// An export named with an error pending writes nothing (the clones' functions
// would run with the error pending) and keeps the message.
TEST_F(FBXNames, AnExportAskedWithAnErrorPendingWritesNothing) {
  static const char pending[] = "pending", earlier[] = "earlier";
  SCRIPT_RUNTIME_ERROR = pending;
  SCRIPT_RUNTIME_ERROR_FN = earlier;
  const int r = Export("exports", "pending");
  const char *error = SCRIPT_RUNTIME_ERROR, *fn = SCRIPT_RUNTIME_ERROR_FN;
  SCRIPT_RUNTIME_ERROR = SCRIPT_RUNTIME_ERROR_FN = nullptr;
  EXPECT_EQ(r, 0);
  EXPECT_EQ(error, pending);
  EXPECT_EQ(fn, earlier);
  EXPECT_FALSE(Exists("exports/pending.fbx"));
  EXPECT_EQ(GEN_FBX, 0);
}

}  // namespace fbxexport
