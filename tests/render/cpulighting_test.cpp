// CPU lighting and morphing of vertex buffers: coordinates and grey levels from
// transformed normals, the scaled and white variants, the morph blend, the buffer
// built from a prepared mesh, and meshes too short for the buffer.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "backend_double.h"
#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"

namespace {

// A mesh of n vertices (one face when there are three) released at the end of
// its scope.
struct Mesh {
  CObject3D* o = new CObject3D;
  explicit Mesh(int n) {
    o->Init(n, n >= 3 ? 1 : 0);
    if (n >= 3) o->Faces[0].Init(0, 1, 2);
    for (int i = 0; i < n; ++i) {
      CVertex& v = o->Vertices[i];
      v.Stok.Init((float)i, 2.0f * i, -1.0f);
      v.Norm.Init(0, 0, -1);
      v.NormCalc.Init(9, 9, 9);
      v.Map.Init(0.1f * i, 0.2f);
    }
  }
  ~Mesh() { DeleteObject(o); }
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  CVertex& V(int i) { return o->Vertices[i]; }
};

// A buffer of n vertices with positions, colours and two coordinate sets.
struct Buffer {
  CVertexBuffer vb;
  explicit Buffer(int n) {
    vb.format = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1 | VB_MAPPING;
    if (n > 0) vb.Init(n, 3);
  }
  ~Buffer() { vb.Release(); }
  float U(int i) const { return vb.texcoords0[2 * i]; }
  float V(int i) const { return vb.texcoords0[2 * i + 1]; }
  float Grey(int i) const { return vb.colours[4 * i]; }
  // Every colour channel and coordinate as one list, to compare whole buffers.
  std::vector<float> Lit() const {
    std::vector<float> out(vb.colours, vb.colours + 4 * vb.vertex_capacity);
    out.insert(out.end(), vb.texcoords0, vb.texcoords0 + 2 * vb.vertex_capacity);
    return out;
  }
};

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

using CpuLighting = RenderTest;

// Normals through the identity: straight at the viewer, away, sideways, and one
// whose depth passes -0.5.
TEST_F(CpuLighting, CoordinatesAndGreyFollowTheTransformedNormal) {
  Mesh mesh(4);
  mesh.V(0).Norm.Init(0, 0, -1);
  mesh.V(1).Norm.Init(0, 0, 1);
  mesh.V(2).Norm.Init(1, 0, 0);
  mesh.V(3).Norm.Init(0, -0.6f, -0.8f);
  Buffer buffer(4);
  const int uploads = Calls.update_vertices;
  buffer.vb.locked_stream = 0;  // a stream left locked does not keep the coordinates out
  ASSERT_TRUE(buffer.vb.ApplyPhong(Identity(), mesh.o));
  EXPECT_EQ(Calls.update_vertices, uploads + 1);
  EXPECT_EQ(buffer.vb.locked_stream, -1);

  const float expected[4][3] = {{0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.5f}, {0.5f, 0.2f, 0.8f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(buffer.U(i), expected[i][0]);
    EXPECT_FLOAT_EQ(buffer.V(i), expected[i][1]);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(buffer.vb.colours[4 * i + c], expected[i][2]);
    EXPECT_FLOAT_EQ(buffer.vb.colours[4 * i + 3], 1.0f);
    // The transformed normal is kept in the mesh.
    EXPECT_FLOAT_EQ(mesh.V(i).NormCalc.x, mesh.V(i).Norm.x);
    EXPECT_FLOAT_EQ(mesh.V(i).NormCalc.z, mesh.V(i).Norm.z);
  }
}

// The normal goes through the whole matrix, as a point: rows 0 to 2 and then the
// translation.
TEST_F(CpuLighting, TheMatrixTransformsTheNormalAsAPoint) {
  Mesh mesh(1);
  mesh.V(0).Norm.Init(0, 0, 1);
  CMatrix m = Identity();
  m.m[10] = -1;  // z turned over
  m.m[12] = 0.2f;
  Buffer buffer(1);
  ASSERT_TRUE(buffer.vb.ApplySimplePhong(m, mesh.o));
  EXPECT_FLOAT_EQ(mesh.V(0).NormCalc.x, 0.2f);
  EXPECT_FLOAT_EQ(mesh.V(0).NormCalc.z, -1.0f);
  EXPECT_FLOAT_EQ(buffer.U(0), 0.6f);
  EXPECT_FLOAT_EQ(buffer.V(0), 0.5f);
  EXPECT_FLOAT_EQ(buffer.Grey(0), 1.0f);
}

TEST_F(CpuLighting, VariantsScaleOrWhitenTheSameLight) {
  Mesh mesh(3);
  mesh.V(0).Norm.Init(0.2f, -0.4f, -0.9f);
  mesh.V(1).Norm.Init(-0.6f, 0.8f, 0.3f);
  mesh.V(2).Norm.Init(0, 0, -1);
  Buffer plain(3), simple(3), scaled(3), white0(3), white1(3);
  const CMatrix m = Identity();
  ASSERT_TRUE(plain.vb.ApplyPhong(m, mesh.o));
  ASSERT_TRUE(simple.vb.ApplySimplePhong(m, mesh.o));
  ASSERT_TRUE(scaled.vb.ApplyPhong(m, mesh.o, 0.5f));
  ASSERT_TRUE(white0.vb.ApplyWhitePhong(m, mesh.o, 0));
  ASSERT_TRUE(white1.vb.ApplyWhitePhong(m, mesh.o, 1));
  EXPECT_EQ(simple.Lit(), plain.Lit());
  EXPECT_EQ(white0.Lit(), plain.Lit());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(scaled.Grey(i), plain.Grey(i) * 0.5f);
    EXPECT_FLOAT_EQ(scaled.U(i), plain.U(i));
    EXPECT_FLOAT_EQ(white1.U(i), 0.5f);
    EXPECT_FLOAT_EQ(white1.V(i), 0.5f);
    EXPECT_FLOAT_EQ(white1.Grey(i), 1.0f);
  }
}

TEST_F(CpuLighting, MorphBlendsThePositionsOfTwoMeshes) {
  Mesh a(3), b(3);
  for (int i = 0; i < 3; ++i) b.V(i).Stok.Init(10.0f + i, -4.0f, 3.0f);
  Buffer buffer(3);
  const struct {
    float t;
  } rows[] = {{0}, {0.5f}, {1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.t);
    const int uploads = Calls.update_vertices;
    ASSERT_TRUE(buffer.vb.ApplyMorph(a.o, b.o, r.t));
    EXPECT_EQ(Calls.update_vertices, uploads + 1);
    for (int i = 0; i < 3; ++i) {
      const CVector p = a.V(i).Stok, q = b.V(i).Stok;
      EXPECT_FLOAT_EQ(buffer.vb.positions[3 * i], p.x + (q.x - p.x) * r.t);
      EXPECT_FLOAT_EQ(buffer.vb.positions[3 * i + 1], p.y + (q.y - p.y) * r.t);
      EXPECT_FLOAT_EQ(buffer.vb.positions[3 * i + 2], p.z + (q.z - p.z) * r.t);
    }
  }
}

// The mesh must feed every vertex of the buffer: a shorter mesh (or none) is
// refused and nothing is written, to the buffer or to the mesh.
TEST_F(CpuLighting, MeshesShorterThanTheBufferAreRefused) {
  Mesh shortMesh(2), full(4);
  CObject3D empty;
  Buffer buffer(4), uninitialised(0);
  const std::vector<float> before = buffer.Lit();
  const std::vector<float> positions(buffer.vb.positions, buffer.vb.positions + 12);
  const int uploads = Calls.update_vertices;
  const CMatrix m = Identity();

  EXPECT_FALSE(buffer.vb.ApplyPhong(m, shortMesh.o));
  EXPECT_FALSE(buffer.vb.ApplySimplePhong(m, nullptr));
  EXPECT_FALSE(buffer.vb.ApplyPhong(m, &empty, 2));
  EXPECT_FALSE(buffer.vb.ApplyWhitePhong(m, shortMesh.o, 1));
  EXPECT_FALSE(buffer.vb.ApplyMorph(full.o, shortMesh.o, 0.5f));
  EXPECT_FALSE(buffer.vb.ApplyMorph(nullptr, full.o, 0.5f));
  EXPECT_FALSE(uninitialised.vb.ApplyPhong(m, full.o));
  EXPECT_FALSE(buffer.vb.PhongVertexBuffer(nullptr));
  EXPECT_FALSE(buffer.vb.PhongVertexBuffer(&empty));

  EXPECT_EQ(buffer.Lit(), before);
  EXPECT_EQ(std::vector<float>(buffer.vb.positions, buffer.vb.positions + 12), positions);
  EXPECT_EQ(Calls.update_vertices, uploads);
  EXPECT_FLOAT_EQ(shortMesh.V(0).NormCalc.x, 9);
  EXPECT_FLOAT_EQ(full.V(0).NormCalc.x, 9);

  // A longer mesh is fine: the buffer takes its first vertices.
  Buffer small(2);
  EXPECT_TRUE(small.vb.ApplyPhong(m, full.o));
  EXPECT_FLOAT_EQ(small.Grey(1), 1.0f);
}

// The mesh is prepared (mapping from the normal, the old mapping second, grey
// from the normal's depth) and the buffer built from it.
TEST_F(CpuLighting, PhongVertexBufferBuildsFromThePreparedMesh) {
  Mesh mesh(3);
  mesh.V(0).Norm.Init(0, 0, 1);
  mesh.V(1).Norm.Init(0.6f, 0, 0.8f);
  mesh.V(2).Norm.Init(0, -1, -0.2f);
  const std::vector<CVector2> mapping = {mesh.V(0).Map, mesh.V(1).Map, mesh.V(2).Map};
  CVertexBuffer vb;
  ASSERT_TRUE(vb.PhongVertexBuffer(mesh.o));
  EXPECT_EQ(vb.vertex_capacity, 3);
  EXPECT_EQ(vb.format, 199);
  const float expected[3][3] = {{0.5f, 0.5f, 1.0f}, {0.8f, 0.5f, 0.8f}, {0.5f, 0.0f, 0.0f}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(mesh.V(i).Map.x, expected[i][0]);
    EXPECT_FLOAT_EQ(mesh.V(i).Map2.x, mapping[i].x);
    EXPECT_FLOAT_EQ(vb.texcoords0[2 * i], expected[i][0]);
    EXPECT_FLOAT_EQ(vb.texcoords0[2 * i + 1], expected[i][1]);
    EXPECT_FLOAT_EQ(vb.texcoords1[2 * i], mapping[i].x);
    EXPECT_FLOAT_EQ(vb.texcoords1[2 * i + 1], mapping[i].y);
    EXPECT_FLOAT_EQ(vb.colours[4 * i], expected[i][2]);
    EXPECT_FLOAT_EQ(vb.colours[4 * i + 3], 1.0f);
    EXPECT_FLOAT_EQ(vb.positions[3 * i + 1], 2.0f * i);
  }
  vb.Release();
}

}  // namespace
