// glTF skins and animations: documents written by python (keys computed there
// from glTF's interpolation rules), assimp's glTF 2 export of a skinned
// cylinder, and small in-memory documents for the frame allocation, scene mode,
// the oversized-skin report with its tree reduction, and hostile counts.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/gltf.h"
#include "formats/import.h"
#include "foundation/hostwindows.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

using SkinBytes = std::vector<unsigned char>;

// The model's meshes, with their trees released at the end.
struct SkinModel {
  BASIC3D model;
  ~SkinModel() { ReleaseImportTrees(&model); }
  BASIC3D_Mesh* Mesh(int key) { return model.meshes.Find(key); }
};

std::string SkinTempDir() {
  char tmpl[] = "/tmp/gltfskin_testXXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

// Copies fixture files into a fresh folder and loads the first one.
bool SkinLoadFixtures(const std::vector<std::string>& files, SkinModel* m) {
  const std::string dir = SkinTempDir();
  if (dir.empty()) return false;
  for (const std::string& f : files) {
    const SkinBytes b = ReadFixture("formats/gltf/" + f);
    if (b.empty()) {
      ADD_FAILURE() << "missing fixture formats/gltf/" << f << " (run make_skinned.py or make_assimp_skin.py there)";
      return false;
    }
    std::ofstream(dir + "/" + f, std::ios::binary).write((const char*)b.data(), (std::streamsize)b.size());
  }
  GltfWriteWhiteTexture = false;
  const int status = GLTF_Load((dir + "/" + files[0]).c_str(), &m->model);
  GltfWriteWhiteTexture = true;
  for (const std::string& f : files) unlink((dir + "/" + f).c_str());
  rmdir(dir.c_str());
  return status == 0;
}

std::vector<CNode*> SkinBones(CTree* t) {
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int n = t->Bones(table.data());
  table.resize(n);
  return table;
}

void ExpectVector(const CVector& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// Equal rotations (q and -q alike).
float SkinQuatMatch(const CQuaternion& a, float s, float x, float y, float z) {
  return fabsf(a.s * s + a.x * x + a.y * y + a.z * z);
}

CQuaternion SkinQuatZ(float deg) {
  CQuaternion q;
  const float h = deg * 3.14159265f / 360.0f;
  q.Init(cosf(h), 0, 0, sinf(h));
  return q;
}

TEST(GltfSkin, TwoSkinsWithTheirTreesAndTheFixedMesh) {
  SkinModel m;
  POK_INFO_Text[0] = 0;
  ASSERT_TRUE(SkinLoadFixtures({"skins.gltf", "skins.bin"}, &m));
  EXPECT_STREQ(POK_INFO_Text, "");
  ASSERT_EQ(m.model.meshes.Count(), 3);
  struct Row {
    int key;
    const char* name;
    const char* bones[2];
    float pivots[2][3];
  } rows[] = {
      {0, "SKIN(Rig_0)", {"hips", "spine"}, {{0, 1, 0}, {0, 2, 0}}},
      {1, "SKIN(Rig_1)", {"arm", "hand"}, {{5, 0, 0}, {6, 0, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BASIC3D_Mesh* mesh = m.Mesh(r.key);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->object, nullptr);
    EXPECT_STREQ(mesh->name, r.name);
    EXPECT_STREQ(mesh->object->Name, r.name);
    ASSERT_NE(mesh->tree, nullptr);
    EXPECT_EQ(mesh->tree->SceneMode, 0);
    const std::vector<CNode*> bones = SkinBones(mesh->tree);
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(mesh->tree->Root, bones[0]);
    for (int b = 0; b < 2; b++) {
      ASSERT_NE(bones[b], nullptr);
      EXPECT_STREQ(bones[b]->Name, r.bones[b]);
      ExpectVector(bones[b]->Pivot, r.pivots[b][0], r.pivots[b][1], r.pivots[b][2]);
    }
    ASSERT_EQ(bones[0]->NbChilds, 1);
    EXPECT_EQ(bones[0]->Childs[0], bones[1]);
    EXPECT_EQ(bones[1]->Prev, bones[0]);
    // Skinned vertices stay where the file puts them.
    ExpectVector(mesh->object->Vertices[1].Stok, r.key == 0 ? 1.0f : 6.0f, 0, 0);
  }
  // Skin 0 (16-bit joints): weights sorted largest first; joint 5 is past the skin: bone 0.
  // Skin 1 (8-bit joints): joint 200 is past the skin: bone 0.
  struct Vertex {
    int key, vertex;
    unsigned short bone0, bone1;
    float w0, w1;
  } vertices[] = {{0, 0, 1, 0, 0.75f, 0.25f}, {0, 1, 1, 0, 1, 0}, {0, 2, 0, 0, 1, 0},
                  {1, 0, 1, 0, 1, 0},         {1, 1, 0, 0, 1, 0}, {1, 2, 0, 0, 1, 0}};
  for (const Vertex& v : vertices) {
    SCOPED_TRACE(v.key * 10 + v.vertex);
    const CVertex& x = m.Mesh(v.key)->object->Vertices[v.vertex];
    unsigned short b[4];
    GetBoneIndices(x, b);
    EXPECT_EQ(b[0], v.bone0);
    EXPECT_EQ(b[1], v.bone1);
    EXPECT_FLOAT_EQ(BoneWeight(x, 0), v.w0);
    EXPECT_FLOAT_EQ(BoneWeight(x, 1), v.w1);
  }
  BASIC3D_Mesh* fixed = m.Mesh(666);
  ASSERT_NE(fixed, nullptr);
  EXPECT_STREQ(fixed->name, "FIXED");
  EXPECT_EQ(fixed->tree, nullptr);
  EXPECT_EQ(fixed->object->nFaces, 1);
  // Without animations the bones keep their neutral keys.
  const std::vector<CNode*> bones = SkinBones(m.Mesh(0)->tree);
  EXPECT_FLOAT_EQ(bones[1]->KeyQuaternion[0].s, 1.0f);
  ExpectVector(bones[1]->KeyTranslate[0], 0, 0, 0);
}

TEST(GltfSkin, ThreeAnimationsShareTheFramesByLength) {
  SkinModel m;
  ASSERT_TRUE(SkinLoadFixtures({"anims.gltf", "anims.bin"}, &m));
  BASIC3D_Mesh* mesh = m.Mesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->tree, nullptr);
  CNode* root = mesh->tree->Root;
  ASSERT_NE(root, nullptr);
  // 1 s, 2 s and 4 s: 16, 32 and 64 frames starting at frames 0, 16 and 48.
  const float angle[3] = {10, 20, 40};
  const int first[4] = {0, 16, 48, 112};
  for (int a = 0; a < 3; a++)
    for (int k = first[a]; k < first[a + 1]; k++) {
      const CQuaternion q = SkinQuatZ(angle[a]);
      EXPECT_NEAR(SkinQuatMatch(root->KeyQuaternion[k], q.s, q.x, q.y, q.z), 1.0f, 1e-5f) << k;
    }
  EXPECT_FLOAT_EQ(root->KeyQuaternion[112].s, 1.0f);
  EXPECT_FLOAT_EQ(root->KeyQuaternion[112].z, 0.0f);
}

TEST(GltfSkin, ThirtyKeysGiveThirtyFramesSolvedPerJoint) {
  SkinModel m;
  ASSERT_TRUE(SkinLoadFixtures({"keys30.gltf", "keys30.bin"}, &m));
  std::vector<std::vector<float>> expected;
  {
    std::ifstream in(FixturePath("formats/gltf/keys30_expected.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<float> row(8);
      if (sscanf(line.c_str(), "%f %f %f %f %f %f %f %f", &row[0], &row[1], &row[2], &row[3], &row[4], &row[5],
                 &row[6], &row[7]) == 8)
        expected.push_back(row);
    }
  }
  ASSERT_EQ(expected.size(), 30u);
  BASIC3D_Mesh* mesh = m.Mesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->tree, nullptr);
  const std::vector<CNode*> bones = SkinBones(mesh->tree);
  ASSERT_EQ(bones.size(), 2u);
  CNode *root = bones[0], *tip = bones[1];
  for (int k = 0; k < 30; k++) {
    SCOPED_TRACE(k);
    const std::vector<float>& e = expected[k];
    // The tip turns under a root that only moves: its key is its own rotation.
    EXPECT_NEAR(SkinQuatMatch(tip->KeyQuaternion[k], e[1], e[2], e[3], e[4]), 1.0f, 2e-5f);
    EXPECT_NEAR(SkinQuatMatch(root->KeyQuaternion[k], 1, 0, 0, 0), 1.0f, 1e-5f);
    ExpectVector(root->KeyTranslate[k], e[5], e[6], e[7], 1e-4f);
    ExpectVector(tip->KeyTranslate[k], 0, 0, 0, 1e-4f);
  }
  // Frame 30 is past the animation.
  EXPECT_FLOAT_EQ(tip->KeyQuaternion[30].s, 1.0f);
  EXPECT_FLOAT_EQ(tip->KeyQuaternion[30].x, 0.0f);
}

// assimp's glTF 2 export of a skinned cylinder reads with the counts assimp reads.
TEST(GltfSkin, AssimpExportedCylinderCounts) {
  int meshes = 0, vertices = 0, bones = 0;
  std::ifstream(FixturePath("formats/gltf/cylinder_counts.txt")) >> meshes >> vertices >> bones;
  ASSERT_GT(meshes, 0) << "missing cylinder_counts.txt (run make_assimp_skin.py, needs apt-get install assimp-utils)";
  SkinModel m;
  ASSERT_TRUE(SkinLoadFixtures({"cylinder.gltf", "cylinder.bin"}, &m));
  EXPECT_EQ(m.model.meshes.Count(), meshes);
  BASIC3D_Mesh* mesh = m.Mesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->object, nullptr);
  EXPECT_EQ(mesh->object->nVertices, vertices);
  ASSERT_NE(mesh->tree, nullptr);
  EXPECT_EQ((int)SkinBones(mesh->tree).size(), bones);
  EXPECT_STREQ(mesh->name, "SKIN(_0)");
}

// In-memory documents: a buffer of float and integer runs, and the JSON around them.
struct SkinDoc {
  SkinBytes bin;
  std::string views, accessors;
  int nAccessors = 0;

  int Add(const void* data, size_t size, int comp, int count, const char* type) {
    while (bin.size() % 4) bin.push_back(0);
    char v[128], a[160];
    snprintf(v, sizeof v, "%s{\"buffer\":0,\"byteOffset\":%zu,\"byteLength\":%zu}", views.empty() ? "" : ",",
             bin.size(), size);
    bin.insert(bin.end(), (const unsigned char*)data, (const unsigned char*)data + size);
    snprintf(a, sizeof a, "%s{\"bufferView\":%d,\"componentType\":%d,\"count\":%d,\"type\":\"%s\"}",
             accessors.empty() ? "" : ",", nAccessors, comp, count, type);
    views += v;
    accessors += a;
    return nAccessors++;
  }
  int Floats(const std::vector<float>& f, int per, const char* type) {
    return Add(f.data(), f.size() * 4, 5126, (int)f.size() / per, type);
  }
  // A triangle skinned to joint 0 (mesh object of accessors).
  std::string Triangle() {
    const int p = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, "VEC3");
    const unsigned short idx[4] = {0, 1, 2, 0};
    const int i = Add(idx, 6, 5123, 3, "SCALAR");
    const unsigned short j[12] = {0};
    const int jo = Add(j, sizeof j, 5123, 3, "VEC4");
    const int w = Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 4, "VEC4");
    char t[192];
    snprintf(t, sizeof t, "{\"primitives\":[{\"attributes\":{\"POSITION\":%d,\"JOINTS_0\":%d,\"WEIGHTS_0\":%d},"
             "\"indices\":%d}]}", p, jo, w, i);
    return t;
  }
  std::string Text(const std::string& body) const {
    return "{\"buffers\":[{\"uri\":\"m.bin\"}],\"bufferViews\":[" + views + "],\"accessors\":[" + accessors + "]," +
           body + "}";
  }
};

SkinBytes skin_Bin;
bool SkinMemoryBin(const char*, std::vector<unsigned char>* out) {
  *out = skin_Bin;
  return true;
}

bool SkinLoadMemory(const SkinDoc& d, const std::string& body, SkinModel* m) {
  const std::string text = d.Text(body);
  skin_Bin = d.bin;
  GltfReadFileHook = SkinMemoryBin;
  GltfWriteWhiteTexture = false;
  const int status = GLTF_LoadMemory(text.data(), text.size(), "", &m->model);
  GltfReadFileHook = nullptr;
  GltfWriteWhiteTexture = true;
  return status == 0;
}

// Animations that each hold the root joint at one angle: (span in s, keys, angle).
std::string SkinAnimations(SkinDoc* d, const std::vector<std::vector<float>>& anims, int node = 0) {
  std::string out = "\"animations\":[";
  for (size_t a = 0; a < anims.size(); a++) {
    const float span = anims[a][0], angle = anims[a][2];
    const int keys = (int)anims[a][1];
    std::vector<float> t, v;
    const CQuaternion q = SkinQuatZ(angle);
    for (int k = 0; k < keys; k++) {
      t.push_back(keys > 1 ? span * k / (keys - 1) : 0);
      v.insert(v.end(), {q.x, q.y, q.z, q.s});
    }
    const int in = d->Floats(t, 1, "SCALAR"), o = d->Floats(v, 4, "VEC4");
    char c[192];
    snprintf(c, sizeof c, "%s{\"channels\":[{\"sampler\":0,\"target\":{\"node\":%d,\"path\":\"rotation\"}}],"
             "\"samplers\":[{\"input\":%d,\"output\":%d}]}", a ? "," : "", node, in, o);
    out += c;
  }
  return out + "]";
}

TEST(GltfSkin, FrameAllocationLimits) {
  struct Row {
    const char* name;
    std::vector<std::vector<float>> anims;
    std::vector<std::pair<int, float>> keys;  // frame, expected angle (0: neutral)
  } rows[] = {
      // Zero spans: one frame each.
      {"ZeroSpans", {{0, 1, 10}, {0, 1, 20}, {0, 1, 30}}, {{0, 10}, {1, 20}, {2, 30}, {3, 0}}},
      // 200 animations of 64 frames: the frames past 8192 are dropped (and keys past 1023).
      {"ManyAnimations", std::vector<std::vector<float>>(200, {1, 2, 15}), {{0, 15}, {1023, 15}}},
      // Animations past 256 are ignored: the long 257th does not shorten the others.
      {"PastTheLimit", {}, {{63, 5}, {64, 6}}},
      // One or two animations: the key count, at most 256.
      {"KeyCount", {{1, 300, 25}}, {{255, 25}, {256, 0}}},
  };
  for (int a = 0; a < 256; a++) rows[2].anims.push_back({1, 2, (float)(5 + a)});
  rows[2].anims.push_back({100, 2, 90});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SkinDoc d;
    const std::string mesh = d.Triangle();
    const std::string anims = SkinAnimations(&d, r.anims);
    SkinModel m;
    ASSERT_TRUE(SkinLoadMemory(d, "\"meshes\":[" + mesh + "],\"nodes\":[{\"name\":\"root\"},{\"mesh\":0,\"skin\":0}],"
                                  "\"skins\":[{\"joints\":[0],\"skeleton\":0}]," + anims, &m));
    BASIC3D_Mesh* skinned = m.Mesh(0);
    ASSERT_NE(skinned, nullptr);
    ASSERT_NE(skinned->tree, nullptr);
    for (const auto& k : r.keys) {
      const CQuaternion q = SkinQuatZ(k.second);
      EXPECT_NEAR(SkinQuatMatch(skinned->tree->Root->KeyQuaternion[k.first], q.s, q.x, q.y, q.z), 1.0f, 1e-5f)
          << "frame " << k.first;
    }
  }
}

// A channel whose keys cover 0.5 s of a 2 s animation is stretched over all its frames.
TEST(GltfSkin, AShortChannelStretchesOverTheAnimation) {
  SkinDoc d;
  const int p = d.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, "VEC3");
  const unsigned short idx[4] = {0, 1, 2, 0};
  const int i = d.Add(idx, 6, 5123, 3, "SCALAR");
  const unsigned short j[12] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int jo = d.Add(j, sizeof j, 5123, 3, "VEC4");
  const CQuaternion r = SkinQuatZ(90);
  const int longT = d.Floats({0, 0.5f, 1, 1.5f, 2}, 1, "SCALAR");
  const int longV = d.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 4, "VEC4");
  const int shortT = d.Floats({1, 1.5f}, 1, "SCALAR"), shortV = d.Floats({0, 0, 0, 1, r.x, r.y, r.z, r.s}, 4, "VEC4");
  char body[1024];
  snprintf(body, sizeof body,
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":%d,\"JOINTS_0\":%d},\"indices\":%d}]}],"
           "\"nodes\":[{\"name\":\"root\",\"children\":[1]},{\"name\":\"tip\"},{\"mesh\":0,\"skin\":0}],"
           "\"skins\":[{\"joints\":[0,1],\"skeleton\":0}],\"animations\":[{\"channels\":["
           "{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"rotation\"}},"
           "{\"sampler\":1,\"target\":{\"node\":1,\"path\":\"rotation\"}}],"
           "\"samplers\":[{\"input\":%d,\"output\":%d},{\"input\":%d,\"output\":%d}]}]",
           p, jo, i, longT, longV, shortT, shortV);
  SkinModel m;
  ASSERT_TRUE(SkinLoadMemory(d, body, &m));
  ASSERT_NE(m.Mesh(0), nullptr);
  ASSERT_NE(m.Mesh(0)->tree, nullptr);
  const std::vector<CNode*> bones = SkinBones(m.Mesh(0)->tree);
  ASSERT_EQ(bones.size(), 2u);
  // Five frames (the five keys of the longest rotation); frame k of the short
  // channel samples 1 + k x 0.5 / 5 s: a turn of 18 k degrees.
  for (int k = 0; k < 5; k++) {
    const CQuaternion q = SkinQuatZ(18.0f * k);
    EXPECT_NEAR(SkinQuatMatch(bones[1]->KeyQuaternion[k], q.s, q.x, q.y, q.z), 1.0f, 1e-5f) << k;
  }
  EXPECT_FLOAT_EQ(bones[1]->KeyQuaternion[5].s, 1.0f);
}

// Channels on nodes past the node table, and on the 2,048th node and beyond, move nothing.
TEST(GltfSkin, ChannelNodesOutsideAreIgnored) {
  SkinDoc d;
  const std::string mesh = d.Triangle();
  std::string anims = SkinAnimations(&d, {{1, 2, 30}}, 4000);
  SkinModel m;
  ASSERT_TRUE(SkinLoadMemory(d, "\"meshes\":[" + mesh + "],\"nodes\":[{\"name\":\"root\"},{\"mesh\":0,\"skin\":0}],"
                                "\"skins\":[{\"joints\":[0],\"skeleton\":0}]," + anims, &m));
  ASSERT_NE(m.Mesh(0), nullptr);
  ASSERT_NE(m.Mesh(0)->tree, nullptr);
  EXPECT_FLOAT_EQ(m.Mesh(0)->tree->Root->KeyQuaternion[0].s, 1.0f);
}

// Scene mode: nodes animated without a skin. The bone's pivot is the node's rest
// position, and a frame at the rest pose is a neutral key, whatever the node's rest
// rotation.
TEST(GltfSkin, SceneModeBindsAtTheRestPose) {
  SkinDoc d;
  const std::string mesh = d.Triangle();
  const std::string anims = SkinAnimations(&d, {{1, 2, 90}});
  SkinModel m;
  ASSERT_TRUE(SkinLoadMemory(d, "\"asset\":{\"extras\":{\"title\":\"Doors\"}},\"meshes\":[" + mesh +
                                    "],\"nodes\":[{\"name\":\"door\",\"mesh\":0,\"translation\":[3,0,0],"
                                    "\"rotation\":[0,0,0.70710678,0.70710678]}]," + anims, &m));
  ASSERT_EQ(m.model.meshes.Count(), 1);
  BASIC3D_Mesh* mesh0 = m.Mesh(0);
  ASSERT_NE(mesh0, nullptr);
  EXPECT_STREQ(mesh0->name, "SCENE(Doors_0)");
  ASSERT_NE(mesh0->tree, nullptr);
  EXPECT_EQ(mesh0->tree->SceneMode, 1);
  CNode* root = mesh0->tree->Root;
  ExpectVector(root->Pivot, 3, 0, 0);
  EXPECT_STREQ(root->Name, "door");
  for (int k = 0; k < 2; k++) {
    EXPECT_NEAR(SkinQuatMatch(root->KeyQuaternion[k], 1, 0, 0, 0), 1.0f, 1e-5f) << k;
    ExpectVector(root->KeyTranslate[k], 0, 0, 0);
  }
  // The vertices are placed by the node: (1, 0, 0) turned a quarter about Z, then moved by 3.
  ExpectVector(mesh0->object->Vertices[1].Stok, 3, 1, 0, 1e-5f);
}

// Translation keys scale by the joint's world scale, computed before the solve.
TEST(GltfSkin, TranslationKeysUseTheWorldScale) {
  SkinDoc d;
  const std::string mesh = d.Triangle();
  // Bind matrix of a joint scaled by 2: the inverse of that scale.
  const int ibm = d.Floats({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}, 16, "MAT4");
  const int t = d.Floats({0, 1}, 1, "SCALAR"), tr = d.Floats({0, 0, 0, 0, 1, 0}, 3, "VEC3"),
            ro = d.Floats({0, 0, 0, 1, 0, 0, 0, 1}, 4, "VEC4");
  char body[768];
  snprintf(body, sizeof body,
           "\"meshes\":[%s],\"nodes\":[{\"name\":\"root\",\"scale\":[2,2,2]},{\"mesh\":0,\"skin\":0}],"
           "\"skins\":[{\"joints\":[0],\"skeleton\":0,\"inverseBindMatrices\":%d}],"
           "\"animations\":[{\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":\"translation\"}},"
           "{\"sampler\":1,\"target\":{\"node\":0,\"path\":\"rotation\"}}],"
           "\"samplers\":[{\"input\":%d,\"output\":%d},{\"input\":%d,\"output\":%d}]}]",
           mesh.c_str(), ibm, t, tr, t, ro);
  SkinModel m;
  ASSERT_TRUE(SkinLoadMemory(d, body, &m));
  ASSERT_NE(m.Mesh(0), nullptr);
  ASSERT_NE(m.Mesh(0)->tree, nullptr);
  CNode* root = m.Mesh(0)->tree->Root;
  // Frame 1 at 0.5 s: the key (0, 0.5, 0) times the bind scale 2, times the world scale 2.
  ExpectVector(root->KeyTranslate[0], 0, 0, 0);
  ExpectVector(root->KeyTranslate[1], 0, 2, 0);
}

// A skin without "skeleton" hangs from its joints' root; a primitive without joints is
// bound to the node that shows it, and a node below a joint that is no joint gives
// its vertices to that joint. Normalised byte weights read as fractions.
TEST(GltfSkin, SkinRootsAndNonJointChildren) {
  SkinDoc d;
  const int p = d.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, "VEC3");
  const unsigned short idx[4] = {0, 1, 2, 0};
  const int i = d.Add(idx, 6, 5123, 3, "SCALAR");
  const unsigned char j[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  const int jo = d.Add(j, sizeof j, 5121, 3, "VEC4");
  const unsigned char w[12] = {255, 0, 0, 0, 255, 0, 0, 0, 51, 204, 0, 0};
  const int wo = d.Add(w, sizeof w, 5121, 3, "VEC4");
  char body[1024];
  snprintf(body, sizeof body,
           "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":%d,\"JOINTS_0\":%d,\"WEIGHTS_0\":%d},"
           "\"indices\":%d}]},{\"primitives\":[{\"attributes\":{\"POSITION\":%d},\"indices\":%d}]}],"
           "\"nodes\":[{\"name\":\"Armature\",\"children\":[1,2]},{\"name\":\"left\",\"children\":[4]},"
           "{\"name\":\"right\",\"translation\":[2,0,0]},{\"mesh\":0,\"skin\":0},"
           "{\"name\":\"prop\",\"mesh\":1,\"skin\":1,\"translation\":[0,5,0]}],"
           "\"skins\":[{\"joints\":[1,2]},{\"joints\":[1],\"skeleton\":1}]",
           p, jo, wo, i, p, i);
  SkinModel m;
  ASSERT_TRUE(SkinLoadMemory(d, body, &m));
  // Skin 0: root "left" (its only joint not below another), "right" hung below it.
  BASIC3D_Mesh* mesh = m.Mesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->tree, nullptr);
  std::vector<CNode*> bones = SkinBones(mesh->tree);
  ASSERT_EQ(bones.size(), 2u);
  EXPECT_EQ(mesh->tree->Root, bones[0]);
  EXPECT_STREQ(bones[0]->Name, "left");
  EXPECT_STREQ(bones[1]->Name, "right");
  EXPECT_EQ(bones[1]->Prev, bones[0]);
  unsigned short slot[4];
  GetBoneIndices(mesh->object->Vertices[2], slot);
  EXPECT_EQ(slot[0], 1);  // weights 0.2 and 0.8, sorted
  EXPECT_NEAR(BoneWeight(mesh->object->Vertices[2], 0), 0.8f, 1e-6f);
  EXPECT_NEAR(BoneWeight(mesh->object->Vertices[2], 1), 0.2f, 1e-6f);
  EXPECT_FLOAT_EQ(BoneWeight(mesh->object->Vertices[0], 0), 1.0f);
  // Skin 1: the triangle shown by "prop", below the joint "left", moves to it.
  mesh = m.Mesh(1);
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->tree, nullptr);
  bones = SkinBones(mesh->tree);
  ASSERT_EQ(bones.size(), 1u);
  EXPECT_STREQ(bones[0]->Name, "left");
  for (int v = 0; v < 3; v++) {
    GetBoneIndices(mesh->object->Vertices[v], slot);
    EXPECT_EQ(slot[0], 0);
  }
}

// Skins of n joints in a chain (node i the child of node i - 1), each with a
// triangle bound to the first joint.
std::string SkinChain(SkinDoc* d, int n, int skins = 1) {
  std::string meshes, nodes, list;
  for (int s = 0; s < skins; s++) meshes += (s ? "," : "") + d->Triangle();
  for (int i = 0; i < n; i++) {
    char node[96];
    snprintf(node, sizeof node, "%s{\"translation\":[0,1,0]%s%d]}", i ? "," : "",
             i + 1 < n ? ",\"children\":[" : ",\"extras\":[", i + 1);
    nodes += node;
    list += (i ? "," : "") + std::to_string(i);
  }
  std::string skinList;
  for (int s = 0; s < skins; s++) {
    nodes += ",{\"mesh\":" + std::to_string(s) + ",\"skin\":" + std::to_string(s) + "}";
    skinList += std::string(s ? "," : "") + "{\"joints\":[" + list + "],\"skeleton\":0}";
  }
  return "\"meshes\":[" + meshes + "],\"nodes\":[" + nodes + "],\"skins\":[" + skinList + "]";
}

TEST(GltfSkin, OversizedSkinsAreReportedAndReduced) {
  struct Row {
    int joints, skins;
    bool message;
    int meshes;
    int maxBones;  // -1: the whole chain
  } rows[] = {
      {128, 1, false, 1, -1}, {129, 1, true, 1, -1}, {300, 1, true, 1, 255}, {2, 32, false, 32, -1},
      {2, 33, false, 0, -1},  // more than 32 skins: read without skins (the primitives are then unskinned)
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.joints) + " joints, " + std::to_string(r.skins) + " skins");
    SkinDoc d;
    const std::string body = SkinChain(&d, r.joints, r.skins);
    SkinModel m;
    POK_INFO_Text[0] = 0;
    ASSERT_TRUE(SkinLoadMemory(d, body, &m));
    EXPECT_STREQ(POK_INFO_Text, r.message ? "Skins of this file contains skin with more than 128 nodes." : "");
    int skinned = 0;
    for (int s = 0; s < r.skins; s++) {
      BASIC3D_Mesh* mesh = m.Mesh(s);
      if (!mesh || !mesh->tree) continue;
      skinned++;
      const std::vector<CNode*> bones = SkinBones(mesh->tree);
      if (r.maxBones < 0) {
        // The last joint holds neither child nor vertex: every other joint is a bone.
        EXPECT_EQ((int)bones.size(), r.joints - 1);
      } else {
        EXPECT_LE((int)bones.size(), r.maxBones);
        EXPECT_EQ(mesh->object->Modified, 1);
      }
      // Ids are dense and every vertex names a bone of the tree.
      for (size_t b = 0; b < bones.size(); b++) ASSERT_NE(bones[b], nullptr) << b;
      for (int i = 0; i < mesh->object->nVertices; i++) {
        unsigned short slot[4];
        GetBoneIndices(mesh->object->Vertices[i], slot);
        for (int k = 0; k < 4; k++) EXPECT_LT(slot[k], bones.size());
      }
    }
    EXPECT_EQ(skinned, r.meshes);
  }
}

// Small documents claiming huge counts, and a document naming B bones, within their budgets.
TEST(GltfSkinHostile, ClaimedCountsAndBonesWithinBudget) {
  const std::string small[] = {
      "{\"skins\":[{\"joints\":[0,1,2],\"inverseBindMatrices\":0}],\"accessors\":[{\"bufferView\":0,\"count\":"
      "2147483646}],\"bufferViews\":[{}],\"nodes\":[{},{}]}",
      "{\"nodes\":[{\"mesh\":0}],\"animations\":[{\"channels\":[{\"sampler\":0,\"target\":{\"node\":0,\"path\":"
      "\"rotation\"}}],\"samplers\":[{\"input\":0,\"output\":0}]}],\"accessors\":[{\"count\":2147483646}]}",
  };
  for (const std::string& doc : small) {
    ASSERT_LT(doc.size(), 200u);
    const ChildOutcome out = RunLimited([&doc] {
      SkinModel m;
      skin_Bin.assign(64, 0);
      GltfReadFileHook = SkinMemoryBin;
      GltfWriteWhiteTexture = false;
      return GLTF_LoadMemory(doc.data(), doc.size(), "", &m.model) == 0;
    });
    EXPECT_TRUE(out.Good()) << out.Describe();
    EXPECT_LE(out.PeakAboveBase(), 64ll << 20);
  }
  // B bones with one animation of 256 frames: at most B x 56 KB above the refusal budget.
  const int B = 600;
  SkinDoc d;
  std::string body = SkinChain(&d, B);
  body += "," + SkinAnimations(&d, {{1, 256, 20}});
  const ChildOutcome out = RunLimited([&d, &body] {
    SkinModel m;
    return SkinLoadMemory(d, body, &m) && m.Mesh(0) && m.Mesh(0)->tree;
  });
  printf("%d bones: %s\n", B, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << out.Describe();
  EXPECT_LE(out.PeakAboveBase(), (64ll << 20) + B * 56ll * 1024);

  // 300 joints whose channels name 300 samplers of the same 50,000 keys: the keys
  // are read once.
  const int J = 300, keys = 50000;
  SkinDoc e;
  std::string chain = SkinChain(&e, J);
  std::vector<float> times(keys), values(keys * 4, 0.0f);
  for (int k = 0; k < keys; k++) times[k] = (float)k, values[k * 4 + 3] = 1;
  const int in = e.Floats(times, 1, "SCALAR"), o = e.Floats(values, 4, "VEC4");
  std::string channels, samplers;
  for (int j = 0; j < J; j++) {
    channels += std::string(j ? "," : "") + "{\"sampler\":" + std::to_string(j) + ",\"target\":{\"node\":" +
                std::to_string(j) + ",\"path\":\"rotation\"}}";
    samplers +=
        std::string(j ? "," : "") + "{\"input\":" + std::to_string(in) + ",\"output\":" + std::to_string(o) + "}";
  }
  chain += ",\"animations\":[{\"channels\":[" + channels + "],\"samplers\":[" + samplers + "]}]";
  const ChildOutcome shared = RunLimited([&e, &chain] {
    SkinModel m;
    return SkinLoadMemory(e, chain, &m) && m.Mesh(0) && m.Mesh(0)->tree;
  });
  printf("%d joints on shared keys: %s\n", J, shared.Describe().c_str());
  EXPECT_TRUE(shared.Good()) << shared.Describe();
  EXPECT_LE(shared.PeakAboveBase(), (64ll << 20) + J * 56ll * 1024);
}

}  // namespace
