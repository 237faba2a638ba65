// XML mesh files: reading the placed fixture (joined submeshes about their mean
// position, bone slots, dropped faces and assignments, the linked skeleton),
// wrong-format files, the writer's exact lines and its link, and a hostile file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/xmlmesh.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

using xmlmesh_Bytes = std::vector<unsigned char>;

// The skeleton files a test serves, and the paths the reader asked for.
struct XmlmeshFiles {
  std::string path;
  xmlmesh_Bytes bytes;
  std::vector<std::string> asked;
};

unsigned char* xmlmesh_Serve(const char* path, size_t* size, void* context) {
  XmlmeshFiles* files = static_cast<XmlmeshFiles*>(context);
  files->asked.push_back(path);
  if (files->path != path) return nullptr;
  unsigned char* copy = static_cast<unsigned char*>(malloc(files->bytes.size() + 1));
  memcpy(copy, files->bytes.data(), files->bytes.size());
  *size = files->bytes.size();
  return copy;
}

// A stand-in skeleton reader: a new tree, the bytes it was given kept.
std::string xmlmesh_skeletonBytes;
CTree* xmlmesh_ReadSkeleton(const unsigned char* data, size_t size) {
  xmlmesh_skeletonBytes.assign(reinterpret_cast<const char*>(data), size);
  return new CTree;
}

std::string xmlmesh_writtenFolder, xmlmesh_writtenName;
void xmlmesh_WriteSkeleton(const char* folder, const char* name, BASIC3D_Mesh*) {
  xmlmesh_writtenFolder = folder;
  xmlmesh_writtenName = name;
  std::ofstream(std::string(folder) + name + ".skeleton.xml") << "<XML3D>\n<skeleton>\n</skeleton>\n</XML3D>\n";
}

struct XmlmeshHooks {
  XmlmeshHooks() {
    XMLMeshSkeletonReader = xmlmesh_ReadSkeleton;
    XMLMeshSkeletonWriter = xmlmesh_WriteSkeleton;
    xmlmesh_skeletonBytes.clear();
  }
  ~XmlmeshHooks() {
    XMLMeshSkeletonReader = nullptr;
    XMLMeshSkeletonWriter = nullptr;
  }
};

void xmlmesh_FreeTrees(BASIC3D& model) {
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    delete m->tree;
    m->tree = nullptr;
  }
}

int xmlmesh_Load(const std::string& text, BASIC3D* model) {
  return LOAD_XMLMemory(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "dir/", model);
}

std::string xmlmesh_ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(XmlMeshRead, PlacedFixtureJoinsSubmeshesAboutTheirMean) {
  XmlmeshHooks hooks;
  const xmlmesh_Bytes data = ReadFixture("formats/xmlmesh/placed.xml");
  ASSERT_FALSE(data.empty());
  XmlmeshFiles files{"models/rig.skeleton.xml", {'<', 'X', '>'}, {}};
  BASIC3D model;
  ASSERT_EQ(LOAD_XMLMemory(data.data(), data.size(), "models/", &model, xmlmesh_Serve, &files), 0);

  // The mesh before "<XML3D>" and the one without submeshes are not read.
  ASSERT_EQ(model.meshes.Count(), 1);
  BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
  EXPECT_STREQ(mesh->name, "OBJECT 0");
  EXPECT_EQ(mesh->meshNumber, 2);
  EXPECT_EQ(mesh->flags, 1);
  EXPECT_EQ(mesh->parent, -1);
  CObject3D* obj = mesh->object;
  ASSERT_NE(obj, nullptr);
  EXPECT_FLOAT_EQ(obj->Coo.x, 1.0f);
  EXPECT_FLOAT_EQ(obj->Coo.y, 0.0f);
  EXPECT_FLOAT_EQ(obj->Coo.z, 0.0f);

  // Six vertices centred on (1, 0, 0); the face naming vertex 7 is dropped.
  const float expected[6][3] = {{-1, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
  ASSERT_EQ(obj->nVertices, 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(obj->Vertices[i].Stok.x, expected[i][0], 1e-5);
    EXPECT_NEAR(obj->Vertices[i].Stok.y, expected[i][1], 1e-5);
    EXPECT_NEAR(obj->Vertices[i].Stok.z, expected[i][2], 1e-5);
  }
  ASSERT_EQ(obj->nFaces, 2);
  EXPECT_EQ(obj->Faces[1].v0, 3);
  EXPECT_EQ(obj->Faces[1].v1, 4);
  EXPECT_EQ(obj->Faces[1].v2, 5);

  // Two texture coordinates for three vertices: the third keeps (0, 0).
  EXPECT_FLOAT_EQ(obj->Vertices[0].Map.x, 0.25f);
  EXPECT_FLOAT_EQ(obj->Vertices[0].Map.y, 0.75f);
  EXPECT_FLOAT_EQ(obj->Vertices[1].Map.y, 0.125f);
  EXPECT_FLOAT_EQ(obj->Vertices[2].Map.x, 0.0f);
  EXPECT_FLOAT_EQ(obj->Vertices[2].Map.y, 0.0f);

  // Five assignments keep the first four, four times the bone number; the one
  // to vertex 9 of a three-vertex submesh is ignored.
  const struct {
    int vertex, count;
    unsigned short bones[4];
    float weights[4];
  } slots[] = {{0, 4, {4, 8, 12, 16}, {0.1f, 0.2f, 0.3f, 0.4f}},
               {1, 1, {12, 0, 0, 0}, {0.5f, 0, 0, 0}},
               {2, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
               {3, 0, {0, 0, 0, 0}, {0, 0, 0, 0}}};
  for (const auto& s : slots) {
    SCOPED_TRACE(s.vertex);
    const CVertex& v = obj->Vertices[s.vertex];
    EXPECT_EQ(v.tag, s.count);
    unsigned short bones[4];
    GetBoneIndices(v, bones);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(bones[k], s.bones[k]) << k;
      EXPECT_FLOAT_EQ(BoneWeight(v, k), s.weights[k]) << k;
    }
  }

  // The link "rig.skeleton" is read from the folder as rig.skeleton.xml.
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_EQ(files.asked[0], "models/rig.skeleton.xml");
  EXPECT_EQ(xmlmesh_skeletonBytes, "<X>");
  EXPECT_NE(mesh->tree, nullptr);
  xmlmesh_FreeTrees(model);
}

TEST(XmlMeshRead, MissingSkeletonLeavesNoTree) {
  const xmlmesh_Bytes data = ReadFixture("formats/xmlmesh/placed.xml");
  ASSERT_FALSE(data.empty());
  for (bool withReader : {true, false}) {
    SCOPED_TRACE(withReader);
    XmlmeshHooks hooks;
    if (!withReader) XMLMeshSkeletonReader = nullptr;
    XmlmeshFiles files{withReader ? "elsewhere.xml" : "models/rig.skeleton.xml", {'<'}, {}};
    BASIC3D model;
    ASSERT_EQ(LOAD_XMLMemory(data.data(), data.size(), "models/", &model, xmlmesh_Serve, &files), 0);
    ASSERT_EQ(model.meshes.Count(), 1);
    EXPECT_NE(model.GetMeshByKey(0)->object, nullptr);
    EXPECT_EQ(model.GetMeshByKey(0)->tree, nullptr);
    xmlmesh_FreeTrees(model);
  }
}

TEST(XmlMeshRead, WrongFormatAndEmptyMeshes) {
  const std::string sub = "<submesh name=\"a\">\n<position x=\"1\" y=\"2\" z=\"3\" />\n</submesh>\n";
  const struct {
    const char* name;
    std::string text;
    int result, meshes;
  } rows[] = {
      {"Empty", "", 1, 0},
      {"NoHeader", "<mesh>\n" + sub + "</mesh>\n", 1, 0},
      {"MeshBeforeHeader", "<mesh>\n" + sub + "</mesh>\n<XML3D>\n</XML3D>\n", 0, 0},
      {"NoSubmeshes", "<XML3D>\n<mesh>\n</mesh>\n<mesh>\n</mesh>\n</XML3D>\n", 0, 0},
      // Skipped meshes take no key: the next mesh is still OBJECT 0.
      {"SkippedThenRead", "<XML3D>\n<mesh>\n</mesh>\n<mesh>\n" + sub + "</mesh>\n", 0, 1},
      // Unclosed elements end with the file and keep what was read.
      {"Unclosed", "<XML3D>\n<mesh>\n" + sub.substr(0, sub.size() - 12), 0, 1},
      // A line that fails its pattern adds nothing.
      {"BadPosition",
       "<XML3D>\n<mesh>\n<submesh name=\"a\">\n<position x=\"q\" />\n<facev1=\"0\" />\n</submesh>\n"
       "</mesh>\n",
       0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    BASIC3D model;
    EXPECT_EQ(xmlmesh_Load(row.text, &model), row.result);
    ASSERT_EQ(model.meshes.Count(), row.meshes);
    if (row.meshes) {
      BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
      EXPECT_STREQ(mesh->name, "OBJECT 0");
      ASSERT_NE(mesh->object, nullptr);
      EXPECT_EQ(mesh->object->nFaces, 0);
    }
  }
  EXPECT_EQ(LOAD_XML("/nonexistent/none.xml", nullptr), 1);
  BASIC3D model;
  EXPECT_EQ(LOAD_XML("/nonexistent/none.xml", &model), 1);
}

TEST(XmlMeshWrite, ExactLinesSkeletonLinkAndReadBack) {
  XmlmeshHooks hooks;
  const std::string dir = testing::TempDir() + "xmlmesh_write/";
  ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
  const std::string path = dir + "out.xml";

  BASIC3D model;
  BASIC3D_Mesh* mesh = model.GetMeshByKey(3);
  mesh->name = static_cast<char*>(malloc(6));
  memcpy(mesh->name, "Arm.L", 6);
  CObject3D* obj = new CObject3D;
  obj->Init(3, 1);
  const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    obj->Vertices[i].Stok.Init(p[i][0], p[i][1], p[i][2]);
    obj->Vertices[i].Norm.Init(0, 0, 1);
    obj->Vertices[i].Map.Init(0.5f * i, 0.25f);
  }
  const unsigned short bones[4] = {12, 0, 0, 0};
  SetBoneIndices(obj->Vertices[0], bones);
  SetBoneWeight(obj->Vertices[0], 0, 0.5f);
  obj->Faces[0].Init(0, 1, 2);
  obj->Coo.Init(1, 2, 3);
  mesh->object = obj;
  CTree tree;
  mesh->tree = &tree;
  // A mesh without object is left out and keeps its name.
  BASIC3D_Mesh* empty = model.GetMeshByKey(7);
  empty->name = static_cast<char*>(malloc(5));
  memcpy(empty->name, "none", 5);

  SAVE_XML(path.c_str(), &model);
  EXPECT_STREQ(mesh->name, "object0");
  EXPECT_EQ(mesh->tree, nullptr);
  EXPECT_STREQ(empty->name, "none");
  EXPECT_EQ(xmlmesh_writtenFolder, dir);
  EXPECT_EQ(xmlmesh_writtenName, "object0");

  std::string vertices;
  const char* maps[3] = {"0.000", "0.500", "1.000"};
  for (int i = 0; i < 3; ++i)
    vertices += std::string("\t\t\t<vertex>\n") + "\t\t\t\t<position x=\"" + (i == 1 ? "1.000" : "0.000") + "\" y=\"" +
                (i == 2 ? "1.000" : "0.000") + "\" z=\"0.000\" />\n" +
                "\t\t\t\t<normal x=\"0.000\" y=\"0.000\" z=\"1.000\" />\n" + "\t\t\t\t<texcoord u=\"" + maps[i] +
                "\" v=\"0.250\" />\n" + "\t\t\t\t<colour_diffuse value= \"1 1 1 1\" />\n" + "\t\t\t</vertex>\n";
  std::string assignments;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k)
      assignments += "\t\t<vertexboneassignment vertexindex=\"" + std::to_string(i) + "\" boneindex=\"" +
                     (i == 0 && k == 0 ? "3" : "0") + "\" weight=\"" + (i == 0 && k == 0 ? "0.5000" : "0.0000") +
                     "\" />\n";
  const std::string expected =
      "<XML3D>\n<mesh>\n<submeshes>\n<submesh name=\"object0\">\n\t<frame>\n"
      "\t\t<position x=\"1.000\" y=\"2.000\" z=\"3.000\" />\n"
      "\t\t<rotation x=\"0.000\" y=\"0.000\" z=\"0.000\" />\n\t</frame>\n\n"
      "\t<faces count=\"1\">\n\t\t<face v1=\"0\" v2=\"1\" v3=\"2\" />\n\t</faces>\n"
      "\t<geometry vertexcount=\"3\">\n\t\t<vertexbuffer>\n" +
      vertices + "\t\t</vertexbuffer>\n\t</geometry>\n\t<boneassignments>\n" + assignments +
      "\t</boneassignments>\n</submesh>\n</submeshes>\n<skeletonlink name=\"object0.skeleton\" />\n"
      "<submeshnames>\n<submeshname name=\"object0\" index=\"1\" />\n</submeshnames>\n</mesh>\n\n</XML3D>\n";
  EXPECT_EQ(xmlmesh_ReadText(path), expected);

  // Read back from disk: the link leads to object0.skeleton.xml beside the file,
  // and bone 3 comes back stored as 12.
  BASIC3D back;
  ASSERT_EQ(LOAD_XML(path.c_str(), &back), 0);
  ASSERT_EQ(back.meshes.Count(), 1);
  BASIC3D_Mesh* read = back.GetMeshByKey(0);
  EXPECT_STREQ(read->name, "OBJECT 0");
  EXPECT_NE(read->tree, nullptr);
  EXPECT_EQ(xmlmesh_skeletonBytes, xmlmesh_ReadText(dir + "object0.skeleton.xml"));
  ASSERT_NE(read->object, nullptr);
  ASSERT_EQ(read->object->nVertices, 3);
  unsigned short got[4];
  GetBoneIndices(read->object->Vertices[0], got);
  EXPECT_EQ(got[0], 12);
  EXPECT_EQ(read->object->Vertices[0].tag, 4);
  EXPECT_FLOAT_EQ(read->object->Coo.x, 1.0f);
  EXPECT_FLOAT_EQ(read->object->Coo.z, 3.0f);
  xmlmesh_FreeTrees(back);

  // A file that can't be written leaves nothing.
  SAVE_XML((dir + "missing/out.xml").c_str(), &model);
  EXPECT_TRUE(xmlmesh_ReadText(dir + "missing/out.xml").empty());
}

TEST(XmlMeshWrite, IdentifierForm) {
  EXPECT_STREQ(cnvxml("Arm.L"), "Arm_L");
  EXPECT_STREQ(cnvxml("a b-9Z"), "a_b_9Z");
  EXPECT_STREQ(cnvxml(""), "");
  EXPECT_EQ(cnvxml("x"), str_txt_namemeshxml);
  const std::string longName(2000, 'q');
  EXPECT_EQ(strlen(cnvxml(longName.c_str())), 1023u);
}

// A small file claiming two billion faces and vertices in five submeshes costs
// what it holds.
TEST(XmlMeshHostile, HugeCountsStayWithinBudget) {
  const xmlmesh_Bytes data = ReadFixture("formats/xmlmesh/hostile.xml");
  ASSERT_FALSE(data.empty());
  ASSERT_LT(data.size(), 200u);
  const ChildOutcome out = RunLimited([&data] {
    BASIC3D model;
    const int result = LOAD_XMLMemory(data.data(), data.size(), "", &model);
    return result == 0 && model.meshes.Count() == 1 && model.GetMeshByKey(0)->meshNumber == 5 &&
           model.GetMeshByKey(0)->object->nFaces == 0;
  });
  printf("hostile xml mesh: %s\n", out.Describe().c_str());
  EXPECT_TRUE(out.Good());
  EXPECT_LE(out.PeakAboveBase(), 64LL << 20);
}

}  // namespace
