// PCB skinned-mesh files, against python-written bodies whose numbers are laid
// out by hand (tests/fixtures/formats/pcb/make_pcb.py), and their bone trees.
#include "formats/pcb.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/import.h"  // Required for: ReleaseImportTrees()
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "temp_dir.h"

namespace {

using PcbBytes = std::vector<unsigned char>;

PcbBytes PcbFixture(const std::string& name) {
  PcbBytes b = ReadFixture("formats/pcb/" + name);
  EXPECT_FALSE(b.empty()) << "missing fixture " << name << " (run make_pcb.py in tests/fixtures/formats/pcb)";
  return b;
}

// A model read from a fixture; trees released with it.
struct PcbModel {
  BASIC3D model;
  int status = -1;
  explicit PcbModel(const std::string& name) {
    const PcbBytes b = PcbFixture(name);
    status = LoadPCBMemory(b.data(), b.size(), &model);
  }
  ~PcbModel() { ReleaseImportTrees(&model); }
};

void ExpectVector(const CVector& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

void ExpectMap(const CVector2& m, float u, float v) {
  EXPECT_NEAR(m.x, u, 1e-6);
  EXPECT_NEAR(m.y, v, 1e-6);
}

unsigned short Slot0(const CVertex& v) {
  unsigned short s[4];
  GetBoneIndices(v, s);
  return s[0];
}

TEST(PcbRead, TexturesMaterialsAndPlacedTopology) {
  PcbModel m("textured.pcb");
  EXPECT_EQ(m.status, 0);
  BASIC3D& model = m.model;

  // The default entry, then the records; a non-png name gets "PNG" over its extension.
  ASSERT_EQ(model.textures.Count(), 3);
  BASIC3D_TEXTURE* t = model.textures.GetFirst();
  EXPECT_EQ(t->id, 0);
  EXPECT_EQ(t->fileName, nullptr);
  t = model.textures.GetNext();
  EXPECT_EQ(t->id, 5);
  EXPECT_STREQ(t->fileName, "skin.PNG");
  EXPECT_EQ(t->option1, 2);
  EXPECT_EQ(t->option2, 1);
  const float expect[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(t->uvMatrix.m[k], expect[k]) << k;
  EXPECT_FLOAT_EQ(t->uvParams[2], 1.0f);
  EXPECT_STREQ(model.textures.GetNext()->fileName, "eyes.Png");

  ASSERT_EQ(model.materials.Count(), 1);
  const BASIC3D_MATERIAL* mat = model.materials.GetFirst();
  EXPECT_EQ(mat->id, 7);
  EXPECT_EQ(mat->texture, 5);
  EXPECT_FLOAT_EQ(mat->ambient[2], 0.3f);
  EXPECT_FLOAT_EQ(mat->diffuse[0], 0.4f);
  EXPECT_FLOAT_EQ(mat->specular[1], 0.8f);

  ASSERT_EQ(model.meshes.Count(), 1);
  BASIC3D_Mesh* mesh = model.meshes.Find(10);
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->name, "boxnode");
  EXPECT_EQ(mesh->meshNumber, 3);
  EXPECT_EQ(mesh->parent, 0);
  EXPECT_EQ(mesh->flags, 1);
  EXPECT_EQ(mesh->tree, nullptr);
  ExpectVector(mesh->position, 4, 6, -5);
  ExpectVector(mesh->scaling, 2, 2, 2);
  EXPECT_FLOAT_EQ(mesh->rotation.s, 1.0f);

  const CObject3D* o = mesh->object;
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->Name, "box");
  ASSERT_EQ(o->nVertices, 4);
  // Pivot translation (1, 2, 3), then (x, y, z) -> (x, z, -y).
  ExpectVector(o->Vertices[0].Stok, 1, 3, -2);
  ExpectVector(o->Vertices[1].Stok, 2, 3, -2);
  ExpectVector(o->Vertices[2].Stok, 1, 3, -3);
  ExpectVector(o->Vertices[3].Stok, 1, 4, -2);
  EXPECT_FLOAT_EQ(o->Vertices[3].Diffuse.r, 1.0f);
  EXPECT_EQ(Slot0(o->Vertices[3]), 0);

  // The face with a corner past the vertices is dropped; unskinned faces turn over.
  ASSERT_EQ(o->nFaces, 2);
  const CFace& f0 = o->Faces[0];
  EXPECT_EQ(f0.v0, 0);
  EXPECT_EQ(f0.v1, 2);
  EXPECT_EQ(f0.v2, 1);
  EXPECT_EQ(f0.tag, 4);
  EXPECT_EQ(f0.nT, 7);
  // Material 7's texture doubles u and triples v; then v flips.
  ExpectMap(f0.mp0, 0.2f, 0.4f);
  const CFace& f1 = o->Faces[1];
  EXPECT_EQ(f1.v0, 0);
  EXPECT_EQ(f1.v1, 3);
  EXPECT_EQ(f1.v2, 2);
  EXPECT_EQ(f1.nT, 8);
  // Corners without coordinates keep the pair read last at their place; no
  // material 8, so no transform.
  ExpectMap(f1.mp0, 0.1f, 0.8f);
  ExpectMap(o->Vertices[0].Map, 0.1f, 0.8f);
  ExpectMap(o->Vertices[1].Map, 0.6f, 0.7f);
  ExpectMap(o->Vertices[2].Map, 0.3f, 0.9f);
  ExpectMap(o->Vertices[3].Map, 0.25f, 0.75f);
}

TEST(PcbRead, SkinnedTopologyGetsItsTreeAndTracks) {
  PcbModel m("skinned.pcb");
  EXPECT_EQ(m.status, 0);
  BASIC3D& model = m.model;
  ASSERT_EQ(model.meshes.Count(), 31);
  BASIC3D_Mesh* skin = model.meshes.Find(1);
  ASSERT_NE(skin, nullptr);
  ASSERT_NE(skin->tree, nullptr);
  CTree* tree = skin->tree;
  // Levels 1, 5, 10, 10 (totals 1, 6, 16, 26) keep 26 nodes; the three bones
  // below merge into their level-3 parents. Bone 200 is a root listed first.
  EXPECT_EQ(tree->NbEntries(), 26);
  ExpectVector(tree->Root->Pivot, 1, -3, 2);
  EXPECT_EQ(tree->Root->NbChilds, 5);
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(tree->Bones(table), 26);
  ExpectVector(table[1]->Pivot, 101, 0, 0);
  ExpectVector(table[6]->Pivot, 106, 0, 0);
  ExpectVector(table[8]->Pivot, 116, 0, 0);
  ExpectVector(table[25]->Pivot, 125, 0, 0);
  EXPECT_EQ(table[8]->NbChilds, 0);
  EXPECT_EQ(table[8]->Prev, table[6]);

  // Vertex bones become node positions: 126 merged into 116 (node 8), the other
  // root, no bone and an index past the bones give the root, 105 is node 5.
  const CObject3D* o = skin->object;
  ASSERT_EQ(o->nVertices, 5);
  const unsigned short nodes[5] = {8, 0, 0, 0, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Slot0(o->Vertices[i]), nodes[i]) << i;
  // Skinned faces keep their winding.
  EXPECT_EQ(o->Faces[0].v1, 1);

  // Every node showing the bone topology has its own copy, placed by its pivot.
  BASIC3D_Mesh* b101 = model.meshes.Find(101);
  BASIC3D_Mesh* b128 = model.meshes.Find(128);
  ASSERT_TRUE(b101 && b128 && b101->object && b128->object);
  EXPECT_NE(b101->object, b128->object);
  ExpectVector(b101->object->Vertices[0].Stok, 101, 0, 0);
  ExpectVector(b128->object->Vertices[0].Stok, 128, 0, 0);
  EXPECT_EQ(b128->parent, 118);

  // Track of bone 101: positions re-axed, rotations as read, on the mesh and on
  // the bone's node; the track whose key counts differ is skipped.
  ASSERT_EQ(b101->keys.Count(), 2);
  BASIC3D_KEY* k1 = b101->keys.Find(1);
  ASSERT_TRUE(k1 && k1->position && k1->rotation);
  ExpectVector(*k1->position, 4, 6, -5);
  EXPECT_FLOAT_EQ(k1->rotation->x, 0.5f);
  EXPECT_FLOAT_EQ(table[1]->KeyQuaternion[1].s, 0.5f);
  EXPECT_FLOAT_EQ(table[1]->KeyQuaternion[1].z, 0.5f);
  EXPECT_EQ(model.meshes.Find(102)->keys.Count(), 0);
}

TEST(PcbRead, LongTrackIsCappedAtTheBoneKeys) {
  PcbModel m("long_track.pcb");
  EXPECT_EQ(m.status, 0);
  BASIC3D_Mesh* b103 = m.model.meshes.Find(103);
  ASSERT_NE(b103, nullptr);
  EXPECT_EQ(b103->keys.Count(), NODE_KEYS);
  ExpectVector(*b103->keys.Find(NODE_KEYS - 1)->position, NODE_KEYS - 1, 0, 0);
  CNode* table[TREE_MAX_IDS];
  ASSERT_EQ(m.model.meshes.Find(1)->tree->Bones(table), 26);
  EXPECT_FLOAT_EQ(table[3]->KeyQuaternion[NODE_KEYS - 1].s, 1.0f);
}

struct PcbEdgeRow {
  const char* file;
  int status;
  int meshes;
  int textures;
};

// Bodies with nothing to read, damaged bodies kept as far as they are sound,
// and files refused before anything is read.
const PcbEdgeRow kPcbEdgeRows[] = {
    {"short.pcb", 0, 0, 0},
    {"no_main.pcb", 0, 0, 0},
    {"truncated.pcb", 2, 0, 3},
    {"hostile_topology_counts.pcb", 2, 0, 0},
    {"hostile_face_counts.pcb", 2, 0, 0},
    {"hostile_note_counts.pcb", 2, 0, 1},
    {"hostile_pixel_counts.pcb", 2, 0, 1},
    {"hostile_key_counts.pcb", 2, 0, 0},
    {"hostile_unpacked_length.pcb", 1, 0, 0},
    {"hostile_packed_length.pcb", 1, 0, 0},
    {"hostile_damaged_stream.pcb", 1, 0, 0},
};

TEST(PcbRead, EmptyDamagedAndRefusedFiles) {
  for (const PcbEdgeRow& row : kPcbEdgeRows) {
    PcbModel m(row.file);
    EXPECT_EQ(m.status, row.status) << row.file;
    EXPECT_EQ(m.model.meshes.Count(), row.meshes) << row.file;
    EXPECT_EQ(m.model.textures.Count(), row.textures) << row.file;
  }
  BASIC3D model;
  EXPECT_EQ(LOAD_PCB("/nonexistent/x.pcb", &model), 1);
  EXPECT_EQ(LoadPCBMemory("\1\0\0\0", 4, &model), 1);
}

TEST(PcbRead, StringsAreCut) {
  PcbModel m("long_name.pcb");
  EXPECT_EQ(m.status, 0);
  BASIC3D_Mesh* mesh = m.model.meshes.Find(4);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(strlen(mesh->name), (size_t)PCB_STRING_BYTES - 1);
}

constexpr long long kPcbHostileBudget = 64ll << 20;

TEST(PcbHostile, HugeCountsStayWithinBudget) {
  for (const char* file : {"hostile_topology_counts.pcb", "hostile_face_counts.pcb", "hostile_note_counts.pcb",
                           "hostile_pixel_counts.pcb", "hostile_key_counts.pcb", "hostile_unpacked_length.pcb",
                           "hostile_shared_topology.pcb"}) {
    const ChildOutcome out = RunLimited([file] {
      const PcbBytes b = ReadFixture(std::string("formats/pcb/") + file);
      BASIC3D model;
      return b.size() < 2048 && LoadPCBMemory(b.data(), b.size(), &model) != 0;
    });
    EXPECT_TRUE(out.Good()) << file << ": " << out.Describe();
    EXPECT_LE(out.PeakAboveBase(), kPcbHostileBudget) << file;
  }
}

unsigned PcbU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24; }

float PcbFloat(const unsigned char* p) {
  float f;
  memcpy(&f, p, 4);
  return f;
}

TEST(PcbWrite, BodyLayoutAndReadBack) {
  TempDir dir;
  const std::string path = dir.path + "/out.pcb";
  {
    BASIC3D model;
    BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
    CObject3D* o = new CObject3D;
    o->Init(3, 1);
    strcpy(o->Name, "tri");
    o->Vertices[0].Stok.Init(1, 2, 3);
    o->Vertices[1].Stok.Init(4, 5, 6);
    o->Vertices[2].Stok.Init(7, 8, 9);
    for (int i = 0; i < 3; ++i) o->Vertices[i].Map.Init(0.25f * i, 0.5f);
    o->Faces[0].Init(0, 1, 2);
    mesh->object = o;
    mesh->position.Init(10, 20, 30);
    ASSERT_TRUE(SavePCB(path.c_str(), &model));
  }
  // The body, unpacked by zlib and read at the offsets of the layout.
  PcbBytes bytes;
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  ASSERT_GT(bytes.size(), 8u);
  uLongf length = PcbU32(&bytes[0]);
  ASSERT_EQ(PcbU32(&bytes[4]), bytes.size() - 8);
  std::vector<unsigned char> body(length);
  ASSERT_EQ(uncompress(body.data(), &length, &bytes[8], bytes.size() - 8), Z_OK);
  ASSERT_EQ(length, body.size());
  ASSERT_EQ(memcmp(body.data(), "MAINCHUNK", 9), 0);
  EXPECT_EQ(PcbU32(&body[9 + 6 * 4]), 1u);
  EXPECT_EQ(PcbU32(&body[9 + 15 * 4]), 1u);
  const size_t topo = 9 + 64;
  ASSERT_EQ(memcmp(&body[topo], "TOPOCHUNK", 9), 0);
  const size_t rec = topo + 9;
  EXPECT_STREQ((const char*)&body[rec], "tri");
  const size_t counts = rec + 4 + 24 + 1;
  EXPECT_EQ(PcbU32(&body[counts]), 3u);
  EXPECT_EQ(PcbU32(&body[counts + 4]), 1u);
  const size_t v0 = counts + 16;
  // (x + Pos.x, z + Pos.z, -(y + Pos.y)).
  EXPECT_FLOAT_EQ(PcbFloat(&body[v0]), 11);
  EXPECT_FLOAT_EQ(PcbFloat(&body[v0 + 4]), 33);
  EXPECT_FLOAT_EQ(PcbFloat(&body[v0 + 8]), -22);
  const size_t face = v0 + 3 * 20 + 28;
  // Corners V0, V2, V1.
  EXPECT_EQ(PcbU32(&body[face]), 0u);
  EXPECT_EQ(PcbU32(&body[face + 44]), 2u);
  EXPECT_FLOAT_EQ(PcbFloat(&body[face + 44 + 36]), 0.5f);
  EXPECT_EQ(PcbU32(&body[face + 88]), 1u);

  // Read back: the file's own tables have no texture or material chunk; the
  // re-axing applies once more and v flips.
  BASIC3D model;
  ASSERT_EQ(LOAD_PCB(path.c_str(), &model), 0);
  BASIC3D_Mesh* mesh = model.meshes.Find(0);
  ASSERT_TRUE(mesh && mesh->object);
  const CObject3D* o = mesh->object;
  ASSERT_EQ(o->nVertices, 3);
  ExpectVector(o->Vertices[0].Stok, 11, -22, -33);
  ExpectMap(o->Vertices[2].Map, 0.5f, 0.5f);
  ASSERT_EQ(o->nFaces, 1);
  EXPECT_EQ(o->Faces[0].v1, 1);
  ReleaseImportTrees(&model);
}

TEST(PcbWrite, MissingMeshWritesNothing) {
  TempDir dir;
  const std::string path = dir.path + "/out.pcb";
  BASIC3D model;
  model.GetMeshByKey(1)->object = new CObject3D;
  EXPECT_FALSE(SavePCB(path.c_str(), &model));
  FILE* f = fopen(path.c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f) fclose(f);
}

// Bone-tree builds over a model of bone meshes: id -> parent id.
struct PcbSkin {
  BASIC3D model;
  databones skin;
  PcbSkin(const std::vector<std::pair<int, int>>& bones) {
    for (const auto& b : bones) {
      model.GetMeshByKey(b.first)->parent = b.second;
      skin.Ids.push_back(b.first);
    }
    skin.Count = (int)bones.size();
    skin.Mats.resize(bones.size());
    for (CMatrix& m : skin.Mats) m.Id();
  }
};

struct PcbTreeRow {
  const char* name;
  std::vector<std::pair<int, int>> bones;
  int nodes;  // -1: no tree
};

std::vector<std::pair<int, int>> PcbChain(int n) {
  std::vector<std::pair<int, int>> b;
  for (int k = 1; k <= n; ++k) b.push_back({k, k - 1});
  return b;
}

std::vector<std::pair<int, int>> PcbFan(int n) {
  std::vector<std::pair<int, int>> b{{1, 0}};
  for (int k = 2; k <= n; ++k) b.push_back({k, 1});
  return b;
}

TEST(PcbTree, LevelsCapsCyclesAndMissingMeshes) {
  std::vector<std::pair<int, int>> fourteen = PcbFan(14);
  for (int k = 15; k <= 20; ++k) fourteen.push_back({k, k - 13});
  const PcbTreeRow rows[] = {
      {"twenty bones in two levels", fourteen, 20},
      {"chain of 16 levels", PcbChain(16), 16},
      {"chain of 40 is cut at 16 levels", PcbChain(40), 16},
      {"fan of 200 is cut at the node table", PcbFan(200), PCB_TREE_NODES},
      {"no root", {{1, 2}, {2, 1}}, -1},
      {"cycle beside the root", {{1, 0}, {2, 3}, {3, 2}, {4, 1}}, 2},
      {"self parent below the root", {{1, 0}, {2, 2}}, 1},
      {"repeated bone id", {{1, 0}, {2, 1}, {2, 1}, {3, 2}}, 3},
  };
  for (const PcbTreeRow& row : rows) {
    PcbSkin s(row.bones);
    CTree* tree = BuildTree(&s.skin, &s.model, nullptr);
    if (row.nodes < 0) {
      EXPECT_EQ(tree, nullptr) << row.name;
      continue;
    }
    ASSERT_NE(tree, nullptr) << row.name;
    EXPECT_EQ(tree->NbEntries(), row.nodes) << row.name;
    DeleteTree(tree);
  }
}

TEST(PcbTree, BonesNamingNoMeshAreSkipped) {
  PcbSkin s({{1, 0}, {2, 1}});
  s.skin.Ids.insert(s.skin.Ids.begin(), 77);  // no mesh: neither root nor node
  s.skin.Count = 3;
  s.skin.Mats.resize(3);
  CObject3D& o = *new CObject3D;
  o.Init(2, 0);
  const unsigned short first[4] = {0, 0, 0, 0}, third[4] = {2, 0, 0, 0};
  SetBoneIndices(o.Vertices[0], first);
  SetBoneIndices(o.Vertices[1], third);
  CTree* tree = BuildTree(&s.skin, &s.model, &o);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->NbEntries(), 2);
  EXPECT_EQ(Slot0(o.Vertices[0]), 0);
  EXPECT_EQ(Slot0(o.Vertices[1]), 1);
  DeleteTree(tree);
  DeleteObject(&o);
}

}  // namespace
