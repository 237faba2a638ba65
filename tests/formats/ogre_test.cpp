// OGRE binary meshes and skeletons: fixtures from tests/fixtures/formats/ogre/make_ogre.py.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/basic3d.h"
#include "formats/ogre.h"
#include "limited_child.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "temp_dir.h"

namespace {

std::string OgrePath(const char* name) { return FixturePath(std::string("formats/ogre/") + name); }

int OgreLoad(const char* name, BASIC3D* model) {
  std::string p = OgrePath(name);
  std::vector<char> path(p.begin(), p.end());
  path.push_back(0);
  EXPECT_FALSE(ReadFixture(std::string("formats/ogre/") + name).empty())
      << "missing fixture " << name << " (run /usr/bin/python3 tests/fixtures/formats/ogre/make_ogre.py)";
  return LOAD_OGRE(path.data(), model);
}

unsigned short Slot(const CVertex& v, int k) {
  unsigned short s[4];
  GetBoneIndices(v, s);
  return s[k];
}

void ExpectFace(const CFace& f, int a, int b, int c) {
  EXPECT_EQ(f.v0, a);
  EXPECT_EQ(f.v1, b);
  EXPECT_EQ(f.v2, c);
}

void DeleteTrees(BASIC3D& model) {
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
    DeleteTree(m->tree);
    m->tree = nullptr;
  }
}

CNode* OnlyChild(CNode* n) { return n && n->NbChilds == 1 ? n->Childs[0] : nullptr; }

TEST(OgreMesh, SubmeshesGatherWithBasesWindingAndInfluences) {
  BASIC3D model;
  ASSERT_EQ(OgreLoad("two_meshes.mesh", &model), 0);
  ASSERT_EQ(model.meshes.Count(), 2);
  BASIC3D_Mesh* m0 = model.meshes.Find(0);
  BASIC3D_Mesh* m1 = model.meshes.Find(1);
  ASSERT_TRUE(m0 && m1 && m0->object && m1->object);
  EXPECT_STREQ(m0->name, "MESH0");
  EXPECT_STREQ(m1->name, "SKELETONMESH1");
  EXPECT_EQ(m1->meshNumber, 1);
  const CObject3D& o = *m0->object;
  ASSERT_EQ(o.nVertices, 7);
  ASSERT_EQ(o.nFaces, 3);
  ExpectFace(o.Faces[0], 0, 2, 1);
  ExpectFace(o.Faces[1], 0, 3, 2);
  ExpectFace(o.Faces[2], 4, 6, 5);  // triangle (0, 1, 2) over the base 4
  EXPECT_EQ(o.Faces[0].tag, 0);
  EXPECT_EQ(o.Faces[2].tag, 1);
  EXPECT_FLOAT_EQ(o.Vertices[2].Stok.x, 2.0f);
  EXPECT_FLOAT_EQ(o.Vertices[2].Stok.y, 2.0f);
  EXPECT_FLOAT_EQ(o.Vertices[5].Stok.x, 1.0f);
  EXPECT_FLOAT_EQ(o.Vertices[6].Map.y, 1.0f);
  EXPECT_FLOAT_EQ(o.Vertices[2].Map.x, 1.0f);
  // Bone assignment of length 12: weight 1.0; of length 16: its own weight.
  EXPECT_EQ(o.Vertices[5].tag, 1);
  EXPECT_EQ(Slot(o.Vertices[5], 0), 3);
  EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[5], 0), 1.0f);
  EXPECT_EQ(Slot(o.Vertices[6], 0), 5);
  EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[6], 0), 0.25f);
  EXPECT_EQ(o.Vertices[4].tag, 0);
  EXPECT_EQ(m0->tree, nullptr);
  DeleteTrees(model);
}

TEST(OgreMesh, SkeletonRenumbersSlotsAndBuildsTree) {
  BASIC3D model;
  ASSERT_EQ(OgreLoad("two_meshes.mesh", &model), 0);
  BASIC3D_Mesh* m1 = model.meshes.Find(1);
  ASSERT_TRUE(m1 && m1->tree);
  const CObject3D& o = *m1->object;
  EXPECT_EQ(Slot(o.Vertices[0], 0), 12);  // handle 2: (2 + 1) x 4
  for (int k = 1; k < 4; ++k) EXPECT_EQ(Slot(o.Vertices[0], k), 4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Slot(o.Vertices[1], k), 4);
  EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[0], 0), 0.5f);

  // One parentless bone: it is the root, the root node is left out.
  CNode* hip = m1->tree->Root;
  ASSERT_NE(hip, nullptr);
  EXPECT_EQ(hip->Id, 1);
  CNode* knee = OnlyChild(hip);
  CNode* foot = OnlyChild(knee);
  ASSERT_TRUE(knee && foot);
  EXPECT_EQ(knee->Id, 2);
  EXPECT_EQ(foot->Id, 3);
  EXPECT_EQ(foot->Prev, knee);
  // The hip's quarter turn about z carries the children's offsets (1, 0, 0) into y.
  EXPECT_NEAR(knee->Pivot.x, 0.0f, 1e-5f);
  EXPECT_NEAR(fabsf(knee->Pivot.y), 1.0f, 1e-5f);
  EXPECT_NEAR(foot->Pivot.x, 0.0f, 1e-5f);
  EXPECT_NEAR(foot->Pivot.y, 2.0f * knee->Pivot.y, 1e-5f);

  // Track of 3 keys: keys 0 to 2 from the file (axis z stays z), then identity.
  EXPECT_NEAR(knee->KeyQuaternion[0].s, 0.70710678f, 1e-4f);
  EXPECT_NEAR(fabsf(knee->KeyQuaternion[0].z), 0.70710678f, 1e-4f);
  EXPECT_NEAR(knee->KeyQuaternion[1].s, 1.0f, 1e-5f);
  EXPECT_NEAR(knee->KeyQuaternion[2].s, 0.70710678f, 1e-4f);
  for (int k : {3, 500, 1023}) {
    EXPECT_FLOAT_EQ(knee->KeyQuaternion[k].s, 1.0f) << k;
    EXPECT_FLOAT_EQ(knee->KeyQuaternion[k].z, 0.0f) << k;
  }
  // 1,030 keys: the first 1,024 kept, the rest ignored; translations all zero.
  EXPECT_NEAR(foot->KeyQuaternion[1023].s, 0.70710678f, 1e-4f);
  for (int k : {0, 700, 1023}) {
    EXPECT_FLOAT_EQ(foot->KeyTranslate[k].x, 0.0f);
    EXPECT_FLOAT_EQ(foot->KeyTranslate[k].z, 0.0f);
  }
  DeleteTrees(model);
}

// Each fixture: what LOAD_OGRE returns and how many meshes stay.
struct OgreDropRow {
  const char* file;
  int result;
  int meshes;
};

TEST(OgreMesh, DamagedMeshesDroppedWithLaterOnes) {
  const OgreDropRow rows[] = {
      {"drop.mesh", 1, 1},           // index equal to the vertex count; the third mesh goes too
      {"narrow_vertex.mesh", 1, 0},  // vertex size 2
      {"short_chunk.mesh", 1, 1},    // chunk length 4
      {"past_parent.mesh", 1, 1},    // submesh longer than its mesh
      {"outside.mesh", 0, 1},        // 0x7000 and an unknown chunk before the mesh, skipped
      {"assign_beyond.mesh", 0, 1},  // bone assignment past the vertices, ignored
      {"wide_vertex.mesh", 0, 1},    // vertex size 100
      {"hostile_counts.mesh", 1, 0},
  };
  for (const OgreDropRow& row : rows) {
    SCOPED_TRACE(row.file);
    BASIC3D model;
    EXPECT_EQ(OgreLoad(row.file, &model), row.result);
    EXPECT_EQ(model.meshes.Count(), row.meshes);
    for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m; m = model.meshes.GetNext()) {
      ASSERT_NE(m->object, nullptr);
      EXPECT_EQ(m->meshNumber, 0);
      EXPECT_EQ(m->object->nVertices, 3);
      ExpectFace(m->object->Faces[0], 0, 2, 1);
      EXPECT_FLOAT_EQ(m->object->Vertices[1].Stok.x, 1.0f);
      EXPECT_FLOAT_EQ(m->object->Vertices[2].Map.y, 1.0f);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(m->object->Vertices[i].tag, 0);
    }
  }
  BASIC3D model;
  char nowhere[] = "/nonexistent/none.mesh";
  EXPECT_EQ(LOAD_OGRE(nowhere, &model), 1);
  EXPECT_EQ(model.meshes.Count(), 0);
}

TEST(OgreMesh, AnimatedMeshWithoutSkeletonKeepsSlots) {
  for (const char* file : {"no_link.mesh", "missing_skeleton.mesh"}) {
    SCOPED_TRACE(file);
    BASIC3D model;
    EXPECT_EQ(OgreLoad(file, &model), 0);
    BASIC3D_Mesh* m = model.meshes.Find(0);
    ASSERT_TRUE(m && m->object);
    EXPECT_STREQ(m->name, "SKELETONMESH0");
    EXPECT_EQ(m->tree, nullptr);
    EXPECT_EQ(Slot(m->object->Vertices[0], 0), 0);
  }
}

std::vector<unsigned char> OgreServed;

unsigned char* OgreServe(const char* path, size_t* size) {
  if (strcmp(path, "mem/rig.skeleton") != 0) return nullptr;
  unsigned char* b = (unsigned char*)malloc(OgreServed.size());
  memcpy(b, OgreServed.data(), OgreServed.size());
  *size = OgreServed.size();
  return b;
}

TEST(OgreSkeleton, HookServesTheSkeletonFromMemory) {
  OgreServed = ReadFixture("formats/ogre/rig.skeleton");
  const std::vector<unsigned char> mesh = ReadFixture("formats/ogre/two_meshes.mesh");
  ASSERT_FALSE(OgreServed.empty() || mesh.empty());
  SetOgreFileHook(OgreServe);
  BASIC3D model;
  EXPECT_EQ(LOAD_OGRE_Memory(mesh.data(), mesh.size(), "mem/", &model), 0);
  SetOgreFileHook(nullptr);
  BASIC3D_Mesh* m1 = model.meshes.Find(1);
  ASSERT_TRUE(m1 && m1->tree && m1->tree->Root);
  EXPECT_EQ(m1->tree->Root->Id, 1);
  EXPECT_EQ(Slot(m1->object->Vertices[0], 0), 12);
  DeleteTrees(model);
}

CTree* OgreSkeletonFixture(const char* name, BASIC3D_Mesh* mesh) {
  const std::vector<unsigned char> b = ReadFixture(std::string("formats/ogre/") + name);
  EXPECT_FALSE(b.empty()) << name;
  return LOAD_SKELETON_OGRE_Memory(b.data(), b.size(), mesh);
}

TEST(OgreSkeleton, ParentlessBonesHangUnderTheRootNode) {
  // a and b without parents, c under a; the bone after the parent chunk is skipped.
  CTree* t = OgreSkeletonFixture("two_roots.skeleton", nullptr);
  ASSERT_TRUE(t && t->Root);
  EXPECT_EQ(t->Root->Id, 0);
  ASSERT_EQ(t->Root->NbChilds, 2);
  CNode* a = t->Root->Childs[0];
  CNode* b = t->Root->Childs[1];
  EXPECT_EQ(a->Id, 1);
  EXPECT_EQ(b->Id, 2);
  EXPECT_EQ(b->NbChilds, 0);
  ASSERT_EQ(a->NbChilds, 1);
  EXPECT_EQ(a->Childs[0]->Id, 3);
  EXPECT_FLOAT_EQ(a->Childs[0]->Pivot.z, 1.0f);
  EXPECT_EQ(t->NbEntries(), 4);
  DeleteTree(t);

  // b is a's parent; the link making a b's parent would close a cycle.
  t = OgreSkeletonFixture("cycle.skeleton", nullptr);
  ASSERT_TRUE(t && t->Root);
  EXPECT_EQ(t->Root->Id, 2);
  ASSERT_EQ(t->Root->NbChilds, 1);
  EXPECT_EQ(t->Root->Childs[0]->Id, 1);
  EXPECT_EQ(t->Root->Childs[0]->NbChilds, 0);
  DeleteTree(t);

  t = OgreSkeletonFixture("hostile.skeleton", nullptr);
  ASSERT_TRUE(t && t->Root);
  EXPECT_EQ(t->NbEntries(), 1);
  DeleteTree(t);
}

TEST(OgreWriter, ChunkLengthsAndReadBack) {
  TempDir dir;
  BASIC3D model;
  BASIC3D_Mesh* m = model.GetMeshByKey(0);
  m->object = new CObject3D;
  CObject3D& o = *m->object;
  o.Init(3, 1);
  o.Coo.Init(10, 0, 0);
  o.Rot.Init(0, 0, 0);
  const float pos[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    o.Vertices[i].Stok.Init(pos[i][0], pos[i][1], pos[i][2]);
    o.Vertices[i].Map.x = 0.25f * i;
    o.Vertices[i].Map.y = 0.5f;
  }
  o.Faces[0].Init(0, 1, 2);
  o.SetFaces();
  std::string path = dir.File("out.mesh");
  std::vector<char> p(path.begin(), path.end());
  p.push_back(0);
  ASSERT_TRUE(WriteOgreMesh(p.data(), &model));

  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> b(4096);
  b.resize(fread(b.data(), 1, b.size(), f));
  fclose(f);
  auto u16 = [&b](size_t at) { return (unsigned)(b[at] | b[at + 1] << 8); };
  auto u32 = [&b](size_t at) {
    return (unsigned)(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (unsigned)b[at + 3] << 24);
  };
  ASSERT_EQ(b.size(), 25u + 355u);
  EXPECT_EQ(memcmp(b.data() + 2, "[MeshSerializer_v1.40]\n", 23), 0);
  EXPECT_EQ(u16(25), 0x3000u);
  EXPECT_EQ(u32(27), 355u);
  EXPECT_EQ(u16(32), 0x4000u);
  EXPECT_EQ(u32(34), 32u);
  EXPECT_EQ(memcmp(b.data() + 38, "object0\n", 8), 0);
  EXPECT_EQ(u32(47), 3u);
  EXPECT_EQ(u32(52), 0u);
  EXPECT_EQ(u32(56), 2u);
  EXPECT_EQ(u32(60), 1u);
  EXPECT_EQ(u16(64), 0x5000u);
  EXPECT_EQ(u32(66), 316u);

  BASIC3D back;
  EXPECT_EQ(LOAD_OGRE(p.data(), &back), 0);
  ASSERT_EQ(back.meshes.Count(), 1);
  const CObject3D& r = *back.meshes.Find(0)->object;
  ASSERT_EQ(r.nVertices, 3);
  ASSERT_EQ(r.nFaces, 1);
  ExpectFace(r.Faces[0], 0, 1, 2);
  EXPECT_FLOAT_EQ(r.Vertices[1].Stok.x, 11.0f);
  EXPECT_FLOAT_EQ(r.Vertices[2].Stok.y, 1.0f);
  EXPECT_FLOAT_EQ(r.Vertices[2].Map.x, 0.5f);
  EXPECT_FLOAT_EQ(r.Vertices[2].Map.y, 0.5f);

  char bad[] = "/nonexistent/dir/out.mesh";
  EXPECT_FALSE(WriteOgreMesh(bad, &model));
  SAVE_OGRE(bad, &model);  // logs, writes nothing
}

TEST(OgreHostile, HugeCountsStayWithinBudget) {
  for (const char* file : {"hostile_counts.mesh", "hostile.skeleton"}) {
    SCOPED_TRACE(file);
    const std::vector<unsigned char> b = ReadFixture(std::string("formats/ogre/") + file);
    ASSERT_FALSE(b.empty());
    ASSERT_LT(b.size(), 200u);
    const bool isMesh = strstr(file, ".mesh") != nullptr;
    const ChildOutcome out = RunLimited([&b, isMesh] {
      if (isMesh) {
        BASIC3D model;
        return LOAD_OGRE_Memory(b.data(), b.size(), "", &model) == 1 && model.meshes.Count() == 0;
      }
      CTree* t = LOAD_SKELETON_OGRE_Memory(b.data(), b.size(), nullptr);
      const bool ok = t && t->Root;
      DeleteTree(t);
      return ok;
    });
    EXPECT_TRUE(out.Good()) << out.Describe();
    EXPECT_LE(out.PeakAboveBase(), 64ll << 20);
  }
}

}  // namespace
