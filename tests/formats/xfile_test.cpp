// The .x text reader: meshes, faces, texture coordinates, materials and frames.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/obj.h"
#include "formats/xfile.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"

namespace {

bool xfile_Read(const std::string& text, BASIC3D* model) {
  return X_Load(reinterpret_cast<const unsigned char*>(text.data()), text.size(), model);
}

// A mesh block: a vertex list of n corners, the given face lines and an optional tail.
std::string xfile_Mesh(const char* name, int vertices, const std::vector<std::string>& faces,
                       const std::string& tail = "") {
  std::string s = std::string("Mesh ") + name + " {\n" + std::to_string(vertices) + ";\n";
  for (int i = 0; i < vertices; i++)
    s += std::to_string(i) + ".5;" + std::to_string(-i) + ";" + std::to_string(2 * i) + ";" +
         (i + 1 < vertices ? ",\n" : ";\n");
  s += std::to_string(faces.size()) + ";\n";
  for (size_t i = 0; i < faces.size(); i++) s += faces[i] + (i + 1 < faces.size() ? ",\n" : ";\n");
  return s + tail + "}\n";
}

std::string xfile_Materials(int textureCount, const std::string& indices, const char* texture) {
  std::string s = "MeshMaterialList {\n" + std::to_string(textureCount) + ";\n" + indices + "\n";
  for (int i = 0; i < textureCount; i++)
    s += std::string("Material {\n1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\nTextureFilename {\n\"") +
         texture + std::to_string(i) + ".png\";\n}\n}\n";
  return s + "}\n";
}

// The signed volume within an object's faces (positive for faces counter-clockwise from outside).
double xfile_Volume(const CObject3D* o) {
  double v = 0;
  for (int i = 0; i < o->nFaces; i++) {
    const CVector &a = o->Vertices[o->Faces[i].v0].Stok, &b = o->Vertices[o->Faces[i].v1].Stok,
                  &c = o->Vertices[o->Faces[i].v2].Stok;
    v += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  return v;
}

std::vector<int> xfile_Corners(const CObject3D* o) {
  std::vector<int> c;
  for (int i = 0; i < o->nFaces; i++) {
    c.push_back(o->Faces[i].v0);
    c.push_back(o->Faces[i].v1);
    c.push_back(o->Faces[i].v2);
  }
  return c;
}

// The file's corner order, clockwise in its left-handed frame, is kept: with z
// negated it turns counter-clockwise, as an OBJ face does.
TEST(XFile, FacesKeepTheirOrderAndQuadsSplit) {
  struct Case {
    std::vector<std::string> faces;
    std::vector<int> corners;
  } cases[] = {
      {{"4;0,1,2,3;"}, {0, 1, 2, 0, 2, 3}},
      {{"3;0,1,2;"}, {0, 1, 2}},
      {{"3;0,1,2;", "5;0,1,2,3,0;", "3;1,2,3;"}, {0, 1, 2, 1, 2, 3}},  // other corner counts: no face
      {{"3;0,1,9;", "3;1,2,3;"}, {1, 2, 3}},                          // a corner outside the mesh
  };
  for (const Case& c : cases) {
    BASIC3D model;
    ASSERT_TRUE(xfile_Read("xof 0303txt 0032\n" + xfile_Mesh("Body", 4, c.faces), &model));
    ASSERT_EQ(model.meshes.Count(), 1);
    EXPECT_EQ(xfile_Corners(model.meshes.Find(0)->object), c.corners) << c.faces[0];
  }
}

TEST(XFile, MeshNames) {
  struct Case {
    const char* header;
    std::vector<const char*> names;
    std::vector<const char*> expected;
  } cases[] = {
      {"xof 0303txt 0032\n", {"ab"}, {"OBJECT_0"}},
      {"xof 0303txt 0032\n", {"Body"}, {"Body_0"}},
      {"xof 0303txt 0032\n", {"Body", "Arm"}, {"Body_0", "Arm_1"}},
      {"xof 0302txt 0064\r\n", {"{"}, {"OBJ_0"}},  // no name
  };
  for (const Case& c : cases) {
    std::string text = c.header;
    for (const char* n : c.names) text += n[0] == '{' ? "Mesh {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n"
                                                      : xfile_Mesh(n, 3, {"3;0,1,2;"});
    BASIC3D model;
    ASSERT_TRUE(xfile_Read(text, &model));
    ASSERT_EQ(model.meshes.Count(), int(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); i++) {
      EXPECT_STREQ(model.meshes.Find(int(i))->name, c.expected[i]);
      EXPECT_STREQ(model.meshes.Find(int(i))->object->Name, c.expected[i]);
    }
  }
}

TEST(XFile, MaterialsNumberTexturesAcrossMeshes) {
  const std::string text = "xof 0303txt 0032\n" +
                           xfile_Mesh("First", 4, {"3;0,1,2;", "3;0,2,3;"}, xfile_Materials(1, "2;\n0,\n0;", "a")) +
                           xfile_Mesh("Second", 4, {"4;0,1,2,3;", "3;0,2,3;"},
                                      xfile_Materials(2, "2;\n1,\n0;", "b"));
  BASIC3D model;
  ASSERT_TRUE(xfile_Read(text, &model));
  ASSERT_EQ(model.textures.Count(), 3);
  EXPECT_STREQ(model.textures[0]->fileName, "a0.png");
  EXPECT_STREQ(model.textures[1]->fileName, "b0.png");
  EXPECT_STREQ(model.textures[2]->fileName, "b1.png");
  const CObject3D* first = model.meshes.Find(0)->object;
  EXPECT_EQ(first->Faces[0].nT, 0);
  EXPECT_EQ(first->Faces[1].nT, 0);
  // The quad's two triangles both take its material.
  const CObject3D* second = model.meshes.Find(1)->object;
  ASSERT_EQ(second->nFaces, 3);
  EXPECT_EQ(second->Faces[0].nT, 2);
  EXPECT_EQ(second->Faces[1].nT, 2);
  EXPECT_EQ(second->Faces[2].nT, 1);
}

TEST(XFile, IndexListLongerThanFacesAndListOnOneLine) {
  const std::string text =
      "xof 0303txt 0032\n" + xfile_Mesh("M", 3, {"3;0,1,2;"}, xfile_Materials(2, "4;\n1, 0, 1, 1;", "t"));
  BASIC3D model;
  ASSERT_TRUE(xfile_Read(text, &model));
  const CObject3D* o = model.meshes.Find(0)->object;
  ASSERT_EQ(o->nFaces, 1);
  EXPECT_EQ(o->Faces[0].nT, 1);
  EXPECT_EQ(model.textures.Count(), 2);
}

TEST(XFile, KeywordsInAnyCaseAndFramePlacement) {
  const char* spellings[][3] = {{"Frame", "FrameTransformMatrix", "Mesh"},
                                {"FRAME", "FRAMETRANSFORMMATRIX", "MESH"},
                                {"frame", "frametransformmatrix", "mesh"}};
  for (const auto& s : spellings) {
    std::string text = std::string("xof 0303txt 0032\ntemplate Frame {\n <3d82ab46-62da-11cf-ab39-0020af71e433>\n [...]\n}\n") +
                       s[0] + " Root {\n" + s[1] +
                       " {\n 1.0, 0.0, 0.0, 0.0,\n 0.0, 1.0, 0.0, 0.0,\n 0.0, 0.0, 1.0, 0.0,\n 10.0, 20.0, 30.0, 1.0;;\n}\n" +
                       s[2] + " Part {\n1;\n1;2;3;;\n0;\n}\n}\n" + s[2] + " Loose {\n1;\n1;2;3;;\n0;\n}\n";
    BASIC3D model;
    ASSERT_TRUE(xfile_Read(text, &model)) << s[0];
    ASSERT_EQ(model.meshes.Count(), 2) << s[0];
    const CVector& p = model.meshes.Find(0)->object->Vertices[0].Stok;
    // Placed in the file's left-handed frame, then z negated.
    EXPECT_FLOAT_EQ(p.x, 11.0f) << s[0];
    EXPECT_FLOAT_EQ(p.y, 22.0f);
    EXPECT_FLOAT_EQ(p.z, -33.0f);
    // After the frame closes, a mesh is placed by nothing.
    const CVector& q = model.meshes.Find(1)->object->Vertices[0].Stok;
    EXPECT_FLOAT_EQ(q.x, 1.0f);
    EXPECT_FLOAT_EQ(q.z, -3.0f);
  }
}

// Nested frames: the inner frame's turn applies first, then the outer frame's
// move, as assimp places the same file (`assimp export two.x two.obj -ptv`
// puts (1, 0, 0) at (10, 1, 0)).
TEST(XFile, NestedFramesPlaceInnerFirst) {
  const std::string text =
      "xof 0303txt 0032\nFrame Outer {\nFrameTransformMatrix {\n1,0,0,0,0,1,0,0,0,0,1,0,10,0,0,1;;\n}\n"
      "Frame Inner {\nFrameTransformMatrix {\n0,1,0,0,-1,0,0,0,0,0,1,0,0,0,0,1;;\n}\n"
      "Mesh Tri {\n3;\n1;0;0;,\n0;0;1;,\n0;0;2;;\n1;\n3;0,1,2;;\n}\n}\n}\n";
  BASIC3D model;
  ASSERT_TRUE(xfile_Read(text, &model));
  ASSERT_EQ(model.meshes.Count(), 1);
  const CVector& p = model.meshes.Find(0)->object->Vertices[0].Stok;
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

TEST(XFile, FramesDeeperThanTheStackAreIgnored) {
  std::string text = "xof 0303txt 0032\nFrame T {\nFrameTransformMatrix {\n1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1;;\n}\n";
  for (int i = 0; i < 40; i++) text += "Frame F" + std::to_string(i) + " {\n";
  text += "FrameTransformMatrix {\n1,0,0,0,0,1,0,0,0,0,1,0,100,0,0,1;;\n}\nMesh Deep {\n1;\n0;0;0;;\n0;\n}\n";
  for (int i = 0; i < 41; i++) text += "}\n";
  BASIC3D model;
  ASSERT_TRUE(xfile_Read(text, &model));
  ASSERT_EQ(model.meshes.Count(), 1);
  EXPECT_FLOAT_EQ(model.meshes.Find(0)->object->Vertices[0].Stok.x, 5.0f);
}

TEST(XFile, RefusedAndDamagedFiles) {
  struct Case {
    std::string text;
    bool read;
    int meshes;
    const char* message;
  } cases[] = {
      {"xof 0303bin 0032\x01\x02\x03", false, 0, "Binary format of .X files not supported."},
      {"Mesh A {\n1;\n0;0;0;;\n0;\n}\n", false, 0, ""},
      // Not whole (counts past the block, a block cut short, a frame left open):
      // refused, the mesh read before the fault left for the caller to drop.
      {"xof 0303txt 0032\nMesh Huge {\n2000000000;\n0;0;0;;\n}\n", false, 0, ""},
      {"xof 0303txt 0032\nMesh Faces {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n900000000;\n3;0,1,2;;\n}\n", false, 0, ""},
      {"xof 0303txt 0032\nMesh Cut {\n3;\n0;0;0;,\n1;0;0;,\n", false, 0, ""},
      {"xof 0303txt 0032\nMesh Ok {\n1;\n0;0;0;;\n0;\n}\nMesh Cut {\n3;\n0;0;", false, 1, ""},
      {"xof 0303txt 0032\nFrame Open {\nMesh Ok {\n1;\n0;0;0;;\n0;\n}\n", false, 1, ""},
      {"xof 0303txt 0032\nFrame Shut {\nMesh Ok {\n1;\n0;0;0;;\n0;\n}\n}\n", true, 1, ""},
  };
  for (const Case& c : cases) {
    POK_INFO_Text[0] = 0;
    BASIC3D model;
    EXPECT_EQ(xfile_Read(c.text, &model), c.read) << c.text;
    EXPECT_EQ(model.meshes.Count(), c.meshes) << c.text;
    EXPECT_STREQ(POK_INFO_Text, c.message) << c.text;
  }
  POK_INFO_Text[0] = 0;
  BASIC3D model;
  EXPECT_FALSE(X_Load("/nonexistent/model.x", &model));
  EXPECT_STREQ(POK_INFO_Text, "Error: File invalid.");
}

TEST(XFile, AssimpCubeExportReadsWithAssimpCounts) {
  const char* dir = VELMORA_FIXTURES "/formats/xasc/";
  FILE* f = fopen((std::string(dir) + "cube.x.counts").c_str(), "r");
  ASSERT_NE(f, nullptr) << "run tests/fixtures/formats/xasc/make_fixtures.py (needs assimp-utils)";
  int meshes = 0, materials = 0, vertices = 0, faces = 0;
  ASSERT_EQ(fscanf(f, "Meshes %d\nMaterials %d\nVertices %d\nFaces %d", &meshes, &materials, &vertices, &faces), 4);
  fclose(f);
  BASIC3D model;
  ASSERT_TRUE(X_Load((std::string(dir) + "cube.x").c_str(), &model));
  ASSERT_EQ(model.meshes.Count(), meshes);
  const CObject3D* o = model.meshes.Find(0)->object;
  EXPECT_EQ(o->nVertices, vertices);
  EXPECT_EQ(o->nFaces, faces);
  EXPECT_EQ(model.textures.Count(), materials);
  EXPECT_STREQ(model.textures[0]->fileName, "wood.png");
  EXPECT_STREQ(model.meshes.Find(0)->name, "defaultobject_mShape_0");
  // The file's first vertex (z negated) and its texture pair, as assimp wrote them.
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, -1.0f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.z, -1.0f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.x, 0.0f);
  EXPECT_FLOAT_EQ(o->Vertices[0].Map.y, 1.0f);
  // First face line "4;3,2,1,0;" in its order.
  EXPECT_EQ(o->Faces[0].v0, 3);
  EXPECT_EQ(o->Faces[0].v1, 2);
  EXPECT_EQ(o->Faces[0].v2, 1);
  // assimp wrote cube.x from cube.obj: read, both give the same solid turning the same way.
  BASIC3D obj;
  ASSERT_NE(OBJ_Load((std::string(dir) + "cube.obj").c_str(), &obj), 0);
  ASSERT_EQ(obj.meshes.Count(), 1);
  const double fromX = xfile_Volume(o), fromObj = xfile_Volume(obj.meshes.First->value.object);
  EXPECT_NEAR(fromObj, -8.0, 1e-4);  // cube.obj's faces turn clockwise seen from outside
  EXPECT_NEAR(fromX, fromObj, 1e-4);
}

}  // namespace
