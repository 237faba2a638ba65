// Mesh objects into draw groups: group order of the key list, ranges and vertex
// bounds, the tag-split and shared-vertex builds, light-map coordinates and pages,
// handedness, the one-group shortcut, key-frame streams, bad meshes and strips.
#include <gtest/gtest.h>

#include <vector>

#include "interface_fixture.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"

namespace {

// A mesh released whole at the end of its scope.
struct Mesh {
  CObject3D* o = new CObject3D;
  Mesh(int nv, int nf) { o->Init(nv, nf); }
  ~Mesh() { DeleteObject(o); }
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  CVertex& V(int i) { return o->Vertices[i]; }
  CFace& F(int j) { return o->Faces[j]; }
  void Face(int j, int a, int b, int c, int nT = 0, int tag = 0) {
    F(j).Init(a, b, c);
    F(j).nT = (short)nT;
    F(j).tag = tag;
  }
};

// n separate triangles (vertices 3j .. 3j + 2), face j with texture nT[j]; vertex
// i at (i, 10 + i, 20 + i), mapping (i / 10, 1 - i / 10).
void Triangles(Mesh& m, const std::vector<int>& nT) {
  for (int i = 0; i < m.o->nVertices; ++i) {
    m.V(i).Stok.Init((float)i, 10.0f + i, 20.0f + i);
    m.V(i).Map.Init(0.1f * i, 1 - 0.1f * i);
    m.V(i).Diffuse.Init(0.5f, 0.25f, 0.125f, 0.75f);
  }
  for (int j = 0; j < (int)nT.size(); ++j) m.Face(j, 3 * j, 3 * j + 1, 3 * j + 2, nT[j]);
}

// The 8 corners of a unit cube and its 12 triangles; faces 0 to 5 texture 1,
// faces 6 to 11 texture 2 (interleaved so each texture's faces are not adjacent).
void Cube(Mesh& m) {
  for (int i = 0; i < 8; ++i) m.V(i).Stok.Init((float)(i & 1), (float)((i >> 1) & 1), (float)(i >> 2));
  const int t[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                        {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (int j = 0; j < 12; ++j) m.Face(j, t[j][0], t[j][1], t[j][2], j % 2 ? 2 : 1);
}

struct Group {
  int start, end, nT;
  bool operator==(const Group& o) const { return start == o.start && end == o.end && nT == o.nT; }
};
std::vector<Group> Groups(CVertexBuffer* vb) {
  std::vector<Group> out;
  for (CElement<CIndicesSE>* e = vb->groups.First; e; e = e->next)
    out.push_back({e->data.IndexStart, e->data.IndexEnd, e->data.nT});
  return out;
}
std::vector<int> Indices(CVertexBuffer* vb) { return std::vector<int>(vb->indices, vb->indices + vb->index_count); }
const CIndicesSE& GroupAt(CVertexBuffer* vb, int i) { return *vb->groups[i]; }

void PrintTo(const Group& g, std::ostream* os) { *os << "{" << g.start << ", " << g.end << ", nT " << g.nT << "}"; }

class DrawGroupsTest : public InterfaceTest {
 protected:
  std::vector<CVertexBuffer*> made;
  int savedSize = 16;
  void SetUp() override {
    savedSize = SIZE_LIGHTMAPS;
    SetLightMapSize(16);
    Make();
  }
  void TearDown() override {
    for (CVertexBuffer* vb : made) DELETEVERTEXBUFFER(vb);
    if (api) api->ReleaseLightmaps();
    SetLightMapSize(savedSize);
    Drop();
  }
  CVertexBuffer* Build(CObject3D* o, unsigned format, CLightmap** maps = nullptr) {
    CVertexBuffer* vb = api->CreateMultiGroupFrom(o, format, maps);
    if (vb) made.push_back(vb);
    return vb;
  }
  void AddLightmap(int page, int tileX, int tileY, int cellX, int cellY, int cells) {
    if (!api->lightmaps) api->lightmaps = new CList<CLightmap>;
    api->lightmaps->Add(CLightmap{page, tileX, tileY, nullptr, nullptr, cellX, cellY, cells, cells, 0});
  }
};

// ---------------------------------------------------------------------------
// Group order and ranges.

TEST_F(DrawGroupsTest, GroupsFollowTheKeyListOrder) {
  struct Case {
    std::vector<int> keys;
    std::vector<Group> groups;
    std::vector<int> faces;  // faces in index order
  };
  const Case cases[] = {
      // 5 appended, 3 appended, 9 after a forward walk, 1 at the head.
      {{5, 3, 9, 1}, {{0, 3, 1}, {3, 6, 5}, {6, 9, 3}, {9, 12, 9}}, {3, 0, 1, 2}},
      // A key not met on the walk is inserted again: 5 owns two groups.
      {{9, 5, 9, 5, 9, 5}, {{0, 6, 5}, {6, 15, 9}, {15, 18, 5}}, {3, 5, 0, 2, 4, 1}},
      // Equal neighbours share one lookup and one group.
      {{4, 4, 4}, {{0, 9, 4}}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    for (unsigned format : {0x8du, 0xa1008du}) {
      SCOPED_TRACE(::testing::PrintToString(c.keys) + " format " + std::to_string(format));
      Mesh m(3 * (int)c.keys.size(), (int)c.keys.size());
      Triangles(m, c.keys);
      CVertexBuffer* vb = Build(m.o, format);
      ASSERT_NE(vb, nullptr);
      EXPECT_EQ(Groups(vb), c.groups);
      std::vector<int> want;
      for (int f : c.faces) want.insert(want.end(), {3 * f, 3 * f + 1, 3 * f + 2});
      EXPECT_EQ(Indices(vb), want);
      EXPECT_EQ(vb->groups_used, 1);
      EXPECT_EQ(vb->format, (int)(format & ~0x800000u));
    }
  }
}

// Random key runs with repeats: the groups come out exactly as a key list walked
// from the node found last (CMapSort) orders them, duplicates included, a face
// with the key of the face before it joining that face's group unlooked.
TEST_F(DrawGroupsTest, GroupOrderMatchesTheWalkedKeyList) {
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 200; ++round) {
    const int faces = 1 + (int)next(40);
    const unsigned alphabet = 2 + next(6);
    std::vector<int> keys(faces);
    for (int& k : keys) k = (int)next(alphabet);
    CMapSort<unsigned, std::vector<int>> walked;
    std::vector<int>* last = nullptr;
    for (int j = 0; j < faces; ++j) {
      if (!last || keys[j] != keys[j - 1]) last = &walked[(unsigned)keys[j]];
      last->push_back(j);
    }
    std::vector<Group> groups;
    std::vector<int> indices;
    for (CMapElement<unsigned, std::vector<int>>* e = walked.First; e; e = e->next) {
      const int start = (int)indices.size();
      for (int f : e->value) indices.insert(indices.end(), {3 * f, 3 * f + 1, 3 * f + 2});
      groups.push_back({start, (int)indices.size(), (int)e->key});
    }
    Mesh m(3 * faces, faces);
    Triangles(m, keys);
    CVertexBuffer* vb = api->CreateMultiGroupFrom(m.o, 0x8d);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(Groups(vb), groups) << ::testing::PrintToString(keys);
    EXPECT_EQ(Indices(vb), indices) << ::testing::PrintToString(keys);
    DELETEVERTEXBUFFER(vb);
  }
}

TEST_F(DrawGroupsTest, CubeWithTwoTexturesGivesTwoConsecutiveRanges) {
  for (unsigned format : {0x8du, 0xa0008du}) {
    SCOPED_TRACE(format);
    Mesh m(8, 12);
    Cube(m);
    CVertexBuffer* vb = Build(m.o, format);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(Groups(vb), (std::vector<Group>{{0, 18, 1}, {18, 36, 2}}));
    EXPECT_EQ(vb->vertex_count, 8);
    std::vector<int> want;
    for (int pass = 1; pass <= 2; ++pass)
      for (int j = 0; j < 12; ++j)
        if (m.F(j).nT == pass) want.insert(want.end(), {m.F(j).v0, m.F(j).v1, m.F(j).v2});
    EXPECT_EQ(Indices(vb), want);
    for (int g = 0; g < 2; ++g) {
      const CIndicesSE& r = GroupAt(vb, g);
      EXPECT_EQ(r.VertexMin, 0);              // lowest used 0 or 1, less 1, kept at 0
      EXPECT_EQ(r.VertexMax, g == 0 ? 7 : 8);  // highest used 6 or 7, plus 1
      EXPECT_EQ(r.reserved1, -1);
      EXPECT_EQ(r.reserved2, -1);
      EXPECT_EQ(r.id, -1);
      EXPECT_EQ(r.strip, 0);
      EXPECT_EQ(r.tag, 0);
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(At(*vb, i).x, m.V(i).Stok.x);
  }
}

TEST_F(DrawGroupsTest, VertexBoundsOfAGroupAreItsUsedRangeWidenedByOne) {
  Mesh m(9, 3);
  Triangles(m, {1, 2, 3});
  CVertexBuffer* vb = Build(m.o, 0xa0008d);
  ASSERT_NE(vb, nullptr);
  ASSERT_EQ(vb->groups.Count(), 3);
  EXPECT_EQ(GroupAt(vb, 1).VertexMin, 2);
  EXPECT_EQ(GroupAt(vb, 1).VertexMax, 6);
  EXPECT_EQ(GroupAt(vb, 2).VertexMax, 9);  // not above the vertex count
}

TEST_F(DrawGroupsTest, BlendedFlagFollowsTheGroupsClasses) {
  for (int ref : {0, 1, 2}) {
    for (unsigned format : {0x8du, 0xa0008du}) {
      Mesh m(6, 2);
      Triangles(m, {3, 4});
      m.F(1).ref = (unsigned char)ref;
      CVertexBuffer* vb = Build(m.o, format);
      ASSERT_NE(vb, nullptr);
      EXPECT_EQ(vb->blended_groups, ref != 0 ? 1 : 0) << "ref " << ref << " format " << format;
      EXPECT_EQ(GroupAt(vb, 1).ref, ref);
    }
  }
}

// ---------------------------------------------------------------------------
// Tag-split build.

TEST_F(DrawGroupsTest, TagSplitWritesASharedVertexOncePerTag) {
  Mesh m(4, 2);
  for (int i = 0; i < 4; ++i) m.V(i).Stok.Init((float)i, 0, 0);
  m.Face(0, 0, 1, 2, 7, 0);
  m.Face(1, 0, 2, 3, 7, 1);
  CVertexBuffer* vb = Build(m.o, 0x8d | 0x2000);
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->vertex_count, 6);  // 3 of tag 0 and 3 of tag 1
  ASSERT_NE(vb->source_vertex, nullptr);
  EXPECT_EQ(std::vector<int>(vb->source_vertex, vb->source_vertex + 6), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(Indices(vb), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(vb->groups.Count(), 2);
  EXPECT_EQ(GroupAt(vb, 0).tag, 0);
  EXPECT_EQ(GroupAt(vb, 1).tag, 1);
  EXPECT_EQ(GroupAt(vb, 1).VertexMin, 2);
  EXPECT_EQ(GroupAt(vb, 1).VertexMax, 6);
  EXPECT_EQ(At(*vb, 3).x, 0);
  EXPECT_EQ(At(*vb, 4).x, 2);
}

TEST_F(DrawGroupsTest, FaceTagsAboveSevenAreTakenModuloEight) {
  Mesh m(6, 2);
  Triangles(m, {1, 1});
  m.F(0).tag = 9;    // tag 1
  m.F(1).tag = 300;  // tag 4
  CVertexBuffer* vb = Build(m.o, 0x8d);
  ASSERT_NE(vb, nullptr);
  ASSERT_EQ(vb->groups.Count(), 2);
  EXPECT_EQ(GroupAt(vb, 0).tag, 1);
  EXPECT_EQ(GroupAt(vb, 1).tag, 4);
  EXPECT_EQ(vb->vertex_count, 6);
}

TEST_F(DrawGroupsTest, TagSplitTakesColoursFromTheVertices) {
  Mesh m(3, 1);
  Triangles(m, {0});
  m.V(1).Stok0.Init(0.1f, 0.2f, 0.3f);
  m.V(1).coef = 0.4f;
  CVertexBuffer* vb = Build(m.o, 0x8f);
  ASSERT_NE(vb, nullptr);
  EXPECT_FLOAT_EQ(At(*vb, 1).a, 0.75f);
  EXPECT_FLOAT_EQ(At(*vb, 1).u, 0.1f);  // mapping from the vertex
  vb = Build(m.o, 0x800008f);
  ASSERT_NE(vb, nullptr);
  EXPECT_FLOAT_EQ(At(*vb, 1).g, 0.2f);
  EXPECT_FLOAT_EQ(At(*vb, 1).a, 0.4f);
}

// ---------------------------------------------------------------------------
// Light maps.

// Tile side 16 in pages of 128: a tile is s = 1/8 of a page, a cell q = 1/32.
TEST_F(DrawGroupsTest, LightMapCoordinatesAndPagesComeFromTheFacesLightMaps) {
  AddLightmap(3, 0, 0, 0, 0, 1);
  AddLightmap(5, 2, 1, 1, 2, 2);
  Mesh m(6, 2);
  Triangles(m, {7, 7});
  for (int i = 0; i < 6; ++i) m.V(i).Map2.Init(0.5f, 0.25f);
  m.F(0).nL = 1;
  m.F(1).nL = 0;
  CVertexBuffer* vb = Build(m.o, 0x200287);
  ASSERT_NE(vb, nullptr);
  ASSERT_NE(vb->texcoords1, nullptr);
  // (0.5 x 2 q + q + 2 s, 0.25 x 2 q + 2 q + s)
  EXPECT_FLOAT_EQ(vb->texcoords1[0], 0.3125f);
  EXPECT_FLOAT_EQ(vb->texcoords1[1], 0.203125f);
  EXPECT_FLOAT_EQ(vb->texcoords1[6], 0.5f / 32);
  EXPECT_FLOAT_EQ(vb->texcoords1[7], 0.25f / 32);
  ASSERT_EQ(vb->groups.Count(), 2);
  EXPECT_EQ(GroupAt(vb, 0).nL, 5);
  EXPECT_EQ(GroupAt(vb, 1).nL, 3);
  EXPECT_EQ(GroupAt(vb, 0).nT, 7);
}

TEST_F(DrawGroupsTest, LightMapIndexOutsideTheListTakesLightMapZero) {
  AddLightmap(2, 1, 1, 0, 0, 4);
  AddLightmap(6, 3, 3, 0, 0, 4);
  for (int index : {2, 50, -1, -7}) {
    SCOPED_TRACE(index);
    Mesh m(3, 1);
    Triangles(m, {0});
    for (int i = 0; i < 3; ++i) m.V(i).Map2.Init(0, 0);
    m.F(0).nL = index;
    m.F(0).nLV = index;
    CVertexBuffer* vb = Build(m.o, 0x200687 | 0x40000);
    ASSERT_NE(vb, nullptr);
    EXPECT_FLOAT_EQ(vb->texcoords1[0], 0.125f);  // tile (1, 1) of light map 0
    EXPECT_FLOAT_EQ(vb->texcoords2[1], 0.125f);
    EXPECT_EQ(GroupAt(vb, 0).nL, 2);
    EXPECT_EQ(GroupAt(vb, 0).nLV, 2);
  }
}

TEST_F(DrawGroupsTest, LightMapBitsWithoutLightMapsGiveZeroOnPageZero) {
  Mesh m(3, 1);
  Triangles(m, {4});
  for (int i = 0; i < 3; ++i) m.V(i).Map2.Init(0.5f, 0.5f);
  m.F(0).nL = 3;
  CLightmap* none[1] = {nullptr};
  for (CLightmap** maps : {(CLightmap**)nullptr, none}) {
    CVertexBuffer* vb = Build(m.o, 0x200687, maps);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->texcoords1[0], 0);
    EXPECT_EQ(vb->texcoords2[1], 0);
    EXPECT_EQ(GroupAt(vb, 0).nL, 0);
    EXPECT_EQ(GroupAt(vb, 0).nT, 4);
  }
}

TEST_F(DrawGroupsTest, GivenLightMapArrayReplacesTheListsEntries) {
  AddLightmap(1, 0, 0, 0, 0, 1);
  AddLightmap(2, 0, 0, 0, 0, 1);
  CLightmap mine = {9, 4, 0, nullptr, nullptr, 0, 0, 1, 1, 0};
  CLightmap* maps[2] = {(*api->lightmaps)[0], &mine};
  Mesh m(3, 1);
  Triangles(m, {0});
  for (int i = 0; i < 3; ++i) {
    m.V(i).Map2.Init(0, 0);
    m.V(i).Diffuse.Init(0.5f, 0.5f, 0.5f, 0.5f);
  }
  m.F(0).nL = 1;
  // Shared-vertex build with the array: the full record writes white.
  CVertexBuffer* vb = Build(m.o, 0xa0028f, maps);
  ASSERT_NE(vb, nullptr);
  EXPECT_FLOAT_EQ(vb->texcoords1[0], 0.5f);  // tile 4 of light map `mine`
  EXPECT_EQ(GroupAt(vb, 0).nL, 9);
  EXPECT_FLOAT_EQ(At(*vb, 0).r, 1);
  EXPECT_FLOAT_EQ(At(*vb, 0).a, 1);
}

TEST_F(DrawGroupsTest, ReducedRecordWritesOpaqueColourPositionAndMapping) {
  AddLightmap(0, 0, 0, 0, 0, 1);
  Mesh m(3, 1);
  Triangles(m, {0});
  m.V(2).Calc.Init(99, 99, 99);
  CVertexBuffer* tagged = Build(m.o, 0x20058f);
  ASSERT_NE(tagged, nullptr);
  EXPECT_FLOAT_EQ(At(*tagged, 2).r, 0.5f);
  EXPECT_FLOAT_EQ(At(*tagged, 2).a, 1);
  EXPECT_FLOAT_EQ(At(*tagged, 2).x, 2);  // Stok even with the transformed bit
  EXPECT_FLOAT_EQ(At(*tagged, 2).u, 0.2f);
  CVertexBuffer* shared = Build(m.o, 0xa0048f);
  ASSERT_NE(shared, nullptr);
  EXPECT_FLOAT_EQ(At(*shared, 2).r, 1);
  EXPECT_FLOAT_EQ(At(*shared, 2).a, 1);
}

TEST_F(DrawGroupsTest, HandednessFollowsTheMappingsWinding) {
  Mesh m(6, 2);
  Triangles(m, {0, 0});
  const float uv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 0}};
  for (int i = 0; i < 6; ++i) m.V(i).Map.Init(uv[i][0], uv[i][1]);
  CVertexBuffer* vb = Build(m.o, 0x4008d);
  ASSERT_NE(vb, nullptr);
  ASSERT_NE(vb->texcoords3, nullptr);
  EXPECT_EQ(std::vector<float>(vb->texcoords3, vb->texcoords3 + 12),
            (std::vector<float>{1, 1, 1, 1, 1, 1, -1, 1, -1, 1, -1, 1}));
}

// ---------------------------------------------------------------------------
// Second texture in the key, shortcut, streams.

TEST_F(DrawGroupsTest, SecondTextureEntersTheKeyOnce) {
  Mesh m(9, 3);
  Triangles(m, {1, 1, 1});
  m.F(0).nT2 = 5;
  m.F(1).nT2 = 6;
  m.F(2).nT2 = 5;
  CVertexBuffer* vb = Build(m.o, 0x8d | 0x40 | 0x10000);
  ASSERT_NE(vb, nullptr);
  ASSERT_EQ(vb->groups.Count(), 2);
  EXPECT_EQ(GroupAt(vb, 0).nT2, 5);
  EXPECT_EQ(GroupAt(vb, 1).nT2, 6);
  EXPECT_EQ(GroupAt(vb, 0).IndexEnd, 6);
  // Without a second-texture bit nT2 does not split.
  vb = Build(m.o, 0x8d);
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->groups.Count(), 1);
}

TEST_F(DrawGroupsTest, EqualFacesTakeTheOneGroupShortcut) {
  Mesh m(6, 2);
  Triangles(m, {3, 3});
  m.F(0).nT2 = 1;
  m.F(1).nT2 = 2;
  m.F(0).ref = m.F(1).ref = 0;
  CVertexBuffer* vb = Build(m.o, 0xa0008d);
  ASSERT_NE(vb, nullptr);
  ASSERT_EQ(vb->groups.Count(), 1);
  const CIndicesSE& g = GroupAt(vb, 0);
  EXPECT_EQ(g.IndexStart, 0);
  EXPECT_EQ(g.IndexEnd, 6);
  EXPECT_EQ(g.VertexMin, 0);
  EXPECT_EQ(g.VertexMax, 6);
  EXPECT_EQ(g.nT, 3);
  EXPECT_EQ(g.nT2, 0);
  EXPECT_EQ(vb->blended_groups, 1);  // left as constructed
  EXPECT_EQ(vb->format, 0x20008d);
  EXPECT_EQ(Indices(vb), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // With 0x10000 the differing second textures split the mesh.
  vb = Build(m.o, 0xa1008d);
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->groups.Count(), 2);
  EXPECT_EQ(vb->blended_groups, 0);
}

TEST_F(DrawGroupsTest, KeyFramesFillOneStreamEach) {
  Mesh m(3, 1);
  Triangles(m, {0});
  m.F(0).nT = 2;
  for (int k = 0; k < 2; ++k) {
    m.o->Keys[k] = new CShortVertex[3];
    for (int i = 0; i < 3; ++i) {
      m.o->Keys[k][i].InitStok((float)k, (float)i, 7);
      m.o->Keys[k][i].InitNorm(0, 0, 1);
    }
  }
  m.o->nKeys = 2;
  m.F(0).ref = 1;  // no shortcut
  CVertexBuffer* vb = Build(m.o, 0x1a9008d & ~0x800000u);
  ASSERT_NE(vb, nullptr);
  ASSERT_EQ(vb->stream_count, 2);
  EXPECT_FLOAT_EQ(vb->stream_positions[1][3 * 2 + 0], 1);
  EXPECT_FLOAT_EQ(vb->stream_positions[1][3 * 2 + 1], 2);
  EXPECT_EQ(vb->groups.Count(), 1);
  EXPECT_EQ(vb->vertex_count, 3);
}

// ---------------------------------------------------------------------------
// Bad meshes.

TEST_F(DrawGroupsTest, MeshesWithoutUsableFacesGiveNoBuffer) {
  EXPECT_EQ(api->CreateMultiGroupFrom(nullptr, 0x8d), nullptr);
  Mesh empty(3, 0);
  EXPECT_EQ(api->CreateMultiGroupFrom(empty.o, 0x8d), nullptr);
  Mesh outside(3, 1);
  outside.Face(0, 0, 1, 3);
  EXPECT_EQ(api->CreateMultiGroupFrom(outside.o, 0x8d), nullptr);
  EXPECT_EQ(api->CreateMultiGroupFrom(outside.o, 0xa0008d), nullptr);
}

TEST_F(DrawGroupsTest, FacesWithCornersOutsideTheMeshAreLeftOut) {
  for (unsigned format : {0x8du, 0xa0008du, 0x200287u}) {
    Mesh m(6, 3);
    Triangles(m, {1, 1, 1});
    m.F(1).v1 = -4;
    m.F(2).v2 = 6;
    CVertexBuffer* vb = Build(m.o, format);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->index_count, 3);
    EXPECT_EQ(Groups(vb), (std::vector<Group>{{0, 3, 1}}));
  }
}

// ---------------------------------------------------------------------------
// Strips.

// Faces (0 1 2), (2 1 3), (2 3 4), (4 3 5) of a ribbon, each joined to the next.
void Ribbon(Mesh& m) {
  const int t[4][3] = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}};
  for (int j = 0; j < 4; ++j) {
    m.Face(j, t[j][0], t[j][1], t[j][2]);
    m.F(j).f01 = m.F(j).f12 = m.F(j).f20 = -1;
  }
  m.F(0).f12 = 1;
  m.F(1).f01 = 0, m.F(1).f12 = 2;
  m.F(2).f01 = 1, m.F(2).f12 = 3;
  m.F(3).f01 = 2;
}

TEST_F(DrawGroupsTest, StripWalksAcrossSharedEdges) {
  Mesh m(6, 4);
  Ribbon(m);
  int out[16] = {};
  EXPECT_EQ(GetListIndexGroupStrip(m.o, out, 0, 16), 6);
  EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  for (int j = 0; j < 4; ++j) EXPECT_NE(m.F(j).tag, 0);
  EXPECT_EQ(GetListIndexGroupStrip(m.o, out, 2, 16), 0);  // already used
}

TEST_F(DrawGroupsTest, StripStopsAtWrongEdgesCapacityAndBadStarts) {
  Mesh m(6, 4);
  Ribbon(m);
  int out[8] = {-9, -9, -9, -9, -9, -9, -9, -9};
  EXPECT_EQ(GetListIndexGroupStrip(m.o, out, -1, 8), 0);
  EXPECT_EQ(GetListIndexGroupStrip(m.o, out, 4, 8), 0);
  EXPECT_EQ(GetListIndexGroupStrip(m.o, out, 0, 2), 0);
  EXPECT_EQ(out[0], -9);
  EXPECT_EQ(GetListIndexGroupStrip(m.o, out, 0, 4), 4);
  EXPECT_EQ(out[4], -9);
  EXPECT_EQ(m.F(2).tag, 0);
  // Face 3 turned round no longer holds the edge in the strip's direction.
  m.F(3).Init(3, 4, 5);
  EXPECT_EQ(GetListIndexGroupStrip(m.o, out, 2, 8), 3);
}

}  // namespace
