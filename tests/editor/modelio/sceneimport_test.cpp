// The chosen parts of the import model into the scene: the edit-log block, the
// objects made for each option, replacement by base name, textures from the
// files beside the model, bone trees, animation keys and full tables.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/core/undo/undo.h"
#include "editor/modelio/sceneimport.h"
#include "editor/state/editlog.h"
#include "editor/tabs/animkeys.h"
#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/import.h"
#include "formats/importmedia.h"
#include "foundation/globals.h"
#include "formats/qelmodel.h"
#include "info_messages.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "platform/kit/log.h"
#include "render/textureslot.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"
#include "sent_messages.h"
#include "temp_dir.h"

namespace sceneimport_test {

const char kCannot[] = "You can not apply this without overpassing face and vertex limitation.";

// n triangles, each on three vertices of its own (vertex i at (i % 3, i / 3, i % 2)),
// face f on texture field fields[f] (0 when fields is shorter).
CObject3D* Triangles(const char* name, int n, const std::vector<int>& fields = {}) {
  CObject3D* o = new CObject3D;
  o->Init(3 * n, n);
  for (int i = 0; i < 3 * n; i++) o->Vertices[i].Stok.Init((float)(i % 3), (float)(i / 3), (float)(i % 2));
  for (int f = 0; f < n; f++) {
    o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
    o->Faces[f].nT = (short)(f < (int)fields.size() ? fields[(size_t)f] : 0);
  }
  o->SetFaces();
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

// A mesh of Import under that name and key, listed (not chosen).
BASIC3D_Mesh* AddMesh(int key, const char* name, CObject3D* o) {
  CMatrix id;
  id.Id();
  BASIC3D_Mesh* mesh = ADD2BASIC3D(&Import, key, name, o, id);
  DeleteObject(o);
  listbox_addstring(name);
  return mesh;
}

void ChooseAll() {
  for (int i = 0; i < getNumberSub(); i++) selectSub(i, 1);
}

int CountShown(const char* text) {
  const std::string line = std::string("infos ") + text;
  int n = 0;
  for (int i = 0; i < kit::LogCount(); i++)
    if (line == kit::LogLineAt(i)) n++;
  return n;
}

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i] ? ScriptEdit_Log[i] : "");
  return lines;
}

class SceneImport : public ::testing::Test {
 protected:
  SendMessageFunction previousSend = nullptr;

  void SetUp() override {
    SceneSlotsBind(&Scene);
    Empty();
    InitUndo();
    ScriptEditLogReset();
    kit::ClearLog();
    previousSend = SendMessageHook;
    SendMessageHook = RecordSentMessage;
    SentMessages().clear();
  }
  void TearDown() override {
    SendMessageHook = previousSend;
    Empty();
    FreeUndo();
    ScriptEditLogReset();
    ANIM_SetNbFrames(0);
    SceneSlotsBind(nullptr);
  }
  static void Empty() {
    Import.Free();
    initLisBox();
    for (int i = 0; i < SCENE_OBJECTS; i++) {
      DeleteObject(Scene.World[i]);
      DeleteObject(Scene.Added[i]);
      Scene.World[i] = Scene.Added[i] = nullptr;
      Scene.ReleaseWorldBones(i);
    }
    FreeTextureSlots();
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = Scene.FocusOld = -1;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    IMPORT_TEXTURES = IMPORT_MERGEALL = IMPORT_TO_ADDED = PRESERVE_TEXTURE_INDEX = TAG_MULTISELECT = 0;
    TRANSLATE_OBJ = 1;
    MD2 = f3DS = XML = 0;
  }
};

// The log block and the objects each option combination makes; several new
// objects switch to multiple selection, one becomes the selected object.
TEST_F(SceneImport, LogsOneBlockAndMakesTheObjectsOfItsOptions) {
  const std::string open = "IMPORT3D OPEN (/m/a.obj)", close = "IMPORT3D CLOSE", merge = "IMPORT3D SET MERGE ALL",
                    added = "IMPORT3D SET TO ADDED", a = "IMPORT3D GET (a)", b = "IMPORT3D GET (b)";
  const struct {
    const char* name;
    int merge, added;
    std::vector<int> chosen;
    int world, addedCount;
    int vertices;  // of the last object made
    bool multiple;
    std::vector<std::string> lines;
  } cases[] = {
      {"two world objects", 0, 0, {0, 1}, 2, 0, 6, true, {open, a, b, close}},
      {"one added object", 0, 1, {1}, 0, 1, 6, false, {open, added, b, close}},
      {"merged into an added object", 1, 1, {0, 1}, 0, 1, 9, false, {open, merge, added, a, b, close}},
      {"nothing chosen", 0, 0, {}, 0, 0, 0, false, {open, close}},
      {"nothing chosen, merged", 1, 0, {}, 1, 0, 0, false, {open, merge, close}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    ScriptEditLogReset();
    SentMessages().clear();
    AddMesh(0, "a", Triangles("a", 1));
    AddMesh(1, "b", Triangles("b", 2));
    for (int i : c.chosen) selectSub(i, 1);
    IMPORT_MERGEALL = c.merge;
    IMPORT_TO_ADDED = c.added;
    ImportSubClassFile("/m/a.obj");
    EXPECT_EQ(LogLines(), c.lines);
    EXPECT_EQ(Scene.nbWorld, c.world);
    EXPECT_EQ(Scene.nbAdded, c.addedCount);
    const CObject3D* last = c.world ? Scene.World[c.world - 1] : c.addedCount ? Scene.Added[c.addedCount - 1] : nullptr;
    if (last) {
      EXPECT_EQ(last->nVertices, c.vertices);
    }
    EXPECT_EQ(Import.meshes.Length, 0);
    const bool sent = SentMessages().size() == 1 && SentMessages()[0].target == 1 && SentMessages()[0].message == 12 &&
                      SentMessages()[0].id == 40179 && SentMessages()[0].value == 3;
    EXPECT_EQ(sent, c.multiple);
    EXPECT_EQ(TOGGLE_SELECTION, c.multiple ? 1 : 0);
    if (c.world + c.addedCount == 1) {
      EXPECT_EQ(Scene.Focus, 0);
    }
  }
}

// With TRANSLATE_OBJ 0 an added mesh replaces the added objects of its name
// up to the last '_'; a name without '_' is new.
TEST_F(SceneImport, ReplacesAddedObjectsOfTheSameBaseName) {
  const struct {
    const char* mesh;
    int count;                  // added objects afterwards
    std::vector<int> vertices;  // of each
  } cases[] = {
      {"door_2", 3, {6, 6, 3}},
      {"door", 4, {3, 3, 3, 6}},
      {"_door", 4, {3, 3, 3, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mesh);
    Empty();
    AddAdded(Triangles("door", 1));
    AddAdded(Triangles("door", 1));
    AddAdded(Triangles("doorway", 1));
    AddMesh(0, c.mesh, Triangles(c.mesh, 2));
    ChooseAll();
    IMPORT_TO_ADDED = 1;
    TRANSLATE_OBJ = 0;
    ImportSubClassFile("/m/a.obj");
    ASSERT_EQ(Scene.nbAdded, c.count);
    for (int i = 0; i < c.count; i++) EXPECT_EQ(Scene.Added[i]->nVertices, c.vertices[(size_t)i]) << i;
  }
}

// Face texture fields: a field with the top bit set names the slot of its
// complement; a material's texture gives the loaded slot (wood.bmp read from
// wood.png, tried first), slot 0 for a file found under no extension, 0
// without texture loading, or the material number with PRESERVE_TEXTURE_INDEX.
TEST_F(SceneImport, FaceTextureFieldsTakeTheLoadedSlots) {
  TempDir dir;
  const std::string script =
      "/usr/bin/python3 -c \"from PIL import Image; "
      "Image.new('RGBA', (4, 2), (255, 0, 0, 255)).save('" +
      dir.File("wood.png") +
      "'); "
      "Image.new('RGB', (2, 2), (0, 0, 255)).save('" +
      dir.File("wood.bmp") + "')\"";
  ASSERT_EQ(system(script.c_str()), 0)
      << "python3-pil is needed to write the texture files (apt-get install python3-pil)";
  const std::string model = dir.File("model.obj");
  const struct {
    int textures, preserve;
    std::vector<int> fields;  // of faces on material 0 (wood), material 1 (missing), field -6
  } cases[] = {
      {1, 0, {1, 0, 5}},
      {0, 0, {0, 0, 5}},
      {0, 1, {0, 1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textures * 2 + c.preserve);
    Empty();
    PatternTexture(0, 2, 2, 255);  // slot 0 in use: wood lands in slot 1
    ADD2BASIC3DMATERIAL(&Import, 0, "wood.bmp");
    ADD2BASIC3DMATERIAL(&Import, 1, "stone.jpg");
    AddMesh(0, "wall", Triangles("wall", 3, {0, 1, -6}));
    ChooseAll();
    IMPORT_TEXTURES = c.textures;
    PRESERVE_TEXTURE_INDEX = c.preserve;
    ImportSubClassFile(model.c_str());
    ASSERT_EQ(Scene.nbWorld, 1);
    for (int f = 0; f < 3; f++) EXPECT_EQ(Scene.World[0]->Faces[f].nT, c.fields[(size_t)f]) << f;
    if (c.textures) {
      // Red: the PNG's pixels, not the blue BMP's.
      const unsigned char* p = Scene.Textures[1].Pixels;
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 0, 0, 255}));
      EXPECT_FALSE(Scene.Textures[2].Present);
    }
  }
}

// The pictures a model holds or an import makes up (hostile/imports: FBX
// media a.png and b.png, Blender packed pictures of the same names, glTF's
// made-up white diffuse.png) reach the scene's slots without a file written
// beside the model or in the current folder: a file and a link of those
// names there stay as they were, and so does the file the link names.
TEST_F(SceneImport, PicturesOfTheFileReachTheSlotsAndNothingIsWrittenBesideIt) {
  const std::vector<int> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, white = {255, 255, 255, 255};
  const struct {
    const char* model;
    const char* file;  // a regular file of this name beside the model
    const char* link;  // a link of this name beside the model (and in the current folder)
    std::vector<std::vector<int>> pictures;  // first pixels of the slots the import fills
  } cases[] = {
      {"media.fbx", "a.png", "b.png", {red, blue}},
      {"packed.blend", "b.png", "a.png", {red, blue}},
      {"white.gltf", nullptr, "diffuse.png", {white}},
      {"white.gltf", "diffuse.png", "blend.err.txt", {white}},
  };
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + (c.file ? c.file : "") + " " + c.link);
    Empty();
    TempDir dir, data;
    const std::string before = parentdir;
    snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
    const std::string model = dir.File(c.model);
    WriteBytes(model, ReadFixture(std::string("hostile/imports/") + c.model));
    WriteBytes(dir.File("box.bin"), ReadFixture("hostile/imports/box.bin"));
    WriteBytes(dir.File("victim.txt"), {'v'});
    ASSERT_EQ(chmod(dir.File("victim.txt").c_str(), 0600), 0);
    if (c.file) WriteBytes(dir.File(c.file), {'o', 'l', 'd'});
    ASSERT_EQ(symlink("victim.txt", dir.File(c.link).c_str()), 0);
    ASSERT_EQ(symlink(dir.File("victim.txt").c_str(), (data.path + "/" + c.link).c_str()), 0);
    std::vector<std::string> files = dir.Files();
    ASSERT_EQ(chdir(data.path.c_str()), 0);

    snprintf(filename_import, sizeof filename_import, "%s", model.c_str());
    const bool read = PreLoadImport(filename_import);
    ChooseAll();
    IMPORT_TEXTURES = 1;
    if (read) ImportSubClassFile(filename_import);
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(read);
    EXPECT_GE(Scene.nbWorld, 1);

    std::vector<std::string> after = dir.Files();
    std::sort(files.begin(), files.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, files);
    EXPECT_EQ(ReadText(dir.File("victim.txt")), "v");
    if (c.file) EXPECT_EQ(ReadText(dir.File(c.file)), "old");
    struct stat st;
    ASSERT_EQ(stat(dir.File("victim.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<std::vector<int>> pictures;
    for (int slot = 0; slot < SCENE_SLOTS; slot++) {
      const TextureSlot& t = Scene.Textures[slot];
      if (t.Present && t.Pixels && !t.IsTextureZero) pictures.push_back(std::vector<int>(t.Pixels, t.Pixels + 4));
    }
    std::sort(pictures.begin(), pictures.end());
    std::vector<std::vector<int>> want = c.pictures;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(pictures, want);
    // The private copies went with the import.
    DIR* d = opendir(ImportMediaFolder().c_str());
    int left = 0;
    while (d && readdir(d)) ++left;
    if (d) closedir(d);
    EXPECT_LE(left, 2);  // "." and ".."
    snprintf(parentdir, sizeof parentdir, "%s", before.c_str());
  }
}

// Textures of an imported scene file come from its slots by number (a number
// outside the slots loads nothing); "BLENDER" is a checkerboard.
TEST_F(SceneImport, TexturesFromTheImportedSceneAndTheCheckerboard) {
  for (int scene = 0; scene < 2; scene++) {
    SCOPED_TRACE(scene);
    Empty();
    PatternTexture(0, 2, 2, 255);
    if (scene) {
      TemporaryQELImport = new QEL;
      TextureSlot& t = TemporaryQELImport->Textures[3];
      t.Pixels = (unsigned char*)calloc(4 * 4, 4);
      for (int i = 0; i < 16; i++) t.Pixels[4 * i] = 200, t.Pixels[4 * i + 3] = 255;
      t.Width = t.Height = 4, t.Present = 1;
      BASIC3D_AddWhiteMaterial(&Import, 0, "3", 0);
      BASIC3D_AddWhiteMaterial(&Import, 1, "999", 0);
    } else {
      BASIC3D_AddWhiteMaterial(&Import, 0, "BLENDER", 0);
    }
    AddMesh(0, "wall", Triangles("wall", 2, {0, 1}));
    ChooseAll();
    IMPORT_TEXTURES = 1;
    ImportSubClassFile(scene ? "/m/a.qel" : "/m/a.blend");
    EXPECT_EQ(TemporaryQELImport, nullptr);
    ASSERT_EQ(Scene.nbWorld, 1);
    EXPECT_EQ(Scene.World[0]->Faces[0].nT, 1);
    const TextureSlot& t = Scene.Textures[1];
    ASSERT_TRUE(t.Present && t.Pixels);
    if (scene) {
      EXPECT_EQ(t.Pixels[0], 200);
      EXPECT_EQ(Scene.World[0]->Faces[1].nT, 0);
      EXPECT_FALSE(Scene.Textures[2].Present);
    } else {
      EXPECT_EQ(t.Width, 256);
    }
  }
}

// A bone tree whose root has id 3: the scene tree's root is bone 0 and the
// vertex bone indices 3 and 0 trade places.
TEST_F(SceneImport, BoneTreeRootBecomesBoneZero) {
  CObject3D* o = Triangles("body", 2);
  for (int i = 0; i < o->nVertices; i++)
    for (int k = 0; k < 4; k++) SetBoneIndex(o->Vertices[i], k, (unsigned short)((i + k) % 4));
  BASIC3D_Mesh* mesh = AddMesh(0, "body", o);
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 3);
  snprintf(tree->Root->Name, sizeof tree->Root->Name, "hips");
  for (int id = 0; id < 3; id++) tree->Root->Add(new CNode(tree->Root, id));
  mesh->tree = tree;
  ChooseAll();
  ImportSubClassFile("/m/a.obj");
  ASSERT_EQ(Scene.nbWorld, 1);
  const CTree* t = Scene.WorldTrees[0];
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Root->Id, 0);
  EXPECT_STREQ(t->Root->Name, "hips");
  ASSERT_EQ(t->Root->NbChilds, 3);
  std::vector<int> ids;
  for (int c = 0; c < 3; c++) ids.push_back(t->Root->Childs[c]->Id);
  EXPECT_EQ(ids, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(Scene.WorldNodesCount[0], 0);
  // The vertices may be reordered: each is found again by its position, y and z turned over.
  const CObject3D* w = Scene.World[0];
  ASSERT_EQ(w->nVertices, 6);
  const int swapped[4] = {3, 1, 2, 0};
  for (int i = 0; i < 6; i++) {
    const CVector p{(float)(i % 3), -(float)(i / 3), -(float)(i % 2)};
    int j = 0;
    while (j < 6 && !(w->Vertices[j].Stok.x == p.x && w->Vertices[j].Stok.y == p.y && w->Vertices[j].Stok.z == p.z))
      j++;
    ASSERT_LT(j, 6) << i;
    for (int k = 0; k < 4; k++) EXPECT_EQ(BoneIndex(w->Vertices[j], k), swapped[(i + k) % 4]) << i << " " << k;
  }
}

// A tree above the node table's 256 entries stays behind (the mesh comes
// without it); a bone with 16 children is reported once.
TEST_F(SceneImport, BoneTreesTheTableCannotHoldAndCrowdedBones) {
  const struct {
    int children;
    int lastId;  // id of the last child
    bool tree;
    int shown;
  } cases[] = {{1, 300, false, 0}, {16, 16, true, 1}, {15, 15, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastId);
    Empty();
    BASIC3D_Mesh* mesh = AddMesh(0, "body", Triangles("body", 1));
    CTree* tree = new CTree;
    tree->Root = new CNode(nullptr, 0);
    for (int k = 0; k < c.children; k++) tree->Root->Add(new CNode(tree->Root, k + 1 == c.children ? c.lastId : k + 1));
    mesh->tree = tree;
    ChooseAll();
    InfoMessages shown;
    ImportSubClassFile("/m/a.obj");
    ASSERT_EQ(Scene.nbWorld, 1);
    EXPECT_EQ(Scene.WorldTrees[0] != nullptr, c.tree);
    EXPECT_EQ(Scene.WorldNodesCount[0], 0);
    EXPECT_EQ((int)shown.texts().size(), c.shown);
    if (c.shown) {
      EXPECT_EQ(shown.texts()[0], "This bones tree contains nodes with more than 16 sons.");
    }
  }
}

// Two added meshes of 10 and 25 frames: 24 keys, each mesh's frames as its
// keys, the last frame repeated past a mesh's own.
TEST_F(SceneImport, FramesBecomeTheAddedObjectsKeys) {
  const int counts[2] = {10, 25};
  for (int m = 0; m < 2; m++) {
    const std::string name = "part" + std::to_string(m);
    BASIC3D_Mesh* mesh = AddMesh(m, name.c_str(), Triangles(name.c_str(), 1));
    mesh->frameCount = counts[m];
    mesh->frames = new BASIC3D_FRAME[(size_t)counts[m]];
    for (int k = 0; k < counts[m]; k++) {
      mesh->frames[k].position.Init((float)k, (float)m, 0);
      mesh->frames[k].rotation.Init(1, 0, 0, (float)k);
    }
  }
  ChooseAll();
  IMPORT_TO_ADDED = 1;
  ImportSubClassFile("/m/a.obj");
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(Anim.nbFrames, 24);
  for (int m = 0; m < 2; m++) {
    SCOPED_TRACE(m);
    EXPECT_EQ(Scene.Added[m]->Coo.x, 0);
    EXPECT_EQ(Scene.Added[m]->Coo.y, (float)m);
    ASSERT_NE(Anim.positionAddedKeys[m], nullptr);
    for (int k = 0; k <= 24; k++) {
      const int frame = k < counts[m] ? k : counts[m] - 1;
      EXPECT_EQ(Anim.positionAddedKeys[m][k].x, (float)frame) << k;
      EXPECT_EQ(Anim.positionAddedKeys[m][k].y, (float)m) << k;
      EXPECT_EQ(Anim.quaternionKeys[m][k].z, (float)frame) << k;
    }
  }
}

// A world object lands at the selected world object with its vertices in the
// scene's axes (y and z turned over); an OGRE mesh keeps its vertices and is
// turned (180, 0, 0) instead.
TEST_F(SceneImport, WorldObjectsStandAtTheSelectedObject) {
  const struct {
    int xml;
    float rx;
    CVector vertex;  // vertex 4, at (1, 1, 0) in the mesh
  } cases[] = {{0, 0, {1, -1, 0}}, {2, 180, {1, 1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    Empty();
    Scene.World[AddWorld(Triangles("ground", 1))]->Coo.Init(5, 0, 0);
    Scene.Focus = 0;
    AddMesh(0, "crate", Triangles("crate", 2));
    ChooseAll();
    XML = c.xml;
    ImportSubClassFile("/m/a.mesh");
    ASSERT_EQ(Scene.nbWorld, 2);
    const CObject3D* o = Scene.World[1];
    EXPECT_STREQ(o->Name, "crate");
    EXPECT_EQ(o->Rot.x, c.rx);
    EXPECT_EQ(o->Rot.y, 0);
    EXPECT_EQ(o->Coo.x, 5);
    EXPECT_EQ(o->Vertices[4].Stok.x, c.vertex.x);
    EXPECT_EQ(o->Vertices[4].Stok.y, c.vertex.y);
    EXPECT_EQ(o->Vertices[4].Stok.z, c.vertex.z);
    EXPECT_EQ(Scene.Focus, 1);
  }
}

// An MD2 model: the first chosen frame's pose as a new object; the added copy
// drops the key frames, the world copy keeps them. Nothing is logged.
TEST_F(SceneImport, Md2FrameBecomesOneObject) {
  for (int added = 0; added < 2; added++) {
    SCOPED_TRACE(added);
    Empty();
    ScriptEditLogReset();
    CObject3D* md2 = Triangles("md2", 1);
    md2->nKeys = 2;
    for (int k = 0; k < 2; k++) {
      md2->Keys[k] = new CShortVertex[3];
      for (int i = 0; i < 3; i++) md2->Keys[k][i].Stok.Init((float)(10 * (k + 1)), (float)i, 0);
    }
    md2->AnimString = (char*)calloc(16, 1);
    memcpy(md2->AnimString, "run01\0jump01", 12);
    MD2_OBJECT = md2;
    MD2 = 1;
    listbox_addstring("run01");
    listbox_addstring("jump01");
    selectSub(1, 1);
    IMPORT_TO_ADDED = added;
    ImportSubClassFile("/m/a.md2");
    ASSERT_EQ(added ? Scene.nbAdded : Scene.nbWorld, 1);
    const CObject3D* o = added ? Scene.Added[0] : Scene.World[0];
    EXPECT_EQ(o->Vertices[0].Stok.x, 20);
    EXPECT_EQ(o->nKeys, added ? 0 : 2);
    EXPECT_EQ(nScriptEdit_Log, 0);
    DeleteObject(MD2_OBJECT);
    MD2_OBJECT = nullptr;
  }
}

// A full table takes none of the chosen meshes and says so once.
TEST_F(SceneImport, FullTablesRefuseTheMeshesOnce) {
  const struct {
    const char* name;
    int merge, added;
  } cases[] = {{"world", 0, 0}, {"added", 0, 1}, {"merged", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    kit::ClearLog();
    AddMesh(0, "a", Triangles("a", 1));
    AddMesh(1, "b", Triangles("b", 1));
    ChooseAll();
    IMPORT_MERGEALL = c.merge;
    IMPORT_TO_ADDED = c.added;
    int& count = c.added ? Scene.nbAdded : Scene.nbWorld;
    count = SCENE_OBJECTS;
    ImportSubClassFile("/m/a.obj");
    EXPECT_EQ(count, SCENE_OBJECTS);
    EXPECT_EQ(CountShown(kCannot), 1);
    EXPECT_EQ(Import.meshes.Length, 0);
    count = 0;
  }
}

// Each imported object can be undone: a world import and an added import
// each leave an undo step that takes the object away again.
TEST_F(SceneImport, ImportedObjectsAreUndone) {
  InstallUndoHooks();
  for (int added = 0; added < 2; added++) {
    SCOPED_TRACE(added ? "added" : "world");
    Empty();
    InitUndo();
    AddMesh(0, "a", Triangles("a", 1));
    selectSub(0, 1);
    IMPORT_TO_ADDED = added;
    ImportSubClassFile("/m/a.obj");
    ASSERT_EQ(Scene.nbWorld + Scene.nbAdded, 1);
    execute_undo();
    EXPECT_EQ(Scene.nbWorld, 0);
    EXPECT_EQ(Scene.nbAdded, 0);
  }
}

}  // namespace sceneimport_test
