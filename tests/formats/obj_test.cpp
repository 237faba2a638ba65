// OBJ and MTL reading: blocks, names, corner forms, texture coordinates, the
// material library and its swatches, the converted copy and the error message.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/import.h"
#include "formats/importmedia.h"
#include "formats/obj.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"

namespace {

void obj_Write(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

std::string obj_ReadText(const std::string& path) {
  std::string s;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
  }
  return s;
}

// Reads text as dir/name.obj (with the files beside it) into model.
int obj_Load(const TempDir& dir, const std::string& text, BASIC3D* model,
             const std::vector<std::pair<std::string, std::string>>& beside = {}) {
  for (const auto& f : beside) obj_Write(dir.File(f.first), f.second);
  obj_Write(dir.File("model.obj"), text);
  POK_INFO_Text[0] = 0;
  return OBJ_Load(dir.File("model.obj").c_str(), model);
}

std::vector<std::string> obj_Names(BASIC3D& m) {
  std::vector<std::string> names;
  for (BASIC3D_Mesh* mesh = m.meshes.GetFirst(); mesh; mesh = m.meshes.GetNext()) names.push_back(mesh->name);
  return names;
}

std::string obj_Run(const std::string& python) {
  std::string out;
  FILE* p = popen(("/usr/bin/python3 -c '" + python + "' 2>&1").c_str(), "r");
  if (!p) return "no python";
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

const char* obj_Cube =
    "o Cube\n"
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\n"
    "f 1 3 4 2\nf 5 6 8 7\nf 1 2 6 5\nf 3 7 8 4\nf 1 5 7 3\nf 2 4 8 6\n";

TEST(ObjReader, BlocksBecomeNamedMeshes) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::string> names;
    std::vector<int> faces;
  };
  const std::vector<Case> cases = {
      {"cube of quads", obj_Cube, {"Cube0"}, {12}},
      {"two objects by o lines",
       "o Cube.001\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no Ball\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 6\n",
       {"Cube0", "Ball1"},
       {1, 1}},
      {"no or one-letter name", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no a\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 6\n",
       {"OBJECT0", "OBJECT1"},
       {1, 1}},
      {"name filtered", "o we!rd$na_me-x\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {"werdna_me-x0"}, {1}},
      {"block without faces makes no mesh", "v 0 0 0\nv 1 0 0\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    BASIC3D m;
    EXPECT_EQ(obj_Load(dir, c.text, &m), 1);
    EXPECT_EQ(obj_Names(m), c.names);
    std::vector<int> faces;
    for (BASIC3D_Mesh* mesh = m.meshes.GetFirst(); mesh; mesh = m.meshes.GetNext())
      faces.push_back(mesh->object->nFaces);
    EXPECT_EQ(faces, c.faces);
  }
}

// assimp's OBJ export of an OFF cube (8 vertices, 6 quads in "v//n" corners);
// assimp info counts 1 mesh, 8 vertices and 12 triangles.
TEST(ObjReader, ReadsAssimpExportWithItsCounts) {
  TempDir dir;
  const std::string src = VELMORA_FIXTURES "/formats/obj/";
  BASIC3D m;
  EXPECT_EQ(obj_Load(dir, obj_ReadText(src + "cube_assimp.obj"), &m,
                     {{"cube_assimp.mtl", obj_ReadText(src + "cube_assimp.mtl")}}),
            1);
  const std::string counts = obj_ReadText(src + "cube_assimp.txt");
  ASSERT_NE(counts.find("Faces:              12"), std::string::npos);
  ASSERT_EQ(m.meshes.Count(), 1);
  CObject3D* o = m.meshes.GetFirst()->object;
  EXPECT_EQ(o->nVertices, 8);
  EXPECT_EQ(o->nFaces, 12);
}

TEST(ObjReader, CornersResolveAndReverseWinding) {
  TempDir dir;
  BASIC3D m;
  const char* text =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
      "v 5 0 0\nv 6 0 0\nv 6 1 0\nv 5 1 0\nf -4 -3 -2 -1\n"
      "v 7 0 0\nv 8 0 0\nv 8 1 0\nf 8/1/1 9//2 10/2\n";
  ASSERT_EQ(obj_Load(dir, text, &m), 1);
  ASSERT_EQ(m.meshes.Count(), 3);
  CObject3D* a = m.meshes.Find(0)->object;
  EXPECT_EQ(a->Faces[0].v0, 0);
  EXPECT_EQ(a->Faces[0].v1, 2);
  EXPECT_EQ(a->Faces[0].v2, 1);
  CObject3D* b = m.meshes.Find(1)->object;
  ASSERT_EQ(b->nFaces, 2);
  const int want[2][3] = {{0, 2, 1}, {0, 3, 2}};
  for (int f = 0; f < 2; f++) {
    EXPECT_EQ(b->Faces[f].v0, want[f][0]);
    EXPECT_EQ(b->Faces[f].v1, want[f][1]);
    EXPECT_EQ(b->Faces[f].v2, want[f][2]);
  }
  EXPECT_FLOAT_EQ(b->Vertices[3].Stok.x, 5.0f);
  CObject3D* c = m.meshes.Find(2)->object;
  EXPECT_EQ(c->nFaces, 1);
  EXPECT_FLOAT_EQ(c->Vertices[c->Faces[0].v0].Stok.x, 7.0f);
}

TEST(ObjReader, CornerForms) {
  struct Case {
    const char* token;
    int v, t;
  } cases[] = {{"7", 7, 0},       {"7/3", 7, 3},       {"7/3/2", 7, 3},  {"7//2", 7, 0},
               {"7//3//2", 7, 3}, {"-2/-1", -2, -1},  {"x", 0, 0},      {"99999999999/1", 2147483647, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    int v = -9, t = -9;
    OBJ_GetFace(c.token, &v, &t);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(t, c.t);
  }
  EXPECT_EQ(nbslash("1/2//3"), 3);
  EXPECT_EQ(nbslashdouble("1///3"), 2);
  EXPECT_TRUE(doubleslash("1//3"));
  EXPECT_FALSE(doubleslash("1/2/3"));
  char name[100];
  snprintf(name, sizeof name, "%s", "a.b c-d_e");
  namecheck(name);
  EXPECT_STREQ(name, "abc-d_e");
}

// Texture coordinates per corner: a vertex used with two coordinates is split,
// with the same one it stays one vertex; library-less files flip v and number
// the faces by material group.
TEST(ObjReader, TextureCoordinatesAndGroupsWithoutLibrary) {
  struct Case {
    const char* label;
    const char* text;
    int vertices;
  } cases[] = {
      {"shared with one coordinate", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0.25 0.25\n"
                                     "f 1/1 2/1 3/1\nf 2/1 4/1 3/1\n", 4},
      {"shared with two coordinates", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0.25 0.25\nvt 0.5 0.5\n"
                                      "f 1/1 2/1 3/1\nf 2/2 4/2 3/2\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    BASIC3D m;
    ASSERT_EQ(obj_Load(dir, c.text, &m), 1);
    ASSERT_EQ(m.meshes.Count(), 1);
    CObject3D* o = m.meshes.GetFirst()->object;
    EXPECT_EQ(o->nVertices, c.vertices);
    EXPECT_FLOAT_EQ(o->Vertices[o->Faces[0].v0].Map.x, 0.25f);
    EXPECT_FLOAT_EQ(o->Vertices[o->Faces[0].v0].Map.y, 0.75f);
  }
  TempDir dir;
  BASIC3D m;
  ASSERT_EQ(obj_Load(dir,
                     "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.25\nf 1 2 3\nusemtl red\nf 1 2 3\n"
                     "usemtl blue\nf 1/5 2/1 3/1\n",
                     &m),
            1);
  CObject3D* o = m.meshes.GetFirst()->object;
  ASSERT_EQ(o->nFaces, 3);
  EXPECT_EQ(o->Faces[0].nT, -1);
  EXPECT_EQ(o->Faces[1].nT, -1);
  EXPECT_EQ(o->Faces[2].nT, -2);
  // Corner 1/5 names no coordinate of the block: (0, 0).
  EXPECT_FLOAT_EQ(o->Vertices[o->Faces[2].v0].Map.x, 0.0f);
  EXPECT_FLOAT_EQ(o->Vertices[o->Faces[2].v0].Map.y, 0.0f);
  EXPECT_EQ(m.textures.Count(), 0);
}

TEST(ObjReader, LineEndsReadAlike) {
  const std::string lf = std::string("# position 1,2,3\n") + obj_Cube;
  std::string crlf, cr;
  for (char ch : lf) {
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    cr += ch == '\n' ? '\r' : ch;
  }
  for (const std::string& text : {lf, crlf, cr}) {
    TempDir dir;
    BASIC3D m;
    ASSERT_EQ(obj_Load(dir, text, &m), 1);
    EXPECT_EQ(obj_Names(m), std::vector<std::string>{"Cube0"});
    EXPECT_EQ(m.meshes.GetFirst()->object->nFaces, 12);
  }
}

// The "# position x,y,z" comment before the first vertex moves the meshes when
// TRANSLATE_OBJ is on.
TEST(ObjReader, PlacementComment) {
  const unsigned char saved = TRANSLATE_OBJ;
  const struct {
    unsigned char on;
    float x, y, z;
  } cases[] = {{0, 1, 0, 0}, {1, 2, 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on);
    TRANSLATE_OBJ = c.on;
    TempDir dir;
    BASIC3D m;
    ASSERT_EQ(obj_Load(dir, "# position 1,2,3\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n", &m), 1);
    const CVector& p = m.meshes.GetFirst()->object->Vertices[0].Stok;
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_FLOAT_EQ(p.z, c.z);
  }
  TRANSLATE_OBJ = saved;
}

TEST(ObjReader, LibraryMaterialsAndTextures) {
  TempDir dir, data;
  const std::string before = parentdir;
  snprintf(parentdir, sizeof parentdir, "%s", data.path.c_str());
  ASSERT_EQ(mkdir(dir.File("maps").c_str(), 0700), 0);
  obj_Write(dir.File("maps/wood.png"), "x");
  BASIC3D m;
  const std::string mtl =
      "Kd 0 1 0\n"  // before any material: ignored
      "newmtl red\nKd 1 0 0\n"
      "newmtl plain\n"
      "newmtl wood\nKd 0 0 1\nmap_Kd maps\\wood.png\n"
      "newmtl stone\nmap_Kd C:\\art\\stone.jpg\n";
  ASSERT_EQ(obj_Load(dir,
                     "mtllib missing.mtl\nmtllib lib.mtl  \nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                     "usemtl wood\nf 1 2 3\nusemtl none\nf 1 2 3\nusemtl red\nf 1 2 3\n",
                     &m, {{"lib.mtl", mtl}}),
            1);
  ASSERT_EQ(n_mtls, 4);
  EXPECT_EQ(getMTL("stone"), 3);
  EXPECT_EQ(getMTL("ston"), -1);
  std::vector<std::string> files;
  std::vector<int> ids;
  for (BASIC3D_TEXTURE* t = m.textures.GetFirst(); t; t = m.textures.GetNext()) {
    files.push_back(t->fileName);
    ids.push_back(t->id);
    EXPECT_EQ(t->option1, 1);
  }
  // The swatch is kept in the import's private folder, never beside the model.
  ASSERT_EQ(files.size(), 3u);
  const std::string swatch = files[0];
  EXPECT_EQ(swatch.rfind(ImportMediaFolder() + "/", 0), 0u) << swatch;
  EXPECT_EQ(swatch.compare(swatch.size() - 12, 12, "diffuse0.png"), 0) << swatch;
  EXPECT_EQ(m.textures.GetFirst()->pathMarker, 999);
  EXPECT_EQ(std::vector<std::string>(files.begin() + 1, files.end()),
            (std::vector<std::string>{"maps/wood.png", "stone.jpg"}));
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"lib.mtl", "model.obj", "maps"}));
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 3}));
  for (BASIC3D_MATERIAL* mat = m.materials.GetFirst(); mat; mat = m.materials.GetNext()) {
    EXPECT_EQ(mat->texture, mat->id);
    EXPECT_EQ(mat->texture2, -1);
    EXPECT_FLOAT_EQ(mat->diffuse[0], 1.0f);
  }
  CObject3D* o = m.meshes.GetFirst()->object;
  EXPECT_EQ(o->Faces[0].nT, 2);
  EXPECT_EQ(o->Faces[1].nT, -1);
  EXPECT_EQ(o->Faces[2].nT, 0);
  // The swatch: 32 x 32, every pixel red, read by PIL.
  const std::string py = "from PIL import Image; im = Image.open(\"" + swatch +
                         "\").convert(\"RGBA\"); print(im.size, sorted(set(im.getdata())))";
  EXPECT_EQ(obj_Run(py), "(32, 32) [(255, 0, 0, 255)]\n") << "needs python3-pil (apt-get install python3-pil)";
  m.Free();
  EXPECT_NE(access(swatch.c_str(), F_OK), 0);  // gone with the model
  snprintf(parentdir, sizeof parentdir, "%s", before.c_str());
}

// More than 256 materials and names longer than 127 characters.
TEST(ObjReader, LargeLibraries) {
  TempDir dir;
  std::string mtl, obj = "mtllib big.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int i = 0; i < 300; i++) mtl += "newmtl m" + std::to_string(i) + "\nmap_Kd t.png\n";
  mtl += "newmtl " + std::string(300, 'n') + "\n";
  obj += "usemtl m299\nf 1 2 3\n";
  BASIC3D m;
  ASSERT_EQ(obj_Load(dir, obj, &m, {{"big.mtl", mtl}}), 1);
  EXPECT_EQ(n_mtls, 301);
  EXPECT_EQ(strlen(mtls[300].name), 127u);
  EXPECT_EQ(m.meshes.GetFirst()->object->Faces[0].nT, 299);
}

// One vertex then its faces, again and again: read through a converted copy
// that is removed afterwards and never written beside the file.
TEST(ObjReader, SingleVertexBlocksAreConverted) {
  TempDir dir;
  BASIC3D m;
  const char* text =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nf 1 2 3\n"
      "v 1 1 0\nf 2 4 3\n"
      "usemtl other\nv 2 2 0\nf 4 5 3 2\n";
  EXPECT_EQ(OBJ_ConformBytes((const unsigned char*)text, strlen(text)), 0);
  EXPECT_EQ(OBJ_ConformBytes((const unsigned char*)obj_Cube, strlen(obj_Cube)), 1);
  ASSERT_EQ(obj_Load(dir, text, &m), 1);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"model.obj"});
  ASSERT_TRUE(OBJ_str[0]);
  EXPECT_EQ(std::string(OBJ_str).rfind(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, 0), 0u);
  EXPECT_EQ(access(OBJ_str, F_OK), -1);
  EXPECT_EQ(obj_Names(m), (std::vector<std::string>{"OBJECT0", "obj11"}));
  CObject3D* a = m.meshes.Find(0)->object;
  CObject3D* b = m.meshes.Find(1)->object;
  EXPECT_EQ(a->nFaces, 2);
  EXPECT_EQ(b->nFaces, 2);
  EXPECT_FLOAT_EQ(b->Vertices[b->Faces[0].v0].Stok.x, 1.0f);
  EXPECT_FLOAT_EQ(b->Vertices[b->Faces[0].v0].Stok.y, 1.0f);
}

TEST(ObjReader, FaultsAreReported) {
  {
    TempDir dir;
    BASIC3D m;
    EXPECT_EQ(obj_Load(dir, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 4 5 9\n", &m), 0);
    EXPECT_STREQ(POK_INFO_Text, "Error on .obj file.");
    EXPECT_EQ(m.meshes.Count(), 1);
  }
  BASIC3D m;
  POK_INFO_Text[0] = 0;
  EXPECT_EQ(OBJ_Load("/nonexistent/model.obj", &m), 0);
  EXPECT_STREQ(POK_INFO_Text, "Error: File invalid.");
}

}  // namespace
