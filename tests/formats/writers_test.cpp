// The 3D Studio binary and ASCII and DirectX text writers: layouts read back by
// a python struct reader, lib3ds and assimp, the 16-bit count limit, number
// formatting, and failed writes that leave the previous file in place.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_output.h"
#include "formats/basic3d.h"
#include "formats/writers.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

#if __has_include(<lib3ds/file.h>)
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#define WRITERS_HAVE_LIB3DS_HEADERS 1
#endif

namespace {

char* writers_Text(const char* s) {
  char* t = (char*)malloc(strlen(s) + 1);
  strcpy(t, s);
  return t;
}

// nv vertices at (i, i x i, 3i) with normal (0, 0, 1) and mapping (0.25, 0.125);
// face f on vertices f, f + 1, f + 2 (modulo nv) with texture field nT[f].
CObject3D* writers_Object(int nv, const std::vector<short>& nT) {
  CObject3D* o = new CObject3D;
  const int nf = (int)nT.size();
  o->Init(nv, nf);
  for (int i = 0; i < nv; ++i) {
    o->Vertices[i].Stok.Init((float)i, (float)(i * i), 3.0f * i);
    o->Vertices[i].Norm.Init(0, 0, 1);
    o->Vertices[i].Map.Init(0.25f, 0.125f);
  }
  for (int f = 0; f < nf; ++f) {
    o->Faces[f].Init(f % nv, (f + 1) % nv, (f + 2) % nv);
    o->Faces[f].nT = nT[f];
  }
  return o;
}

void writers_AddMesh(BASIC3D& model, int key, const char* name, CObject3D* o) {
  BASIC3D_Mesh* m = model.GetMeshByKey(key);
  m->name = writers_Text(name);
  m->flags = 1;
  m->object = o;
}

std::string writers_Read3ds(const std::string& path) {
  return CommandOutput("/usr/bin/python3 " VELMORA_FIXTURES "/formats/writers/read3ds.py '" + path + "' 2>&1");
}

TEST(Writers, SpacesNumberRightAlignsToFourAndPrintsLargerNumbers) {
  const struct {
    int n;
    const char* text;
  } cases[] = {{0, "   0"}, {7, "   7"}, {10, "  10"}, {99, "  99"}, {512, " 512"},
               {9999, "9999"}, {10000, "10000"}, {123456, "123456"}};
  for (const auto& c : cases) {
    strcpy(BASIC3D_temp_str, "stale");
    spaces_number(c.n);
    EXPECT_STREQ(BASIC3D_temp_str, c.text) << c.n;
  }
}

TEST(Writers, EmptyModelGivesTheTwelveByteMainChunk) {
  TempDir dir;
  BASIC3D model;
  const std::string path = dir.File("empty.3ds");
  model.Save3DS(path.c_str());
  const std::vector<unsigned char> expected = {0x4D, 0x4D, 12, 0, 0, 0, 0x3D, 0x3D, 6, 0, 0, 0};
  EXPECT_EQ(ReadBytes(path), expected);
}

// Eleven one-face meshes; the last sits at (10, 0, 0).
void writers_ElevenMeshes(BASIC3D& model) {
  for (int i = 0; i < 11; ++i) {
    CObject3D* o = writers_Object(3, {0});
    o->Vertices[0].Stok.Init(1, 2, 3);
    writers_AddMesh(model, i, "part", o);
  }
  model.GetMeshByKey(10)->position.Init(10, 0, 0);
}

TEST(Writers, ThreeDsChunksNamesAndAxesReadBackWithStruct) {
  TempDir dir;
  BASIC3D model;
  writers_ElevenMeshes(model);
  const std::string path = dir.File("eleven.3ds");
  model.Save3DS(path.c_str());
  const std::string dump = writers_Read3ds(path);
  ASSERT_NE(dump.find("chunk 0 4D4D"), std::string::npos) << dump;
  const char* expected[] = {
      "object XXXXX0 zero\n",      // names pad with X to six characters and end with a zero byte
      "object XXXX10 zero\n",      // the eleventh mesh
      "chunk 2 4000 165\n",        // 97 + 20 x 3 + 8 x 1
      "chunk 3 4100 152\n",        // the named object less its header and name
      "vertex 11 3 -2\n",          // (1, 2, 3) moved by (10, 0, 0), written z up (x, z, -y)
      "vertex 1 3 -2\n",           // a mesh at the origin
      "uv 0.25 0.875\n",           // (u, 1 - v)
      "face 0 2 1 65535\n",        // no longer mirrored: the corners reversed to face the same way
      "axes 1 0 0 0 1 0 0 0 1 0 0 0\n",
      "end 0\n",                   // nothing after the main chunk
  };
  for (const char* line : expected) EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
  EXPECT_EQ(dump.find("bad chunk"), std::string::npos) << dump;
}

TEST(Writers, ThreeDsLeavesOutAMeshPastSixteenBitCountsNamingIt) {
  TempDir dir;
  BASIC3D model;
  writers_AddMesh(model, 0, "small", writers_Object(3, {0}));
  writers_AddMesh(model, 1, "huge", writers_Object(65536, {0}));
  writers_AddMesh(model, 2, "last", writers_Object(3, {0}));
  POK_INFO_Text[0] = 0;
  const std::string path = dir.File("huge.3ds");
  model.Save3DS(path.c_str());
  EXPECT_NE(strstr(POK_INFO_Text, "\"huge\""), nullptr) << POK_INFO_Text;
  const std::string dump = writers_Read3ds(path);
  EXPECT_NE(dump.find("object XXXXX0"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("object XXXXX1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("object XXXXX2"), std::string::npos) << dump;
  EXPECT_NE(dump.find("chunk 0 4D4D 342\n"), std::string::npos) << dump;  // 12 + 2 x 165
  EXPECT_EQ(dump.find("bad chunk"), std::string::npos) << dump;
}

// Meshes of 5, 6 and 8 vertices and 4, 4 and 6 faces.
void writers_ThreeMeshes(BASIC3D& model) {
  writers_AddMesh(model, 0, "first", writers_Object(5, {0, 0, 0, 0}));
  writers_AddMesh(model, 1, "second", writers_Object(6, {0, 0, 0, 0}));
  writers_AddMesh(model, 2, "third", writers_Object(8, {0, 0, 0, 0, 0, 0}));
}

TEST(Writers, ThreeDsReadsBackInLib3ds) {
#ifndef WRITERS_HAVE_LIB3DS_HEADERS
  FAIL() << "lib3ds is needed to read the file back: apt-get install lib3ds-dev";
#else
  void* lib = dlopen("lib3ds-1.so.3", RTLD_NOW);
  if (!lib) lib = dlopen("lib3ds.so", RTLD_NOW);
  ASSERT_NE(lib, nullptr) << "lib3ds is needed to read the file back: apt-get install lib3ds-dev";
  auto load = (Lib3dsFile * (*)(const char*)) dlsym(lib, "lib3ds_file_load");
  auto release = (void (*)(Lib3dsFile*))dlsym(lib, "lib3ds_file_free");
  ASSERT_TRUE(load && release);
  TempDir dir;
  BASIC3D model;
  writers_ThreeMeshes(model);
  const std::string path = dir.File("three.3ds");
  model.Save3DS(path.c_str());
  Lib3dsFile* file = load(path.c_str());
  ASSERT_NE(file, nullptr);
  std::vector<std::vector<unsigned>> counts;
  for (Lib3dsMesh* m = file->meshes; m; m = m->next) counts.push_back({m->points, m->texels, m->faces});
  release(file);
  dlclose(lib);
  const std::vector<std::vector<unsigned>> expected = {{5, 5, 4}, {6, 6, 4}, {8, 8, 6}};
  EXPECT_EQ(counts, expected);
#endif
}

TEST(Writers, ThreeDsAndDirectXReadBackInAssimp) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the files back: apt-get install assimp-utils";
  TempDir dir;
  const struct {
    const char* file;
    void (BASIC3D::*save)(const char*);
  } cases[] = {{"three.3ds", &BASIC3D::Save3DS}, {"three.x", &BASIC3D::SaveX}};
  for (const auto& c : cases) {
    BASIC3D model;
    writers_ThreeMeshes(model);
    const std::string path = dir.File(c.file);
    (model.*c.save)(path.c_str());
    const std::string info = CommandOutput("assimp info '" + path + "' 2>&1");
    EXPECT_EQ(AssimpCount(info, "Meshes"), 3) << c.file << info;
    EXPECT_EQ(AssimpCount(info, "Faces"), 14) << c.file << info;
    EXPECT_EQ(AssimpCount(info, "Vertices"), 19) << c.file << info;  // after joining identical ones
  }
}

TEST(Writers, AscListsNamedTriMeshesWithPaddedNumbers) {
  TempDir dir;
  BASIC3D model;
  writers_AddMesh(model, 0, "box", writers_Object(8, {0, 0}));
  const std::string path = dir.File("box.asc");
  model.SaveASC(path.c_str());
  const std::string text = ReadText(path);
  const char* expected[] = {
      "Named object: \"box\"\nTri-mesh, Vertices: 8     Faces: 2\nVertex list\n",
      "Vertex    0:\t X:0.000000\t Y:0.000000\t Z:0.000000\t U:0.250000\t V:0.125000\t\n",
      "Vertex    7:\t X:7.000000\t Y:49.000000\t Z:21.000000\t U:0.250000\t V:0.125000\t\nFace list\n",
      "Face    1:\t A:1\t B:2\t C:3\t AB:1\t BC:1\t CA:1\n\n\n",
  };
  for (const char* part : expected) EXPECT_NE(text.find(part), std::string::npos) << part << text;
}

TEST(Writers, DirectXFramesMaterialsAndTurnedFaces) {
  TempDir dir;
  BASIC3D model;
  CObject3D* o = writers_Object(3, {0, -3});
  o->Coo.Init(4, 5, 6);
  writers_AddMesh(model, 0, "left door", o);
  const std::string first = dir.File("a.x"), second = dir.File("b.x");
  model.SaveX(first.c_str());
  model.SaveX(second.c_str());
  const std::string a = ReadText(first), b = ReadText(second);
  const char* expected[] = {
      "xof 0303txt 0032\n\nFrame SCENE_ROOT {\n",
      "\tFrame left_door {\n",  // spaces become underscores
      "\t\t1.000,0.000,0.000,0.000,0.000,1.000,0.000,0.000,0.000,0.000,1.000,0.000,4.000,5.000,6.000,1.000;;\n",
      "\t\t\t3;0,1,2;,\n\t\t\t3;1,2,0;;\n",
      "\t\t\t\t-0.000;-0.000;-1.000;,\n",               // normals negated
      "\t\t\t\t0.250;0.125;;\n",                          // last texture coordinate
      "MeshMaterialList {\n\t\t\t\t1;\n\t\t\t\t2;\n\t\t\t\t0,\n\t\t\t\t-3;\n",  // one material, -3 kept
  };
  for (const char* part : expected) EXPECT_NE(a.find(part), std::string::npos) << part << a;
  EXPECT_EQ(a.find("Material {", a.find("Material {") + 1), std::string::npos) << a;
  EXPECT_NE(b.find("\t\t\t3;0,2,1;,\n\t\t\t3;1,0,2;;\n"), std::string::npos) << b;  // second save: turned over
}

TEST(Writers, MeshWithoutObjectIsLeftOut) {
  const struct {
    const char* file;
    void (BASIC3D::*save)(const char*);
    const char* mark;  // one per written mesh
  } cases[] = {{"one.3ds", &BASIC3D::Save3DS, "object XXXXX"},
               {"one.asc", &BASIC3D::SaveASC, "Named object:"},
               {"one.x", &BASIC3D::SaveX, "\tFrame "}};
  for (const auto& c : cases) {
    TempDir dir;
    BASIC3D model;
    model.GetMeshByKey(0)->name = writers_Text("empty");  // a look-up's mesh: no object
    writers_AddMesh(model, 1, "solid", writers_Object(3, {0}));
    const std::string path = dir.File(c.file);
    (model.*c.save)(path.c_str());
    const std::string text = strstr(c.file, ".3ds") ? writers_Read3ds(path) : ReadText(path);
    const size_t first = text.find(c.mark);
    EXPECT_NE(first, std::string::npos) << c.file << text;
    EXPECT_EQ(text.find(c.mark, first + 1), std::string::npos) << c.file << text;
    EXPECT_EQ(text.find("empty"), std::string::npos) << c.file << text;
  }
}

TEST(Writers, FailedWriteLeavesThePreviousFile) {
  const struct {
    const char* file;
    void (BASIC3D::*save)(const char*);
  } cases[] = {{"old.3ds", &BASIC3D::Save3DS}, {"old.asc", &BASIC3D::SaveASC}, {"old.x", &BASIC3D::SaveX}};
  for (const auto& c : cases) {
    TempDir dir;
    BASIC3D model;
    writers_ThreeMeshes(model);
    const std::string path = dir.File(c.file);
    WriteBytes(path, {'o', 'l', 'd'});
    WithFileSizeLimit(64, [&] { (model.*c.save)(path.c_str()); });
    EXPECT_EQ(ReadText(path), "old") << c.file;
    EXPECT_EQ(dir.Files().size(), 1u) << c.file;  // no temporary file left behind
    const std::string missing = dir.File("no/such/folder/") + c.file;
    (model.*c.save)(missing.c_str());
    EXPECT_EQ(dir.Files().size(), 1u) << c.file;
  }
}

}  // namespace
