// Text FBX: the token helpers, the mesh reader in both layouts (polygons, split
// texture coordinates, materials), limbs, poses, textures, clusters,
// connections, takes and key lists, assimp's 7.5 text export, and files that
// claim huge arrays.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/fbx_ascii.h"
#include "formats/fbx_document.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"

namespace {

// One text read into a fresh document and model.
struct TextRead {
  std::unique_ptr<FBXBinary> doc{new FBXBinary()};
  BASIC3D model;
  bool cluster = false;

  explicit TextRead(const std::string& text) {
    FBX = doc.get();
    EXPECT_TRUE(FBXReadTextMemory(&model, text.data(), text.size(), &cluster));
    FBX = nullptr;
  }
  CObject3D* Object(int k) const { return doc->Geometries[k]; }
  FBXModel* Model(const char* name) {
    for (int i = 0; i < doc->nModels; ++i)
      if (!strcmp(doc->Models(i).Name, name)) return &doc->Models(i);
    return nullptr;
  }
};

std::string Fixture(const char* name) {
  const std::vector<unsigned char> b = ReadFixture(std::string("formats/fbx/ascii/") + name);
  EXPECT_FALSE(b.empty()) << "missing fixture " << name << " (run make_text.py in tests/fixtures/formats/fbx/ascii)";
  return std::string(b.begin(), b.end());
}

// A token helper over a text.
struct Tokens {
  FILE* f;
  explicit Tokens(const char* text) : f(fmemopen((void*)text, strlen(text), "r")) {}
  ~Tokens() { fclose(f); }
};

void ExpectVector(const CVector& v, float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(v.x, x) << what;
  EXPECT_FLOAT_EQ(v.y, y) << what;
  EXPECT_FLOAT_EQ(v.z, z) << what;
}

std::vector<ANM> Keys(FBXModel* m, int list, int slot) {
  std::vector<ANM> out;
  const CList<ANM>* k = m ? m->FindKeys(list, slot) : nullptr;
  for (CElement<ANM>* e = k ? k->First : nullptr; e; e = e->next) out.push_back(e->data);
  return out;
}

void ExpectKeys(const std::vector<ANM>& got, const std::vector<ANM>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].time, want[i].time) << what << " key " << i;
    EXPECT_FLOAT_EQ(got[i].value, want[i].value) << what << " key " << i;
  }
}

// ---------------------------------------------------------------------------
// Token helpers

TEST(FbxAsciiTokens, NumberReadersSkipTheirSetsAndTellNumbers) {
  struct Row {
    const char* text;
    int reader;  // 0 float_get, 1 int_get, 2 float_get_AZ
    const char* token;
    int numeric;
    bool starred;
  };
  const Row rows[] = {
      {"  ,:12.5,", 0, "12.5", 1, false},
      {"\n\t-3 x", 1, "-3", 1, false},
      {".", 1, ".", 0, false},  // a dot alone is not an integer
      {".", 0, ".", 1, false},
      {"a: 7,8", 0, "7", 1, false},
      {"*24 {\n\t\ta: 1.25,2", 0, "1.25", 1, true},
      {"Weights: 1", 0, "Weights:", 0, false},
      {"}", 0, "}", 0, false},
      {"", 0, "", 0, false},
      {"L,46186158000,1,L", 2, "46186158000", 1, false},
      {"\n0,1", 2, "", 0, false},  // a line break is an empty token here
      {"*3 {a: 5", 2, "5", 1, true},
  };
  for (const Row& r : rows) {
    Tokens t(r.text);
    char token[FBX_TOKEN];
    version2013 = 0;
    const int got = r.reader == 0 ? float_get(t.f, token) : r.reader == 1 ? int_get(t.f, token) : float_get_AZ(t.f, token);
    EXPECT_EQ(got, r.numeric) << r.text;
    EXPECT_STREQ(token, r.token) << r.text;
    EXPECT_EQ(version2013 != 0, r.starred) << r.text;
  }
  version2013 = 0;
}

TEST(FbxAsciiTokens, VectorsMatricesAndTexts) {
  ExpectVector(FBXExtractVector("Property: \"Lcl Rotation\", \"Lcl Rotation\", \"A+\",10,20,30"), 10, 20, 30, "6.x");
  ExpectVector(FBXExtractVector("P: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\", 1.5, 2, 3"), 1.5f, 2, 3, "2013");
  ExpectVector(FBXExtractVector("x,1,2"), 0, 0, 0, "two commas");
  ExpectVector(FBXExtractVector(",,5,x"), 0, 0, 0, "no number after the comma");

  {
    Tokens t("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    CMatrix m;
    m.Id();
    EXPECT_EQ(FBXReadMatrix(t.f, &m), 1);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], i + 1.0f);
  }
  {
    Tokens t("9,8 }");
    CMatrix m;
    m.Id();
    EXPECT_EQ(FBXReadMatrix(t.f, &m), 0);
    EXPECT_FLOAT_EQ(m.m[0], 9);
    EXPECT_FLOAT_EQ(m.m[1], 8);
    EXPECT_FLOAT_EQ(m.m[5], 1);  // not reached: stays
  }

  char a[64] = "\t\"Model::A b\",\r\n rest";
  str_cleancnx(a);
  EXPECT_STREQ(a, "Model::Ab");
  char b[64] = "\t\"Model::A b\",\r\n rest";
  str_cleancnx_cl(b);
  EXPECT_STREQ(b, "Model::A b");
  EXPECT_EQ(str_cmp_match_ofs("KeyCount: 2", "Count:"), 9);
  EXPECT_EQ(str_cmp_match_ofs("Key", "KeyCount"), -1);
  EXPECT_STREQ(str_return_guillemet("Node: \"Model::Bone\" x"), "Model::Bone");
  EXPECT_EQ(str_return_guillemet("no \"pair"), nullptr);
  {
    Tokens t(" \"tex/a b.png\" more\nnext \"x\"");
    EXPECT_STREQ(getfilename(t.f), "tex/a b.png");
  }
  {
    Tokens t(" none\n\"x\"");
    EXPECT_STREQ(getfilename(t.f), "");
  }
}

// ---------------------------------------------------------------------------
// Meshes

TEST(FbxAsciiMesh, LayoutsGiveTheSameSplitObject) {
  TextRead six(Fixture("scene6.fbx"));
  TextRead y2013(Fixture("mesh2013.fbx"));
  for (TextRead* r : {&six, &y2013}) {
    const char* layout = r == &six ? "6.x" : "2013";
    ASSERT_EQ(r->doc->nGeometries, 1) << layout;
    const CObject3D* o = r->Object(0);
    ASSERT_NE(o, nullptr) << layout;
    // Control point 1 meets three texture coordinates: three vertices.
    ASSERT_EQ(o->nVertices, 7) << layout;
    ASSERT_EQ(o->nFaces, 4) << layout;  // quad, triangle, (two corners: none), triangle
    const int tag2[7] = {0, 1, 1, 1, 2, 3, 4};
    const float map[7][2] = {{0, 0}, {1, 0}, {0.5f, 0}, {0.25f, 0.25f}, {1, 1}, {0, 1}, {0.75f, 0.5f}};
    const float pos[5][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {4, 0, 0}};  // scaled by 2
    for (int v = 0; v < 7; ++v) {
      EXPECT_EQ(o->Vertices[v].tag2, tag2[v]) << layout << " vertex " << v;
      EXPECT_FLOAT_EQ(o->Vertices[v].Map.x, map[v][0]) << layout << " vertex " << v;
      EXPECT_FLOAT_EQ(o->Vertices[v].Map.y, map[v][1]) << layout << " vertex " << v;
      ExpectVector(o->Vertices[v].Stok, pos[tag2[v]][0], pos[tag2[v]][1], pos[tag2[v]][2], layout);
    }
    const int faces[4][3] = {{0, 1, 4}, {0, 4, 5}, {2, 6, 4}, {3, 4, 0}};
    // Materials by polygon: the fourth triangle belongs to the fourth polygon
    // (the two-corner polygon gives no triangle but still holds a material).
    const int nT[4] = {0, 0, 1, 3};
    for (int f = 0; f < 4; ++f) {
      EXPECT_EQ(o->Faces[f].v0, faces[f][0]) << layout << " face " << f;
      EXPECT_EQ(o->Faces[f].v1, faces[f][1]) << layout << " face " << f;
      EXPECT_EQ(o->Faces[f].v2, faces[f][2]) << layout << " face " << f;
      EXPECT_EQ(o->Faces[f].nT, nT[f]) << layout << " face " << f;
    }
    FBXModel& m = r->doc->Models(0);
    EXPECT_EQ(m.MeshIndex, 0) << layout;
    ExpectVector(m.Translation, 1, 2, 3, layout);
    ExpectVector(m.Rotation, -10, -20, -30, layout);
    ExpectVector(m.Scaling, 2, 2, 2, layout);
  }
  EXPECT_STREQ(six.doc->Models(0).Name, "Model::Cube");
  EXPECT_STREQ(FBXIdText(six.doc->Models(0)), "\"Model::Cube\"");
  EXPECT_STREQ(y2013.doc->Models(0).Name, "Geometry::Cube");
  EXPECT_STREQ(FBXIdText(y2013.doc->Models(0)), "2000001");
}

// A 6.x mesh model around the given body lines.
std::string Mesh6(const std::string& body) {
  return "Objects:  {\n\tModel: \"Model::M\", \"Mesh\" {\n" + body + "\t}\n}\n";
}

const char kSquare[] = "\t\tVertices: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\tPolygonVertexIndex: 0,1,-3,0,2,-4\n";

std::string UVLayer(const char* mapping, const char* uv, const char* index) {
  std::string s = "\t\tLayerElementUV: 0 {\n\t\t\tMappingInformationType: \"" + std::string(mapping) + "\"\n";
  s += "\t\t\tUV: " + std::string(uv) + "\n";
  if (index) s += "\t\t\tUVIndex: " + std::string(index) + "\n";
  return s + "\t\t}\n";
}

const char kAllSame3[] =
    "\t\tLayerElementMaterial: 0 {\n\t\t\tMappingInformationType: \"AllSame\"\n\t\t\tMaterials: 3\n\t\t}\n";

TEST(FbxAsciiMesh, MaterialsAndSplitsTable) {
  struct Row {
    const char* name;
    std::string body;
    int vertices, faces, nT;
  };
  const std::string split = UVLayer("ByPolygonVertex", "0,0,1,0,1,1,0,0,1,1,0,1", "0,1,2,3,4,5");
  const std::string unsplit = UVLayer("ByPolygonVertex", "0,0,1,0,1,1,0,1", "0,1,2,0,2,3");
  const Row rows[] = {
      {"AllSame 3, split", kSquare + std::string(kAllSame3) + split, 6, 2, 3},
      {"AllSame 3, not split", kSquare + std::string(kAllSame3) + unsplit, 4, 2, 0},
      {"no material layer, split", kSquare + split, 6, 2, -1},
      {"no material layer, not split", kSquare + unsplit, 4, 2, 0},
      {"by vertex, not split", kSquare + UVLayer("ByVertice", "0,0,1,0,1,1,0,0,1,1,0,1", nullptr), 4, 2, 0},
      // Without "UVIndex:" triangle t takes the pairs 3t to 3t + 2.
      {"split without index", kSquare + UVLayer("ByPolygonVertex", "0,0,1,0,1,1,0,0,1,1,0,1", nullptr), 6, 2, -1},
  };
  for (const Row& r : rows) {
    TextRead read(Mesh6(r.body));
    ASSERT_EQ(read.doc->nGeometries, 1) << r.name;
    const CObject3D* o = read.Object(0);
    EXPECT_EQ(o->nVertices, r.vertices) << r.name;
    ASSERT_EQ(o->nFaces, r.faces) << r.name;
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, r.nT) << r.name;
    if (r.vertices == 4) {
      for (int v = 0; v < 4; ++v) EXPECT_EQ(o->Vertices[v].Map.x + o->Vertices[v].Map.y, 0.0f) << r.name;
    }
    for (int v = 0; v < o->nVertices; ++v) {
      EXPECT_EQ(o->Vertices[v].tag, 0) << r.name;
      EXPECT_EQ(o->Vertices[v].Diffuse.r + o->Vertices[v].Diffuse.a, 0.0f) << r.name;
    }
  }
}

TEST(FbxAsciiMesh, PolygonEdgesTable) {
  std::string huge = "\t\tVertices: 0,0,0,1,0,0,1,1,0\n\t\tPolygonVertexIndex: ";
  for (int i = 0; i < 4200; ++i) huge += std::to_string(i % 3) + ",";
  huge += "-3,0,1,-3\n";
  struct Row {
    const char* name;
    std::string body;
    int faces;
    int first[3];
  };
  const Row rows[] = {
      {"quad", "\t\tVertices: 0,0,0,1,0,0,1,1,0,0,1,0\n\t\tPolygonVertexIndex: 0,1,2,-4\n", 2, {0, 1, 2}},
      {"two corners", "\t\tVertices: 0,0,0,1,0,0,1,1,0\n\t\tPolygonVertexIndex: 0,-2\n", 12, {0, 0, 0}},
      {"no negative end", "\t\tVertices: 0,0,0,1,0,0,1,1,0\n\t\tPolygonVertexIndex: 2,1,0\n", 1, {2, 1, 0}},
      {"corner outside the points", "\t\tVertices: 0,0,0,1,0,0,1,1,0\n\t\tPolygonVertexIndex: 0,1,-10,0,1,-3\n", 1,
       {0, 1, 2}},
      {"polygon over 4096 corners", huge, 1, {0, 1, 2}},
      {"no vertices", "\t\tPolygonVertexIndex: 0,1,-3\n", 12, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    TextRead read(Mesh6(r.body));
    ASSERT_EQ(read.doc->nGeometries, 1) << r.name;
    const CObject3D* o = read.Object(0);
    ASSERT_EQ(o->nFaces, r.faces) << r.name;
    if (r.faces == 12) {
      EXPECT_EQ(o->nVertices, 8) << r.name << ": the unit cube";
      continue;
    }
    EXPECT_EQ(o->Faces[0].v0, r.first[0]) << r.name;
    EXPECT_EQ(o->Faces[0].v1, r.first[1]) << r.name;
    EXPECT_EQ(o->Faces[0].v2, r.first[2]) << r.name;
    if (!strcmp(r.name, "quad")) {
      EXPECT_EQ(o->Faces[1].v0, 0);
      EXPECT_EQ(o->Faces[1].v1, 2);
      EXPECT_EQ(o->Faces[1].v2, 3);
    }
  }
}

TEST(FbxAsciiMesh, ThirtyThirdTextureCoordinateTakesSlotZero) {
  // Point 0 is the first corner of 40 triangles, each with its own coordinate.
  std::string body = "\t\tVertices: 0,0,0,1,0,0,1,1,0\n\t\tPolygonVertexIndex: ";
  std::string uv, index;
  for (int t = 0; t < 40; ++t) {
    body += std::string(t ? "," : "") + "0,1,-3";
    uv += std::string(t ? "," : "") + std::to_string(t) + ",0";
    index += std::string(t ? "," : "") + std::to_string(t) + ",40,41";
  }
  uv += ",0.5,0.5,0.25,0.25";
  TextRead read(Mesh6(body + "\n" + UVLayer("ByPolygonVertex", uv.c_str(), index.c_str())));
  const CObject3D* o = read.Object(0);
  ASSERT_EQ(o->nFaces, 40);
  EXPECT_EQ(o->nVertices, 32 + 1 + 1);
  for (int t = 0; t < 40; ++t) EXPECT_EQ(o->Faces[t].v0, t < 32 ? t : 0) << t;
  EXPECT_FLOAT_EQ(o->Vertices[31].Map.x, 31);
}

// ---------------------------------------------------------------------------
// The 6.x scene: limbs, pose, textures, clusters, connections, takes

TEST(FbxAsciiScene, LimbsPoseTexturesAndConnections) {
  TextRead r(Fixture("scene6.fbx"));
  EXPECT_EQ(r.doc->nModels, 3);
  FBXModel* bone1 = r.Model("Model::Bone1");
  FBXModel* bone2 = r.Model("Model::Bone2");
  ASSERT_TRUE(bone1 && bone2);
  EXPECT_EQ(bone1->MeshIndex, -1);
  ExpectVector(bone1->Translation, 4, 5, 6, "bone1");
  ExpectVector(bone1->Rotation, -10, -20, -30, "bone1");
  ExpectVector(bone2->Rotation, 0, 0, -90, "bone2");
  EXPECT_NE(bone1->Id, bone2->Id);  // each limb its own id
  EXPECT_GE(bone1->Id, 0);
  EXPECT_GE(bone2->Id, 0);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(bone1->LimbPose.m[i], i + 1.0f);
  // The pose node of the mesh gives its matrix to nobody.
  EXPECT_FLOAT_EQ(bone2->LimbPose.m[0], 1);
  EXPECT_FLOAT_EQ(r.Model("Model::Cube")->LimbPose.m[1], 0);

  // The second "FileName:" wins; the texture without one is not added.
  ASSERT_EQ(r.model.textures.Count(), 1);
  const BASIC3D_TEXTURE& t = r.model.textures.First->data;
  EXPECT_STREQ(t.fileName, "textures/second.png");
  EXPECT_EQ(t.id, 0);
  EXPECT_EQ(t.option1 + t.option2, 2);
  EXPECT_EQ(t.linked, 1);
  EXPECT_STREQ(t.nameBuf, "\"Material::mat\"");  // renamed by the DiffuseColor line
  ASSERT_EQ(r.model.materials.Count(), 1);
  EXPECT_EQ(r.model.materials.First->data.texture, 0);
  EXPECT_EQ(r.model.materials.First->data.texture2, -1);
  EXPECT_FLOAT_EQ(r.model.materials.First->data.diffuse[0], 1);

  const char* links[3][2] = {{"Model::Cube", "Model::Scene"},
                             {"Model::Bone2", "Model::Bone1"},
                             {"\"Texture::wood\"", "\"Material::mat\""}};
  ASSERT_EQ(r.doc->Connections.Count(), 3);
  int k = 0;
  for (CElement<FBXConnection>* e = r.doc->Connections.First; e; e = e->next, ++k) {
    EXPECT_STREQ(e->data.Child, links[k][0]);
    EXPECT_STREQ(e->data.Parent, links[k][1]);
    EXPECT_EQ(e->data.Kind, 0);
    EXPECT_EQ(e->data.Marker, -1);
  }
  TextRead y(Fixture("mesh2013.fbx"));
  ASSERT_EQ(y.doc->Connections.Count(), 1);
  EXPECT_STREQ(y.doc->Connections.First->data.Child, "2000001");
  EXPECT_STREQ(y.doc->Connections.First->data.Parent, "2000002");
}

TEST(FbxAsciiScene, MeshModelOf2013PlacesItsGeometry) {
  const std::string text =
      "Objects:  {\n"
      "\tGeometry: 4, \"Geometry::\", \"Mesh\" {\n"
      "\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n"
      "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n"
      "\t}\n"
      "\tModel: 5, \"Model::Tri\", \"Mesh\" {\n"
      "\t\tProperties70:  {\n"
      "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2,3\n"
      "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",10,20,30\n"
      "\t\t}\n"
      "\t}\n"
      "\tModel: 6, \"Model::Alone\", \"Mesh\" {\n\t}\n"
      "}\n"
      "Connections:  {\n\tC: \"OO\",4,5\n\tC: \"OO\",5,0\n}\n";
  TextRead r(text);
  // One geometry: the mesh models hold none of their own.
  ASSERT_EQ(r.doc->nGeometries, 1);
  ASSERT_EQ(r.doc->nModels, 1);
  EXPECT_EQ(r.Object(0)->nFaces, 1);
  const FBXModel& m = r.doc->Models(0);
  EXPECT_STREQ(FBXIdText(r.doc->Models(0)), "4");
  ExpectVector(m.Translation, 1, 2, 3, "translation");
  ExpectVector(m.Rotation, -10, -20, -30, "rotation");
  ExpectVector(m.Scaling, 1, 1, 1, "scaling");
  // A block right after a mesh's closing brace keeps its key line (6.x too).
  TextRead six(
      "Objects:  {\n\tModel: \"Model::Cube\", \"Mesh\" {\n\t\tVertices: 0,0,0\n\t}\n"
      "\tModel: \"Model::Bone\", \"Limb\" {\n\t\tProperties60:  {\n\t\t}\n\t}\n}\n");
  EXPECT_EQ(six.doc->nGeometries, 1);
  ASSERT_NE(six.Model("Model::Bone"), nullptr);
  EXPECT_EQ(six.Model("Model::Bone")->MeshIndex, -1);
}

TEST(FbxAsciiScene, ClustersAddInfluencesUpToFour) {
  TextRead r(Fixture("scene6.fbx"));
  EXPECT_TRUE(r.cluster);
  ASSERT_EQ(r.doc->Clusters.Count(), 2);
  FBXCluster& c0 = r.doc->Clusters.First->data;
  EXPECT_STREQ(c0.Name, "SubDeformer::Cluster Cube Bone1");
  EXPECT_EQ(c0.Index, 0);
  EXPECT_EQ(c0.nWeights, 3);
  EXPECT_FLOAT_EQ(c0.TransformLink.m[12], 4);
  EXPECT_FLOAT_EQ(r.doc->Clusters.Last->data.Transform.m[13], -1);
  const CObject3D* o = r.Object(0);
  // Point 1 (vertices 1 to 3): listed twice by the first cluster, three times
  // by the second; the fifth influence is dropped.
  for (int v = 1; v <= 3; ++v) {
    EXPECT_EQ(o->Vertices[v].tag, 4) << v;
    unsigned short bones[4];
    GetBoneIndices(o->Vertices[v], bones);
    const unsigned short wantBones[4] = {0, 0, 1, 1};
    const float wantWeights[4] = {0.5f, 0.25f, 0.1f, 0.2f};
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(bones[s], wantBones[s]) << v;
      EXPECT_FLOAT_EQ(BoneWeight(o->Vertices[v], s), wantWeights[s]) << v;
    }
  }
  EXPECT_EQ(o->Vertices[0].tag, 1);
  EXPECT_FLOAT_EQ(BoneWeight(o->Vertices[0], 0), 1);
  EXPECT_EQ(o->Vertices[4].tag, 0);
}

TEST(FbxAsciiScene, ClusterWithoutMeshWritesNothing) {
  TextRead r("Objects:  {\n\tDeformer: \"SubDeformer::C\", \"Cluster\" {\n\t\tIndexes: 0,1\n\t\tWeights: 1,1\n"
             "\t\tTransform: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n\t\tTransformLink: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
             "\t}\n}\n");
  EXPECT_EQ(r.doc->nGeometries, 0);
  ASSERT_EQ(r.doc->Clusters.Count(), 1);
  EXPECT_EQ(r.doc->Clusters.First->data.nWeights, 2);
}

TEST(FbxAsciiTakes, TakeTimesSlotsAndKeys) {
  TextRead r(Fixture("scene6.fbx"));
  ASSERT_EQ(r.model.globalSettingCount, 3);
  EXPECT_FLOAT_EQ(r.model.globalSettings[0], 46186158000.0f);
  EXPECT_FLOAT_EQ(r.model.globalSettings[1], 23093079000.0f);
  EXPECT_FLOAT_EQ(r.model.globalSettings[2], 11546539500.0f);

  // Bone1 is animated in takes 1 and 3: slots 0 and 1.
  FBXModel* bone1 = r.Model("Model::Bone1");
  FBXModel* bone2 = r.Model("Model::Bone2");
  ASSERT_TRUE(bone1 && bone2);
  EXPECT_EQ(bone1->nTextTakes, 2);
  EXPECT_EQ(bone2->nTextTakes, 1);  // after a model block without "Transform" in take 2
  EXPECT_EQ(r.Model("Model::Cube")->nTextTakes, 0);  // a mesh's channels are skipped
  // Keys spread over lines, with the interpolation letters skipped.
  ExpectKeys(Keys(bone1, FBX_KEYS_TX, 0), {{0, 1.5f}, {46186158000.0f, 2.5f}}, "take 1 TX");
  ExpectKeys(Keys(bone1, FBX_KEYS_RY, 0), {{0, 10}, {1000, 20}, {2000, 30}}, "take 1 RY");
  ExpectKeys(Keys(bone1, FBX_KEYS_RX, 0), {}, "take 1 RX: KeyCount 0");
  ExpectKeys(Keys(bone1, FBX_KEYS_TY, 0), {{0, 0}}, "take 1 TY");
  ExpectKeys(Keys(bone1, FBX_KEYS_TX, 1), {{500, 4.5f}}, "take 3 TX");
  // A count of 5 over two keys: the block still ends at its brace.
  ExpectKeys(Keys(bone1, FBX_KEYS_SX, 1), {{0, 2}, {100, 3}}, "take 3 SX");
  ExpectKeys(Keys(bone1, FBX_KEYS_SY, 1), {{0, 8}}, "take 3 SY");
  ExpectKeys(Keys(bone2, FBX_KEYS_TX, 0), {{0, 9}}, "take 2 TX of bone2");
  ExpectKeys(Keys(bone2, FBX_KEYS_TX, 1), {}, "bone2 has one slot");
  // "Default:" under T/X is the take translation (take 3's); under R or S it changes nothing.
  ExpectVector(bone1->TakeTranslation, 6, 0, 0, "bone1");
  ExpectVector(bone2->TakeTranslation, 1, 0, 0, "bone2");
}

TEST(FbxAsciiTakes, TakesPastTheTableAreDropped) {
  std::string text = "Objects:  {\n\tModel: \"Model::B\", \"Limb\" {\n\t\tProperties60:  {\n\t\t}\n\t}\n}\nTakes:  {\n";
  for (int t = 0; t < 34; ++t) {
    text += "\tTake: \"T" + std::to_string(t) + "\" {\n\t\tLocalTime: 0," + std::to_string(1000 + t) + "\n";
    text += "\t\tModel: \"Model::B\" {\n\t\t\tChannel: \"Transform\" {\n";
    for (const char* c : {"T", "R", "S"}) {
      text += "\t\t\t\tChannel: \"" + std::string(c) + "\" {\n";
      for (const char* a : {"X", "Y", "Z"})
        text += "\t\t\t\t\tChannel: \"" + std::string(a) + "\" {\n\t\t\t\t\t\tKeyCount: 1\n\t\t\t\t\t\tKey: " +
                std::to_string(t) + ",1,L\n\t\t\t\t\t}\n";
      text += "\t\t\t\t}\n";
    }
    text += "\t\t\t}\n\t\t}\n\t}\n";
  }
  text += "}\n";
  TextRead r(text);
  EXPECT_EQ(r.model.globalSettingCount, FBX_MAX_TAKE_TIMES);
  EXPECT_FLOAT_EQ(r.model.globalSettings[31], 1031);
  FBXModel* b = r.Model("Model::B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nTextTakes, FBX_MAX_TAKE_TIMES);
  ExpectKeys(Keys(b, FBX_KEYS_SZ, 31), {{31, 1}}, "the 32nd take");
  ExpectKeys(Keys(b, FBX_KEYS_TX, 32), {}, "the 33rd take");
}

// ---------------------------------------------------------------------------
// assimp's 7.5 text export of a skinned glTF

int CountAfter(const std::string& text, const std::string& section, const char* key) {
  std::istringstream in(text.substr(text.find(section)));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return atoi(line.c_str() + line.find(':') + 1);
  return -1;
}

TEST(FbxAsciiAssimp, SkinnedExportMatchesAssimpCounts) {
  const std::string counts = Fixture("skinned_counts.txt");
  const char* section = "# assimp info of skinned_fbxa.fbx";
  ASSERT_NE(counts.find(section), std::string::npos);
  const int vertices = CountAfter(counts, section, "Vertices:");
  const int faces = CountAfter(counts, section, "Faces:");
  const int bones = CountAfter(counts, section, "Bones:");
  EXPECT_EQ(vertices, CountAfter(counts, "# assimp info of skinned.gltf", "Vertices:"));

  TextRead r(Fixture("skinned_fbxa.fbx"));
  ASSERT_EQ(r.doc->nGeometries, 1);  // the "Mesh" model's geometry is the "Geometry:" block
  const CObject3D* o = r.Object(0);
  EXPECT_EQ(o->nVertices, vertices);
  EXPECT_EQ(o->nFaces, faces);
  EXPECT_STREQ(FBXIdText(r.doc->Models(0)), "1000001");
  int limbs = 0;
  for (int i = 0; i < r.doc->nModels; ++i) limbs += r.doc->Models(i).MeshIndex < 0;
  EXPECT_EQ(limbs, bones);
  EXPECT_EQ(r.doc->Clusters.Count(), bones);
  // Limbs and clusters go by their ids, as the connections name them.
  const char* clusters[2] = {"1000006", "1000007"};
  int k = 0;
  for (CElement<FBXCluster>* e = r.doc->Clusters.First; e && k < 2; e = e->next, ++k) {
    EXPECT_STREQ(e->data.Name, clusters[k]);
    EXPECT_EQ(e->data.Id, atoll(clusters[k]));
  }
  ASSERT_TRUE(r.Model("1000003") && r.Model("1000004"));
  EXPECT_EQ(r.Model("1000003")->Id, 1000003);
  EXPECT_EQ(r.Model("1000004")->Id, 1000004);
  int weights = 0;
  for (CElement<FBXCluster>* e = r.doc->Clusters.First; e; e = e->next) weights += e->data.nWeights;
  EXPECT_EQ(weights, vertices);
  for (int v = 0; v < o->nVertices; ++v) EXPECT_EQ(o->Vertices[v].tag, 1) << v;
  FBXModel* top = r.Model("1000004");
  ASSERT_NE(top, nullptr);
  ExpectVector(top->Translation, 0, 1, 0, "Top");
  EXPECT_FLOAT_EQ(r.doc->Clusters.Last->data.TransformLink.m[13], 1);
  EXPECT_GE(r.doc->Connections.Count(), 20);
}

// ---------------------------------------------------------------------------
// Hostile files

constexpr long long kTextHostileBudget = 64ll << 20;

TEST(FbxAsciiHostile, HugeClaimsStayWithinBudget) {
  const char* files[] = {
      "Objects: {\n\"Mesh\" {\nVertices: *2147483647 {\na: 1\n}\n}\n",  // a small file claiming a huge array
      "Objects: {\n\"Mesh\" {\nPolygonVertexIndex: *999999999 {\na: 0,1,-3\n",
      "Takes: {\nTake: \"T\" {\nModel: \"M\" {\n\"Transform\" {\n\"T\" {\n\"X\" {\nKeyCount: 2000000000\nKey: 1,2,L,",
      "Objects: {\nModel: 1, \"Limb\" {\n{\n",
  };
  for (const char* text : files) {
    const ChildOutcome out = RunLimited([text] {
      TextRead r(text);
      return r.doc->nModels <= 1;
    });
    EXPECT_TRUE(out.Good()) << text << ": " << out.Describe();
    EXPECT_LE(out.PeakAboveBase(), kTextHostileBudget) << text;
  }
}

TEST(FbxAsciiHostile, ManyEmptyMeshesPayWithTheFileSize) {
  // Each section of 11 bytes would give a whole unit cube object.
  std::string text = "Objects: {\n";
  for (int i = 0; i < 10000; ++i) text += "\"Mesh\" {\n}\n";
  const ChildOutcome out = RunLimited([&text] {
    TextRead r(text);
    const long long objects = (long long)r.doc->nGeometries * (long long)(sizeof(CObject3D) + 8 * sizeof(CVertex) +
                                                                          12 * sizeof(CFace));
    return r.doc->nGeometries > 100 && r.doc->nGeometries < 10000 &&
           objects <= FBX_MESH_BYTES_PER_BYTE * (long long)text.size() + FBX_MESH_BYTES_BASE;
  });
  EXPECT_TRUE(out.Good()) << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), kTextHostileBudget);
}

}  // namespace
