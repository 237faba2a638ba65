// Edge buffers of stencil shadow volumes: the four builders' counts on a
// triangle and a cube, welding of seams, caps, sources, key-frame streams and
// skin, and the hash-table edge collection compared with a plain vertex-pair
// table on random meshes, past 16,383 vertices and 32,767 faces and at 100,000
// vertices.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "interface_fixture.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "mesh/topology/normals.h"
#include "render/vertexbuffer.h"

#include "mesh_helpers.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_TEST_ASAN 1
#endif
#endif
#if VELMORA_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

const unsigned kEdge = 4109;               // positions, set 0, normals, edge buffer
const unsigned kSources = kEdge | 0x2000;  // with the source tables
const unsigned kNoCaps = 0x100000;

using Mesh = HeapObj;

// Vertices and faces as given; face normals from the positions.
void Fill(CObject3D* o, const std::vector<CVector>& points, const std::vector<std::vector<int>>& faces) {
  o->Init((int)points.size(), (int)faces.size());
  for (size_t i = 0; i < points.size(); ++i) {
    o->Vertices[i].Stok = points[i];
    o->Vertices[i].Norm = points[i];
  }
  for (size_t f = 0; f < faces.size(); ++f) {
    o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
    FaceNormalePrecalcBase(&o->Faces[f], o);
  }
}

// A closed cube of 12 triangles on its 8 corners, normals outward.
void Cube(CObject3D* o, float s = 1) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(CVector{i & 1 ? s : -s, i & 2 ? s : -s, i & 4 ? s : -s});
  const int sides[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  std::vector<std::vector<int>> faces;
  for (const auto& q : sides) {
    faces.push_back({q[0], q[1], q[2]});
    faces.push_back({q[0], q[2], q[3]});
  }
  Fill(o, p, faces);
  for (int f = 0; f < 12; ++f) {
    CFace& face = o->Faces[f];
    const CVector c = (p[face.v0] + p[face.v1] + p[face.v2]) / 3.0f;
    if (face.Norm.dot(c) < 0) {
      std::swap(face.v1, face.v2);
      FaceNormalePrecalcBase(&face, o);
    }
  }
}

// The same cube with four vertices of its own a side (seams along every edge).
void SeamCube(CObject3D* o) {
  Mesh solid;
  Cube(solid.o);
  std::vector<CVector> p;
  std::vector<std::vector<int>> faces;
  for (int side = 0; side < 6; ++side) {
    std::map<int, int> own;
    for (int t = 0; t < 2; ++t) {
      const CFace& f = solid.o->Faces[2 * side + t];
      std::vector<int> face;
      for (int c : {f.v0, f.v1, f.v2}) {
        if (!own.count(c)) {
          own[c] = (int)p.size();
          p.push_back(solid.o->Vertices[c].Stok);
        }
        face.push_back(own[c]);
      }
      faces.push_back(face);
    }
  }
  Fill(o, p, faces);
}

CVector Pos(const CVertexBuffer& vb, int i) {
  return CVector{vb.positions[3 * i], vb.positions[3 * i + 1], vb.positions[3 * i + 2]};
}
CVector Nor(const CVertexBuffer& vb, int i) {
  return CVector{vb.normals[3 * i], vb.normals[3 * i + 1], vb.normals[3 * i + 2]};
}
bool Same(const CVector& a, const CVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// True once the record was deleted: the address sanitizer poisons freed bytes
// (without it the check cannot be made and passes).
bool Deleted(const void* p) {
#if VELMORA_TEST_ASAN
  return __asan_address_is_poisoned(p) != 0;
#else
  (void)p;
  return true;
#endif
}

// ---- The plain vertex-pair table, as the reference of the hash-table
// collection --

struct RefEdge {
  int a, b, f1, f2;
};

// Directed edge a to b: the first face holding it; an edge listed when its
// first direction is recorded. Faces with two equal corners skipped when asked.
std::vector<RefEdge> TableEdges(const CObject3D* o, bool skipDegenerate) {
  const int n = o->nVertices;
  std::vector<int> table((size_t)n * n, -1);
  std::vector<std::pair<int, int>> order;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (skipDegenerate && (face.v0 == face.v1 || face.v1 == face.v2 || face.v2 == face.v0)) continue;
    const int c[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k) {
      int& slot = table[(size_t)c[k] * n + c[k + 1]];
      if (slot != -1) continue;
      const bool reverse = table[(size_t)c[k + 1] * n + c[k]] != -1;
      slot = f;
      if (!reverse) order.push_back({c[k], c[k + 1]});
    }
  }
  std::vector<RefEdge> out;
  for (auto& e : order)
    out.push_back({e.first, e.second, table[(size_t)e.first * n + e.second], table[(size_t)e.second * n + e.first]});
  return out;
}

// The first face holding a to b in face order, -1 none.
int FirstFace(const CObject3D* o, int a, int b, const int* welded = nullptr) {
  auto w = [&](int v) { return welded ? welded[v] : v; };
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int c[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k)
      if (w(c[k]) == w(a) && w(c[k + 1]) == w(b)) return f;
  }
  return -1;
}

// The edge-list form of the plain builder: AddEdge keeps each edge once, in the
// direction first met.
std::vector<RefEdge> ListEdges(CObject3D* o) {
  EdgeList list;
  list.Init(3 * o->nFaces);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    list.AddEdge(face.v0, face.v1);
    list.AddEdge(face.v1, face.v2);
    list.AddEdge(face.v2, face.v0);
  }
  std::vector<RefEdge> out;
  for (int i = 0; i < list.nList; ++i) {
    const int a = list.List[i].a, b = list.List[i].b;
    out.push_back({a, b, FirstFace(o, a, b), FirstFace(o, b, a)});
  }
  list.Free();
  return out;
}

// The dynamic builder step by step: quadratic welding, the edge list searched
// through CDED_WitchEdge and kept through CDED_Valid.
std::vector<RefEdge> WeldedListEdges(CObject3D* o) {
  const int n = o->nVertices;
  std::vector<int> welded(n);
  for (int i = 0; i < n; ++i) {
    welded[i] = i;
    for (int j = 0; j < i; ++j) {
      if (welded[j] != j) continue;
      const CVector d = o->Vertices[i].Stok - o->Vertices[j].Stok;
      if (std::sqrt((double)d.x * d.x + (double)d.y * d.y + (double)d.z * d.z) < SMALLF) {
        welded[i] = j;
        break;
      }
    }
  }
  EdgeList list;
  list.Init(3 * o->nFaces);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int c[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[k + 1];
      if (welded[a] == welded[b]) continue;
      if (CDED_WitchEdge(&list, welded.data(), a, b) >= 0) continue;
      if (CDED_Valid(o, a, b, welded.data())) list.AddEdge(a, b);
    }
  }
  std::vector<RefEdge> out;
  for (int i = 0; i < list.nList; ++i) {
    const int a = list.List[i].a, b = list.List[i].b;
    out.push_back({a, b, FirstFace(o, a, b, welded.data()), FirstFace(o, b, a, welded.data())});
  }
  list.Free();
  return out;
}

// A random mesh: some vertices at an earlier vertex's place (within SMALLF),
// some faces with two equal corners, edges met in both directions and several
// times.
void RandomMesh(CObject3D* o, std::mt19937& rng, int nv, int nf) {
  std::uniform_real_distribution<float> coord(-1, 1);
  std::vector<CVector> p;
  for (int i = 0; i < nv; ++i) {
    if (i > 0 && rng() % 4 == 0)
      p.push_back(p[rng() % i] + CVector{2e-6f, 0, 0});
    else
      p.push_back(CVector{coord(rng), coord(rng), coord(rng)});
  }
  std::vector<std::vector<int>> faces;
  for (int f = 0; f < nf; ++f) {
    std::vector<int> c = {(int)(rng() % nv), (int)(rng() % nv), (int)(rng() % nv)};
    if (rng() % 3 == 0 && f > 0) {
      // Reuse an edge of an earlier face, reversed or not.
      const std::vector<int>& g = faces[rng() % f];
      const int k = rng() % 3;
      c[0] = g[k];
      c[1] = g[(k + 1) % 3];
      if (rng() % 2) std::swap(c[0], c[1]);
    }
    faces.push_back(c);
  }
  Fill(o, p, faces);
}

class ShadowEdgesTest : public InterfaceTest {};

// ---- Known answers
// ---------------------------------------------------------------

TEST_F(ShadowEdgesTest, SingleTriangle) {
  Mesh m;
  Fill(m.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  const CVector n = m.o->Faces[0].Norm;

  CVertexBuffer vb;
  vb.CreateDegeneratedEdges(m.o);
  EXPECT_EQ(vb.format, (int)kEdge);
  EXPECT_EQ(vb.vertex_count, 12);
  EXPECT_EQ(vb.index_count, 18);
  const int ends[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  for (int e = 0; e < 3; ++e) {
    const int want[4] = {ends[e][0], ends[e][1], ends[e][1], ends[e][0]};
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(Same(Pos(vb, 4 * e + k), m.o->Vertices[want[k]].Stok)) << e << " " << k;
      EXPECT_TRUE(Same(Nor(vb, 4 * e + k), k < 2 ? n : -n)) << "second pair negated " << e << " " << k;
    }
    const float set0[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vb.texcoords0[8 * e + i], set0[i]);
    const int idx[6] = {4 * e, 4 * e + 1, 4 * e + 2, 4 * e, 4 * e + 2, 4 * e + 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(vb.indices[6 * e + i], idx[i]);
  }
  vb.Release();

  vb.CreateDegeneratedEdgesDynamic(m.o);
  EXPECT_EQ(vb.vertex_count, 0) << "no edge has two faces";
  EXPECT_EQ(vb.index_count, 0);
  vb.Release();
}

TEST_F(ShadowEdgesTest, ClosedCube) {
  Mesh m;
  Cube(m.o);

  CVertexBuffer vb;
  vb.CreateDegeneratedEdges(m.o);
  EXPECT_EQ(vb.vertex_count, 4 * 18);
  EXPECT_EQ(vb.index_count, 6 * 18);
  vb.Release();

  // The 6 diagonals lie between coplanar faces.
  vb.CreateDegeneratedEdgesDynamic(m.o);
  EXPECT_EQ(vb.vertex_count, 4 * 12);
  EXPECT_EQ(vb.index_count, 6 * 12);
  ASSERT_NE(vb.source_face, nullptr);
  for (int i = 0; i < 48; ++i) EXPECT_GE(vb.source_face[i], 0) << "both faces exist";
  vb.Release();

  vb.CreateDegeneratedEdgesDynamicMerged(m.o);
  EXPECT_EQ(vb.vertex_count, 72 + 36);
  EXPECT_EQ(vb.index_count, 108 + 36);
  EXPECT_EQ(vb.edge_vertex_count, 72);
  EXPECT_EQ(vb.edge_triangle_count, 36);
  // Caps: each face reversed, its normal negated, set 0 (1, 1).
  for (int f = 0; f < 12; ++f) {
    const int v = 72 + 3 * f;
    const CFace& face = m.o->Faces[f];
    EXPECT_EQ(vb.indices[108 + 3 * f], v);
    EXPECT_EQ(vb.indices[108 + 3 * f + 1], v + 2);
    EXPECT_EQ(vb.indices[108 + 3 * f + 2], v + 1);
    EXPECT_TRUE(Same(Pos(vb, v + 1), m.o->Vertices[face.v1].Stok));
    EXPECT_TRUE(Same(Nor(vb, v), -face.Norm));
    EXPECT_EQ(vb.texcoords0[2 * v], 1);
    EXPECT_EQ(vb.texcoords0[2 * v + 1], 1);
  }
  // Every edge of a closed mesh has both faces: set 0 is (1, 0) throughout.
  for (int i = 0; i < 72; ++i) EXPECT_EQ(vb.texcoords0[2 * i], 1) << i;
  vb.Release();

  vb.edge_triangle_count = 777;
  vb.CreateDegeneratedEdgesDynamicMerged(m.o, kEdge | kNoCaps);
  EXPECT_EQ(vb.vertex_count, 72);
  EXPECT_EQ(vb.index_count, 108);
  EXPECT_EQ(vb.edge_triangle_count, 777) << "untouched without caps";
  vb.Release();

  vb.CreateDegeneratedEdgesDynamicFacing(m.o);
  EXPECT_EQ(vb.vertex_count, 72);
  EXPECT_EQ(vb.index_count, 108);
  ASSERT_NE(vb.cap_buffer, nullptr);
  EXPECT_EQ(vb.cap_buffer->vertex_count, 36);
  EXPECT_EQ(vb.cap_buffer->index_count, 36);
  for (int i = 0; i < 36; ++i) {
    EXPECT_EQ(vb.cap_buffer->indices[i], i);
    EXPECT_EQ(vb.cap_buffer->source_face[i], i / 3);
    EXPECT_TRUE(Same(Nor(*vb.cap_buffer, i), m.o->Faces[i / 3].Norm)) << "caps keep their normal";
  }
  // A second build reuses the cap buffer.
  CVertexBuffer* cap = vb.cap_buffer;
  vb.CreateDegeneratedEdgesDynamicFacing(m.o, kEdge | kNoCaps);
  EXPECT_EQ(vb.format, (int)kEdge) << "stored without 0x100000";
  vb.CreateDegeneratedEdgesDynamicFacing(m.o);
  EXPECT_EQ(vb.cap_buffer, cap);
  vb.Release();
}

TEST_F(ShadowEdgesTest, TheEdgeBufferOwnsItsCapBuffer) {
  // Each cap buffer is deleted exactly once by its edge buffer: the address
  // sanitizer poisons a deleted record and reports one deleted twice.
  Mesh m;
  Cube(m.o);
  CVertexBuffer* cap = nullptr;
  {
    CVertexBuffer vb;
    vb.CreateDegeneratedEdgesDynamicFacing(m.o);
    cap = vb.cap_buffer;
    ASSERT_NE(cap, nullptr);
  }
  EXPECT_TRUE(Deleted(cap)) << "the destructor deletes it";
  CVertexBuffer* vb = new CVertexBuffer;
  vb->CreateDegeneratedEdgesDynamicFacing(m.o);
  cap = vb->cap_buffer;
  vb->CreateDegeneratedEdgesDynamicFacing(m.o);
  EXPECT_EQ(vb->cap_buffer, cap) << "a rebuild reuses it";
  vb->Release();
  EXPECT_EQ(vb->cap_buffer, nullptr);
  EXPECT_TRUE(Deleted(cap)) << "Release deletes it";
  vb->Release();
  vb->CreateDegeneratedEdgesDynamicFacing(m.o);
  ASSERT_NE(vb->cap_buffer, nullptr);
  EXPECT_EQ(vb->cap_buffer->vertex_count, 36);
  DELETEVERTEXBUFFER(vb);
}

TEST_F(ShadowEdgesTest, OnlyTheDynamicBuilderJoinsSeams) {
  Mesh m;
  SeamCube(m.o);
  ASSERT_EQ(m.o->nVertices, 24);
  CVertexBuffer vb;
  vb.CreateDegeneratedEdgesDynamic(m.o);
  EXPECT_EQ(vb.vertex_count, 4 * 12);
  vb.Release();
  // Six separate sides: 5 edges each, all open.
  vb.CreateDegeneratedEdgesDynamicMerged(m.o, kEdge | kNoCaps);
  EXPECT_EQ(vb.vertex_count, 4 * 30);
  for (int e = 0; e < 30; ++e) {
    const bool diagonal = vb.texcoords0[2 * (4 * e + 2)] == 1;
    const CVector n = Nor(vb, 4 * e);
    EXPECT_TRUE(Same(Nor(vb, 4 * e + 2), diagonal ? n : -n)) << e;
  }
  vb.Release();
}

TEST_F(ShadowEdgesTest, FacingBuilderOpenEdges) {
  Mesh m;
  Fill(m.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
  CVertexBuffer vb;
  vb.CreateDegeneratedEdgesDynamicFacing(m.o, kEdge | kNoCaps);
  ASSERT_EQ(vb.vertex_count, 4 * 5);
  EXPECT_EQ(vb.cap_buffer, nullptr);
  for (int e = 0; e < 5; ++e) {
    const bool both = vb.source_face[4 * e] != vb.source_face[4 * e + 2];
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(vb.source_face[4 * e + k], 0) << "one-face edges keep that face";
      EXPECT_EQ(vb.texcoords0[2 * (4 * e + k)], both || k < 2 ? 1.0f : 0.0f) << e << " " << k;
      EXPECT_TRUE(Same(Nor(vb, 4 * e + k), m.o->Faces[vb.source_face[4 * e + k]].Norm));
    }
  }
  vb.Release();
}

// ---- Streams and skin
// ------------------------------------------------------------

TEST_F(ShadowEdgesTest, MergedKeyFrameStreams) {
  Mesh m;
  Cube(m.o);
  m.o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    m.o->Keys[k] = new CShortVertex[8];
    for (int i = 0; i < 8; ++i) {
      m.o->Keys[k][i].Stok = m.o->Vertices[i].Stok * (float)(k + 2);
      m.o->Keys[k][i].Norm.Init(0, 0, 0);
    }
  }
  Mesh copy;
  Cube(copy.o);
  CVertexBuffer vb;
  vb.CreateDegeneratedEdgesDynamicMerged(m.o, kSources | 0x80000 | 0x1000000);
  ASSERT_EQ(vb.stream_count, 2);
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < vb.vertex_count; ++i) {
      const int v = vb.source_vertex[i];
      const int code = vb.source_face[i];
      const CVector p{vb.stream_positions[k][3 * i], vb.stream_positions[k][3 * i + 1],
                      vb.stream_positions[k][3 * i + 2]};
      const CVector n{vb.stream_normals[k][3 * i], vb.stream_normals[k][3 * i + 1], vb.stream_normals[k][3 * i + 2]};
      EXPECT_TRUE(Same(p, m.o->Keys[k][v].Stok)) << k << " " << i;
      // A uniform scale keeps the face normals.
      const CVector want = code < 0 ? -copy.o->Faces[~code].Norm : copy.o->Faces[code].Norm;
      EXPECT_NEAR(n.x, want.x, 1e-6f);
      EXPECT_NEAR(n.y, want.y, 1e-6f);
      EXPECT_NEAR(n.z, want.z, 1e-6f);
    }
  }
  // The mesh gets its own geometry back.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Same(m.o->Vertices[i].Stok, copy.o->Vertices[i].Stok));
  for (int f = 0; f < 12; ++f) EXPECT_TRUE(Same(m.o->Faces[f].Norm, copy.o->Faces[f].Norm));
  vb.Release();
}

TEST_F(ShadowEdgesTest, SkinFollowsTheVertex) {
  Mesh m;
  Cube(m.o);
  for (int i = 0; i < 8; ++i) {
    m.o->Vertices[i].Diffuse.Init(0.5f, 0.25f, 0.25f, 0);
    unsigned short bones[4] = {(unsigned short)i, 1, 2, 3};
    memcpy(&m.o->Vertices[i].Map2, bones, sizeof bones);
  }
  CVertexBuffer vb;
  vb.CreateDegeneratedEdgesDynamicMerged(m.o, kSources | 0x8000);
  for (int i = 0; i < vb.vertex_count; ++i) {
    const int v = vb.source_vertex[i];
    EXPECT_EQ(vb.bone_indices[4 * i], v) << i;
    EXPECT_EQ(vb.skin[4 * i], 2.0f * v + 0.5f) << i;
  }
  // A rebuild without source tables drops the old ones: a refill would read them.
  vb.CreateDegeneratedEdgesDynamicMerged(m.o);
  EXPECT_EQ(vb.source_vertex, nullptr);
  EXPECT_EQ(vb.source_face, nullptr);
  vb.Release();
}

// ---- Hash-table collection against the vertex-pair table
// -----------------------

// Edge e of a merged or facing buffer against the reference edge.
void ExpectEdge(const CVertexBuffer& vb, int e, const RefEdge& r, bool facing) {
  const int ends[4] = {r.a, r.b, r.b, r.a};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(vb.source_vertex[4 * e + k], ends[k]) << "edge " << e;
  int second = r.f2 >= 0 ? r.f2 : (facing ? r.f1 : ~r.f1);
  const int faces[4] = {r.f1, r.f1, second, second};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(vb.source_face[4 * e + k], faces[k]) << "edge " << e << " corner " << k;
}

TEST_F(ShadowEdgesTest, HashCollectionEqualsTheTableOnRandomMeshes) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 40; ++round) {
    Mesh m;
    RandomMesh(m.o, rng, 4 + (int)(rng() % 40), 1 + (int)(rng() % 80));
    const std::vector<RefEdge> table = TableEdges(m.o, true);
    const int E = (int)table.size(), F = m.o->nFaces;

    CVertexBuffer vb;
    vb.CreateDegeneratedEdgesDynamicMerged(m.o, kSources);
    ASSERT_EQ(vb.vertex_count, 4 * E + 3 * F) << round;
    for (int e = 0; e < E; ++e) ExpectEdge(vb, e, table[e], false);
    for (int f = 0; f < F; ++f) EXPECT_EQ(vb.source_face[4 * E + 3 * f], ~f);
    vb.Release();

    vb.CreateDegeneratedEdgesDynamicFacing(m.o);
    ASSERT_EQ(vb.vertex_count, 4 * E) << round;
    for (int e = 0; e < E; ++e) ExpectEdge(vb, e, table[e], true);
    vb.Release();

    // The plain builder: the list's order and direction, and the two first
    // faces.
    const std::vector<RefEdge> list = ListEdges(m.o);
    vb.CreateDegeneratedEdges(m.o);
    ASSERT_EQ(vb.vertex_count, 4 * (int)list.size()) << round;
    for (size_t e = 0; e < list.size(); ++e) {
      const RefEdge& r = list[e];
      EXPECT_TRUE(Same(Pos(vb, 4 * e), m.o->Vertices[r.a].Stok));
      EXPECT_TRUE(Same(Pos(vb, 4 * e + 1), m.o->Vertices[r.b].Stok));
      EXPECT_TRUE(Same(Nor(vb, 4 * e), m.o->Faces[r.f1].Norm));
      EXPECT_TRUE(Same(Nor(vb, 4 * e + 2), r.f2 >= 0 ? m.o->Faces[r.f2].Norm : -m.o->Faces[r.f1].Norm));
    }
    vb.Release();

    // The dynamic builder against its step-by-step form.
    const std::vector<RefEdge> welded = WeldedListEdges(m.o);
    vb.CreateDegeneratedEdgesDynamic(m.o);
    ASSERT_EQ(vb.vertex_count, 4 * (int)welded.size()) << round;
    for (size_t e = 0; e < welded.size(); ++e) {
      const RefEdge& r = welded[e];
      const int ends[4] = {r.a, r.b, r.b, r.a};
      const int faces[4] = {r.f1, r.f1, r.f2, r.f2};
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(vb.source_vertex[4 * e + k], ends[k]) << round << " " << e;
        EXPECT_EQ(vb.source_face[4 * e + k], faces[k]) << round << " " << e;
      }
    }
    vb.Release();
  }
}

// A grid of n x n vertices, two faces a cell.
void Grid(CObject3D* o, int n, int extraVertices = 0) {
  o->Init(n * n + extraVertices, 2 * (n - 1) * (n - 1));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) o->Vertices[y * n + x].Stok.Init((float)x, (float)y, 0);
  int f = 0;
  for (int y = 0; y + 1 < n; ++y)
    for (int x = 0; x + 1 < n; ++x) {
      const int v = y * n + x;
      o->Faces[f++].Init(v, v + 1, v + n + 1);
      o->Faces[f++].Init(v, v + n + 1, v + n);
    }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].InitNorm(0, 0, 1);
}

TEST_F(ShadowEdgesTest, FirstFaceRulePastTheOldTableLimits) {
  // 130 x 130 vertices (past 16,383) and 33,282 faces (past 32,767), then three
  // faces on one more edge: twice as a to b, once as b to a.
  Mesh grid;
  Grid(grid.o, 130);
  const int nv = 130 * 130 + 3, nf = grid.o->nFaces + 3;
  Mesh m;
  m.o->Init(nv, nf);
  for (int i = 0; i < 130 * 130; ++i) m.o->Vertices[i].Stok = grid.o->Vertices[i].Stok;
  for (int f = 0; f < grid.o->nFaces; ++f) m.o->Faces[f] = grid.o->Faces[f];
  const int a = 130 * 130, b = a + 1, c = a + 2;
  m.o->Vertices[a].Stok.Init(-1, 0, 0);
  m.o->Vertices[b].Stok.Init(-2, 0, 0);
  m.o->Vertices[c].Stok.Init(-1, 1, 0);
  m.o->Faces[nf - 3].Init(a, b, c);
  m.o->Faces[nf - 2].Init(a, b, c);
  m.o->Faces[nf - 1].Init(b, a, c);
  for (int f = nf - 3; f < nf; ++f) m.o->Faces[f].InitNorm(0, 0, (float)f);

  CVertexBuffer vb;
  vb.CreateDegeneratedEdgesDynamicMerged(m.o, kSources | kNoCaps);
  const int gridEdges = 2 * 129 * 130 + 129 * 129;
  ASSERT_EQ(vb.vertex_count, 4 * (gridEdges + 3));
  // The new edge a-b comes first among the last three, with faces nf - 3 and nf
  // - 1.
  const RefEdge want = {a, b, nf - 3, nf - 1};
  ExpectEdge(vb, gridEdges, want, false);
  // Face numbers above 32,767 survive: the last grid face's edges.
  int highest = 0;
  for (int i = 0; i < 4 * gridEdges; ++i) highest = std::max(highest, vb.source_face[i]);
  EXPECT_EQ(highest, grid.o->nFaces - 1);
  vb.Release();

  vb.CreateDegeneratedEdgesDynamicFacing(m.o, kEdge | kNoCaps);
  ExpectEdge(vb, gridEdges, want, true);
  vb.Release();
}

TEST_F(ShadowEdgesTest, FacingBuilderAtOneHundredThousandVertices) {
  // A vertex-pair table would need 40 GB here: 100,000 vertices, the faces a
  // 20 x 20 grid over the last 400 of them.
  Mesh grid;
  Grid(grid.o, 20);
  const int base = 100000 - 400;
  Mesh m;
  m.o->Init(100000, grid.o->nFaces);
  for (int i = 0; i < 400; ++i) m.o->Vertices[base + i].Stok = grid.o->Vertices[i].Stok;
  for (int f = 0; f < grid.o->nFaces; ++f) {
    const CFace& g = grid.o->Faces[f];
    m.o->Faces[f].Init(base + g.v0, base + g.v1, base + g.v2);
    m.o->Faces[f].InitNorm(0, 0, 1);
  }
  const int E = 2 * 19 * 20 + 19 * 19;
  CVertexBuffer vb;
  vb.CreateDegeneratedEdgesDynamicFacing(m.o);
  EXPECT_EQ(vb.vertex_count, 4 * E);
  EXPECT_EQ(vb.index_count, 6 * E);
  ASSERT_NE(vb.cap_buffer, nullptr);
  EXPECT_EQ(vb.cap_buffer->vertex_count, 3 * m.o->nFaces);
  EXPECT_EQ(vb.source_vertex[0], base);
  vb.Release();
  vb.CreateDegeneratedEdgesDynamicMerged(m.o);
  EXPECT_EQ(vb.vertex_count, 4 * E + 3 * m.o->nFaces);
  vb.Release();
  // Welding is linear too: every vertex but the grid's sits at the origin.
  vb.CreateDegeneratedEdgesDynamic(m.o);
  EXPECT_EQ(vb.vertex_count, 0) << "a flat grid has no edge between faces that are not coplanar";
  vb.Release();
}

TEST_F(ShadowEdgesTest, BadMeshesLeaveTheBufferAlone) {
  Mesh empty;
  Mesh bad;
  Fill(bad.o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 7}, {-1, 0, 1}});
  CVertexBuffer vb;
  vb.CreateDegeneratedEdges(nullptr);
  vb.CreateDegeneratedEdgesDynamic(empty.o);
  vb.CreateDegeneratedEdgesDynamicMerged(empty.o);
  vb.CreateDegeneratedEdgesDynamicFacing(nullptr);
  EXPECT_EQ(vb.initialised, 0);
  EXPECT_EQ(vb.cap_buffer, nullptr);

  // Faces with a corner outside the mesh give no edge; merged caps stay
  // aligned.
  vb.CreateDegeneratedEdgesDynamicMerged(bad.o, kSources);
  EXPECT_EQ(vb.vertex_count, 4 * 3 + 3 * 3);
  EXPECT_EQ(vb.source_vertex[12 + 3 + 2], -1);
  vb.Release();
  vb.CreateDegeneratedEdges(bad.o);
  EXPECT_EQ(vb.vertex_count, 12);
  vb.Release();
}

TEST_F(ShadowEdgesTest, WeldedHelpers) {
  Mesh m;
  SeamCube(m.o);
  std::vector<int> welded(24);
  for (int i = 0; i < 24; ++i) {
    welded[i] = i;
    for (int j = 0; j < i; ++j)
      if (welded[j] == j && Same(m.o->Vertices[i].Stok, m.o->Vertices[j].Stok)) {
        welded[i] = j;
        break;
      }
  }
  const CFace& f0 = m.o->Faces[0];
  const CFace& f1 = m.o->Faces[1];
  // f0 and f1 are one side: their shared diagonal is coplanar.
  int da = -1, db = -1;
  const int c0[4] = {f0.v0, f0.v1, f0.v2, f0.v0};
  const int c1[3] = {f1.v0, f1.v1, f1.v2};
  for (int k = 0; k < 3; ++k) {
    int shared = 0;
    for (int v : c1) shared += welded[v] == welded[c0[k]] || welded[v] == welded[c0[k + 1]];
    if (shared == 2) da = c0[k], db = c0[k + 1];
  }
  ASSERT_GE(da, 0);
  EXPECT_FALSE(CDED_Valid(m.o, da, db, welded.data())) << "coplanar faces";
  // An outer edge of the side meets another side across a seam.
  int oa = -1, ob = -1;
  for (int k = 0; k < 3; ++k)
    if (c0[k] != da || c0[k + 1] != db) oa = c0[k], ob = c0[k + 1];
  EXPECT_TRUE(CDED_Valid(m.o, oa, ob, welded.data()));
  EXPECT_FALSE(CDED_Valid(m.o, oa, 99, welded.data()));

  EdgeList list;
  list.Init(4);
  list.AddEdge(oa, ob);
  EXPECT_EQ(CDED_WitchEdge(&list, welded.data(), ob, oa), 0);
  EXPECT_EQ(CDED_WitchEdge(&list, welded.data(), oa, oa), -1);
  EXPECT_EQ(CDED_WitchEdge(&list, welded.data(), da, db), -1);
  list.Free();
}

}  // namespace
