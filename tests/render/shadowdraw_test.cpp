// Stencil shadow volumes found on the CPU: silhouettes of a cube lit from an
// axis and from its diagonal, the states and draws in the back-end log, the
// three placements, silhouettes longer than the shadow-volume buffer, the cases
// that draw nothing, and the variant of immediate quads around a hidden point.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "interface_fixture.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"
#include "platform/duzod/recording.h"
#include "render/api.h"

#include "mesh_helpers.h"

namespace {

using Mesh = HeapObj;

// n closed cubes of side 2 on 8 shared corners each, cube k centred at (4k, 0,
// 0), normals outward.
void Cubes(CObject3D* o, int n) {
  o->Init(8 * n, 12 * n);
  const int sides[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < 8; ++i)
      o->Vertices[8 * k + i].Stok.Init(4.0f * k + (i & 1 ? 1 : -1), i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    for (int s = 0; s < 6; ++s) {
      const int* q = sides[s];
      for (int t = 0; t < 2; ++t) {
        CFace& f = o->Faces[12 * k + 2 * s + t];
        f.Init(8 * k + q[0], 8 * k + q[1 + t], 8 * k + q[2 + t]);
        FaceNormalePrecalcBase(&f, o);
        const CVector c =
            (o->Vertices[f.v0].Stok + o->Vertices[f.v1].Stok + o->Vertices[f.v2].Stok) / 3.0f - CVector{4.0f * k, 0, 0};
        if (f.Norm.dot(c) < 0) {
          std::swap(f.v1, f.v2);
          FaceNormalePrecalcBase(&f, o);
        }
      }
    }
  }
}

// The log's state and draw calls: "S<code>" a stencil operation, "C<mode>" a
// cull change, "D<indices>" a draw of the shadow-volume buffer. The draw path's
// own culling (1, then the facing back) is left out.
std::string Steps(C3DAPI* api) {
  std::string out;
  bool drawCull = false;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    const std::string name = c->name;
    if (name == "MTLSetZBufferStencil" && c->ints[0] == 12 && c->ints[1] != 258) {
      out += " S" + std::to_string(c->ints[1]);
    } else if (name == "MTLSetCull") {
      if (c->ints[0] == 1 || drawCull)
        drawCull = c->ints[0] == 1;
      else
        out += " C" + std::to_string(c->ints[0]);
    } else if (name == "MTLDrawPrimitives" && c->pointers[0] == &api->immediateBuffers[2]) {
      out += " D" + std::to_string(c->ints[0]);
    }
  }
  return out;
}

class ShadowDrawTest : public InterfaceTest {
 protected:
  void SetUp() override {
    MakeWithVideo();
    api->stencilOn = 1;
    api->SetParams(4, 5);  // a known cull before the volume
    DuzodClearLog();
  }
  void Light(float x, float y, float z) { api->SetLightPoint(0, CVector{x, y, z}, 1, 1, 1, 1, 100); }
  CVertexBuffer& Volume() { return api->immediateBuffers[2]; }
  CVector At(int i) {
    const float* p = Volume().positions + 3 * i;
    return CVector{p[0], p[1], p[2]};
  }
};

TEST_F(ShadowDrawTest, CubeLitFromAnAxis) {
  Mesh m;
  Cubes(m.o, 1);
  const CVector L = {0, 0, 10};
  Light(L.x, L.y, L.z);
  api->DrawShadowVolume(0, m.o);

  EXPECT_EQ(Volume().vertex_count, 16);
  EXPECT_EQ(Volume().index_count, 24);
  int lit = 0;
  for (int f = 0; f < 12; ++f) lit += m.o->Faces[f].tag;
  EXPECT_EQ(lit, 2) << "only the facing side";
  for (int k = 0; k < 4; ++k) {
    const CVector A = At(4 * k), B = At(4 * k + 1);
    EXPECT_EQ(A.z, 1.0f) << "the facing side's outer edges";
    EXPECT_EQ(B.z, 1.0f);
    const CVector B2 = At(4 * k + 2), A2 = At(4 * k + 3);
    EXPECT_FLOAT_EQ(B2.x, B.x + 5 * (B.x - L.x));
    EXPECT_FLOAT_EQ(B2.z, B.z + 5 * (B.z - L.z));
    EXPECT_FLOAT_EQ(A2.y, A.y + 5 * (A.y - L.y));
    const int want[6] = {4 * k, 4 * k + 1, 4 * k + 2, 4 * k, 4 * k + 2, 4 * k + 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Volume().indices[6 * k + i], want[i]);
    EXPECT_EQ(Volume().colours[16 * k + 3], 1.0f);
  }
  // (9, 19), (12, 22), (4, 4), draw, (12, 23), (4, 5), draw, (4, 4).
  EXPECT_EQ(Steps(api), " S22 C5 D24 S23 C4 D24 C5");
  EXPECT_EQ(api->getState(104), 19) << "stencil mode";
  EXPECT_EQ(api->getState(80), 0) << "left culling as (4, 4) set it";
}

TEST_F(ShadowDrawTest, CubeLitFromItsDiagonal) {
  Mesh m;
  Cubes(m.o, 1);
  Light(10, 10, 10);
  api->DrawShadowVolume(0, m.o);
  EXPECT_EQ(Volume().vertex_count, 24);
  EXPECT_EQ(Volume().index_count, 36);
  int lit = 0;
  for (int f = 0; f < 12; ++f) lit += m.o->Faces[f].tag;
  EXPECT_EQ(lit, 6) << "three sides";
}

TEST_F(ShadowDrawTest, Placements) {
  // The cube moved by (0, 0, -5) three ways: the lit side's corners at z = -4.
  struct Case {
    const char* name;
    int flags;
  } cases[] = {{"physics body", 0x100}, {"own matrices", 0x200}, {"position", 0}};
  for (const Case& c : cases) {
    Mesh m;
    Cubes(m.o, 1);
    m.o->Flags = c.flags;
    m.o->Physic.position.Init(0, 0, -5);
    m.o->M.Id();
    m.o->M.Translation(0, 0, -5);
    m.o->MR.Id();
    m.o->Coo.Init(0, 0, -5);
    m.o->Rot.Init(0, 0, 0);
    if (c.flags) m.o->Coo.Init(0, 0, 50);  // ignored
    Light(0, 0, 10);
    api->DrawShadowVolume(0, m.o);
    ASSERT_EQ(Volume().vertex_count, 16) << c.name;
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(At(4 * k).z, -4.0f) << c.name;
  }
}

TEST_F(ShadowDrawTest, LongSilhouettesAreDrawnInBatches) {
  // 1,000 cubes lit on their top and +x sides: 6,000 silhouette edges, more
  // than the buffer's 3,333.
  Mesh m;
  Cubes(m.o, 1000);
  Light(100000, 0, 100000);
  api->DrawShadowVolume(0, m.o);
  // The second batch finds culling as the first left it: the back end hears no
  // change.
  EXPECT_EQ(Steps(api), " S22 C5 D19998 S23 C4 D19998 C5 S22 D16002 S23 C4 D16002 C5");
  EXPECT_EQ(Volume().vertex_count, 4 * 2667);
}

TEST_F(ShadowDrawTest, NothingDrawnNorStateTouched) {
  Mesh cube;
  Cubes(cube.o, 1);
  Mesh triangle;
  triangle.o->Init(3, 1);
  triangle.o->Vertices[1].Stok.Init(1, 0, 0);
  triangle.o->Vertices[2].Stok.Init(0, 1, 0);
  triangle.o->Faces[0].Init(0, 1, 2);
  FaceNormalePrecalcBase(&triangle.o->Faces[0], triangle.o);

  const int before = api->getState(104);
  // Light inside the cube: no face towards it.
  Light(0, 0, 0);
  api->DrawShadowVolume(0, cube.o);
  // Every face towards it, only open edges.
  Light(0, 0, triangle.o->Faces[0].Norm.z * 10);
  api->DrawShadowVolume(0, triangle.o);
  EXPECT_EQ(triangle.o->Faces[0].tag, 1);
  // No stencil buffer, a light outside the table, no mesh.
  Light(0, 0, 10);
  api->stencilOn = 0;
  api->DrawShadowVolume(0, cube.o);
  api->stencilOn = 1;
  api->DrawShadowVolume(RENDER_LIGHTS, cube.o);
  api->DrawShadowVolume(0, nullptr);
  // The drawing switch off: the mesh keeps its tags too.
  for (int f = 0; f < 12; ++f) cube.o->Faces[f].tag = 7;
  api->drawOn = 0;
  api->DrawShadowVolume(0, cube.o);
  CMatrix id;
  id.Id();
  api->DrawShadowVolumeExotic(0, cube.o, id, id, CVector{0, 0, -10}, 5);
  api->drawOn = 1;
  for (int f = 0; f < 12; ++f) EXPECT_EQ(cube.o->Faces[f].tag, 7);

  EXPECT_EQ(DuzodLogCount(), 0) << Calls();
  EXPECT_EQ(api->getState(104), before);
}

TEST_F(ShadowDrawTest, ExoticVolumeAroundAHiddenPoint) {
  Mesh m;
  Cubes(m.o, 1);
  Light(0, 0, 10);
  CMatrix id;
  id.Id();
  // The point below the cube: the bottom side has the light behind it and the
  // segment from the light to the point crosses it (near its diagonal).
  api->DrawShadowVolumeExotic(0, m.o, id, id, CVector{0.2f, 0.1f, -10}, -5);
  int marked = 0;
  for (int f = 0; f < 12; ++f) {
    if (m.o->Faces[f].tag) {
      ++marked;
      EXPECT_LT(m.o->Faces[f].NormCalc.z, -0.5f) << "a bottom face";
    }
  }
  EXPECT_EQ(marked, 1);
  // Three quads a face in each of the four passes over the 12 faces (6 x 12),
  // then the full-viewport quad drawn with the batch.
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 72 + 1) << Calls();
  // Stencil and cull of the four passes around the full-viewport step.
  EXPECT_EQ(Steps(api), " S22 C5 S23 C4 S89 S22 C5 S23 C4");
}

}  // namespace
