// The export dispatcher: completed file names, the model rebuilt from the
// scene's world and added objects per format (read back from the written files
// with python struct readers and assimp, or seen by a writer put in a format's
// slot), the ray-traced and single-object formats, and failed exports.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_output.h"
#include "editor/core/undo/undo.h"
#include "editor/modelio/sceneimport.h"
#include "formats/import.h"
#include "fixture.h"
#include "editor/dialogs/settingsdialog.h"  // Required for: RESOLUTION_ERL
#include "editor/modelio/export.h"
#include "editor/modelio/video.h"
#include "editor/state/extra_files.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "formats/asc.h"
#include "formats/export.h"
#include "formats/fbx_export.h"
#include "formats/gltfwrite.h"
#include "formats/ogre.h"
#include "formats/pcb.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/erl.h"
#include "platform/duzod/startup.h"
#include "scene/lighting/calculate.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "info_messages.h"
#include "scene_tables.h"
#include "temp_dir.h"

namespace export_test {

// The PLY slot as the editor starts with it.
const ExportPLYFunction DefaultPLY = ExportPLYHook;

const char kNotAvailable[] = "This operation is not available in this build.";
const char kRaycastMode[] = "You can not render a raycast within this mode of rendering.";
const char kLimits[] = "You can not apply this without overpassing face and vertex limitation.";
const char kNothing[] = "There is nothing to do with your selection.";

// Reads a .3d file of the chunked layout with struct and zlib, one item a line:
// "header <meshes> <materials> <textures>", "mesh <key> <name> <x> <y> <z>",
// "vertex x y z u v", "face a b c group texture", "tex <id>", "mat <id> <texture>".
const char kRead3d[] = R"(
import struct, sys, zlib
d = open(sys.argv[1], 'rb').read()
if d[3:9] != b'3Dv1.1' or d[9:13] != b'HDR_':
    print('bad file'); sys.exit(0)
h = struct.unpack_from('<6i', d, 13)
print('header %d %d %d' % (h[0], h[4], h[5]))
n, u = struct.unpack_from('<II', d, 37)
try:
    s = zlib.decompress(d[45:45 + n])
except zlib.error:
    s = zlib.decompress(d[45:45 + n], -15)
at = 0
def g(fmt):
    global at
    v = struct.unpack_from('<' + fmt, s, at)
    at += struct.calcsize('<' + fmt)
    return v
def text():
    global at
    e = s.index(b'\0', at)
    t = s[at:e].decode('latin-1')
    at = e + 1
    return t
while at + 4 <= len(s):
    tag = s[at:at + 4]; at += 4
    if tag == b'MESH':
        flags, key = g('2i'); name = text(); g('i'); p = g('3f'); g('4f3f3f4f3f')
        print('mesh %d %s %g %g %g' % (key, name, p[0], p[1], p[2]))
        nv, nf = g('2i')
        for i in range(nv): print('vertex %g %g %g %g %g' % g('5f'))
        for i in range(nf): print('face %d %d %d %d %d' % g('5i'))
    elif tag == b'TEX_':
        (i,) = g('i'); text(); print('tex %d' % i)
    elif tag == b'MAT_':
        m = g('4i9f'); print('mat %d %d' % (m[0], m[1]))
    else:
        print('unknown chunk'); break
)";

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Three vertices (1, 2, 3), (0, 0, 0), (0, 1, 0) mapped (0.25, 0.25), one face
// 0 1 2 with group 7, reference 9 and texture field 2.
CObject3D* Triangle(const char* name, CVector at, int status = 0) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Vertices[0].Stok.Init(1, 2, 3);
  o->Vertices[1].Stok.Init(0, 0, 0);
  o->Vertices[2].Stok.Init(0, 1, 0);
  for (int i = 0; i < 3; ++i) {
    o->Vertices[i].Map.Init(0.25f, 0.25f);
    o->Vertices[i].Norm.Init(0, 0, 1);
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].tag = 7;
  o->Faces[0].ref = 9;
  o->Faces[0].nT = 2;
  o->SetFaces();
  o->Coo = at;
  o->Status = status;
  return o;
}

// What a writer put in a format's slot saw of the model, mesh by mesh.
struct SeenMesh {
  int key;
  std::string name, objectName;
  CVector position, vertex;
  float v;
  int faceTag, faceRef, corner1;
  bool hasTree;
};
std::vector<SeenMesh> seen;
int seenTextures = -1, seenMaterials = -1;
std::string seenPath;

void SeeModel(const char* path, BASIC3D* model) {
  seenPath = path;
  seen.clear();
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
    const BASIC3D_Mesh& m = e->value;
    const CObject3D* o = m.object;
    seen.push_back({e->key, m.name ? m.name : "", o->Name, m.position, o->Vertices[0].Stok, o->Vertices[0].Map.y,
                    o->Faces[0].tag, o->Faces[0].ref, o->Faces[0].v1, m.tree != nullptr});
  }
  seenTextures = model->textures.Count();
  seenMaterials = model->materials.Count();
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    FreeTextureSlots();
    Scene.Focus = -1;
    Scene.SuperRendu = 0;
    RayTraceImageHook = nullptr;  // a ray-traced format reports itself not available
    RayTraceFrameHook = nullptr;
    TOGGLE_ADDED = 0;
    EXPORT_TEXTURES_NAMES = EXPORT_DO_NOT_MACHIN = 0;
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
    str_Attention[0] = 0;
    TAG_ANIM_EXECUTESCRIPT = 0;
    ANIM = 0;
    seen.clear();
    seenTextures = seenMaterials = -1;
    seenPath.clear();
  }
  void TearDown() override {
    EmptyScene();
    FreeTextureSlots();
    Export.Free();
    ExportModelWriters[3] = SAVE_PCB;
    ExportModelWriters[7] = nullptr;
    ExportModelWriters[23] = SAVE_OGRE;
    SaveGLTFHook = SaveGLTF;
    ExportPLYHook = DefaultPLY;
    ExportFBXHook = SaveFBX;
    RayTraceImageHook = nullptr;
    RayTraceFrameHook = nullptr;
    ANIM = 0;
  }

  void ExportAs(int format, const std::string& name) {
    export_file_format = format;
    doExportFile(name.c_str());
  }

  std::string Read3d(const std::string& path) {
    const std::string script = dir.File("read3d.py");
    FILE* f = fopen(script.c_str(), "w");
    if (!f) return "";
    fputs(kRead3d, f);
    fclose(f);
    return CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1");
  }

  TempDir dir;
};

TEST_F(ExportTest, NamesTakeTheFormatsExtensionAndBareNamesTheCurrentFolder) {
  AddWorld(Triangle("Box", CVector{0, 0, 0}));
  const struct {
    int format;
    std::string name, written;
  } cases[] = {
      {2, dir.File("name.3DS"), dir.File("name.3DS")},          // any case of the extension keeps the name
      {2, dir.File("name.obj"), dir.File("name.obj.3ds")},      // another extension gets the format's added
      {1, "bare", dir.File("bare.asc")},                         // no folder: the current one
      {0, "sub.3d", dir.File("sub.3d")},
  };
  for (const auto& c : cases) {
    ExportAs(c.format, c.name);
    EXPECT_TRUE(Exists(c.written)) << c.name;
    EXPECT_EQ(std::string(ns_window_name), c.written) << c.name;
    EXPECT_EQ(Export.meshes.Count(), 0) << "meshes released after writing";
  }
}

TEST_F(ExportTest, WorldObjectIsMirroredForThe3dFileAndKeptForAscAnd3ds) {
  CObject3D* o = Triangle("Box", CVector{1, 2, 3});
  AddWorld(o);
  // One morph key: the vertices moved by (0, 10, 0).
  o->Keys[0] = new CShortVertex[3]();
  for (int i = 0; i < 3; ++i) o->Keys[0][i].Stok = CVector{0, 10, 0} + o->Vertices[i].Stok;
  o->nKeys = 1;
  ExportAs(0, "m.3d");
  const std::string model = Read3d(dir.File("m.3d"));
  for (const char* line : {"header 1 0 0\n", "mesh 0 Box 1 -2 -3\n", "vertex 1 -2 -3 0.25 0.75\n", "face 0 1 2 0 2\n"})
    EXPECT_NE(model.find(line), std::string::npos) << line << model;
  {
    BASIC3D back;
    back.Load(dir.File("m.3d").c_str());
    ASSERT_EQ(back.meshes.Count(), 1);
    const BASIC3D_Mesh& m = back.meshes.First->value;
    EXPECT_EQ(m.position.y, -2.0f);
    EXPECT_EQ(m.position.z, -3.0f);
    ASSERT_NE(m.object, nullptr);
    EXPECT_EQ(m.object->Vertices[0].Stok.z, -3.0f);
    // The key is mirrored with the vertices (10-bit packing: within a hundredth of the extent).
    ASSERT_EQ(m.object->nKeys, 1);
    EXPECT_NEAR(m.object->Keys[0][0].Stok.y, -12.0f, 0.1f);
    EXPECT_NEAR(m.object->Keys[0][0].Stok.z, -3.0f, 0.1f);
  }

  EXPORT_DO_NOT_MACHIN = 1;
  ExportAs(0, "kept.3d");
  EXPECT_NE(Read3d(dir.File("kept.3d")).find("vertex 1 -2 -3 0.25 0.25\n"), std::string::npos);
  EXPORT_DO_NOT_MACHIN = 0;

  ExportAs(1, "m.asc");
  const std::string asc = ReadText(dir.File("m.asc"));
  EXPECT_NE(asc.find("Named object: \"OBJECT 0\""), std::string::npos) << asc;
  const char vertex[] = "Vertex    0:\t X:1.000000\t Y:2.000000\t Z:3.000000\t U:0.250000\t V:0.250000";
  EXPECT_NE(asc.find(vertex), std::string::npos) << asc;
  {
    BASIC3D back;
    ASSERT_TRUE(ASC_Load(dir.File("m.asc").c_str(), &back));
    ASSERT_EQ(back.meshes.Count(), 1);
    const CObject3D* o = back.meshes.First->value.object;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Vertices[0].Stok.y, 2.0f);
    EXPECT_EQ(o->Vertices[0].Stok.z, 3.0f);
  }

  // 3DS vertices are moved by the mesh position (1, 2, 3), then written z up, (x, z, -y).
  ExportAs(2, "m.3ds");
  const std::string ds = CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/formats/writers/read3ds.py '" +
                             dir.File("m.3ds") + "' 2>&1");
  EXPECT_NE(ds.find("vertex 2 6 -4\n"), std::string::npos) << ds;
  EXPECT_NE(ds.find("vertex 1 3 -2\n"), std::string::npos) << ds;
  ASSERT_NE(CommandOutput("command -v assimp"), "") << "assimp is needed to read the file back: apt-get install assimp-utils";
  const std::string info = CommandOutput("assimp info '" + dir.File("m.3ds") + "' 2>&1");
  EXPECT_NE(info.find("Meshes:             1"), std::string::npos) << info;
  EXPECT_NE(info.find("Faces:              1"), std::string::npos) << info;
}

TEST_F(ExportTest, RotationIsBakedIntoTheCopyAndTheSceneIsLeftAlone) {
  CObject3D* o = Triangle("Turned", CVector{0, 0, 0});
  o->Rot.Init(180, 0, 0);
  AddWorld(o);
  ExportAs(2, "turned.3ds");
  // (1, 2, 3) turned half a turn about x is (1, -2, -3), written z up (1, -3, 2).
  const std::string ds = CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/formats/writers/read3ds.py '" +
                             dir.File("turned.3ds") + "' 2>&1");
  EXPECT_NE(ds.find("vertex 1 -3 2\n"), std::string::npos) << ds;
  EXPECT_EQ(o->Rot.x, 180.0f);
  EXPECT_EQ(o->Vertices[0].Stok.y, 2.0f);
  EXPECT_EQ(o->Faces[0].tag, 7);
}

TEST_F(ExportTest, AddedObjectsTakeTheKeysAfterTheWorldObjects) {
  for (int i = 0; i < 3; ++i) AddWorld(Triangle("W", CVector{0, 0, 0}));
  AddAdded(Triangle("A", CVector{4, 5, 6}));
  AddAdded(Triangle("B", CVector{0, 0, 0}));
  ExportAs(0, "five.3d");
  const std::string model = Read3d(dir.File("five.3d"));
  EXPECT_NE(model.find("header 5 0 0\n"), std::string::npos) << model;
  EXPECT_NE(model.find("mesh 3 WOA 0 4 -5 -6\n"), std::string::npos) << model;
  EXPECT_NE(model.find("mesh 4 WOA 1 0 -0 -0\n"), std::string::npos) << model;

  // A ray-traced format stops before writing: the model stays until the next export.
  {
    InfoMessages shown;
    ExportAs(10, "five.png");
    ASSERT_EQ(shown.texts().size(), 1u);
    EXPECT_EQ(shown.texts()[0], kNotAvailable);
  }
  std::vector<std::pair<int, std::string>> keys;
  for (CMapElement<int, BASIC3D_Mesh>* e = Export.meshes.First; e; e = e->next) keys.push_back({e->key, e->value.name});
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "OBJECT 0"}, {1, "OBJECT 1"}, {2, "OBJECT 2"}, {3, "WOA 0"}, {4, "WOA 1"}};
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(Exists(dir.File("five.png")));
}

TEST_F(ExportTest, EachFormatFamilyBuildsItsOwnModel) {
  const int w = AddWorld(Triangle("W", CVector{1, 2, 3}, 2));
  Scene.WorldTrees[w] = nullptr;
  AddAdded(Triangle("A", CVector{1, 2, 3}, 2));
  for (int f : {3, 7, 23}) ExportModelWriters[f] = SeeModel;
  const struct {
    int format;
    const char* worldName;
    const char* addedName;
    float y;          // mesh position's y for both objects
    float vertexY;    // first vertex's y
    float v;          // texture coordinate v of 0.25, flipped or kept
    int tag, ref;     // face tag and reference byte kept or cleared
    int worldCorner;  // the world object (status 2) turned over: corner 1 is 2
  } cases[] = {
      {3, "WORLD0", "ADDED0", 2, 2, 0.75f, 7, 9, 2},
      {23, "W", "A", -2, -2, 0.75f, 0, 0, 1},
      {7, "W", "A", 2, 2, 0.25f, 0, 0, 2},
  };
  for (const auto& c : cases) {
    ExportAs(c.format, "fam");
    ASSERT_EQ(seen.size(), 2u) << c.format;
    EXPECT_EQ(seen[0].name, "OBJECT 0");
    EXPECT_EQ(seen[1].name, "WOA 0");
    EXPECT_EQ(seen[0].objectName, c.worldName) << c.format;
    EXPECT_EQ(seen[1].objectName, c.addedName) << c.format;
    for (const SeenMesh& m : seen) {
      EXPECT_EQ(m.position.y, c.y) << c.format;
      EXPECT_EQ(m.vertex.y, c.vertexY) << c.format;
      EXPECT_FLOAT_EQ(m.v, c.v) << c.format;
      EXPECT_EQ(m.faceTag, c.tag) << c.format;
      EXPECT_EQ(m.faceRef, c.ref) << c.format;
    }
    EXPECT_EQ(seen[0].corner1, c.worldCorner) << c.format;
    EXPECT_EQ(seen[1].corner1, 1) << "added objects keep their winding";
    EXPECT_EQ(Export.meshes.Count(), 0);
  }
  // Without their writer, the formats awaiting one say so.
  ExportModelWriters[3] = ExportModelWriters[5] = ExportModelWriters[6] = nullptr;
  InfoMessages shown;
  for (int f : {3, 5, 6}) ExportAs(f, "none");
  EXPECT_EQ(shown.texts(), std::vector<std::string>(3, kNotAvailable));
  EXPECT_TRUE(dir.Files().empty() || (dir.Files().size() == 1 && dir.Files()[0] == "read3d.py"));
}

// Formats 23 and 28 write through the OGRE and glTF writers: the OGRE mesh
// reads back with the object's face.
TEST_F(ExportTest, OgreGltfAndFbxFormatsWriteTheirFiles) {
  AddWorld(Triangle("W", CVector{0, 0, 0}));
  Scene.Focus = 0;
  ExportAs(23, "model");
  BASIC3D back;
  EXPECT_EQ(LOAD_OGRE(dir.File("model.mesh").c_str(), &back), 0);
  ASSERT_TRUE(back.meshes.GetFirst() && back.meshes.GetFirst()->object);
  EXPECT_EQ(back.meshes.GetFirst()->object->nFaces, 1);
  back.Free();
  ExportAs(28, "gl");
  EXPECT_TRUE(Exists(dir.File("gl/scene.gltf")));
  EXPECT_TRUE(Exists(dir.File("gl/scene.bin")));
  ExportAs(29, "whole");
  FILE* f = fopen(dir.File("whole.fbx").c_str(), "rb");
  ASSERT_TRUE(f) << "the FBX export wrote no file";
  char magic[19] = {};
  EXPECT_EQ(fread(magic, 1, 18, f), 18u);
  fclose(f);
  EXPECT_STREQ(magic, "Kaydara FBX Binary");
}

// Format 4 samples the scene into a voxel volume at the settings' resolution,
// which the volume reader takes back.
TEST_F(ExportTest, VolumeExportReadsBackAtTheSettingsResolution) {
  AddWorld(Triangle("W", CVector{0, 0, 0}));
  const int saved = RESOLUTION_ERL;
  RESOLUTION_ERL = 16;
  ExportAs(4, "vol");
  RESOLUTION_ERL = saved;
  ASSERT_TRUE(Exists(dir.File("vol.erl")));
  ERL_REZ = 0;
  CObject3D* back = LOAD_ERL(dir.File("vol.erl").c_str());
  EXPECT_EQ(ERL_REZ, 16);
  DeleteObject(back);
}

TEST_F(ExportTest, TextureSlotsBecomeTexturesAndMaterialsFor3dAndPcb) {
  AddWorld(Triangle("W", CVector{0, 0, 0}));
  PatternTexture(0, 2, 2, 255);
  PatternTexture(5, 2, 2, 255);
  ExportModelWriters[3] = SeeModel;
  ExportModelWriters[7] = SeeModel;
  const struct {
    int format, option, entries;
  } cases[] = {{3, 1, 2}, {3, 0, 0}, {7, 1, 0}};
  for (const auto& c : cases) {
    EXPORT_TEXTURES_NAMES = c.option;
    ExportAs(c.format, "slots");
    EXPECT_EQ(seenTextures, c.entries) << c.format << " " << c.option;
    EXPECT_EQ(seenMaterials, c.entries) << c.format << " " << c.option;
    EXPECT_EQ(Export.textures.Count(), c.entries) << "the entries stay after the meshes go";
  }
  EXPORT_TEXTURES_NAMES = 1;
  ExportAs(0, "slots.3d");
  const std::string model = Read3d(dir.File("slots.3d"));
  for (const char* line : {"header 1 2 2\n", "tex 0\n", "tex 5\n", "mat 0 0\n", "mat 5 5\n"})
    EXPECT_NE(model.find(line), std::string::npos) << line << model;
}

// The faces turn as the OBJ export turns them, seen in the mirror of the
// left-handed frame: plain world objects keep their order, the others turn over.
TEST_F(ExportTest, DirectXTurnsOverWorldObjectsOfOtherKinds) {
  const struct {
    int status;
    const char *face, *other;
  } cases[] = {{0, "3;0,1,2;;", "3;0,2,1;;"}, {2, "3;0,2,1;;", "3;0,1,2;;"}};
  ASSERT_NE(CommandOutput("command -v assimp"), "") << "assimp is needed to read the file back: apt-get install assimp-utils";
  for (const auto& c : cases) {
    EmptyScene();
    AddWorld(Triangle("W", CVector{0, 0, 0}, c.status));
    const std::string path = dir.File("s" + std::to_string(c.status) + ".x");
    ExportAs(16, path);
    const std::string text = ReadText(path);
    EXPECT_NE(text.find(c.face), std::string::npos) << c.status << text;
    EXPECT_EQ(text.find(c.other), std::string::npos) << c.status << text;
    EXPECT_NE(CommandOutput("assimp info '" + path + "' 2>&1").find("Faces:              1"), std::string::npos);
  }
}

TEST_F(ExportTest, RayTracedFormatsRefuseOtherRenderModesAndRunTheRayTracer) {
  AddWorld(Triangle("W", CVector{0, 0, 0}));
  Scene.SuperRendu = 1;
  for (int f : {10, 11, 12, 13, 14, 15, 20, 21}) {
    str_Attention[0] = 0;
    ExportAs(f, "ray");
    EXPECT_STREQ(str_Attention, kRaycastMode) << f;
  }
  Scene.SuperRendu = 0;
  static int format, during;
  static std::string path;
  RayTraceImageHook = [](int f, const char* p) {
    format = f, path = p;
    during = processing_world_illumination;
  };
  ExportAs(12, "normals");
  EXPECT_EQ(format, 12);
  EXPECT_EQ(path, dir.File("normals.png"));
  EXPECT_EQ(during, 666);
  EXPECT_EQ(processing_world_illumination, 0);
  // The ray-traced movie is the animation video at the view's size.
  static int frames;
  frames = 0;
  RayTraceFrameHook = [](FILE*, const char*, int, int) { ++frames; };
  ExportAs(15, "film");
  EXPECT_EQ(ReadBytes(dir.File("film.movie")).size(), 9u) << "the PACK header of an animation without keys";
  EXPECT_EQ(frames, 0);
  EXPECT_FALSE(Exists(dir.File("ray.png")));
}

TEST_F(ExportTest, SingleObjectFormatsNeedASelectedObjectOfTheTableInUse) {
  const int w = AddWorld(Triangle("W", CVector{0, 0, 0}));
  AddAdded(Triangle("A", CVector{0, 0, 0}));
  static std::vector<std::string> calls;
  calls.clear();
  SaveGLTFHook = [](const char*, CObject3D* o, CTree* t) {
    calls.push_back(std::string("gltf ") + o->Name + (t ? " tree" : ""));
  };
  ExportPLYHook = [](const char*, CObject3D* o, int mode) {
    calls.push_back(std::string("ply ") + o->Name + " " + std::to_string(mode));
  };
  // The tree is only passed on, never read.
  Scene.WorldTrees[w] = reinterpret_cast<CTree*>(&calls);
  const struct {
    int format, added, focus;
    const char* call;  // null: nothing called
  } cases[] = {
      {28, 0, 0, "gltf W tree"}, {28, 1, 0, "gltf A"}, {28, 0, 1, nullptr}, {28, 1, -1, nullptr},
      {32, 0, 0, "ply W 1"},     {32, 1, 0, "ply A -1"}, {33, 1, 0, "ply A 0"}, {33, 0, 5, nullptr},
  };
  // Without an object to write, nothing is written and the user is told so.
  for (const auto& c : cases) {
    calls.clear();
    str_Attention[0] = 0;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    ExportAs(c.format, "one");
    EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{})
        << c.format << " " << c.added << " " << c.focus;
    EXPECT_STREQ(str_Attention, c.call ? "" : kNothing) << c.format << " " << c.added << " " << c.focus;
  }
  Scene.WorldTrees[w] = nullptr;

  // STL: the selected world object only; a file that cannot be made is reported.
  const std::string missing = dir.File("no/such/folder/one.stl");
  const struct {
    int added, focus;
    const char* message;
  } stl[] = {{1, 0, kNothing}, {0, 3, kNothing}, {0, 0, kLimits}};
  for (const auto& c : stl) {
    str_Attention[0] = 0;
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    ExportAs(25, missing);
    EXPECT_STREQ(str_Attention, c.message) << c.added << " " << c.focus;
  }
}

TEST_F(ExportTest, AFailedWriteLeavesNoFile) {
  AddWorld(Triangle("W", CVector{0, 0, 0}));
  for (int f : {0, 1, 2, 16}) {
    const std::string path = dir.File("missing/part");
    ExportAs(f, path);
    EXPECT_FALSE(Exists(dir.File("missing"))) << f;
    EXPECT_EQ(Export.meshes.Count(), 0) << f;
  }
  // A file written over stays whole when the new one cannot be completed.
  const std::string kept = dir.File("kept.3ds");
  ExportAs(2, kept);
  const std::vector<unsigned char> before = ReadBytes(kept);
  ASSERT_FALSE(before.empty());
  for (int i = 0; i < 200; ++i) AddWorld(Triangle("W", CVector{0, 0, 0}));
  WithFileSizeLimit(before.size() + 10, [&] { ExportAs(2, kept); });
  EXPECT_EQ(ReadBytes(kept), before);
}

// The "Minimum point" and "Maximum point" lines of `assimp info`: six numbers,
// or none when the lines are missing.
std::vector<float> AssimpBox(const std::string& info) {
  std::vector<float> box;
  for (const char* key : {"Minimum point", "Maximum point"}) {
    const size_t at = info.find(key);
    if (at == std::string::npos) return {};
    float x, y, z;
    if (sscanf(info.c_str() + at + strlen(key), " (%f %f %f)", &x, &y, &z) != 3) return {};
    box.insert(box.end(), {x, y, z});
  }
  return box;
}

// Every part of the model file into the scene as world objects; false when
// the file is refused.
bool ImportWhole(const std::string& path) {
  IMPORT_TEXTURES = IMPORT_MERGEALL = IMPORT_TO_ADDED = PRESERVE_TEXTURE_INDEX = TAG_MULTISELECT = 0;
  snprintf(filename_import, sizeof filename_import, "%s", path.c_str());
  if (!PreLoadImport(filename_import)) return false;
  for (int i = 0; i < getNumberSub(); i++) selectSub(i, 1);
  ImportSubClassFile(filename_import);
  return true;
}

// The box assimp reports of source.obj.
std::vector<float> SourceBox() {
  const std::vector<unsigned char> text = ReadFixture("formats/exports/source_box.txt");
  return AssimpBox(std::string(text.begin(), text.end()));
}

// An export format, the name given to the export and the file assimp reads.
struct ExportForm {
  int format;
  const char* name;
  const char* file;
};

// An off-centre box read from an OBJ file into the scene, then exported in every
// format assimp reads (the .3d, ASC, PCB, XML mesh, OGRE mesh and scene header
// forms it does not): assimp's box of each file is the box of the OBJ export
// and of the source.
TEST_F(ExportTest, EveryExportKeepsTheOrientationOfTheSource) {
  ASSERT_NE(CommandOutput("command -v assimp"), "") << "assimp is needed to read the files back: apt-get install assimp-utils";
  const std::vector<float> source = SourceBox();
  ASSERT_EQ(source.size(), 6u);
  InitUndo();
  ASSERT_TRUE(ImportWhole(FixturePath("formats/exports/source.obj")));
  ASSERT_EQ(Scene.nbWorld, 1);
  Scene.Focus = 0;
  ExportAs(27, "box.obj");
  const std::string objInfo = CommandOutput("assimp info '" + dir.File("box.obj") + "' 2>&1");
  const std::vector<float> obj = AssimpBox(objInfo);
  ASSERT_EQ(obj.size(), 6u) << objInfo;
  for (int i = 0; i < 6; i++) EXPECT_NEAR(obj[i], source[i], 1e-3) << "value " << i << "\n" << objInfo;
  const ExportForm cases[] = {
      {25, "box.stl", "box.stl"}, {32, "box.ply", "box.ply"}, {28, "gl", "gl/scene.gltf"},
      {29, "box.fbx", "box.fbx"}, {2, "box.3ds", "box.3ds"},  {16, "box.x", "box.x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ExportAs(c.format, c.name);
    const std::string info = CommandOutput("assimp info '" + dir.File(c.file) + "' 2>&1");
    const std::vector<float> box = AssimpBox(info);
    ASSERT_EQ(box.size(), 6u) << info;
    for (int i = 0; i < 6; i++) {
      EXPECT_NEAR(box[i], obj[i], 1e-3) << "value " << i << " against the OBJ export\n" << info;
      EXPECT_NEAR(box[i], source[i], 1e-3) << "value " << i << " against the source\n" << info;
    }
  }
  FreeUndo();
}

// The signed volume of the tetrahedron of the origin and a triangle.
double Tetrahedron(const CVector& a, const CVector& b, const CVector& c) {
  return (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
}

// The lines of a text, without their line ends.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The signed volume within the faces of an OBJ text ("v x y z" and "f a b c ..."
// lines, corners as "i", "i/t" or "i/t/n", polygons as fans): positive when
// the faces turn counter-clockwise seen from outside.
double ObjVolume(const std::string& text) {
  std::vector<CVector> points;
  double volume = 0;
  for (const std::string& line : TextLines(text)) {
    if (line.compare(0, 2, "v ") == 0) {
      CVector p;
      if (sscanf(line.c_str() + 2, "%f %f %f", &p.x, &p.y, &p.z) == 3) points.push_back(p);
    } else if (line.compare(0, 2, "f ") == 0) {
      std::vector<int> corners;
      for (size_t k = 2; k < line.size();) {
        while (k < line.size() && line[k] == ' ') ++k;
        if (k >= line.size()) break;
        corners.push_back(atoi(line.c_str() + k) - 1);
        while (k < line.size() && line[k] != ' ') ++k;
      }
      for (size_t k = 1; k + 1 < corners.size(); ++k) {
        const int i[3] = {corners[0], corners[k], corners[k + 1]};
        bool inside = true;
        for (int c : i) inside = inside && c >= 0 && c < (int)points.size();
        if (!inside) continue;
        const CVector &a = points[i[0]], &b = points[i[1]], &c = points[i[2]];
        volume += Tetrahedron(a, b, c);
      }
    }
  }
  return volume;
}

// Corners of an OBJ text ("f i/t/n" corners) whose normal points behind their
// face (counter-clockwise corners give the front).
int ObjNormalsAgainstFaces(const std::string& text) {
  std::vector<CVector> points, normals;
  int against = 0;
  for (const std::string& line : TextLines(text)) {
    CVector p;
    if (sscanf(line.c_str(), "v %f %f %f", &p.x, &p.y, &p.z) == 3) points.push_back(p);
    if (sscanf(line.c_str(), "vn %f %f %f", &p.x, &p.y, &p.z) == 3) normals.push_back(p);
    int v[3], t[3], n[3];
    if (sscanf(line.c_str(), "f %d/%d/%d %d/%d/%d %d/%d/%d", &v[0], &t[0], &n[0], &v[1], &t[1], &n[1], &v[2], &t[2],
               &n[2]) != 9)
      continue;
    bool inside = true;
    for (int k = 0; k < 3; ++k)
      inside = inside && v[k] >= 1 && v[k] <= (int)points.size() && n[k] >= 1 && n[k] <= (int)normals.size();
    if (!inside) continue;
    const CVector a = points[v[1] - 1] - points[v[0] - 1], b = points[v[2] - 1] - points[v[0] - 1];
    const CVector face{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    for (int k = 0; k < 3; ++k) {
      const CVector& m = normals[n[k] - 1];
      if (m.x * face.x + m.y * face.y + m.z * face.z <= 0) ++against;
    }
  }
  return against;
}

// The same over an object's faces where the scene holds it (turned by Rot, moved by Coo).
double ObjectVolume(const CObject3D* o) {
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(o->Rot);
  double volume = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const CVector a = o->Vertices[face.v0].Stok * turn + o->Coo, b = o->Vertices[face.v1].Stok * turn + o->Coo,
                  c = o->Vertices[face.v2].Stok * turn + o->Coo;
    volume += Tetrahedron(a, b, c);
  }
  return volume;
}

// Lowest and highest corner of an object where the scene holds it.
std::vector<float> ObjectBox(const CObject3D* o) {
  CMatrix turn;
  turn.Id();
  turn.RotationDegre(o->Rot);
  std::vector<float> box = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
  for (int v = 0; v < o->nVertices; ++v) {
    const CVector p = o->Vertices[v].Stok * turn + o->Coo;
    const float q[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) box[k] = std::min(box[k], q[k]), box[k + 3] = std::max(box[k + 3], q[k]);
  }
  return box;
}

// The off-centre box of source.obj exported as DirectX text (a left-handed
// form): assimp reads it back where the source has it and turning as the
// source turns (its OBJ copy has the source's signed volume), and our own
// reader gives back the scene's object, place and turning alike.
TEST_F(ExportTest, DirectXIsLeftHandedBothWays) {
  ASSERT_NE(CommandOutput("command -v assimp"), "")
      << "assimp is needed to read the files back: apt-get install assimp-utils";
  const std::vector<unsigned char> sourceText = ReadFixture("formats/exports/source.obj");
  const double sourceVolume = ObjVolume(std::string(sourceText.begin(), sourceText.end()));
  ASSERT_NEAR(sourceVolume, 72.0, 1e-3);  // 3 x 6 x 4, counter-clockwise from outside
  const std::vector<float> want = SourceBox();
  ASSERT_EQ(want.size(), 6u);
  InitUndo();
  ASSERT_TRUE(ImportWhole(FixturePath("formats/exports/source.obj")));
  ASSERT_EQ(Scene.nbWorld, 1);
  // Off the origin, so that a position written unturned shows.
  Scene.World[0]->Coo = Scene.World[0]->Coo + CVector{0.5f, 0.25f, -0.75f};
  const std::vector<float> sceneBox = ObjectBox(Scene.World[0]);
  const double sceneVolume = ObjectVolume(Scene.World[0]);
  ASSERT_GT(fabs(sceneVolume), 71.0);
  Scene.Focus = 0;
  ExportAs(16, "box.x");
  const std::string x = dir.File("box.x");

  const std::string info = CommandOutput("assimp info '" + x + "' 2>&1");
  const std::vector<float> box = AssimpBox(info);
  ASSERT_EQ(box.size(), 6u) << info;
  const float moved[6] = {0.5f, -0.25f, 0.75f, 0.5f, -0.25f, 0.75f};  // the move above, out of the editor's frame
  for (int i = 0; i < 6; i++) EXPECT_NEAR(box[i], want[i] + moved[i], 1e-3) << "value " << i << "\n" << info;
  const std::string copy = dir.File("copy.obj");
  CommandOutput("assimp export '" + x + "' '" + copy + "' 2>&1");
  EXPECT_NEAR(ObjVolume(ReadText(copy)), sourceVolume, 1e-2) << ReadText(copy);
  EXPECT_EQ(ObjNormalsAgainstFaces(ReadText(copy)), 0) << ReadText(copy);

  Scene.Focus = -1;  // imported where the file has it, not beside a selected object
  ASSERT_TRUE(ImportWhole(x));
  ASSERT_EQ(Scene.nbWorld, 2);
  const std::vector<float> back = ObjectBox(Scene.World[1]);
  for (int i = 0; i < 6; i++) EXPECT_NEAR(back[i], sceneBox[i], 1e-3) << "value " << i;
  EXPECT_NEAR(ObjectVolume(Scene.World[1]), sceneVolume, 1e-2);
  FreeUndo();
}

}  // namespace export_test

namespace export_test {

// Run on assimp's OBJ export of a file: the signed volume of its faces
// (positive: wound outward, counter-clockwise seen from outside).
const char kSignedVolume[] = R"(
import sys
v, volume = [], 0.0
for line in open(sys.argv[1]):
    w = line.split()
    if not w: continue
    if w[0] == 'v': v.append([float(x) for x in w[1:4]])
    elif w[0] == 'f':
        a, b, c = [v[int(x.split('/')[0]) - 1] for x in w[1:4]]
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0])) / 6
print('%.3f' % volume)
)";

// A 2 x 3 x 4 box seen from outside whatever its kind: wound outward at kind 0,
// inward and turned over at kinds 1 and 2 (as SETPLAIN leaves it). Every export
// assimp reads, read back and written as OBJ by assimp, encloses the box's
// volume wound outward: the exports agree with each other and with the view.
TEST_F(ExportTest, EveryExportOfAnObjectIsWoundAsItIsSeen) {
  ASSERT_NE(CommandOutput("command -v assimp"), "")
      << "assimp is needed to read the files back: apt-get install assimp-utils";
  const std::string script = dir.File("volume.py");
  {
    FILE* f = fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(kSignedVolume, f);
    fclose(f);
  }
  const ExportForm formats[] = {
      {27, "box.obj", "box.obj"}, {25, "box.stl", "box.stl"}, {32, "box.ply", "box.ply"},
      {29, "box.fbx", "box.fbx"}, {2, "box.3ds", "box.3ds"},
  };
  for (int kind : {0, 1, 2}) {
    EmptyScene();
    CObject3D* o = new CObject3D;
    o->Cube2(2, 3, 4);
    if (kind != 0) o->InverseOrientation();
    o->Status = kind;
    snprintf(o->Name, OBJECT_NAME_SIZE, "Box");
    AddWorld(o);
    Scene.Focus = 0;
    for (const auto& c : formats) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << c.file);
      ExportAs(c.format, c.name);
      const std::string read = dir.File("read.obj");
      remove(read.c_str());
      CommandOutput("assimp export '" + dir.File(c.file) + "' '" + read + "' 2>&1");
      EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + script + "' '" + read + "' 2>&1"), "24.000\n");
    }
  }
}

}  // namespace export_test
