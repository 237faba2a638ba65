// XML mesh files: reading the placed fixture (joined submeshes about their mean
// position, bone slots, dropped faces and assignments, the linked skeleton), the
// linked fixture's skeleton, wrong-format files, the writer's exact lines, its
// skeleton file and link read back, and hostile files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/skeletons.h"
#include "formats/xmlmesh.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "temp_dir.h"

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

// The bones of a tree by id; their count.
int xmlmesh_Bones(CTree* tree, std::vector<CNode*>* bones) {
  bones->assign(TREE_MAX_IDS, nullptr);
  return tree ? tree->Bones(bones->data()) : 0;
}

void xmlmesh_ExpectVector(const CVector& v, float x, float y, float z, float eps = 1e-4f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

void xmlmesh_ExpectQuaternion(const CQuaternion& q, float s, float x, float y, float z, float eps = 1e-4f) {
  EXPECT_NEAR(q.s, s, eps);
  EXPECT_NEAR(q.x, x, eps);
  EXPECT_NEAR(q.y, y, eps);
  EXPECT_NEAR(q.z, z, eps);
}

void xmlmesh_FreeTrees(BASIC3D& model) {
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    DeleteTree(m->tree);
    m->tree = nullptr;
  }
}

int xmlmesh_Load(const std::string& text, BASIC3D* model) {
  return LOAD_XMLMemory(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "dir/", model);
}

TEST(XmlMeshRead, PlacedFixtureJoinsSubmeshesAboutTheirMean) {
  const xmlmesh_Bytes data = ReadFixture("formats/xmlmesh/placed.xml");
  ASSERT_FALSE(data.empty());
  XmlmeshFiles files{"models/rig.skeleton.xml", ReadFixture("formats/xmlmesh/linked.skeleton.xml"), {}};
  ASSERT_FALSE(files.bytes.empty());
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
  std::vector<CNode*> bones;
  EXPECT_EQ(xmlmesh_Bones(mesh->tree, &bones), 3);
  xmlmesh_FreeTrees(model);
}

// The linked fixture from disk: the skeleton beside it, in the mesh-linked
// layout, gives the chain of three bones with absolute pivots and the keys of
// its quaternion and angle-axis lines; its translate lines are not read.
TEST(XmlMeshRead, LinkedFixtureReadsItsSkeleton) {
  BASIC3D model;
  ASSERT_EQ(LOAD_XML(FixturePath("formats/xmlmesh/linked.xml").c_str(), &model), 0);
  ASSERT_EQ(model.meshes.Count(), 1);
  BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
  ASSERT_NE(mesh->object, nullptr);
  ASSERT_EQ(mesh->object->nVertices, 3);
  const unsigned short slots[3][2] = {{0, 0}, {4, 8}, {8, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(BoneIndex(mesh->object->Vertices[i], 0), slots[i][0]) << i;
    EXPECT_EQ(BoneIndex(mesh->object->Vertices[i], 1), slots[i][1]) << i;
  }
  std::vector<CNode*> b;
  ASSERT_EQ(xmlmesh_Bones(mesh->tree, &b), 3);
  EXPECT_EQ(mesh->tree->Root, b[0]);
  EXPECT_EQ(b[1]->Prev, b[0]);
  EXPECT_EQ(b[2]->Prev, b[1]);
  const float pivots[3][3] = {{0, 1, 0}, {0, 3, 0}, {1, 3.5f, 0}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(b[k]->Name, "node" + std::to_string(k));
    xmlmesh_ExpectVector(b[k]->Pivot, pivots[k][0], pivots[k][1], pivots[k][2]);
  }
  xmlmesh_ExpectQuaternion(b[0]->KeyQuaternion[0], 1, 0, 0, 0);
  xmlmesh_ExpectQuaternion(b[0]->KeyQuaternion[1], 0.5f, 0.5f, 0.5f, 0.5f);
  xmlmesh_ExpectQuaternion(b[0]->KeyQuaternion[2], 0.7071f, 0, 0.7071f, 0);
  for (int k = 0; k < 3; ++k) xmlmesh_ExpectVector(b[0]->KeyTranslate[k], 0, 0, 0);
  xmlmesh_ExpectQuaternion(b[1]->KeyQuaternion[0], 0, 0, 0, 1);
  xmlmesh_ExpectQuaternion(b[1]->KeyQuaternion[1], 0, 1, 0, 0);
  xmlmesh_ExpectQuaternion(b[1]->KeyQuaternion[2], 1, 0, 0, 0);
  EXPECT_GE(mesh->tree->MatrixCount, 3);
  xmlmesh_FreeTrees(model);
}

TEST(XmlMeshRead, MissingSkeletonLeavesNoTree) {
  const xmlmesh_Bytes data = ReadFixture("formats/xmlmesh/placed.xml");
  ASSERT_FALSE(data.empty());
  const struct {
    const char* name;
    std::string path, text;
  } rows[] = {
      {"missing", "elsewhere.xml", "<XML3D>\n<skeleton>\n<bones>\n<bone>\n</bone>\n</bones>\n"},
      {"empty", "models/rig.skeleton.xml", ""},
      {"no bones", "models/rig.skeleton.xml", "<XML3D>\n<skeleton>\n</skeleton>\n</XML3D>\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    XmlmeshFiles files{row.path, xmlmesh_Bytes(row.text.begin(), row.text.end()), {}};
    BASIC3D model;
    ASSERT_EQ(LOAD_XMLMemory(data.data(), data.size(), "models/", &model, xmlmesh_Serve, &files), 0);
    ASSERT_EQ(model.meshes.Count(), 1);
    EXPECT_NE(model.GetMeshByKey(0)->object, nullptr);
    EXPECT_EQ(model.GetMeshByKey(0)->tree, nullptr);
    xmlmesh_FreeTrees(model);
  }
  // From disk as well.
  TempDir dir;
  const std::string path = dir.File("placed.xml");
  WriteBytes(path, data);
  BASIC3D model;
  ASSERT_EQ(LOAD_XML(path.c_str(), &model), 0);
  ASSERT_EQ(model.meshes.Count(), 1);
  EXPECT_EQ(model.GetMeshByKey(0)->tree, nullptr);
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

// A chain of three bones at absolute pivots (0, 1, 0), (0, 3, 0), (1, 3.5, 0)
// named by the editor, with a few keys set; the test owns it.
struct XmlmeshTree {
  CTree tree;
  CNode* bones[3];
  XmlmeshTree() {
    const char* names[3] = {"Hips", "Spine", "Head"};
    const float pivots[3][3] = {{0, 1, 0}, {0, 3, 0}, {1, 3.5f, 0}};
    for (int k = 0; k < 3; ++k) {
      bones[k] = new CNode(k ? bones[k - 1] : nullptr, k);
      snprintf(bones[k]->Name, sizeof bones[k]->Name, "%s", names[k]);
      bones[k]->SetPivot(pivots[k][0], pivots[k][1], pivots[k][2]);
      if (k) bones[k - 1]->Add(bones[k]);
    }
    tree.Root = bones[0];
    tree.GrowMatrices(3);
    bones[1]->KeyQuaternion[5].Init(0.5f, 0.5f, -0.5f, 0.5f);
    bones[1]->KeyEuler[7].Init(0, 90, 0);
    bones[2]->KeyTranslate[3].Init(1, 2, 3);
    bones[2]->KeyQuaternion[1023].Init(0, 0, 0, 1);
  }
  ~XmlmeshTree() {
    tree.Free();
    tree.FreeMatrices();
  }
};

TEST(XmlMeshWrite, ExactLinesSkeletonLinkAndReadBack) {
  TempDir dir;
  const std::string folder = dir.path + "/";
  const std::string path = folder + "out.xml";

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
  XmlmeshTree tree;
  mesh->tree = &tree.tree;
  // A mesh without object is left out and keeps its name.
  BASIC3D_Mesh* empty = model.GetMeshByKey(7);
  empty->name = static_cast<char*>(malloc(5));
  memcpy(empty->name, "none", 5);

  SAVE_XML(path.c_str(), &model);
  EXPECT_STREQ(mesh->name, "object0");
  EXPECT_EQ(mesh->tree, nullptr);
  EXPECT_STREQ(empty->name, "none");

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
  EXPECT_EQ(ReadText(path), expected);

  // The skeleton file beside it: bones by id, all keys, zero translations.
  const std::string skeleton = ReadText(folder + "object0.skeleton.xml");
  EXPECT_EQ(skeleton.rfind("<XML3D>\n<skeleton>\n\t<bones>\n\t\t<bone id=\"0\" name=\"node0\">\n"
                           "\t\t\t<position x=\"0.0000\" y=\"1.0000\" z=\"0.0000\" />\n",
                           0),
            0u);
  EXPECT_NE(
      skeleton.find("\t\t<bone id=\"2\" name=\"node2\">\n\t\t\t<position x=\"1.0000\" y=\"0.5000\" z=\"0.0000\" />\n"
                    "\t\t\t<rotation angle=\"0\">\n\t\t\t\t<axis x=\"1\" y=\"0\" z=\"0\" />\n\t\t\t</rotate>\n"
                    "\t\t</bone>\n\t</bones>\n\t<bonehierarchy>\n\t\t<boneparent bone=\"node1\" parent=\"node0\" />\n"
                    "\t\t<boneparent bone=\"node2\" parent=\"node1\" />\n\t</bonehierarchy>\n\t<animations>\n"
                    "\t\t<animation name=\"ANIM\" length=\"1024\" >\n\t\t\t<tracks>\n"
                    "\t\t\t\t<track bone=\"node0\" >\n\t\t\t\t\t<keyframes>\n\t\t\t\t\t\t<keyframe key=\"0\">\n"
                    "\t\t\t\t\t\t\t<translate x=\"0\" y=\"0\" z=\"0\" />\n"
                    "                         <quaternion x=\"0.0000\" y=\"0.0000\" z=\"0.0000\" w=\"1.0000\" />\n"
                    "\t\t\t\t\t\t</keyframe>\n"),
      std::string::npos);
  EXPECT_NE(
      skeleton.find("<keyframe key=\"5\">\n\t\t\t\t\t\t\t<translate x=\"0\" y=\"0\" z=\"0\" />\n"
                    "                         <quaternion x=\"0.5000\" y=\"-0.5000\" z=\"0.5000\" w=\"0.5000\" />"),
      std::string::npos);
  size_t keys = 0;
  for (size_t at = skeleton.find("<keyframe key="); at != std::string::npos;
       at = skeleton.find("<keyframe key=", at + 1))
    ++keys;
  EXPECT_EQ(keys, 3u * 1024);
  EXPECT_EQ(skeleton.find("translate x=\"1"), std::string::npos);
  EXPECT_EQ(skeleton.find("Spine"), std::string::npos);
  const std::string tail =
      "\t\t\t\t</track>\n\t\t\t</tracks>\n\t\t</animation>\n\t</animations>\n</skeleton>\n</XML3D>\n";
  ASSERT_GE(skeleton.size(), tail.size());
  EXPECT_EQ(skeleton.substr(skeleton.size() - tail.size()), tail);

  // Read back from disk: the link leads to object0.skeleton.xml beside the file,
  // giving the bones by id with their pivots and keys; bone 3 comes back stored
  // as 12.
  BASIC3D back;
  ASSERT_EQ(LOAD_XML(path.c_str(), &back), 0);
  ASSERT_EQ(back.meshes.Count(), 1);
  BASIC3D_Mesh* read = back.GetMeshByKey(0);
  EXPECT_STREQ(read->name, "OBJECT 0");
  std::vector<CNode*> b;
  ASSERT_EQ(xmlmesh_Bones(read->tree, &b), 3);
  EXPECT_EQ(read->tree->Root, b[0]);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(b[k]->Name, "node" + std::to_string(k));
    EXPECT_EQ(b[k]->Prev, k ? b[k - 1] : nullptr);
    const CVector& want = tree.bones[k]->Pivot;
    xmlmesh_ExpectVector(b[k]->Pivot, want.x, want.y, want.z);
    for (int key : {0, 3, 5, 7, 1023}) {
      SCOPED_TRACE(key);
      const CQuaternion q = SkeletonKeyRotation(tree.bones[k], key);
      xmlmesh_ExpectQuaternion(b[k]->KeyQuaternion[key], q.s, q.x, q.y, q.z);
      xmlmesh_ExpectVector(b[k]->KeyTranslate[key], 0, 0, 0);
      xmlmesh_ExpectVector(b[k]->KeyEuler[key], 0, 0, 0);
    }
  }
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
  SAVE_XML((folder + "missing/out.xml").c_str(), &model);
  EXPECT_TRUE(ReadText(folder + "missing/out.xml").empty());
}

// A skeleton that can't be written: no mesh file either, and the mesh keeps
// its tree.
TEST(XmlMeshWrite, UnwritableSkeletonWritesNothing) {
  TempDir dir;
  const std::string blocker = dir.File("object0.skeleton.xml");
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
  BASIC3D model;
  BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
  mesh->object = new CObject3D;
  mesh->object->Init(3, 1);
  mesh->object->Faces[0].Init(0, 1, 2);
  XmlmeshTree tree;
  mesh->tree = &tree.tree;
  SAVE_XML(dir.File("out.xml").c_str(), &model);
  EXPECT_EQ(mesh->tree, &tree.tree);
  rmdir(blocker.c_str());
  EXPECT_TRUE(dir.Files().empty());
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
// what it holds; linking a small skeleton that names B bones (beyond any fixed
// table), closes a parent cycle and leaves its one track open costs about
// the B bones more.
TEST(XmlMeshHostile, HugeCountsStayWithinBudget) {
  const xmlmesh_Bytes data = ReadFixture("formats/xmlmesh/hostile.xml");
  ASSERT_FALSE(data.empty());
  ASSERT_LT(data.size(), 200u);
  std::string linkedMesh(data.begin(), data.end());
  linkedMesh.insert(linkedMesh.rfind("</mesh>"), "<skeletonlink name=\"s.skeleton\" />\n");
  const int kBones = 100;
  std::string skeleton = "<bones>\n";
  for (int k = 0; k < kBones; ++k) skeleton += "<bone>\n</bone>\n";
  skeleton += "</bones>\n<bonehierarchy>\n<boneparent bone=\"\" parent=\"\" />\n</bonehierarchy>\n";
  skeleton += "<animations>\n<tracks>\n<track bone=\"\">\n";
  while (skeleton.size() < 2000) skeleton += "<axis x=\"1\"/>\n";
  ASSERT_LT(skeleton.size(), 2048u);
  const struct {
    const char* name;
    std::string mesh, skeleton;
    long long budget;
  } rows[] = {
      {"counts", std::string(data.begin(), data.end()), "", 64LL << 20},
      {"linked", linkedMesh, skeleton,
       ChildDataBudget(kBones * (long long)sizeof(CNode) + (long long)sizeof(CTree) + (4 << 20))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ChildOutcome out = RunLimited([&row] {
      XmlmeshFiles files{"s.skeleton.xml", xmlmesh_Bytes(row.skeleton.begin(), row.skeleton.end()), {}};
      BASIC3D model;
      const int result = LOAD_XMLMemory(reinterpret_cast<const unsigned char*>(row.mesh.data()), row.mesh.size(), "",
                                        &model, xmlmesh_Serve, &files);
      BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
      std::vector<CNode*> bones;
      const int count = xmlmesh_Bones(mesh->tree, &bones);
      const bool good = result == 0 && model.meshes.Count() == 1 && mesh->meshNumber == 5 &&
                        mesh->object->nFaces == 0 && count == (row.skeleton.empty() ? 0 : 1);
      xmlmesh_FreeTrees(model);
      return good;
    });
    printf("hostile xml mesh %s: %s\n", row.name, out.Describe().c_str());
    EXPECT_TRUE(out.Good());
    EXPECT_LE(out.PeakAboveBase(), row.budget);
  }
}

}  // namespace
