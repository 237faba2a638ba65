// The import dispatcher: the reader an extension picks, the parts it lists,
// its error messages, the list's bounds, the readers that register, and the
// model emptied before every load.
#include "formats/import.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/qelmodel.h"  // Required for: QEL_FreeTemporary()
#include "foundation/globals.h"  // Required for: ExecutablePath
#include "info_messages.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

namespace {

std::vector<std::string>& ImportErrors() {
  static std::vector<std::string> shown;
  return shown;
}

std::string ImportText(const std::vector<unsigned char>& b) { return std::string(b.begin(), b.end()); }
std::vector<unsigned char> ImportBytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

std::vector<std::string> ImportListed() {
  std::vector<std::string> names;
  for (int i = 0; i < getNumberSub(); i++) names.push_back(getSubStringAt(i));
  return names;
}

int ImportMeshCount() { return Import.meshes.Count(); }

// One triangle under the name, as a reader would add it.
void ImportAddTriangle(BASIC3D* model, int key, const char* name) {
  CObject3D o;
  o.Init(3, 1);
  for (int k = 0; k < 3; k++) o.Vertices[k].Stok.Init((float)k, (float)(k == 2), 0);
  o.Faces[0].Init(0, 1, 2);
  CMatrix id;
  id.Id();
  ADD2BASIC3D(model, key, name, &o, id);
  o.Free();
}

class ImportDispatch : public testing::Test {
 protected:
  void SetUp() override {
    ImportErrors().clear();
    ImportErrorHook = [](const char* text) { ImportErrors().push_back(text); };
    initLisBox();
    Import.Free();
    Loaded = 0;
  }
  void TearDown() override {
    QEL_FreeTemporary();
    ImportErrorHook = nullptr;
    VolumeReaderHook = nullptr;
    initLisBox();
    Import.Free();
    Loaded = 0;
    for (const std::string& f : made) unlink(f.c_str());
    for (auto d = folders.rbegin(); d != folders.rend(); ++d) rmdir(d->c_str());
  }
  std::string Make(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = dir.File(name);
    WriteBytes(path, bytes);
    made.push_back(path);
    return path;
  }
  std::string Folder(const std::string& name) {
    const std::string path = dir.File(name);
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
    folders.push_back(path);
    return path;
  }
  TempDir dir;
  InfoMessages info;
  std::vector<std::string> made, folders;
};

// assimp reads cube.obj as one mesh of 12 triangles.
TEST_F(ImportDispatch, ExtensionPicksTheReader) {
  const std::vector<unsigned char> cube = ReadFixture("formats/obj/cube.obj");
  ASSERT_FALSE(cube.empty());
  Folder("old.v2");
  const struct {
    const char* name;  // made in the folder, null: path left missing
    const char* path;
    bool ok;
    int meshes;
    const char* error;
  } rows[] = {
      {"cube.obj", "cube.obj", true, 1, nullptr},
      {"CUBE.OBJ", "CUBE.OBJ", true, 1, nullptr},
      {"cube", "cube", true, 0, nullptr},                  // no dot: "CUBE" reads nothing
      {"old.v2/cube", "old.v2/cube", true, 0, nullptr},    // the dot of a folder
      {"cube.zzz", "cube.zzz", true, 0, nullptr},          // unknown
      {nullptr, "missing.obj", false, 0, "Error: File invalid."},
      {nullptr, "missing.3ds", false, 0, "Error: File invalid."},
      {nullptr, "missing.md2", false, 0, "Error: File invalid."},
      {nullptr, "missing.erl", false, 0, "Error: File invalid."},
      {"cube.fbx", "cube.fbx", true, 0, nullptr},  // FBX: read as text, no mesh (status 4): no notice
      {"cube.gltf", "cube.gltf", false, 0, "Error: File invalid."},  // glTF: not a whole document
      {"cube.blend", "cube.blend", false, 0, "Error: File invalid."},  // Blender: not a Blender file
      {"cube.dae", "cube.dae", true, 0, nullptr},  // COLLADA: no document element, nothing read
      // Forms no reader takes are named, not read as nothing.
      {"cube.glb", "cube.glb", false, 0, "Error: binary glTF (.glb) is not read: save the model as .gltf with its .bin."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.path);
    // A model from before must never survive the load.
    ImportAddTriangle(&Import, 7, "stale");
    Loaded = 1;
    ImportErrors().clear();
    if (r.name) Make(r.name, cube);
    EXPECT_EQ(PreLoadImport(dir.File(r.path).c_str()), r.ok);
    ASSERT_EQ(ImportMeshCount(), r.meshes);
    EXPECT_EQ(getNumberSub(), r.meshes);
    EXPECT_EQ(ImportErrors(), r.error ? std::vector<std::string>{r.error} : std::vector<std::string>{});
    EXPECT_EQ(Loaded, r.ok ? 1 : 0);
    if (r.meshes) {
      BASIC3D_Mesh* m = Import.meshes.GetFirst();
      ASSERT_TRUE(m->object);
      EXPECT_EQ(m->object->nFaces, 12);
      EXPECT_STREQ(getSubStringAt(0), m->name);
    }
  }
}

// A PLY file of another form than binary little-endian is named as such; the
// form the reader takes is read.
TEST_F(ImportDispatch, PlyFormsOtherThanBinaryLittleEndianAreNamed) {
  const std::vector<unsigned char> ascii = ReadFixture("formats/ply/ascii.ply");
  const std::vector<unsigned char> binary = ReadFixture("formats/ply/cube_assimp.ply");
  ASSERT_FALSE(ascii.empty());
  ASSERT_FALSE(binary.empty());
  std::string big(binary.begin(), binary.end());
  big.replace(big.find("binary_little_endian"), 20, "binary_big_endian   ");
  const std::string form = "Error: File invalid. PLY files are read in binary little-endian form only.";
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    bool ok;
  } rows[] = {{"ascii.ply", ascii, false}, {"big.ply", {big.begin(), big.end()}, false}, {"little.ply", binary, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ImportErrors().clear();
    EXPECT_EQ(PreLoadImport(Make(r.name, r.bytes).c_str()), r.ok);
    EXPECT_EQ(ImportErrors(), r.ok ? std::vector<std::string>{} : std::vector<std::string>{form});
    EXPECT_EQ(getNumberSub(), r.ok ? 1 : 0);
  }
  // The import dialogs show what the dispatcher reads.
  for (const char* form : {".gltf (with its .bin)", "not .glb", "ASCII", ".fbx (binary or text)"})
    EXPECT_NE(std::string(kImportForms).find(form), std::string::npos) << form;
}

// Each built-in extension reaches its reader, and the list names the meshes
// with geometry in map order.
TEST_F(ImportDispatch, BuiltInReadersListTheirMeshes) {
  const struct {
    const char* fixture;
    const char* name;
    std::vector<std::string> listed;  // empty: as many as want
    size_t want;
  } rows[] = {
      {"formats/xasc/cube.x", "cube.x", {}, 1},  // assimp: one mesh
      {"formats/xasc/two_meshes.asc", "two.asc", {"Left Box", "Right"}, 2},
      {"formats/model3d/plain.3d", "plain.3d", {}, 1},
      {"formats/xyzscene/single.xyzuv", "single.xyzuv", {"PointCloud"}, 1},
      {"formats/xyzscene/named.qel", "named.qel",
       {"Alpha_0", "Beta_1", "Gamma_2", "Wall1_3", "AddedA_M0", "AddedB_1", "AddedC_2"}, 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ImportErrors().clear();
    info.clear();
    ASSERT_TRUE(PreLoadImport(Make(r.name, ReadFixture(r.fixture)).c_str()));
    std::vector<std::string> names;
    for (BASIC3D_Mesh* m = Import.meshes.GetFirst(); m; m = Import.meshes.GetNext())
      if (m->object) names.push_back(m->name);
    EXPECT_EQ(names.size(), r.want);
    if (!r.listed.empty()) {
      EXPECT_EQ(names, r.listed);
    }
    EXPECT_EQ(ImportListed(), names);
    EXPECT_EQ(Loaded, 1);
    EXPECT_TRUE(ImportErrors().empty());
    EXPECT_TRUE(info.texts().empty());
  }
}

// A reader that stops part-way leaves nothing; one that said why gets no
// second message, a silent one gets "Error: File invalid.".
TEST_F(ImportDispatch, FailedReaderLeavesNothing) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> shown;  // by the reader
    std::vector<std::string> errors;
  } rows[] = {
      {"two.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 9\n",
       {"Error on .obj file."}, {}},
      {"plain.x", "not a model\n", {}, {"Error: File invalid."}},
      {"short.3d", "3Dv1.0", {}, {"Error: File invalid."}},
      {"empty.xyzuv", "", {"Error: File invalid."}, {}},
      {"bad.qel", "not a scene", {"Error: File invalid."}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(PreLoadImport(Make("cube.obj", ReadFixture("formats/obj/cube.obj")).c_str()));
    ASSERT_EQ(getNumberSub(), 1);
    selectSub(0, 1);
    MD2 = f3DS = XML = 1;
    info.clear();
    ImportErrors().clear();
    EXPECT_FALSE(PreLoadImport(Make(r.name, ImportBytes(r.text)).c_str()));
    EXPECT_EQ(ImportMeshCount(), 0);
    EXPECT_EQ(Import.materials.Length + Import.textures.Length, 0);
    EXPECT_EQ(Loaded, 0);
    EXPECT_EQ(getNumberSub(), 0);
    EXPECT_EQ(getIndexSubSelected(-1), -1);
    EXPECT_EQ(MD2 + f3DS + XML, 0);
    EXPECT_EQ(info.texts(), r.shown);
    EXPECT_EQ(ImportErrors(), r.errors);
  }
}

// Models damaged on the way (hostile/imports/make_imports.py): cut short, or
// counting more elements than the file holds. Each is refused with a message
// and leaves nothing, instead of an import of no part at all.
TEST_F(ImportDispatch, DamagedModelsAreRefusedWithAMessage) {
  const char* const names[] = {"cut.gltf", "counts.gltf", "cut.fbx", "cut.x", "counts.asc"};
  Make("box.bin", ReadFixture("hostile/imports/box.bin"));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::vector<unsigned char> bytes = ReadFixture(std::string("hostile/imports/") + name);
    ASSERT_FALSE(bytes.empty());
    info.clear();
    ImportErrors().clear();
    EXPECT_FALSE(PreLoadImport(Make(name, bytes).c_str()));
    EXPECT_EQ(getNumberSub(), 0);
    EXPECT_EQ(ImportMeshCount(), 0);
    EXPECT_EQ(Loaded, 0);
    EXPECT_EQ(info.texts().size() + ImportErrors().size(), 1u);
  }
}

TEST_F(ImportDispatch, ListIsWalkedAndBounded) {
  for (const char* n : {"a", "b", "c", "d", "e"}) listbox_addstring(n);
  EXPECT_EQ(getIndexSubSelected(-1), -1);
  for (int i : {3, 1, -1, 5, 1 << 20}) selectSub(i, 1);  // outside the list: ignored
  EXPECT_EQ(getNumberSubSelected(), 2);
  std::vector<int> walk;
  for (int i = getIndexSubSelected(-1); i >= 0; i = getIndexSubSelected(i)) walk.push_back(i);
  EXPECT_EQ(walk, (std::vector<int>{1, 3}));
  selectSub(3, 0);
  EXPECT_EQ(getIndexSubSelected(1), -1);
  EXPECT_STREQ(getSubStringAt(-1), "");
  EXPECT_STREQ(getSubStringAt(getNumberSub()), "");
  EXPECT_STREQ(getSubStringAt(4), "e");

  const std::string name64(64, 'n');
  EXPECT_EQ(listbox_addstring(name64.c_str()), 6);
  EXPECT_EQ(std::string(getSubStringAt(5)), name64.substr(0, 63));

  // A full list refuses further parts and says so once in the log.
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  made.push_back(dir.File("log.txt"));
  while (getNumberSub() < IMPORT_PARTS_MAX) ASSERT_GT(listbox_addstring("p"), 0);
  EXPECT_EQ(listbox_addstring("one more"), -1);
  EXPECT_EQ(listbox_addstring("and another"), -1);
  EXPECT_EQ(getNumberSub(), IMPORT_PARTS_MAX);
  EXPECT_STREQ(getSubStringAt(IMPORT_PARTS_MAX), "");
  ExecutablePath[0] = 0;
  const std::string log = ImportText(ReadBytes(dir.File("log.txt")));
  EXPECT_NE(log.find("[import] the import list holds 65536 parts"), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

// quad.md2: frames "stand01" and "run01".
TEST_F(ImportDispatch, Md2FramesAreListed) {
  std::vector<unsigned char> quad = ReadFixture("formats/md/quad.md2");
  ASSERT_GT(quad.size(), 68u);
  std::vector<unsigned char> still = quad;
  const int zero = 0;
  memcpy(&still[40], &zero, 4);  // no frames
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    bool ok;
    std::vector<std::string> listed;
  } rows[] = {
      {"quad.md2", quad, true, {"stand01", "run01"}},
      {"again.MD2", quad, true, {"stand01", "run01"}},  // the first object is released
      {"still.md2", still, true, {}},
      {"cut.md2", std::vector<unsigned char>(quad.begin(), quad.begin() + 40), false, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ImportErrors().clear();
    EXPECT_EQ(PreLoadImport(Make(r.name, r.bytes).c_str()), r.ok);
    EXPECT_EQ(ImportListed(), r.listed);
    EXPECT_EQ(MD2, r.ok ? 1 : 0);
    EXPECT_EQ(MD2_OBJECT != nullptr, r.ok);
    EXPECT_EQ(ImportMeshCount(), 0);
    EXPECT_EQ(ImportErrors(), r.ok ? std::vector<std::string>{} : std::vector<std::string>{"Error: File invalid."});
    if (MD2_OBJECT) {
      EXPECT_EQ(MD2_OBJECT->nKeys, (int)r.listed.size());
    }
  }
  // Frames in the model's scale: packed (0, 0, 255) at (0, -12.75, 0).
  ASSERT_TRUE(PreLoadImport(Make("quad.md2", quad).c_str()));
  EXPECT_FLOAT_EQ(MD2_OBJECT->Vertices[0].Stok.y, -12.75f);
}

int ImportFakeStatus = 0;
int ImportFakeCalls = 0;
// Adds a mesh, then answers ImportFakeStatus.
int ImportFakeReader(const char*, BASIC3D* model) {
  ImportFakeCalls++;
  ImportAddTriangle(model, 0, "Body");
  ImportAddTriangle(model, 1, "Wheel");
  return ImportFakeStatus;
}

TEST_F(ImportDispatch, RegisteredReadersAndTheirStatus) {
  ASSERT_TRUE(RegisterModelReader("FBX", ImportFakeReader, MODEL_READER_FBX, 0));
  ASSERT_TRUE(RegisterModelReader("DAE", ImportFakeReader, MODEL_READER_WRONG_FORMAT, 1));
  ASSERT_TRUE(RegisterModelReader("PLY", ImportFakeReader, MODEL_READER_INVALID, 0));
  ASSERT_TRUE(RegisterModelReader("MESH", ImportFakeReader, MODEL_READER_INVALID, 2));
  const char* const invalid = "Error: File invalid.";
  const struct {
    const char* name;
    int status;
    bool ok;
    int xml;
    std::vector<std::string> notices;
    const char* error;
  } rows[] = {
      {"car.fbx", 0, true, 0, {}, nullptr},
      {"car.fbx", 1, true, 0, {"Multiple roots detected."}, nullptr},
      {"car.fbx", 2, true, 0, {"Number of nodes was greater than 128."}, nullptr},
      {"car.fbx", 3, true, 0, {"Number of nodes was greater than 128 and Multiple roots detected."}, nullptr},
      {"car.fbx", 4, true, 0, {}, nullptr},  // no mesh: no notice
      {"car.fbx", 8, false, 0, {}, invalid},
      {"car.dae", 0, true, 1, {}, nullptr},
      {"car.dae", 1, false, 0, {}, "Error: File is in wrong format."},
      {"car.ply", 0x100, true, 0, {}, nullptr},  // only the low byte tells a failure
      {"car.ply", 0x101, false, 0, {}, invalid},
      {"car.mesh", 0, true, 2, {}, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.status));
    info.clear();
    ImportErrors().clear();
    ImportFakeStatus = r.status;
    EXPECT_EQ(PreLoadImport(Make(r.name, ImportBytes("x")).c_str()), r.ok);
    const std::vector<std::string> listed = {"Body", "Wheel"};
    EXPECT_EQ(ImportListed(), r.ok ? listed : std::vector<std::string>());
    EXPECT_EQ(ImportMeshCount(), r.ok ? 2 : 0);
    EXPECT_EQ(XML, r.xml);
    EXPECT_EQ(info.texts(), r.notices);
    EXPECT_EQ(ImportErrors(), r.error ? std::vector<std::string>{r.error} : std::vector<std::string>{});
  }

  // A file that cannot be opened never reaches the reader.
  const int calls = ImportFakeCalls;
  ImportErrors().clear();
  EXPECT_FALSE(PreLoadImport(dir.File("gone.fbx").c_str()));
  EXPECT_EQ(ImportFakeCalls, calls);
  EXPECT_EQ(ImportErrors(), std::vector<std::string>{invalid});

  // Built-in and lower-case names are refused; a removed reader leaves the
  // extension without one again.
  EXPECT_FALSE(RegisterModelReader("OBJ", ImportFakeReader, MODEL_READER_PLAIN, 0));
  EXPECT_FALSE(RegisterModelReader("fbx", ImportFakeReader, MODEL_READER_PLAIN, 0));
  for (const char* e : {"FBX", "DAE", "PLY", "MESH"})
    EXPECT_TRUE(RegisterModelReader(e, nullptr, MODEL_READER_PLAIN, 0));
  ImportErrors().clear();
  EXPECT_FALSE(PreLoadImport(Make("car.fbx", ImportBytes("x")).c_str()));
  EXPECT_EQ(ImportErrors(), std::vector<std::string>{"Error: File is in wrong format."});
  RegisterFormatReaders();  // the library's own readers back for the other cases
}

CObject3D* ImportFakeVolume(const char*, int* resolution) {
  *resolution = 64;
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Faces[0].Init(0, 1, 2);
  return o;
}

TEST_F(ImportDispatch, VolumeFileBecomesOneMesh) {
  const std::string path = Make("cave.erl", ImportBytes("x"));
  EXPECT_FALSE(PreLoadImport(path.c_str()));  // no volume reader
  EXPECT_EQ(ImportErrors(), std::vector<std::string>{"Error: File invalid."});

  VolumeReaderHook = ImportFakeVolume;
  ASSERT_TRUE(PreLoadImport(path.c_str()));
  EXPECT_EQ(ImportListed(), std::vector<std::string>{"Object ERL(resolution:64)"});
  EXPECT_EQ(f3DS, 2);
  EXPECT_EQ(Loaded, 1);
  BASIC3D_Mesh* m = Import.meshes.Find(0);
  ASSERT_TRUE(m && m->object);
  EXPECT_STREQ(m->name, "Object ERL(resolution:64)");
  EXPECT_EQ(m->flags, 1);
  EXPECT_EQ(m->object->nFaces, 1);

  VolumeReaderHook = [](const char*, int*) -> CObject3D* { return nullptr; };
  ImportErrors().clear();
  EXPECT_FALSE(PreLoadImport(path.c_str()));
  EXPECT_EQ(ImportMeshCount(), 0);
  EXPECT_EQ(ImportErrors(), std::vector<std::string>{"Error: File invalid."});
}

TEST(ImportHelpers, CaseAndFileChecks) {
  char text[] = "model.Obj-9z";
  EXPECT_EQ(UPCASEFEX(text), 12);
  EXPECT_STREQ(text, "MODEL.OBJ-9Z");
  char empty[] = "";
  EXPECT_EQ(UPCASEFEX(empty), 0);

  TempDir dir;
  const std::string file = dir.File("f.obj");
  WriteBytes(file, {'v'});
  const std::string sub = dir.File("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  EXPECT_EQ(fexistcase(file.c_str()), 1);
  EXPECT_EQ(fexistcase(dir.File("none").c_str()), 0);
  EXPECT_EQ(fexistcase(sub.c_str()), 0);  // a folder is not read

  // Entries are looked up relative to the working folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  dirent entry = {};
  const struct {
    const char* name;
    int want;
  } rows[] = {{"sub", 1}, {"f.obj", 0}, {"none", -1}};
  for (const auto& r : rows) {
    snprintf(entry.d_name, sizeof entry.d_name, "%s", r.name);
    EXPECT_EQ(isDirCase(&entry), r.want) << r.name;
  }
  ASSERT_EQ(chdir(cwd), 0);
  rmdir(sub.c_str());
}

// ---- 3DS files, through the 3DS reader ----

// 3DS chunks: id, length (6 + body), body.
std::vector<unsigned char> Chunk3DS(unsigned id, const std::vector<unsigned char>& body) {
  std::vector<unsigned char> c;
  const unsigned length = 6 + (unsigned)body.size();
  c.push_back((unsigned char)id), c.push_back((unsigned char)(id >> 8));
  for (int i = 0; i < 4; i++) c.push_back((unsigned char)(length >> (8 * i)));
  c.insert(c.end(), body.begin(), body.end());
  return c;
}
void Put3DS(std::vector<unsigned char>& b, const std::vector<unsigned char>& more) {
  b.insert(b.end(), more.begin(), more.end());
}
void PutText3DS(std::vector<unsigned char>& b, const char* s) { b.insert(b.end(), s, s + strlen(s) + 1); }
void PutWord3DS(std::vector<unsigned char>& b, unsigned v) {
  b.push_back((unsigned char)v);
  b.push_back((unsigned char)(v >> 8));
}
void PutFloat3DS(std::vector<unsigned char>& b, float f) {
  unsigned char x[4];
  memcpy(x, &f, 4);
  b.insert(b.end(), x, x + 4);
}

// A named triangle mesh: points (x, y, z) and faces of three corners.
std::vector<unsigned char> Object3DS(const char* name, const std::vector<float>& points,
                                     const std::vector<int>& faces) {
  std::vector<unsigned char> tri, pts, fcs;
  PutWord3DS(pts, (unsigned)(points.size() / 3));
  for (float f : points) PutFloat3DS(pts, f);
  PutWord3DS(fcs, (unsigned)(faces.size() / 3));
  for (size_t i = 0; i < faces.size(); i += 3) {
    for (int k = 0; k < 3; k++) PutWord3DS(fcs, (unsigned)faces[i + k]);
    PutWord3DS(fcs, 0);
  }
  Put3DS(tri, Chunk3DS(0x4110, pts));
  if (!faces.empty()) Put3DS(tri, Chunk3DS(0x4120, fcs));
  std::vector<unsigned char> body;
  PutText3DS(body, name);
  Put3DS(body, Chunk3DS(0x4100, tri));
  return Chunk3DS(0x4000, body);
}

// A material with a texture map.
std::vector<unsigned char> Material3DS(const char* name, const char* map) {
  std::vector<unsigned char> n, m, file;
  PutText3DS(n, name);
  PutText3DS(file, map);
  Put3DS(m, Chunk3DS(0xA000, n));
  Put3DS(m, Chunk3DS(0xA200, Chunk3DS(0xA300, file)));
  return Chunk3DS(0xAFFF, m);
}

// lib3ds reads the file as the meshes box (3 points, 1 face) and none (0, 0)
// and the materials brick and wood with their maps.
class ImportDispatch3DS : public ImportDispatch {};

TEST_F(ImportDispatch3DS, ListsObjectsAndMaterials) {
  std::vector<unsigned char> edit, version = {3, 0, 0, 0};
  Put3DS(edit, Chunk3DS(0x3D3E, version));
  Put3DS(edit, Material3DS("brick", "brick.png"));
  Put3DS(edit, Material3DS("wood", "wood.png"));
  Put3DS(edit, Object3DS("box", {0, 0, 0, 8, 0, 0, 0, 8, 0}, {0, 1, 2}));
  Put3DS(edit, Object3DS("none", {}, {}));
  std::vector<unsigned char> main;
  Put3DS(main, Chunk3DS(0x0002, version));
  Put3DS(main, Chunk3DS(0x3D3D, edit));
  ASSERT_TRUE(PreLoadImport(Make("scene.3ds", Chunk3DS(0x4D4D, main)).c_str()));
  EXPECT_EQ(f3DS, 1);
  EXPECT_EQ(Loaded, 1);
  // The object without faces is listed with both counts 0 and has no mesh.
  EXPECT_EQ(ImportListed(), (std::vector<std::string>{"Object 0 : (3,1)", "Object 1 : (0,0)"}));
  ASSERT_EQ(ImportMeshCount(), 1);
  BASIC3D_Mesh* m = Import.meshes.Find(0);
  ASSERT_TRUE(m && m->object);
  EXPECT_STREQ(m->name, "Object 0 : (3,1)");
  EXPECT_EQ(m->flags, 1);
  EXPECT_EQ(m->object->nFaces, 1);
  EXPECT_EQ(Import.meshes.Find(1), nullptr);

  // One texture and one white material a textured material, numbered by it.
  ASSERT_EQ(Import.textures.Length, 2);
  ASSERT_EQ(Import.materials.Length, 2);
  // The texture records name the maps' files, which the scene import opens.
  const char* names[] = {"brick.png", "wood.png"};
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    BASIC3D_TEXTURE* t = Import.textures[i];
    EXPECT_EQ(t->id, i);
    EXPECT_STREQ(t->fileName, names[i]);
    EXPECT_EQ(t->option1, 1);
    EXPECT_EQ(t->option2, 1);
    EXPECT_EQ(t->alpha, 0);
    EXPECT_FLOAT_EQ(t->uvParams[2], 1.0f);
    BASIC3D_MATERIAL* mat = Import.materials[i];
    EXPECT_EQ(mat->id, i);
    EXPECT_EQ(mat->texture, i);
    EXPECT_EQ(mat->texture2, -1);
    EXPECT_EQ(mat->materialValue, -1);
    EXPECT_FLOAT_EQ(mat->ambient[0], 0.0f);
    EXPECT_FLOAT_EQ(mat->diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(mat->specular[2], 1.0f);
  }
  EXPECT_EQ(Import.textures.Current, nullptr);
  EXPECT_EQ(Import.materials.Current, nullptr);
}

}  // namespace
