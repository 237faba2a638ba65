// Bone-tree files: XML skeletons read into a new tree or into the keys of an
// existing one, the skeletons XML meshes link in both directions, DATAANIM
// animations read with their scaling, resampling and alignment, the writers,
// and damaged or hostile input.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/skeletons.h"
#include "info_messages.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "temp_dir.h"

namespace skeletons_files {

using Bytes = std::vector<unsigned char>;

// A tree owning its bones, named and placed by the caller (absolute pivots).
struct OwnedTree {
  CTree tree;
  std::vector<CNode*> bones;
  ~OwnedTree() {
    tree.Free();
    tree.FreeMatrices();
  }
  CNode* Add(const char* name, int parent, float x, float y, float z) {
    CNode* p = parent >= 0 ? bones[parent] : nullptr;
    CNode* b = new CNode(p, (int)bones.size());
    snprintf(b->Name, sizeof b->Name, "%s", name);
    b->SetPivot(x, y, z);
    if (p) p->Add(b);
    if (!tree.Root) tree.Root = b;
    bones.push_back(b);
    tree.GrowMatrices((int)bones.size());
    return b;
  }
};

struct StartRange {
  StartRange(int first, int end) : first0(START_XML_SKELETION_ANIM), end0(END_XML_SKELETION_ANIM) {
    START_XML_SKELETION_ANIM = first;
    END_XML_SKELETION_ANIM = end;
  }
  ~StartRange() {
    START_XML_SKELETION_ANIM = first0;
    END_XML_SKELETION_ANIM = end0;
  }
  int first0, end0;
};

std::string ReadText(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
  return n;
}

CTree* ReadXml(const std::string& text) {
  return LOADSKELETON_XML_Memory(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

int ReadXmlAnim(const std::string& text, CTree* tree, int key) {
  return LOADSKELETON_XML_ANIMONLY_Memory(reinterpret_cast<const unsigned char*>(text.data()), text.size(), tree, key);
}

std::string Bone(int id, const char* name, float x, float y, float z, const std::string& rotation = "") {
  char s[512];
  snprintf(s, sizeof s, "    <bone id=\"%d\" name=\"%s\">\n      <position x=\"%g\" y=\"%g\" z=\"%g\" />\n%s    </bone>\n",
           id, name, x, y, z, rotation.c_str());
  return s;
}

std::string Parent(const char* bone, const char* parent) {
  return std::string("    <boneparent bone=\"") + bone + "\" parent=\"" + parent + "\" />\n";
}

// A track of keys with translation (j * tx, 0, 0) and quaternion (w, x) = (1, j * qx).
std::string Track(const char* bone, int keys, float tx = 1, float qx = 0) {
  std::string s = std::string("      <track bone=\"") + bone + "\" >\n        <keyframes>\n";
  for (int j = 0; j < keys; ++j) {
    char k[256];
    snprintf(k, sizeof k,
             "          <keyframe key=\"%d\">\n            <translate x=\"%g\" y=\"0\" z=\"0\" />\n"
             "            <quaternion x=\"%g\" y=\"0\" z=\"0\" w=\"1\" />\n          </keyframe>\n",
             j, j * tx, j * qx);
    s += k;
  }
  return s + "        </keyframes>\n      </track>\n";
}

std::string Skeleton(const std::string& bones, const std::string& hierarchy, const std::string& tracks) {
  return "<XML3D>\n<skeleton>\n  <bones>\n" + bones + "  </bones>\n  <bonehierarchy>\n" + hierarchy +
         "  </bonehierarchy>\n  <animations>\n    <animation name=\"ANIM\" length=\"1\" >\n    <tracks>\n" + tracks +
         "    </tracks>\n    </animation>\n  </animations>\n</skeleton>\n</XML3D>\n";
}

void ExpectVector(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4);
  EXPECT_NEAR(v.y, y, 1e-4);
  EXPECT_NEAR(v.z, z, 1e-4);
}

void ExpectQuaternion(const CQuaternion& q, float s, float x, float y, float z) {
  EXPECT_NEAR(q.s, s, 1e-4);
  EXPECT_NEAR(q.x, x, 1e-4);
  EXPECT_NEAR(q.y, y, 1e-4);
  EXPECT_NEAR(q.z, z, 1e-4);
}

// DATAANIM bytes made field by field.
struct AnimFile {
  Bytes b;
  void Int(int v) { Raw(&v, 4); }
  void Float(float v) { Raw(&v, 4); }
  void Raw(const void* p, size_t n) { b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n); }
  void Name(const char* name) {
    unsigned char n[32] = {};
    memcpy(n, name, strnlen(name, 32));
    Raw(n, 32);
  }
  void BoneRecord(const char* name, float x, float y, float z) {
    Name(name);
    Float(x), Float(y), Float(z);
  }
  void Key(float tx, float ty, float tz, float qx, float qy, float qz, float qw) {
    for (float v : {tx, ty, tz, qx, qy, qz, qw}) Float(v);
  }
};

int ReadAnim(const Bytes& b, CTree* tree, int key, int align = 0) {
  return LOADSKELETON_DATAANIM_ANIMONLY_Memory(b.data(), b.size(), tree, key, align);
}

float FloatAt(const std::string& s, size_t offset) {
  float v;
  memcpy(&v, s.data() + offset, 4);
  return v;
}

// --- XML skeleton writer ---------------------------------------------------

TEST(XmlSkeleton, WriterKeysRangesAndRotations) {
  TempDir dir;
  OwnedTree t;
  t.Add("Hips", -1, 0, 1, 0);
  CNode* spine = t.Add("Spine", 0, 0, 3, 0);
  spine->KeyTranslate[10].Init(5, 0, 0);
  spine->KeyTranslate[20].Init(7, 0, 0);
  // Euler (0, 90, 0) then a quarter turn about x: E x K.
  spine->KeyEuler[12].Init(0, 90, 0);
  spine->KeyQuaternion[12].Init(0.70710678f, 0.70710678f, 0, 0);
  const std::string path = dir.File("tree.xml");

  ASSERT_EQ(WRITESKELETON_XML(path.c_str(), &t.tree), 1);
  std::string text = ReadText(path);
  EXPECT_EQ(text.rfind("<XML3D>\n<skeleton>\n\t<bones>\n\t\t<bone id=\"0\" name=\"Hips\">\n", 0), 0u);
  EXPECT_NE(text.find("\t\t<bone id=\"1\" name=\"Spine\">\n\t\t\t<position x=\"0.0000\" y=\"2.0000\" z=\"0.0000\" />\n"
                      "\t\t\t<rotation angle=\"0\">\n\t\t\t\t<axis x=\"1\" y=\"0\" z=\"0\" />\n\t\t\t</rotate>\n"),
            std::string::npos);
  EXPECT_NE(text.find("\t\t<boneparent bone=\"Spine\" parent=\"Hips\" />\n"), std::string::npos);
  EXPECT_NE(text.find("<animation name=\"ANIM\" length=\"1024\" >"), std::string::npos);
  EXPECT_EQ(Count(text, "<keyframe key="), 2048);
  EXPECT_NE(text.find("<keyframe key=\"1023\">"), std::string::npos);
  EXPECT_EQ(text.find("<keyframe key=\"1024\">"), std::string::npos);
  EXPECT_NE(text.find("\n                            <quaternion x=\"0.0000\" y=\"0.0000\" z=\"0.0000\" w=\"1.0000\" />\n"),
            std::string::npos);

  {
    StartRange range(10, 20);
    ASSERT_EQ(WRITESKELETON_XML(path.c_str(), &t.tree), 1);
  }
  text = ReadText(path);
  EXPECT_NE(text.find("length=\"10\""), std::string::npos);
  EXPECT_EQ(Count(text, "<keyframe key="), 20);
  EXPECT_EQ(text.find("<keyframe key=\"10\">"), std::string::npos);
  EXPECT_NE(text.find("<keyframe key=\"0\">\n                            <translate x=\"5.0000\" y=\"0.0000\""),
            std::string::npos);
  EXPECT_EQ(text.find("x=\"7.0000\""), std::string::npos);
  EXPECT_NE(text.find("<keyframe key=\"2\">\n                            <translate x=\"0.0000\" y=\"0.0000\" "
                      "z=\"0.0000\" />\n                            <quaternion x=\"0.5000\" y=\"-0.5000\" "
                      "z=\"0.5000\" w=\"0.5000\" />"),
            std::string::npos);
  const std::string tail = "\t\t\t\t</track>\n\t\t\t</tracks>\n\t\t</animation>\n\t</animations>\n</skeleton>\n</XML3D>\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(XmlSkeleton, WritersFailCleanly) {
  TempDir dir;
  InfoMessages shown;
  OwnedTree t;
  t.Add("Hips", -1, 0, 1, 0);
  const std::string xml = dir.File("none/tree.xml"), anim = dir.File("none/walk.dataanim");
  EXPECT_EQ(WRITESKELETON_XML(xml.c_str(), &t.tree), 0);
  EXPECT_EQ(WRITESKELETON_DATAANIM(anim.c_str(), &t.tree), 0);
  EXPECT_EQ(shown.texts(), (std::vector<std::string>(2, "Problem accessing file.")));
  EXPECT_EQ(WRITESKELETON_XML(dir.File("a.xml").c_str(), nullptr), 0);
  EXPECT_EQ(WRITESKELETON_DATAANIM(dir.File("a.dataanim").c_str(), nullptr), 0);
  EXPECT_TRUE(dir.Files().empty());
}

// --- XML skeleton reader into a new tree ------------------------------------

const std::string kWalker =
    Skeleton(Bone(0, "Hips", 0, 1, 0) + Bone(1, "Spine", 0, 2, 0) + Bone(2, "Head", 0, 1, 0),
             Parent("Spine", "Hips") + Parent("Head", "Spine"), Track("Spine", 3, 2, 0.5f));

TEST(XmlSkeleton, ReadsBonesHierarchyAndTracks) {
  CTree* tree = ReadXml(kWalker);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->NbEntries(), 3);
  CNode* table[TREE_MAX_IDS];
  tree->Bones(table);
  EXPECT_EQ(tree->Root, table[0]);
  EXPECT_STREQ(table[0]->Name, "node0");
  EXPECT_STREQ(table[1]->Name, "node1");
  EXPECT_EQ(table[2]->Prev, table[1]);
  ExpectVector(table[0]->Pivot, 0, 1, 0);
  ExpectVector(table[1]->Pivot, 0, 3, 0);
  ExpectVector(table[2]->Pivot, 0, 4, 0);
  ExpectVector(table[1]->KeyTranslate[2], 4, 0, 0);
  ExpectQuaternion(table[1]->KeyQuaternion[2], 1, 1, 0, 0);
  ExpectQuaternion(table[1]->KeyQuaternion[3], 1, 0, 0, 0);
  EXPECT_GE(tree->MatrixCount, 3);

  // Written back under the names the nodes took, and read again alike.
  TempDir dir;
  const std::string path = dir.File("back.xml");
  ASSERT_EQ(WRITESKELETON_XML(path.c_str(), tree), 1);
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("<boneparent bone=\"node1\" parent=\"node0\" />"), std::string::npos);
  CTree* again = LOADSKELETON_XML(path.c_str());
  ASSERT_NE(again, nullptr);
  CNode* table2[TREE_MAX_IDS];
  ASSERT_EQ(again->Bones(table2), 3);
  for (int k = 0; k < 3; ++k) ExpectVector(table2[k]->Pivot, table[k]->Pivot.x, table[k]->Pivot.y, table[k]->Pivot.z);
  ExpectVector(table2[1]->KeyTranslate[2], 4, 0, 0);
  ExpectQuaternion(table2[1]->KeyQuaternion[2], 1, 1, 0, 0);
  DeleteTree(tree);
  DeleteTree(again);
}

TEST(XmlSkeleton, AxisAnglesTurnPivotsAndKeys) {
  // The root turned a quarter about z carries its children's pivots with it;
  // a key given by angle and axis becomes that rotation.
  const std::string turn = "      <rotation angle=\"1.5707963\">\n        <axis x=\"0\" y=\"0\" z=\"2\" />\n      </rotate>\n";
  const std::string track =
      "      <track bone=\"B\" >\n        <keyframes>\n          <rotate angle=\"3.14159265\">\n"
      "          <axis x=\"0\" y=\"1\" z=\"0\" />\n        </keyframes>\n      </track>\n";
  CTree* tree = ReadXml(Skeleton(Bone(0, "A", 0, 0, 0, turn) + Bone(1, "B", 1, 0, 0), Parent("B", "A"), track));
  ASSERT_NE(tree, nullptr);
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(tree->Bones(table), 2);
  CVector x{1, 0, 0};
  CMatrix r;
  r.Id();
  r.RotationAngleVecteur(CVector{0, 0, 1}, 1.5707963f);
  const CVector turned = x * r;
  ExpectVector(table[1]->Pivot, turned.x, turned.y, turned.z);
  EXPECT_NEAR(fabsf(turned.y), 1, 1e-4);
  ExpectQuaternion(table[1]->KeyQuaternion[0], 0, 0, 1, 0);
  DeleteTree(tree);
}

TEST(XmlSkeleton, NoTreeWithoutAFirstBoneWithChildren) {
  const struct {
    const char* name;
    std::string text;
  } rows[] = {
      {"empty", ""},
      {"no bones", "<XML3D>\n<skeleton>\n</skeleton>\n</XML3D>\n"},
      {"first bone a leaf", Skeleton(Bone(0, "Finger", 0, 0, 0) + Bone(1, "Hand", 0, 1, 0) + Bone(2, "Arm", 0, 1, 0),
                                     Parent("Finger", "Hand") + Parent("Hand", "Arm"), "")},
      {"no hierarchy", Skeleton(Bone(0, "A", 0, 0, 0) + Bone(1, "B", 0, 1, 0), "", "")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ReadXml(row.text), nullptr);
  }
  InfoMessages shown;
  TempDir dir;
  EXPECT_EQ(LOADSKELETON_XML(dir.File("missing.xml").c_str()), nullptr);
  EXPECT_TRUE(shown.texts().empty());
}

TEST(XmlSkeleton, OnlyTheFirstSixteenChildrenTakeAbsolutePivots) {
  std::string bones = Bone(0, "Root", 0, 5, 0), hierarchy;
  char name[16];
  for (int k = 1; k <= 18; ++k) {
    snprintf(name, sizeof name, "C%d", k);
    bones += Bone(k, name, 1, 0, 0);
    hierarchy += Parent(name, "Root");
  }
  CTree* tree = ReadXml(Skeleton(bones, hierarchy, ""));
  ASSERT_NE(tree, nullptr);
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(tree->Bones(table), 19);
  for (int k = 1; k <= 18; ++k) {
    SCOPED_TRACE(k);
    ExpectVector(table[k]->Pivot, 1, k <= 16 ? 5 : 0, 0);
  }
  DeleteTree(tree);
}

TEST(XmlSkeleton, DamagedTreesStaySound) {
  // More bones than the old tables, a parent cycle, a parent line naming no
  // bone, a second root (dropped with its bones) and a track past 1,024 keys.
  std::string bones, hierarchy;
  char name[16], parent[16];
  for (int k = 0; k < 100; ++k) {
    snprintf(name, sizeof name, "B%d", k);
    bones += Bone(k, name, 0, 1, 0);
    if (k > 0 && k < 99) {
      snprintf(parent, sizeof parent, "B%d", k - 1);
      hierarchy += Parent(name, parent);
    }
  }
  hierarchy += Parent("B0", "B50") + Parent("B3", "B3") + Parent("B7", "Nobody") + Parent("Nobody", "B7");
  CTree* tree = ReadXml(Skeleton(bones, hierarchy, Track("B98", 1030) + Track("B99", 1030)));
  ASSERT_NE(tree, nullptr);
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(tree->Bones(table), 99);
  EXPECT_EQ(table[0]->Prev, nullptr);
  EXPECT_EQ(table[3]->Prev, table[2]);
  ExpectVector(table[98]->Pivot, 0, 99, 0);
  ExpectVector(table[98]->KeyTranslate[1023], 1023, 0, 0);
  EXPECT_STREQ(table[98]->Name, "node98");
  DeleteTree(tree);
}

// --- XML skeletons linked by mesh files --------------------------------------

CTree* ReadLinked(const std::string& text, BASIC3D_Mesh* mesh) {
  return LOAD_SKELETON_XML_Memory(reinterpret_cast<const unsigned char*>(text.data()), text.size(), mesh);
}

TEST(XmlSkeletonMeshLink, DiffersFromTheTreeReader) {
  // The first bone a leaf: a tree all the same. Translate lines are not read
  // and a track's reset keeps the translations; its rotations are reset.
  const std::string leafFirst = Skeleton(Bone(0, "Finger", 0, 1, 0) + Bone(1, "Hand", 0, 2, 0), Parent("Finger", "Hand"),
                                         Track("Finger", 2, 5, 1));
  EXPECT_EQ(ReadXml(leafFirst), nullptr);
  BASIC3D_Mesh mesh;
  CTree* tree = ReadLinked(leafFirst, &mesh);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(mesh.tree, tree);
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(tree->Bones(table), 2);
  EXPECT_EQ(tree->Root, table[1]);
  EXPECT_EQ(table[0]->Prev, table[1]);
  ExpectVector(table[0]->Pivot, 0, 3, 0);
  ExpectVector(table[0]->KeyTranslate[1], 0, 0, 0);
  ExpectQuaternion(table[0]->KeyQuaternion[1], 1, 1, 0, 0);
  DeleteTree(tree);

  // Names resolve to the last bone that has them and the root is the last bone
  // without parent: B (id 2) hangs under R (id 1), the root; bone 0 is cut off
  // and dropped, and the mesh's bone slots (four times the id) follow.
  const std::string twice = Skeleton(Bone(0, "B", 0, 0, 0) + Bone(1, "R", 0, 1, 0) + Bone(2, "B", 0, 2, 0),
                                     Parent("B", "R"), Track("B", 2, 1, 1));
  EXPECT_EQ(ReadXml(twice), nullptr);
  mesh.object = new CObject3D;
  mesh.object->Init(2, 0);
  const unsigned short slots[4] = {0, 4, 8, 0xFFFF};
  for (int i = 0; i < 2; ++i) {
    SetBoneIndices(mesh.object->Vertices[i], slots);
    for (int k = 0; k < 4; ++k) SetBoneWeight(mesh.object->Vertices[i], k, 0.25f);
  }
  tree = ReadLinked(twice, &mesh);
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->Bones(table), 2);
  EXPECT_EQ(tree->Root, table[0]);
  EXPECT_EQ(table[1]->Prev, table[0]);
  EXPECT_STREQ(table[1]->Name, "node1");
  ExpectVector(table[1]->Pivot, 0, 3, 0);
  ExpectQuaternion(table[1]->KeyQuaternion[1], 1, 1, 0, 0);
  const unsigned short moved[4] = {0, 0, 4, 0xFFFF};
  const float weights[4] = {0, 0.25f, 0.25f, 0.25f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(BoneIndex(mesh.object->Vertices[1], k), moved[k]) << k;
    EXPECT_FLOAT_EQ(BoneWeight(mesh.object->Vertices[1], k), weights[k]) << k;
  }
  DeleteTree(tree);
}

TEST(XmlSkeletonMeshLink, DamagedFilesStaySound) {
  // More bones than the old tables, a parent cycle, a track past 1,024 keys.
  std::string bones, hierarchy;
  char name[16], parent[16];
  for (int k = 0; k < 100; ++k) {
    snprintf(name, sizeof name, "B%d", k);
    bones += Bone(k, name, 0, 1, 0);
    if (k) {
      snprintf(parent, sizeof parent, "B%d", k - 1);
      hierarchy += Parent(name, parent);
    }
  }
  hierarchy += Parent("B0", "B99") + Parent("B5", "B5");
  BASIC3D_Mesh mesh;
  CTree* tree = ReadLinked(Skeleton(bones, hierarchy, Track("B99", 1030, 1, 1)), &mesh);
  ASSERT_NE(tree, nullptr);
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(tree->Bones(table), 100);
  EXPECT_EQ(tree->Root, table[0]);
  EXPECT_EQ(table[0]->Prev, nullptr);
  EXPECT_EQ(table[5]->Prev, table[4]);
  ExpectVector(table[99]->Pivot, 0, 100, 0);
  ExpectQuaternion(table[99]->KeyQuaternion[1023], 1, 1023, 0, 0);
  DeleteTree(tree);

  // A bone left open and listed again in a second bones section leaves its
  // parent for good: both readers drop it with the stray bones.
  const std::string again =
      "<XML3D>\n<skeleton>\n<bones>\n" + Bone(0, "A", 0, 1, 0) + Bone(1, "D", 0, 1, 0) +
      "<bone id=\"2\" name=\"B\">\n</bones>\n<bonehierarchy>\n" + Parent("D", "A") + Parent("B", "A") +
      "</bonehierarchy>\n<bones>\n<bone id=\"2\" name=\"B\">\n<position x=\"0\" y=\"5\" z=\"0\" />\n</bone>\n"
      "</bones>\n</skeleton>\n</XML3D>\n";
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked);
    tree = linked ? ReadLinked(again, &mesh) : ReadXml(again);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->Bones(table), 2);
    EXPECT_EQ(table[0]->NbChilds, 1);
    EXPECT_EQ(table[1]->Prev, table[0]);
    ExpectVector(table[1]->Pivot, 0, 2, 0);
    if (!linked) DeleteTree(tree);
  }

  // No bones or no file: no tree, and the mesh loses the one it pointed at.
  for (const std::string& text : {std::string(), std::string("<XML3D>\n<skeleton>\n</skeleton>\n</XML3D>\n")}) {
    mesh.tree = tree;
    EXPECT_EQ(ReadLinked(text, &mesh), nullptr);
    EXPECT_EQ(mesh.tree, nullptr);
  }
  TempDir dir;
  mesh.tree = tree;
  EXPECT_EQ(LOAD_SKELETON_XML((dir.path + "/").c_str(), "none.skeleton", &mesh), nullptr);
  EXPECT_EQ(mesh.tree, nullptr);
  DeleteTree(tree);
}

TEST(XmlSkeletonMeshLink, WriterLayoutAndFailures) {
  TempDir dir;
  const std::string folder = dir.path + "/";
  OwnedTree t;
  t.Add("Hips", -1, 0, 1, 0);
  t.Add("Spine", 0, 0, 3, 0)->KeyTranslate[2].Init(4, 5, 6);
  BASIC3D_Mesh mesh;
  mesh.tree = &t.tree;
  StartRange range(10, 20);  // the editor's range does not apply
  ASSERT_EQ(WriteSkeleton_XML(folder.c_str(), "arm", &mesh), 1);
  const std::string text = ReadText(folder + "arm.skeleton.xml");
  EXPECT_NE(text.find("\t\t<bone id=\"1\" name=\"node1\">\n"
                      "\t\t\t<position x=\"0.0000\" y=\"2.0000\" z=\"0.0000\" />\n"),
            std::string::npos);
  EXPECT_NE(text.find("\t\t<boneparent bone=\"node1\" parent=\"node0\" />\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t\t<track bone=\"node1\" >\n"), std::string::npos);
  EXPECT_NE(text.find("length=\"1024\""), std::string::npos);
  EXPECT_EQ(Count(text, "<keyframe key="), 2048);
  EXPECT_EQ(Count(text, "\n\t\t\t\t\t\t\t<translate x=\"0\" y=\"0\" z=\"0\" />\n"), 2048);
  const std::string identity = "\n                         <quaternion x=\"0.0000\" y=\"0.0000\" z=\"0.0000\" w=\"1.0000\" />\n";
  EXPECT_EQ(Count(text, identity), 2048);
  EXPECT_EQ(text.find("Hips"), std::string::npos);

  InfoMessages shown;
  EXPECT_EQ(WriteSkeleton_XML((folder + "none/").c_str(), "arm", &mesh), 0);
  mesh.tree = nullptr;
  EXPECT_EQ(WriteSkeleton_XML(folder.c_str(), "bare", &mesh), 0);
  EXPECT_EQ(WriteSkeleton_XML(folder.c_str(), "bare", nullptr), 0);
  EXPECT_TRUE(shown.texts().empty());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"arm.skeleton.xml"});
}

// --- XML tracks into an existing tree -------------------------------------

TEST(XmlSkeletonAnimation, TracksFillKeysFromTheFirstKey) {
  OwnedTree t;
  t.Add("A", -1, 0, 0, 0);
  t.Add("B", 0, 0, 2, 0);
  t.bones[1]->KeyQuaternion[4].Init(0, 0, 0, 1);
  // The file's bones span a height of 4, the tree's 2: translations halve.
  const std::string bones = Bone(0, "A", 0, 0, 0) + Bone(1, "B", 0, 4, 0);
  const std::string text = Skeleton(bones, "", Track("A", 10, 2, 0.25f) + Track("Ghost", 3) + Track("B", 6, 4, 0.5f));
  ASSERT_EQ(ReadXmlAnim(text, &t.tree, 5), 1);
  CNode *a = t.bones[0], *b = t.bones[1];
  for (int j = 0; j < 10; ++j) {
    SCOPED_TRACE(j);
    ExpectVector(a->KeyTranslate[5 + j], j, 0, 0);
    ExpectQuaternion(a->KeyQuaternion[5 + j], 1, j * 0.25f, 0, 0);
    // The shorter track takes the rest of the first one's keys.
    ExpectVector(b->KeyTranslate[5 + j], j < 6 ? 2 * j : j, 0, 0);
    ExpectQuaternion(b->KeyQuaternion[5 + j], 1, (j < 6 ? 0.5f : 0.25f) * j, 0, 0);
  }
  ExpectQuaternion(b->KeyQuaternion[4], 0, 0, 0, 1);
  ExpectQuaternion(a->KeyQuaternion[15], 1, 0, 0, 0);
  ExpectVector(b->Pivot, 0, 2, 0);

  // No bones section (or bones at one height): translations as read.
  const std::string flat = Skeleton(Bone(0, "A", 0, 3, 0) + Bone(1, "B", 0, 3, 0), "", Track("A", 2, 3));
  for (const std::string& file : {flat, Skeleton("", "", Track("A", 2, 3))}) {
    ASSERT_EQ(ReadXmlAnim(file, &t.tree, 0), 1);
    ExpectVector(a->KeyTranslate[1], 3, 0, 0);
  }
  // Keys past the last are dropped.
  ASSERT_EQ(ReadXmlAnim(Skeleton("", "", Track("A", 10, 1)), &t.tree, 1020), 1);
  ExpectVector(a->KeyTranslate[1023], 3, 0, 0);
}

TEST(XmlSkeletonAnimation, ResamplingModes) {
  OwnedTree t;
  t.Add("A", -1, 0, 0, 0);
  const std::string text = Skeleton("", "", Track("A", 17, 1));
  {
    StartRange range(-8, 1024);
    ASSERT_EQ(ReadXmlAnim(text, &t.tree, 100), 1);
  }
  for (int v = 0; v < 8; ++v) ExpectVector(t.bones[0]->KeyTranslate[100 + v], 2 * v, 0, 0);
  ExpectVector(t.bones[0]->KeyTranslate[108], 0, 0, 0);
  {
    StartRange range(-4, 1024);
    ASSERT_EQ(ReadXmlAnim(text, &t.tree, 200), 1);
  }
  ExpectVector(t.bones[0]->KeyTranslate[201], 0, 0, 0);
}

TEST(XmlSkeletonAnimation, MissingFileChangesNothing) {
  InfoMessages shown;
  TempDir dir;
  OwnedTree t;
  t.Add("A", -1, 0, 0, 0)->KeyTranslate[3].Init(1, 2, 3);
  EXPECT_EQ(LOADSKELETON_XML_ANIMONLY(dir.File("none.xanm").c_str(), &t.tree, 3), 0);
  EXPECT_EQ(LOADSKELETON_DATAANIM_ANIMONLY(dir.File("none.dataanim").c_str(), &t.tree, 3, 1), 0);
  EXPECT_EQ(shown.texts(), (std::vector<std::string>(2, "Problem accessing file.")));
  ExpectVector(t.bones[0]->KeyTranslate[3], 1, 2, 3);
}

// --- DATAANIM ---------------------------------------------------------------

TEST(DataAnim, WriterLayout) {
  TempDir dir;
  OwnedTree t;
  t.Add("Hips", -1, 0, 1, 0);
  CNode* spine = t.Add("Spine", 0, 0, 2, 0);
  t.Add("AVeryLongBoneNameOfFortyCharactersXXXXX", 1, 0, 2, 0);
  spine->KeyTranslate[5].Init(1, 2, 3);
  spine->KeyEuler[5].Init(0, 90, 0);
  spine->KeyQuaternion[5].Init(0.70710678f, 0.70710678f, 0, 0);
  const std::string path = dir.File("walk.dataanim");
  ASSERT_EQ(WRITESKELETON_DATAANIM(path.c_str(), &t.tree), 1);
  const std::string s = ReadText(path);
  ASSERT_EQ(s.size(), 86156u);
  int n, k;
  memcpy(&n, s.data(), 4);
  memcpy(&k, s.data() + 4, 4);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(k, 1024);
  EXPECT_EQ(s.substr(8, 32), std::string("Hips") + std::string(28, '\0'));
  EXPECT_EQ(s.substr(8 + 88, 32), "AVeryLongBoneNameOfFortyCharacte");
  for (int b = 0; b < 2; ++b) {
    EXPECT_FLOAT_EQ(FloatAt(s, 8 + 44 * b + 32), 0);
    EXPECT_FLOAT_EQ(FloatAt(s, 8 + 44 * b + 36), 1);
    EXPECT_FLOAT_EQ(FloatAt(s, 8 + 44 * b + 40), 0);
  }
  const size_t key5 = 8 + 3 * 44 + (1024 + 5) * 28;
  const float expected[7] = {1, 2, 3, 0.5f, -0.5f, 0.5f, 0.5f};
  for (int f = 0; f < 7; ++f) EXPECT_NEAR(FloatAt(s, key5 + 4 * f), expected[f], 1e-5) << f;
  EXPECT_FLOAT_EQ(FloatAt(s, key5 + 28 + 24), 1);

  StartRange range(-8, 20);  // the range kept within the keys
  ASSERT_EQ(WRITESKELETON_DATAANIM(path.c_str(), &t.tree), 1);
  EXPECT_EQ(ReadText(path).size(), 8u + 3 * 44 + 3 * 20 * 28);
}

TEST(DataAnim, ReadsKeysFromTheFirstKey) {
  OwnedTree t;
  t.Add("Hips", -1, 0, 1, 0);
  CNode* spine = t.Add("Spine", 0, 0, 2, 0);
  spine->KeyTranslate[99].Init(9, 9, 9);
  spine->KeyTranslate[130].Init(8, 8, 8);
  AnimFile f;
  f.Int(2), f.Int(30);
  f.BoneRecord("Ghost", 0, 1, 0);
  f.BoneRecord("Spine", 0, 1, 0);
  for (int j = 0; j < 30; ++j) f.Key(100, 100, 100, 0, 0, 0, 1);
  for (int j = 0; j < 30; ++j) f.Key(j, 2 * j, 3 * j, 0, 0, 0.70710678f, 0.70710678f);
  START_XML_SKELETION_ANIM = 0;
  ASSERT_EQ(ReadAnim(f.b, &t.tree, 100), 1);
  for (int j = 0; j < 30; ++j) {
    SCOPED_TRACE(j);
    ExpectVector(spine->KeyTranslate[100 + j], j, 2 * j, 3 * j);
    ExpectQuaternion(spine->KeyQuaternion[100 + j], 0.70710678f, 0, 0, 0.70710678f);
  }
  ExpectVector(spine->KeyTranslate[99], 9, 9, 9);
  ExpectVector(spine->KeyTranslate[130], 8, 8, 8);
  ExpectQuaternion(spine->Quaternion, 0.70710678f, 0, 0, 0.70710678f);  // the pose of key 100
  ExpectQuaternion(t.bones[0]->KeyQuaternion[100], 1, 0, 0, 0);

  // Keys past the last are dropped.
  ASSERT_EQ(ReadAnim(f.b, &t.tree, 1000), 1);
  ExpectVector(spine->KeyTranslate[1023], 23, 46, 69);

  // Resampling over 16 keys from 33: file keys 0, 2, ... 30; the mode is spent.
  AnimFile g;
  g.Int(1), g.Int(33);
  g.BoneRecord("Spine", 0, 1, 0);
  for (int j = 0; j < 33; ++j) g.Key(j, 0, 0, 0, 0, 0, 1);
  START_XML_SKELETION_ANIM = -16;
  ASSERT_EQ(ReadAnim(g.b, &t.tree, 300), 1);
  EXPECT_EQ(START_XML_SKELETION_ANIM, 0);
  for (int v = 0; v < 16; ++v) ExpectVector(spine->KeyTranslate[300 + v], 2 * v, 0, 0);
  ExpectVector(spine->KeyTranslate[316], 0, 0, 0);
}

TEST(DataAnim, NamesMatchWithinTheirThirtyTwoBytes) {
  OwnedTree t;
  t.Add("Root", -1, 0, 0, 0);
  CNode* longName = t.Add("AVeryLongBoneNameOfFortyCharactersXXXXX", 0, 0, 1, 0);
  CNode* spineX = t.Add("SpineX", 0, 0, 1, 0);
  AnimFile f;
  f.Int(2), f.Int(1);
  f.BoneRecord("AVeryLongBoneNameOfFortyCharactersXXXXX", 0, 1, 0);
  f.BoneRecord("Spine", 0, 1, 0);
  f.Key(4, 0, 0, 0, 0, 0, 1);
  f.Key(5, 0, 0, 0, 0, 0, 1);
  ASSERT_EQ(ReadAnim(f.b, &t.tree, 0), 1);
  ExpectVector(longName->KeyTranslate[0], 4, 0, 0);
  ExpectVector(spineX->KeyTranslate[0], 0, 0, 0);
}

TEST(DataAnim, TranslationFactors) {
  // Feet 0.2 apart under a head at 4: width tripled to 0.6 below a quarter of
  // the height. The file spans 2 across and 2 up.
  const struct {
    const char* name;
    float footX, headY, fileHeadY;
    bool head;
    float h, v;
  } rows[] = {
      {"narrow tree", 0.1f, 4, 2, true, 0.3f, 4.0f / 3 / 2},
      {"wide tree", 1, 4, 2, true, 1, 4.0f / 3 / 2},
      {"no head", 0.1f, 4, 2, false, 1, 1},
      {"flat file", 0.1f, 4, 0, true, 0.3f, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OwnedTree t;
    t.Add("Hips", -1, 0, 1, 0);
    t.Add("L_foot", 0, -row.footX, 0, 0);
    t.Add("R_foot", 0, row.footX, 0, 0);
    t.Add(row.head ? "head" : "neck", 0, 0, row.headY, 0);
    AnimFile f;
    f.Int(3), f.Int(1);
    f.BoneRecord("L_foot", -1, 0, 0);
    f.BoneRecord("R_foot", 1, 0, 0);
    f.BoneRecord("Hips", 0, row.fileHeadY, 0);
    for (int b = 0; b < 3; ++b) f.Key(1, 1, 1, 0, 0, 0, 1);
    ASSERT_EQ(ReadAnim(f.b, &t.tree, 0), 1);
    ExpectVector(t.bones[0]->KeyTranslate[0], row.h, row.v, row.h);
  }
}

TEST(DataAnim, AlignmentTurnsShouldersAndHips) {
  const float c = 0.70710678f;
  for (int align : {0, 1}) {
    SCOPED_TRACE(align);
    OwnedTree t;
    t.Add("Hips", -1, 0, 1, 0);
    CNode* ls = t.Add("L_shoulder", 0, 1, 2, 0);
    t.Add("L_arm", 1, 2, 2, 0);  // along +x
    CNode* rs = t.Add("R_shoulder", 0, -1, 2, 0);
    t.Add("R_arm", 3, -2, 2, 0);  // along -x
    CNode* lh = t.Add("L_hip", 0, 1, 1, 0);
    t.Add("L_leg", 5, 2, 1, 0);  // along +x
    rs->Quaternion.Init(0, 1, 0, 0);
    AnimFile f;
    f.Int(6), f.Int(1);
    f.BoneRecord("L_arm", 0, -3, 0);  // down: a quarter turn
    f.BoneRecord("R_arm", -2, 0, 0);  // already along: no turn
    f.BoneRecord("L_leg", 0, -1, 0);
    f.BoneRecord("L_shoulder", 1, 1, 0);
    f.BoneRecord("R_shoulder", -1, 1, 0);
    f.BoneRecord("L_hip", 1, 0, 0);
    for (int b = 0; b < 3; ++b) f.Key(0, 0, 0, 0, 0, 0, 1);
    f.Key(0, 0, 0, c, 0, 0, c);
    f.Key(0, 0, 0, 0, 0, 0, 1);
    f.Key(0, 0, 0, 0, 0, 0, 1);
    ASSERT_EQ(ReadAnim(f.b, &t.tree, 0, align), 1);
    // Keys turn with the bone: Q x R, R a quarter turn about -z (x onto -y)
    // for the shoulder and the opposite for the hip.
    CQuaternion q, r;
    q.Init(c, c, 0, 0);
    r.Init(c, 0, 0, -c);
    const CQuaternion e = align ? HamiltonProduct(q, r) : q;
    ExpectQuaternion(ls->KeyQuaternion[0], e.s, e.x, e.y, e.z);
    ExpectQuaternion(rs->KeyQuaternion[0], 1, 0, 0, 0);
    ExpectQuaternion(lh->KeyQuaternion[0], align ? c : 1, 0, 0, align ? c : 0);
  }
}

TEST(DataAnim, RoundTripThroughTheWriter) {
  TempDir dir;
  OwnedTree t;
  t.Add("Hips", -1, 0, 1, 0);
  CNode* spine = t.Add("Spine", 0, 0, 2, 0);
  for (int k = 0; k < NODE_KEYS; ++k) {
    spine->KeyTranslate[k].Init(k * 0.01f, 1, -k * 0.02f);
    spine->KeyEuler[k].Init(k * 0.3f, 10, 0);
  }
  const std::string path = dir.File("a.dataanim");
  ASSERT_EQ(WRITESKELETON_DATAANIM(path.c_str(), &t.tree), 1);
  std::vector<CQuaternion> want(NODE_KEYS);
  for (int k = 0; k < NODE_KEYS; ++k) want[k] = SkeletonKeyRotation(spine, k);
  ASSERT_EQ(LOADSKELETON_DATAANIM_ANIMONLY(path.c_str(), &t.tree, 0, 0), 1);
  for (int k : {0, 1, 500, 1023}) {
    SCOPED_TRACE(k);
    ExpectVector(spine->KeyTranslate[k], k * 0.01f, 1, -k * 0.02f);
    ExpectVector(spine->KeyEuler[k], 0, 0, 0);
    ExpectQuaternion(spine->KeyQuaternion[k], want[k].s, want[k].x, want[k].y, want[k].z);
  }
}

TEST(DataAnim, ShortOrDamagedFilesChangeNoKey) {
  AnimFile full;
  full.Int(1), full.Int(2);
  full.BoneRecord("Spine", 0, 1, 0);
  full.Key(1, 1, 1, 0, 0, 0, 1);
  full.Key(2, 2, 2, 0, 0, 0, 1);
  const Bytes cut(full.b.begin(), full.b.end() - 1);
  const Bytes header(full.b.begin(), full.b.begin() + 8);
  const Bytes four(full.b.begin(), full.b.begin() + 4);
  AnimFile huge, negative, product;
  huge.Int(0x7FFFFFFF), huge.Int(0x7FFFFFFF);
  negative.Int(-1), negative.Int(2);
  product.Int(1), product.Int(0x7FFFFFFF);
  product.BoneRecord("Spine", 0, 1, 0);
  const struct {
    const char* name;
    Bytes bytes;
  } rows[] = {{"empty", {}},          {"four bytes", four},         {"header only", header},
              {"one byte short", cut}, {"huge counts", huge.b},      {"negative count", negative.b},
              {"keys beyond", product.b}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    InfoMessages shown;
    OwnedTree t;
    t.Add("Hips", -1, 0, 1, 0);
    CNode* spine = t.Add("Spine", 0, 0, 2, 0);
    spine->Quaternion.Init(0, 1, 0, 0);
    spine->KeyTranslate[0].Init(7, 7, 7);
    EXPECT_EQ(ReadAnim(row.bytes, &t.tree, 0), 0);
    EXPECT_EQ(shown.texts(), std::vector<std::string>{"Problem accessing file."});
    ExpectVector(spine->KeyTranslate[0], 7, 7, 7);
    ExpectQuaternion(spine->Quaternion, 0, 1, 0, 0);
  }
}

// --- Hostile files in a limited child ----------------------------------------

TEST(SkeletonsHostile, SmallFilesStayWithinBudget) {
  constexpr long long kMiB = 1 << 20;
  AnimFile counts;
  counts.Int(0x7FFFFFFF), counts.Int(0x7FFFFFFF);
  counts.BoneRecord("Spine", 0, 1, 0);
  std::string keys = "<animations><tracks><track bone=\"Spine\"><keyframes>\n";
  while (keys.size() < 180) keys += "<axis x=\"1\"/>\n";
  const std::string bones = "<bones>\n<bone id=\"9\" name=\"a\">\n</bone>\n<bone name=\"b\">\n</bone>\n</bones>\n";
  const struct {
    const char* name;
    Bytes bytes;
    int reader;
  } rows[] = {
      {"DataAnimCounts", counts.b, 0},
      {"XmlEndlessTrack", Bytes(keys.begin(), keys.end()), 1},
      {"XmlBones", Bytes(bones.begin(), bones.end()), 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_LT(row.bytes.size(), 200u);
    const ChildOutcome out = RunLimited([&row] {
      OwnedTree t;
      t.Add("Hips", -1, 0, 1, 0);
      t.Add("Spine", 0, 0, 2, 0);
      if (row.reader == 0) return ReadAnim(row.bytes, &t.tree, 0) == 0;
      const std::string text(row.bytes.begin(), row.bytes.end());
      if (row.reader == 1) return ReadXmlAnim(text, &t.tree, 0) == 1;
      CTree* tree = ReadXml(text);
      DeleteTree(tree);
      return true;
    });
    printf("%s: %s\n", row.name, out.Describe().c_str());
    EXPECT_TRUE(out.Good()) << row.name;
    EXPECT_LE(out.PeakAboveBase(), 64 * kMiB) << row.name;
  }
}

}  // namespace skeletons_files
