// The scene's text exports: face measures, the C header (also compiled and run
// by the C compiler), STL and OBJ read back by assimp, the scene dump with its
// light-map file, printf's own digits for every float, and writes that fail
// without leaving a file or losing the previous one.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_output.h"
#include "formats/textexports.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "stl_orientation.h"
#include "temp_dir.h"

namespace {

struct TextExportsVertex {
  float x, y, z, u, v;
};

CObject3D* textexports_Object(const char* name, const std::vector<TextExportsVertex>& vertices,
                              const std::vector<std::vector<int>>& faces) {
  CObject3D* o = new CObject3D;
  o->Init((int)vertices.size(), (int)faces.size());
  strcpy(o->Name, name);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const TextExportsVertex& s = vertices[i];
    o->Vertices[i].Stok.Init(s.x, s.y, s.z);
    o->Vertices[i].Norm.Init(0, 0, 1);
    o->Vertices[i].Map.Init(s.u, s.v);
  }
  for (size_t j = 0; j < faces.size(); ++j) {
    o->Faces[j].Init(faces[j][0], faces[j][1], faces[j][2]);
    o->Faces[j].InitNorm(0, 0, 1);
  }
  return o;
}

// A scene on the heap (it is large), cleaned with the objects given to it.
struct TextExportsScene {
  QEL* q = new QEL;
  ~TextExportsScene() {
    q->Clean();
    delete q;
  }
  void World(CObject3D* o) { q->World[q->nbWorld++] = o; }
  void Added(CObject3D* o) { q->Added[q->nbAdded++] = o; }
};

const char* const kHeaderTop =
    "// SCENE ////////////////////////////////////////////////////////////////////////\n"
    "\n"
    "#ifndef dataobject3d\n"
    "typedef struct {\n"
    "\tfloat * vertices;\n"
    "\tint * faces;\n"
    "\tint status;\n"
    "\tint nv,nf;\n"
    "\tfloat x,y,z;\n"
    "\tfloat rx,ry,rz;\n"
    "} dataobject3d;\n"
    "#endif\n"
    "\n"
    "// WORLD OBJECTS ////////////////////////////////////////////////////////////////\n"
    "\n";
const char* const kHeaderAdded = "// ADDITIONNALS /////////////////////////////////////////////////////////////////\n\n";
const char* const kHeaderEnd = "// END SCENE ////////////////////////////////////////////////////////////////////\n";

TEST(TextExports, FaceMeasuresGiveSidesAndAnglesOfWorldFacesOnly) {
  TextExportsScene s;
  // Faces: equilateral, right isosceles, flat (all corners on a line).
  s.World(textexports_Object("tri", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0.5f, 0.8660254f, 0, 0, 0},
                                     {0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 2, 0, 0, 0},
                                     {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
                             {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
  s.Added(textexports_Object("added", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{0, 1, 2}}));
  TempDir dir;
  const std::string path = dir.File("m.txt");
  ASSERT_TRUE(ExportFaceMeasures(path.c_str(), s.q));
  EXPECT_EQ(ReadText(path),
            "Name object: [tri]\n"
            "[Face 0] l1=1.000 l2=1.000 l3=1.000 a1\xE2\x88\x9E=60.000 a2\xE2\x88\x9E=60.000 a3\xE2\x88\x9E=60.000\n"
            "[Face 1] l1=2.000 l2=2.828 l3=2.000 a1\xE2\x88\x9E=90.000 a2\xE2\x88\x9E=45.000 a3\xE2\x88\x9E=45.000\n"
            "[Face 2] l1=1.000 l2=2.000 l3=3.000 a1\xE2\x88\x9E=0.000 a2\xE2\x88\x9E=180.000 a3\xE2\x88\x9E=0.000\n");
}

TEST(TextExports, EmptySceneHeaderHasTheTypeAndEmptyTables) {
  TextExportsScene s;
  TempDir dir;
  const std::string path = dir.File("s.scn");
  ASSERT_TRUE(ExportSceneHeader(path.c_str(), s.q));
  EXPECT_EQ(ReadText(path), std::string(kHeaderTop) +
                                "int nbworldobjects=0;\n\n"
                                "dataobject3d worldobjects[0]={ \n};\n\n" +
                                kHeaderAdded +
                                "int nbadditionnals=0;\n\n"
                                "dataobject3d additionnals[0]={ \n};\n\n" +
                                kHeaderEnd);
}

TEST(TextExports, SceneHeaderHoldsTheSceneValuesAndCompiles) {
  TextExportsScene s;
  CObject3D* w = textexports_Object("w", {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, -1.5f, 2, 0.25f, 1}}, {{0, 1, 2}});
  w->Faces[0].nT = 7;
  w->Status = 1;
  w->Coo.Init(1, 2, 3);
  w->Rot.Init(0, 90, 0);
  s.World(w);
  s.Added(textexports_Object("a", {{5, 6, 7, 0, 0}}, {}));
  TempDir dir;
  const std::string path = dir.File("s.scn");
  ASSERT_TRUE(ExportSceneHeader(path.c_str(), s.q));
  const std::string text = ReadText(path);
  EXPECT_EQ(text, std::string(kHeaderTop) +
                      "float vertices0[3 * 5]={ // x,y,z u,v\n"
                      "\t0.0000f,\t0.0000f,\t0.0000f,\t\t0.0000f,\t0.0000f,\n"
                      "\t1.0000f,\t0.0000f,\t0.0000f,\t\t1.0000f,\t0.0000f,\n"
                      "\t0.0000f,\t-1.5000f,\t2.0000f,\t\t0.2500f,\t1.0000f\n"
                      "};\n\n"
                      "int faces0[1 * 4]={ // n0,n1,n2,nt\n"
                      "\t0,\t1,\t2,\t7\n"
                      "\t};\n\n"
                      "int nbworldobjects=1;\n\n"
                      "dataobject3d worldobjects[1]={ \n"
                      "\t{vertices0,faces0,\t1,\t3,1,\t1.0000f,2.0000f,3.0000f,\t0.0000f,90.0000f,0.0000f}\n"
                      "};\n\n" +
                      kHeaderAdded +
                      "float verticesAdded0[1 * 5]={ // x,y,z u,v\n"
                      "\t5.0000f,\t6.0000f,\t7.0000f,\t\t0.0000f,\t0.0000f\n"
                      "};\n\n"
                      "int facesAdded0[0 * 4]={ // n0,n1,n2,nt\n"
                      "};\n\n"
                      "int nbadditionnals=1;\n\n"
                      "dataobject3d additionnals[1]={ \n"
                      "\t{verticesAdded0,facesAdded0,\t0,\t1,0,\t0.0000f,0.0000f,0.0000f,\t0.0000f,0.0000f,0.0000f}\n"
                      "};\n\n" +
                      kHeaderEnd);

  // The C compiler reads the same values back.
  ASSERT_NE(CommandOutput("command -v cc"), "") << "a C compiler is needed: apt-get install gcc";
  const std::string main = dir.File("main.c"), program = dir.File("main");
  {
    FILE* f = fopen(main.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fprintf(f,
            "#include <stdio.h>\n#include \"s.scn\"\nint main(void) {\n"
            "  dataobject3d w = worldobjects[0], a = additionnals[0];\n"
            "  printf(\"%%d %%d %%d %%d %%g %%g %%g %%d %%g\", nbworldobjects, w.status, w.nv, w.nf, w.vertices[11],\n"
            "         w.z, w.ry, w.faces[3], a.vertices[2]);\n  return 0;\n}\n");
    fclose(f);
  }
  EXPECT_EQ(CommandOutput("cc -w -o '" + program + "' '" + main + "' 2>&1 && '" + program + "'"),
            "1 1 3 1 -1.5 3 90 7 7");
}

TEST(TextExports, STLListsTheObjectsFacesAndReadsBackInAssimp) {
  CObject3D* o = textexports_Object("part", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1.25f, 0, 0}},
                                    {{0, 1, 2}, {0, 3, 1}});
  // The faces' own normals, along (C - A) x (B - A); STL lists the corners counter-clockwise
  // about the normal: A, C, B.
  o->Faces[0].InitNorm(0, 0, -1);
  o->Faces[1].InitNorm(0, -1, 0);
  TempDir dir;
  const std::string path = dir.File("p.stl");
  ASSERT_TRUE(ExportSTL(path.c_str(), o));
  EXPECT_EQ(ReadText(path),
            "solid part\n"
            "\tfacet normal 0.00000 -0.00000 1.00000\n\t\touter loop\n"
            "\t\t\tvertex 0.00000 -0.00000 -0.00000\n\t\t\tvertex 0.00000 -1.00000 -0.00000\n"
            "\t\t\tvertex 1.00000 -0.00000 -0.00000\n\t\tendloop\n\tendfacet\n"
            "\tfacet normal 0.00000 1.00000 -0.00000\n\t\touter loop\n"
            "\t\t\tvertex 0.00000 -0.00000 -0.00000\n\t\t\tvertex 1.00000 -0.00000 -0.00000\n"
            "\t\t\tvertex 0.00000 -0.00000 -1.25000\n\t\tendloop\n\tendfacet\n"
            "endsolid part\n");
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the file back: apt-get install assimp-utils";
  const std::string info = CommandOutput("assimp info '" + path + "' -r 2>&1");
  EXPECT_EQ(AssimpCount(info, "Faces"), 2) << info;
  DeleteObject(o);
}

// A box with the faces the engine winds outward exports outward: every facet's
// normal agrees with its corners' order and leaves the box, and the volume is the
// box's, all as assimp reads them.
TEST(TextExports, STLOfAnOutwardBoxIsOutwardInAssimp) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the file back: apt-get install assimp-utils";
  CObject3D* o = new CObject3D;
  o->Cube2(2, 3, 4);
  EXPECT_EQ(StlOrientation(o), "12 12 12 24.000\n");
  DeleteObject(o);
}

// An object of kind 1 or 2 is drawn turned over: the box wound inward at those
// kinds is seen from outside, and its STL export is outward as assimp reads it,
// as the box wound outward at kind 0.
TEST(TextExports, STLOfATurnedKindIsWrittenAsItIsSeen) {
  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the file back: apt-get install assimp-utils";
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    CObject3D* o = new CObject3D;
    o->Cube2(2, 3, 4);
    if (kind != 0) o->InverseOrientation();
    o->Status = kind;
    EXPECT_EQ(StlOrientation(o), "12 12 12 24.000\n");
    DeleteObject(o);
  }
}

TEST(TextExports, OBJNumbersVerticesAcrossObjectsInWorldPlaces) {
  TextExportsScene s;
  CObject3D* first = textexports_Object("first", {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 0.25f}}, {{0, 1, 2}});
  first->Coo.Init(10, 0, 0);
  s.World(first);
  CObject3D* turned = textexports_Object(
      "turned", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{0, 1, 2}, {0, 2, 3}});
  turned->Status = 1;
  turned->Rot.Init(0, 0, 90);
  s.World(turned);
  s.Added(textexports_Object("extra", {{0, 0, 2, 0, 0}, {1, 0, 2, 0, 0}, {0, 1, 2, 0, 0}}, {{0, 1, 2}}));
  s.q->Added[0]->Status = 1;  // added objects are written reversed whatever their status
  TempDir dir;
  const std::string path = dir.File("s.obj");
  ASSERT_TRUE(ExportSceneOBJ(path.c_str(), s.q));
  const std::string text = ReadText(path);
  // The second object's 90 degree turn about z, in the same float steps as the exporter.
  CObject3D* t = s.q->World[1];
  char turnedLines[4][128];
  for (int k = 0; k < 4; ++k) {
    const CVector& c = t->Vertices[k].Calc;
    snprintf(turnedLines[k], sizeof turnedLines[k], "v %4.4f %4.4f %4.4f\n", c.x, -c.y, -c.z);
  }
  EXPECT_EQ(std::string(turnedLines[2]), "v 1.0000 1.0000 -0.0000\n");
  EXPECT_EQ(text, std::string("g OBJ0_first\n"
                              "v 10.0000 -0.0000 -0.0000\nv 11.0000 -0.0000 -0.0000\nv 10.0000 -1.0000 -0.0000\n\n"
                              "vt 0.0000 1.0000\nvt 1.0000 1.0000\nvt 0.0000 0.7500\n\n"
                              "f 1/1 3/3 2/2\n\n"
                              "g OBJ1_turned\n") +
                      turnedLines[0] + turnedLines[1] + turnedLines[2] + turnedLines[3] +
                      "\n"
                      "vt 0.0000 1.0000\nvt 0.0000 1.0000\nvt 0.0000 1.0000\nvt 0.0000 1.0000\n\n"
                      "f 4/4 5/5 6/6\nf 4/4 6/6 7/7\n\n"
                      "g ADD0_extra\n"
                      "v 0.0000 -0.0000 -2.0000\nv 1.0000 -0.0000 -2.0000\nv 0.0000 -1.0000 -2.0000\n\n"
                      "vt 0.0000 1.0000\nvt 0.0000 1.0000\nvt 0.0000 1.0000\n\n"
                      "f 8/8 10/10 9/9\n\n");

  ASSERT_TRUE(HaveAssimp()) << "assimp is needed to read the file back: apt-get install assimp-utils";
  const std::string info = CommandOutput("assimp info '" + path + "' -r 2>&1");
  EXPECT_EQ(AssimpCount(info, "Meshes"), 3) << info;
  EXPECT_EQ(AssimpCount(info, "Faces"), 4) << info;
  EXPECT_EQ(AssimpCount(info, "Vertices"), 12) << info;  // three corners a face
}

// Every float is written as printf's "%4.4f" writes it: halves rounded to even,
// negative zero, the largest values, infinities.
TEST(TextExports, OBJNumbersAreThoseOfPrintf) {
  std::vector<float> values = {0.03125f, 0.09375f, -0.03125f, -0.0f, -0.00004f, 0.99995f, 9.99995f, 123456.789f,
                               1e7f,     16777215,  1e14f,     1e20f, 3.4e38f,   -3.4e38f, 1e-40f,   0.5f};
  unsigned state = 12345;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1664525u + 1013904223u;
    float f;
    unsigned bits = state;
    if (i % 2) bits = (bits & 0x807FFFFFu) | ((100u + (state >> 24) % 60u) << 23);  // magnitudes 2^-27 to 2^32
    memcpy(&f, &bits, 4);
    if (f == f) values.push_back(f);
  }
  std::vector<TextExportsVertex> vertices;
  for (size_t i = 0; i + 2 < values.size(); i += 3)
    vertices.push_back({values[i], values[i + 1], values[i + 2], values[i], values[i + 1]});
  TextExportsScene s;
  s.World(textexports_Object("n", vertices, {}));
  TempDir dir;
  const std::string path = dir.File("n.obj");
  ASSERT_TRUE(ExportSceneOBJ(path.c_str(), s.q));
  std::string expected = "g OBJ0_n\n";
  const CObject3D* o = s.q->World[0];
  char line[512];
  for (int k = 0; k < o->nVertices; ++k) {
    const CVector& c = o->Vertices[k].Calc;
    snprintf(line, sizeof line, "v %4.4f %4.4f %4.4f\n", c.x, -c.y, -c.z);
    expected += line;
  }
  expected += "\n";
  for (int k = 0; k < o->nVertices; ++k) {
    const CVector2& m = o->Vertices[k].Map;
    snprintf(line, sizeof line, "vt %4.4f %4.4f\n", m.x, 1.0f - m.y);
    expected += line;
  }
  expected += "\n\n";
  EXPECT_EQ(ReadText(path), expected);
}

// Light maps of the interface, put back as they were.
struct TextExportsLights {
  CList<CLightmap>* savedMaps = Render.lightmaps;
  CLight3D savedLight = Render.lights[0];
  int savedSize = SIZE_LIGHTMAPS;
  CList<CLightmap> maps;
  ~TextExportsLights() {
    Render.lightmaps = savedMaps;
    Render.lights[0] = savedLight;
    SIZE_LIGHTMAPS = savedSize;
  }
};

TEST(TextExports, SceneTextListsObjectsCopiesLightsAndAnEmptyLightMapFile) {
  TextExportsLights lights;
  Render.lightmaps = nullptr;
  SIZE_LIGHTMAPS = 64;
  CLight3D& l = Render.lights[0];
  l.pos[0] = 1, l.pos[1] = 2, l.pos[2] = 3;
  l.color[0] = 1, l.color[1] = 0.5f, l.color[2] = 0.25f;
  l.attenuation = 0.5f, l.range = 10;

  TextExportsScene s;
  s.World(textexports_Object("A", {{1, 2, 3, 0.5f, 0.25f}}, {}));
  CObject3D* b = textexports_Object("B", {{0, 0, 0, 0, 0}}, {{0, 0, 0}});
  b->Status = 1;
  b->Faces[0].nT = 3, b->Faces[0].ref = 2;
  s.World(b);
  CObject3D* copy = textexports_Object("", {{0, 0, 0, 0, 0}}, {{0, 0, 0}});
  copy->Vertices[0].Map2.Init(0.125f, 0.75f);
  CFace& cf = copy->Faces[0];
  cf.nT = 3, cf.ref = 2, cf.tag = 5, cf.nL = 4, cf.nLV = 6;
  s.q->WorldParts[1] = copy;
  CObject3D* c = textexports_Object("C", {{0, 0, 0, 0, 0}}, {{0, 0, 0}});
  c->Env = 1;
  c->Status = 2, c->Status2 = 8;
  c->Faces[0].nT = 1, c->Faces[0].nT2 = 9;
  c->nKeys = 1;
  c->Keys[0] = new CShortVertex[1];
  c->Keys[0][0].InitStok(1, 1, 1);
  c->Keys[0][0].InitNorm(1, 0, 0);
  s.Added(c);
  s.q->nbLights = 1;
  s.q->LightPenumbra[0] = 0.25f;
  s.q->DayLightVector.Init(0, 100, 0);
  s.q->DayLightColor.Init(1, 1, 0.9f, 1);
  s.q->FourthColor.Init(0.2f, 0.3f, 0.4f, 1);
  s.q->Ambient.Init(0.1f, 0.1f, 0.1f, 1);

  TempDir dir;
  const std::string path = dir.File("s.agam");
  ASSERT_TRUE(ExportSceneText(path.c_str(), s.q));
  EXPECT_EQ(ReadText(path),
            "WORLD\n"
            "Name object: [A]\nnVertices : 1\nnFaces : 0\nStatus : 0\nOnly object\n"
            "0: XYZ: 1.000 2.000 3.000 N: 0.000 0.000 1.000 UV: 0.500 0.250\n"
            "\n"
            "Name object: [B]\nnVertices : 1\nnFaces : 1\nStatus : 1\nHas Shadows\n"
            "0: XYZ: 0.000 0.000 0.000 N: 0.000 0.000 1.000 UV: 0.000 0.000\n"
            "0: TRI: 0 0 0 N: 0.000 0.000 1.000 NT:3 REF:2\n"
            "\n"
            ">>Precalc\nnVertices : 1\nnFaces : 1\n"
            "0: XYZ: 0.000 0.000 0.000 N: 0.000 0.000 1.000 UV: 0.000 0.000 UVL: 0.125 0.750\n"
            "0: TRI: 0 0 0 N: 0.000 0.000 1.000 NT:3 REF:2 TAG:5 NL-V:4 6\n"
            "\n"
            "\nADDED\n"
            "Name object: [C]\nnVertices : 1\nnKeys : 1\nnFaces : 1\nStatus : 2\nStatus2 : 8\nHas Envmap\n"
            "0: XYZ: 0.000 0.000 0.000 N: 0.000 0.000 1.000 UV: 0.000 0.000\n"
            "0: TRI: 0 0 0 N: 0.000 0.000 1.000 NT:1 ENV:9 REF:0\n"
            "Key : 0\n"
            "0: XYZ: 1.000 1.000 1.000 N: 1.000 0.000 0.000\n"
            "\n"
            "\nLIGHTS\n"
            "DAYLIGHT: XYZ: 0.000 100.000 0.000 RGB: 1.000 1.000 0.900 AMB: 0.200 0.300 0.400\n"
            "NB: 1\n"
            "AMBIENT: 0.100 0.100 0.100\n"
            "0: XYZ: 1.000 2.000 3.000 RGB: 1.000 0.500 0.250 ATT: 0.500 RANGE: 10.000 FALLOFF: 0.250\n"
            "\n"
            "LIGHTMAPS\nDim: 64\nNb: 0\n");
  const std::vector<std::string> files = dir.Files();
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(ReadBytes(path + ".raw").size(), 0u);
  EXPECT_EQ(access((path + ".raw").c_str(), F_OK), 0);
}

TEST(TextExports, LightMapFileHoldsEachSizeAndItsTexels) {
  TextExportsLights lights;
  SIZE_LIGHTMAPS = 8;
  // Size 1: a side of 2 texels with its own pixels; size 2: 4 texels a side, none kept.
  std::vector<unsigned char> pixels(2 * 2 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(10 + i);
  CLightmap one = {}, two = {};
  one.cellsX = one.cellsY = 1;
  one.backupRGBA = pixels.data();
  one.backupBytes = (int)pixels.size();
  two.cellsX = two.cellsY = 2;
  lights.maps.Add(one);
  lights.maps.Add(two);
  Render.lightmaps = &lights.maps;

  TextExportsScene s;
  TempDir dir;
  const std::string path = dir.File("s.agam");
  ASSERT_TRUE(ExportSceneText(path.c_str(), s.q));
  Render.lightmaps = lights.savedMaps;
  const std::string text = ReadText(path);
  EXPECT_EQ(text.substr(text.rfind("LIGHTMAPS")), "LIGHTMAPS\nDim: 8\nNb: 2\n");
  std::vector<unsigned char> expected = {1, 0, 0, 0};
  expected.insert(expected.end(), pixels.begin(), pixels.end());
  expected.insert(expected.end(), {2, 0, 0, 0});
  expected.insert(expected.end(), 4 * 4 * 4, 0);
  EXPECT_EQ(ReadBytes(path + ".raw"), expected);
}

// A write that cannot be made leaves nothing; one that fails part way (a full
// disk) keeps the previous files whole.
TEST(TextExports, FailedWritesLeaveNoFileAndKeepThePreviousOne) {
  TextExportsScene s;
  std::vector<TextExportsVertex> vertices(3000, {1.5f, 2.5f, 3.5f, 0.5f, 0.5f});
  std::vector<std::vector<int>> faces(1000, {0, 1, 2});
  s.World(textexports_Object("big", vertices, faces));
  s.Added(textexports_Object("small", {{0, 0, 0, 0, 0}}, {}));
  struct Row {
    const char* name;
    bool (*write)(const char*, QEL*);
  };
  const Row rows[] = {
      {"measures", ExportFaceMeasures},
      {"header", ExportSceneHeader},
      {"stl", [](const char* p, QEL* q) { return ExportSTL(p, q->World[0]); }},
      {"dump", ExportSceneText},
      {"obj", ExportSceneOBJ},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const std::string missing = dir.File("no/such/folder/out");
    EXPECT_FALSE(r.write(missing.c_str(), s.q));
    EXPECT_TRUE(dir.Files().empty());

    const std::string path = dir.File("out");
    WriteBytes(path, {'o', 'l', 'd'});
    WriteBytes(path + ".raw", {'r', 'a', 'w'});
    bool written = true;
    WithFileSizeLimit(4096, [&] { written = r.write(path.c_str(), s.q); });
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(ReadText(path + ".raw"), "raw");
    EXPECT_EQ(dir.Files().size(), 2u);
  }
}

TEST(TextExports, FacesNamingMissingVerticesAreRefused) {
  TextExportsScene s;
  s.World(textexports_Object("bad", {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}, {{0, 1, 2}}));
  TempDir dir;
  EXPECT_FALSE(ExportFaceMeasures(dir.File("m.txt").c_str(), s.q));
  EXPECT_FALSE(ExportSTL(dir.File("m.stl").c_str(), s.q->World[0]));
  EXPECT_TRUE(dir.Files().empty());
}

}  // namespace
