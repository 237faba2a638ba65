// Vertex buffers built from meshes: attributes by format, corner mapping, key-frame
// streams, skin packing, the tag builder, the morph refills, the unit cube and the
// cubes video set-up gives the built-in effects; bad meshes and source tables.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <vector>

#include "interface_fixture.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/builtin_effects.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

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
  void Face(int j, int a, int b, int c, int tag = 0) {
    F(j).Init(a, b, c);
    F(j).tag = tag;
  }
  // k key frames: vertex i of key k at (k, i, 7), normal (0, k, 1).
  void Keys(int k) {
    for (int key = 0; key < k; ++key) {
      o->Keys[key] = new CShortVertex[o->nVertices];
      for (int i = 0; i < o->nVertices; ++i) {
        o->Keys[key][i].InitStok((float)key, (float)i, 7);
        o->Keys[key][i].InitNorm(0, (float)key, 1);
      }
    }
    o->nKeys = k;
  }
};

// A quad of four vertices with a distinct value in every field the builders read,
// as the two faces (0, 1, 2) and (0, 2, 3) with their own corner mappings.
void FillQuad(Mesh& m) {
  for (int i = 0; i < m.o->nVertices; ++i) {
    CVertex& v = m.V(i);
    v.Stok.Init((float)i, 10.0f + i, 20.0f + i);
    v.Calc.Init(100.0f + i, 110.0f + i, 120.0f + i);
    v.Norm.Init(0.1f * i, 1, 0);
    v.NormCalc.Init(-1, (float)i, 0);
    v.Map.Init(0.25f * i, 1 - 0.25f * i);
    v.Map2.Init(2.0f + i, 3.0f + i);
    v.Diffuse.Init(0.1f * i, 0.2f, 0.3f, 0.4f);
    v.Stok0.Init(0.5f, 0.6f, 0.7f + i);
    v.coef = 0.8f;
  }
  m.Face(0, 0, 1, 2);
  m.Face(1, 0, 2, 3);
  for (int j = 0; j < 2; ++j) {
    const float b = 10.0f * (j + 1);
    m.F(j).mp0.Init(b, b + 1);
    m.F(j).mp1.Init(b + 2, b + 3);
    m.F(j).mp2.Init(b + 4, b + 5);
  }
}

std::vector<float> Floats(const float* a, int n) { return a ? std::vector<float>(a, a + n) : std::vector<float>(); }

// Recording back end and the shader compiler; the buffer is released at the end
// and nothing may stay on the live list.
class MeshBufferTest : public ::testing::Test {
 protected:
  CVertexBuffer vb;
  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    EffectSharing = 0;
  }
  void TearDown() override {
    vb.Release();
    EXPECT_EQ(VertexBufferContainer.Count(), 0) << "buffers left on the live list";
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
};

// ---------------------------------------------------------------------------
// The whole mesh.

TEST_F(MeshBufferTest, CreateFrom2CopiesTheAttributesTheFormatAsksFor) {
  Mesh m(4, 2);
  FillQuad(m);
  struct Case {
    int format;
    const char* name;
    float* CVertexBuffer::*array;
    int width;
    std::function<std::vector<float>(const CVertex&)> expected;
  } cases[] = {
      {135, "stored positions", &CVertexBuffer::positions, 3,
       [](const CVertex& v) { return std::vector<float>{v.Stok.x, v.Stok.y, v.Stok.z}; }},
      {135, "set 0 from the vertex mapping", &CVertexBuffer::texcoords0, 2,
       [](const CVertex& v) { return std::vector<float>{v.Map.x, v.Map.y}; }},
      {135, "colour", &CVertexBuffer::colours, 4,
       [](const CVertex& v) { return std::vector<float>{v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a}; }},
      {0x8000003, "alternative colour and its alpha", &CVertexBuffer::colours, 4,
       [](const CVertex& v) { return std::vector<float>{v.Stok0.x, v.Stok0.y, v.Stok0.z, v.coef}; }},
      {0x9, "stored normal", &CVertexBuffer::normals, 3,
       [](const CVertex& v) { return std::vector<float>{v.Norm.x, v.Norm.y, v.Norm.z}; }},
      {0x109, "transformed position", &CVertexBuffer::positions, 3,
       [](const CVertex& v) { return std::vector<float>{v.Calc.x, v.Calc.y, v.Calc.z}; }},
      {0x109, "transformed normal", &CVertexBuffer::normals, 3,
       [](const CVertex& v) { return std::vector<float>{v.NormCalc.x, v.NormCalc.y, v.NormCalc.z}; }},
      {0xC7, "set 1 from the second mapping", &CVertexBuffer::texcoords1, 2,
       [](const CVertex& v) { return std::vector<float>{v.Map2.x, v.Map2.y}; }},
      {0x47, "no second mapping without 0x80", &CVertexBuffer::texcoords1, 2,
       [](const CVertex&) { return std::vector<float>{0, 0}; }},
  };
  for (const Case& c : cases) {
    vb.CreateFrom2(m.o, c.format);
    std::vector<float> expected;
    for (int i = 0; i < 4; ++i) {
      std::vector<float> one = c.expected(m.V(i));
      expected.insert(expected.end(), one.begin(), one.end());
    }
    EXPECT_EQ(Floats(vb.*c.array, 4 * c.width), expected) << c.name;
    EXPECT_EQ(vb.format, c.format) << c.name;
  }
  EXPECT_EQ(VertexBufferContainer.Count(), 1) << "each rebuild replaces the last";
}

TEST_F(MeshBufferTest, WithoutTheVertexMappingEachVertexTakesTheLastFacesCorner) {
  Mesh m(4, 2);
  FillQuad(m);
  vb.CreateFrom2(m.o, 5);
  // Vertex 0: face 1 corner 0; 1: face 0 corner 1; 2: face 1 corner 1; 3: face 1 corner 2.
  EXPECT_EQ(Floats(vb.texcoords0, 8), (std::vector<float>{20, 21, 12, 13, 22, 23, 24, 25}));
}

TEST_F(MeshBufferTest, CreateFrom2WritesTheFacesAndUploadsWhatItWrote) {
  Mesh m(4, 2);
  FillQuad(m);
  vb.groups_used = 1;
  vb.CreateFrom2(m.o, 135);
  EXPECT_EQ(vb.groups_used, 0);
  EXPECT_EQ(vb.locked_stream, -1);
  EXPECT_EQ(vb.vertex_capacity, 4);
  ASSERT_EQ(vb.index_capacity, 6);
  const int faces[6] = {0, 1, 2, 0, 2, 3};
  int size = 0;
  const unsigned char* gpu = DuzodBufferBytes(vb.index_slot, &size);
  ASSERT_EQ(size, (int)sizeof faces);
  EXPECT_EQ(memcmp(gpu, faces, sizeof faces), 0);

  EXPECT_EQ(DuzodCountCalls("MTLCreateBuffer"), 1);
  EXPECT_EQ(DuzodCountCalls("MTLUpdateIndexBuffer"), 1);
  ASSERT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), 2) << "Init's own, then the written vertices";
  // Layout 3: position, colour, set 0; the last vertex as sent.
  gpu = DuzodBufferBytes(vb.vertex_slot, &size);
  ASSERT_EQ(size, 4 * 36);
  float last[9];
  memcpy(last, gpu + 3 * 36, sizeof last);
  const float expected[9] = {3, 13, 23, 0.3f, 0.2f, 0.3f, 0.4f, 0.75f, 0.25f};
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(last[k], expected[k]) << k;
}

TEST_F(MeshBufferTest, KeyFramesGiveOneStreamEach) {
  const int format = 0x108000D;  // positions, set 0, normals, morph, a stream per key
  Mesh m(3, 1);
  m.Face(0, 0, 1, 2);
  for (int i = 0; i < 3; ++i) m.V(i).Stok.Init(-1.0f - i, 0, 0);
  m.Keys(3);
  vb.CreateFrom2(m.o, format);
  ASSERT_EQ(vb.stream_count, 3);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Floats(vb.stream_positions[k], 9),
              (std::vector<float>{(float)k, 0, 7, (float)k, 1, 7, (float)k, 2, 7}));
    EXPECT_EQ(Floats(vb.stream_normals[k], 3), (std::vector<float>{0, (float)k, 1}));
    const DuzodCall* c = DuzodFindCall("MTLUpdateStreamVertexBuffer", k);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ints[0], k);
    EXPECT_TRUE(c->applied);
  }
  EXPECT_EQ(DuzodCountCalls("MTLUpdateStreamVertexBuffer"), 3) << "each stream once";
  EXPECT_EQ(Floats(vb.positions, 9), (std::vector<float>{-1, 0, 0, -2, 0, 0, -3, 0, 0})) << "the mesh's own";

  // A missing key frame: its stream stays zero and is not sent.
  delete[] m.o->Keys[1];
  m.o->Keys[1] = nullptr;
  DuzodClearLog();
  vb.CreateFrom2(m.o, format);
  EXPECT_EQ(Floats(vb.stream_positions[1], 9), std::vector<float>(9, 0.0f));
  EXPECT_EQ(DuzodCountCalls("MTLUpdateStreamVertexBuffer"), 2);

  // Without the key bit, morph and normals give one stream, left for the caller.
  DuzodClearLog();
  vb.CreateFrom2(m.o, 0x8000D);
  EXPECT_EQ(vb.stream_count, 1);
  EXPECT_EQ(DuzodCountCalls("MTLUpdateStreamVertexBuffer"), 0);
}

TEST_F(MeshBufferTest, SkinPacksTheLowByteOfEachBoneWithItsWeight) {
  Mesh m(2, 1);
  m.Face(0, 0, 1, 1);
  const unsigned short bones[2][4] = {{2, 0, 0, 0}, {0x0103, 0x0201, 0, 0}};
  memcpy(&m.V(0).Map2, bones[0], 8);
  memcpy(&m.V(1).Map2, bones[1], 8);
  m.V(0).Diffuse.Init(1, 0, 0, 0);
  m.V(1).Diffuse.Init(0.25f, 0.75f, 0, 0);
  vb.CreateFrom2(m.o, 0x800D);
  EXPECT_EQ(Floats(vb.skin, 8), (std::vector<float>{5, 0, 0, 0, 6.25f, 2.75f, 0, 0}));
  EXPECT_EQ(Floats(vb.weights, 8), (std::vector<float>{1, 0, 0, 0, 0.25f, 0.75f, 0, 0}));
  EXPECT_EQ(std::vector<int>(vb.bone_indices, vb.bone_indices + 8), (std::vector<int>{2, 0, 0, 0, 3, 1, 0, 0}));
}

// ---------------------------------------------------------------------------
// Bad meshes.

TEST_F(MeshBufferTest, MeshesWithoutVerticesLeaveTheBufferAlone) {
  Mesh empty(0, 0), no_array(3, 1);
  delete[] no_array.o->Vertices;
  no_array.o->Vertices = nullptr;
  struct Case {
    CObject3D* obj;
    const char* name;
  } cases[] = {{nullptr, "null mesh"}, {empty.o, "no vertices"}, {no_array.o, "count without array"}};
  vb.format = 77;
  for (const Case& c : cases) {
    vb.CreateFrom2(c.obj, 135);
    vb.CreateFrom(c.obj, 0, 135);
    vb.FillMorphStream(0, c.obj, 0);
    EXPECT_EQ(vb.initialised, 0) << c.name;
    EXPECT_EQ(vb.format, 77) << c.name;
    EXPECT_EQ(DuzodLogCount(), 0) << c.name;
  }
}

TEST_F(MeshBufferTest, FaceCornersOutsideTheMeshNeverBecomeIndices) {
  Mesh m(3, 3);
  m.Face(0, 0, 1, 2);
  m.Face(1, 0, 5, 1);
  m.Face(2, -1, 1, 2);
  for (int j = 0; j < 3; ++j) {
    m.F(j).mp0.Init(1.0f + j, 1);
    m.F(j).mp1.Init(2.0f + j, 2);
    m.F(j).mp2.Init(3.0f + j, 3);
  }
  vb.CreateFrom2(m.o, 5);
  ASSERT_EQ(vb.index_capacity, 9);
  EXPECT_EQ(std::vector<int>(vb.indices, vb.indices + 9), (std::vector<int>{0, 1, 2, 0, 0, 0, 0, 0, 0}))
      << "triangle j stays face j; a bad face draws nothing";
  EXPECT_EQ(Floats(vb.texcoords0, 6), (std::vector<float>{1, 1, 2, 2, 3, 3})) << "only face 0's corners";

  vb.CreateFrom(m.o, 0, 5);
  ASSERT_EQ(vb.index_capacity, 3) << "the tag builder leaves bad faces out";
  EXPECT_EQ(std::vector<int>(vb.indices, vb.indices + 3), (std::vector<int>{0, 1, 2}));
}

// ---------------------------------------------------------------------------
// The faces of one tag.

TEST_F(MeshBufferTest, CreateFromRenumbersTheVerticesOfTheTagsFaces) {
  Mesh m(5, 3);
  for (int i = 0; i < 5; ++i) {
    m.V(i).Stok.Init((float)i, 0, 0);
    m.V(i).Diffuse.Init(0.1f * i, 0, 0, 1);
    m.V(i).Stok0.Init(9, 9, 9);
    m.V(i).flags = 4;
  }
  m.Face(0, 0, 1, 2, 7);
  m.Face(1, 1, 3, 2, 1);
  m.Face(2, 4, 2, 1, 7);
  m.F(2).mp2.Init(0.5f, 0.25f);
  // Alternative colour asked for, and set 0 from the corners.
  vb.CreateFrom(m.o, 7, 0x8000007);
  EXPECT_EQ(vb.format, 0x8000007);
  ASSERT_EQ(vb.vertex_capacity, 4);
  ASSERT_EQ(vb.index_capacity, 6);
  EXPECT_EQ(std::vector<int>(vb.indices, vb.indices + 6), (std::vector<int>{0, 1, 2, 3, 2, 1}));
  EXPECT_EQ(Floats(vb.positions, 12), (std::vector<float>{0, 0, 0, 1, 0, 0, 2, 0, 0, 4, 0, 0}));
  EXPECT_FLOAT_EQ(vb.colours[4 * 3], 0.4f) << "the colour field, not the alternative colour";
  EXPECT_FLOAT_EQ(vb.texcoords0[2 * 1], 0.5f) << "old vertex 1 keeps face 2's corner";
  EXPECT_FLOAT_EQ(vb.texcoords0[2 * 1 + 1], 0.25f);
  const short flags[5] = {1, 1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.V(i).flags, flags[i]) << i;
  EXPECT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), 2);
  EXPECT_EQ(DuzodCountCalls("MTLUpdateIndexBuffer"), 1);
}

TEST_F(MeshBufferTest, CreateFromOnAMissingTagOnlyClearsTheVertexTags) {
  Mesh m(4, 2);
  FillQuad(m);
  vb.CreateFrom2(m.o, 135);
  for (int i = 0; i < 4; ++i) m.V(i).flags = 3;
  DuzodClearLog();
  vb.CreateFrom(m.o, 99, 5);
  EXPECT_EQ(DuzodLogCount(), 0) << "no Init, no upload";
  EXPECT_EQ(vb.format, 135);
  EXPECT_EQ(vb.index_capacity, 6);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.V(i).flags, 0) << i;
}

// ---------------------------------------------------------------------------
// Refills.

TEST_F(MeshBufferTest, FillMorphStreamRefillsTheBaseOrOneStream) {
  Mesh m(3, 1);
  m.Face(0, 0, 1, 2);
  m.Keys(3);
  vb.CreateFrom2(m.o, 0x108000D);
  const std::vector<float> base = Floats(vb.positions, 9);
  DuzodClearLog();

  vb.FillMorphStream(2, m.o, 0);
  EXPECT_EQ(Floats(vb.stream_positions[1], 9), (std::vector<float>{0, 0, 7, 0, 1, 7, 0, 2, 7}));
  EXPECT_EQ(Floats(vb.stream_normals[1], 3), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(Floats(vb.positions, 9), base) << "the base arrays stay";
  EXPECT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), 0);
  ASSERT_EQ(DuzodCountCalls("MTLUpdateStreamVertexBuffer"), 1);
  EXPECT_EQ(DuzodFindCall("MTLUpdateStreamVertexBuffer", 0)->ints[0], 1);
  EXPECT_EQ(vb.locked_stream, -1);

  DuzodClearLog();
  vb.FillMorphStream(0, m.o, 2);
  EXPECT_EQ(Floats(vb.positions, 9), (std::vector<float>{2, 0, 7, 2, 1, 7, 2, 2, 7}));
  EXPECT_EQ(Floats(vb.normals, 3), (std::vector<float>{0, 2, 1}));
  EXPECT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), 1);
  EXPECT_EQ(DuzodCountCalls("MTLUpdateStreamVertexBuffer"), 0);

  // Nothing written or sent for a target without a stream or a missing key frame.
  delete[] m.o->Keys[1];
  m.o->Keys[1] = nullptr;
  const std::vector<float> before = Floats(vb.positions, 9);
  struct Case {
    int target, key;
    const char* name;
  } refused[] = {{4, 0, "past the three streams"}, {-1, 0, "negative target"}, {0, 3, "past the keys"},
                 {0, -1, "negative key"},          {0, 1, "missing key frame"}};
  DuzodClearLog();
  for (const Case& c : refused) {
    vb.FillMorphStream(c.target, m.o, c.key);
    EXPECT_EQ(vb.locked_stream, -1) << c.name;
  }
  EXPECT_EQ(DuzodLogCount(), 0);
  EXPECT_EQ(Floats(vb.positions, 9), before);
}

TEST_F(MeshBufferTest, FillMorphStreamStopsAtTheBuffersCapacity) {
  Mesh m(4, 0);
  m.Keys(1);
  vb.format = 0x9;
  vb.Init(2, 0);
  vb.FillMorphStream(0, m.o, 0);  // four key vertices, room for two
  EXPECT_EQ(Floats(vb.positions, 6), (std::vector<float>{0, 0, 7, 0, 1, 7}));
}

// An edge buffer of four vertices and two streams, and a mesh of three vertices and
// two faces whose stored and transformed values differ.
class EdgeRefillTest : public MeshBufferTest {
 protected:
  Mesh m{3, 2};
  void SetUp() override {
    MeshBufferTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      m.V(i).Stok.Init((float)i, 1, 2);
      m.V(i).Calc.Init((float)i, -1, -2);
    }
    m.F(0).Norm.Init(0, 0, 1);
    m.F(1).Norm.Init(1, 0, 0);
    m.F(0).NormCalc.Init(0, 1, 0);
    m.F(1).NormCalc.Init(0, 0, -1);
    vb.format = 0x8100D;  // edge buffer with positions, set 0, normals and streams
    vb.Init(4, 6, 2);
    const int sources[4] = {2, 0, 99, -3}, faces[4] = {0, ~1, 50, ~60};
    vb.source_vertex = static_cast<int*>(malloc(sizeof sources));
    vb.source_face = static_cast<int*>(malloc(sizeof faces));
    memcpy(vb.source_vertex, sources, sizeof sources);
    memcpy(vb.source_face, faces, sizeof faces);
    DuzodClearLog();
  }
};

TEST_F(EdgeRefillTest, SourceTablesPickPositionsAndSignedFaceNormals) {
  const std::vector<float> zeros(12, 0.0f);
  struct Case {
    int target;
    bool calc;
    std::vector<float> positions, normals;
    int vertex_uploads, stream_uploads;
    const char* name;
  } cases[] = {
      {0, false, {2, 1, 2, 0, 1, 2, 0, 0, 0, 0, 0, 0}, {0, 0, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0,
       "stored values into the base arrays"},
      {2, true, {2, -1, -2, 0, -1, -2, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 0, 1,
       "transformed values into stream 1"},
  };
  for (const Case& c : cases) {
    DuzodClearLog();
    const std::vector<float> base = Floats(vb.positions, 12);
    if (c.calc)
      vb.FillMorphStreamEDGESDGCalc(c.target, m.o);
    else
      vb.FillMorphStreamEDGESDG(c.target, m.o);
    const float* p = c.target ? vb.stream_positions[c.target - 1] : vb.positions;
    const float* n = c.target ? vb.stream_normals[c.target - 1] : vb.normals;
    EXPECT_EQ(Floats(p, 12), c.positions) << c.name;
    EXPECT_EQ(Floats(n, 12), c.normals) << c.name;
    if (c.target) {
      EXPECT_EQ(Floats(vb.positions, 12), base) << c.name << ": base untouched";
    }
    EXPECT_EQ(Floats(vb.stream_positions[c.target ? 0 : 1], 12), zeros) << c.name << ": other stream untouched";
    EXPECT_EQ(DuzodCountCalls("MTLUpdateVertexBuffer"), c.vertex_uploads) << c.name;
    EXPECT_EQ(DuzodCountCalls("MTLUpdateStreamVertexBuffer"), c.stream_uploads) << c.name;
    if (c.stream_uploads) {
      EXPECT_EQ(DuzodFindCall("MTLUpdateStreamVertexBuffer", 0)->ints[0], c.target - 1) << c.name;
    }
    EXPECT_EQ(vb.locked_stream, -1) << c.name;
  }
}

TEST_F(EdgeRefillTest, NothingWithoutATargetOrSourceTables) {
  vb.FillMorphStreamEDGESDG(3, m.o);
  vb.FillMorphStreamEDGESDG(0, nullptr);
  free(vb.source_face);
  vb.source_face = nullptr;
  vb.FillMorphStreamEDGESDGCalc(0, m.o);
  EXPECT_EQ(DuzodLogCount(), 0);
  EXPECT_EQ(Floats(vb.positions, 12), std::vector<float>(12, 0.0f));
  EXPECT_EQ(vb.locked_stream, -1);
}

// ---------------------------------------------------------------------------
// The unit cube.

TEST_F(MeshBufferTest, BasicEffectIsAUnitCube) {
  vb.BasicEffect();
  EXPECT_EQ(vb.format, 135);
  ASSERT_EQ(vb.vertex_capacity, 8);
  ASSERT_EQ(vb.index_capacity, 36);
  int corners = 0;
  for (int i = 0; i < 8; ++i) {
    int bits = 0;
    for (int a = 0; a < 3; ++a) {
      const float c = vb.positions[3 * i + a];
      ASSERT_TRUE(c == 0.5f || c == -0.5f) << i << " " << a;
      bits |= (c > 0) << a;
    }
    corners |= 1 << bits;
  }
  EXPECT_EQ(corners, 0xFF) << "all eight corners";
  // Each triangle lies on one side, and each of the six sides gets two.
  int per_side[6] = {};
  for (int t = 0; t < 12; ++t) {
    const int* tri = vb.indices + 3 * t;
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(tri[k] >= 0 && tri[k] < 8);
    ASSERT_TRUE(tri[0] != tri[1] && tri[1] != tri[2] && tri[0] != tri[2]) << t;
    int sides = 0;
    for (int a = 0; a < 3; ++a) {
      const float c = vb.positions[3 * tri[0] + a];
      if (vb.positions[3 * tri[1] + a] == c && vb.positions[3 * tri[2] + a] == c) {
        ++per_side[2 * a + (c > 0)];
        ++sides;
      }
    }
    EXPECT_EQ(sides, 1) << t;
  }
  for (int s = 0; s < 6; ++s) EXPECT_EQ(per_side[s], 2) << s;
}

TEST_F(MeshBufferTest, BasicEffectReplacesTheGeometryAndKeepsTheEffect) {
  ASSERT_EQ(vb.SetVertexProgram(const_cast<char*>(BUILTIN[0].source)), nullptr);
  CVertexProgram* effect = vb.effect;
  Mesh m(4, 2);
  FillQuad(m);
  vb.CreateFrom2(m.o, 0x109);
  vb.BasicEffect();
  EXPECT_EQ(vb.effect, effect);
  EXPECT_EQ(vb.format, 135 | VB_EFFECT) << "the effect is still attached";
  EXPECT_EQ(vb.normals, nullptr) << "the old arrays went with the second Init";
  EXPECT_EQ(vb.vertex_capacity, 8);
  EXPECT_EQ(VertexBufferContainer.Count(), 1);
}

// Video set-up gives every built-in effect its cube; the fixture releases them.
class BuiltinCubeTest : public InterfaceTest {
 protected:
  void SetUp() override { MakeWithVideo(); }
};

TEST_F(BuiltinCubeTest, EveryBuiltinEffectHasACubeAfterVideoSetUp) {
  int live = 0;
  for (const BuiltinEffect* b = BUILTIN; b->effect; ++b) {
    SCOPED_TRACE(b->name);
    const CVertexBuffer* fx = b->effect;
    EXPECT_EQ(fx->vertex_capacity, 8);
    EXPECT_EQ(fx->index_capacity, 36);
    EXPECT_NE(fx->positions, nullptr);
    EXPECT_NE(fx->vertex_slot, -1);
    EXPECT_EQ(fx->format, b->setup ? 135 | VB_EFFECT : 135);
    for (CElement<VBElement>* e = VertexBufferContainer.First; e; e = e->next) live += e->data.vb == fx;
  }
  EXPECT_EQ(live, BUILTIN_COUNT);
}

}  // namespace
