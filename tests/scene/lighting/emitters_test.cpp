// Emitters: a textured square of status 55 at height 2, facing down, gets its
// light one unit above it (at height 3) and casts its image, three times its
// side, on the floors below; the buffers are built, drawn over the scene and
// freed.
#include <gtest/gtest.h>
#include <math.h>

#include <utility>
#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF
#include "render/api.h"
#include "platform/duzod/recording.h"
#include "../scene_fixture.h"

namespace emitter_cases {

// A horizontal square of half-side s at local height 0 with mapping (x, z),
// facing up or down, with face normals (C - A) x (B - A).
CObject3D* Square(const char* name, int status, float s, bool up, short nT) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = status;
  const CVector p[4] = {{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}};
  for (int i = 0; i < 4; ++i) {
    o->Vertices[i].Stok = o->Vertices[i].Calc = p[i];
    o->Vertices[i].Map = CVector2{{p[i].x}, {p[i].z}};
    o->Vertices[i].Norm = CVector{0, up ? 1.0f : -1.0f, 0};
  }
  const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int f = 0; f < 2; ++f) {
    CFace& face = o->Faces[f];
    if (up)
      face.Init(tri[f][0], tri[f][1], tri[f][2]);
    else
      face.Init(tri[f][0], tri[f][2], tri[f][1]);
    face.Norm = face.NormCalc = CVector{0, up ? 1.0f : -1.0f, 0};
    face.nT = nT;
  }
  o->SetFaces();
  return o;
}

CObject3D* Emitter(float x, short nT) {
  CObject3D* o = Square("window", 55, 0.5f, false, nT);
  o->Coo = CVector{x, 2, 0};
  return o;
}

CVector Pos(const CVertexBuffer& vb, int n) {
  return CVector{vb.positions[3 * n], vb.positions[3 * n + 1], vb.positions[3 * n + 2]};
}

float Area(const CVertexBuffer& vb) {
  float a = 0;
  for (int t = 0; t < vb.index_count / 3; ++t) {
    const int* i = vb.indices + 3 * t;
    CVector n;
    n.cross(Pos(vb, i[1]) - Pos(vb, i[0]), Pos(vb, i[2]) - Pos(vb, i[0]));
    a += 0.5f * n.Norme();
  }
  return a;
}

std::vector<CIndicesSE> Ranges(const CVertexBuffer& vb) {
  std::vector<CIndicesSE> out;
  for (CElement<CIndicesSE>* e = vb.groups.First; e; e = e->next) out.push_back(e->data);
  return out;
}

std::vector<std::pair<int, int>>* observed = nullptr;
void Observe(int kind, int value) {
  if (observed) observed->push_back({kind, value});
}

class Emitters : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    DuzodClearLog();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    observed = nullptr;
    q->SetLowPrecision();
    RenderedSceneTest::TearDown();
  }
};

// Which floors receive: a plain one facing the window, an inverted one (status
// 1 or 2) facing away from it; never one named "NOEMITANCE" nor the window.
TEST_F(Emitters, ReceiversAndTheirImages) {
  struct Case {
    const char* name;
    int status;
    bool up;
    bool receives;
  } cases[] = {
      {"FLOOR", 0, true, true},  {"FLOOR", 0, false, false}, {"FLOOR", 1, false, true},
      {"FLOOR", 1, true, false}, {"FLOOR", 2, false, true},  {"NOEMITANCE", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " status " << c.status << (c.up ? " up" : " down"));
    const int window = AddWorld(Emitter(0, 4));
    const int floor = AddWorld(Square(c.name, c.status, 5, c.up, 1));
    q->HighPrecision = 1;
    q->SetHighPrecision();
    q->LightMapsInit();
    EXPECT_EQ(q->HighPrecision, 1);
    EXPECT_FLOAT_EQ(SMALLF, 1e-6f);
    EXPECT_EQ(api->shadowMappedBuffer, &api->shadowMapped);
    EXPECT_EQ(q->WorldLightmapVB[window], nullptr);
    const CVertexBuffer* vb = q->WorldLightmapVB[floor];
    ASSERT_EQ(vb != nullptr, c.receives);
    if (!vb) {
      EmptyScene(q);
      q->Renderer = api;
      continue;
    }
    EXPECT_NEAR(Area(*vb), 9, 1e-3);
    for (int j = 0; j < vb->vertex_count; ++j) {
      const CVector p = Pos(*vb, j);
      EXPECT_LT(fabsf(p.y), 1e-4);
      // The window point on the ray from the light at (0, 3, 0) and its mapping.
      const CVector w = CVector{0, 3, 0} + (p - CVector{0, 3, 0}) * (1.0f / 3);
      EXPECT_NEAR(vb->texcoords0[2 * j], w.x, 1e-4);
      EXPECT_NEAR(vb->texcoords0[2 * j + 1], w.z, 1e-4);
      EXPECT_EQ(vb->colours[4 * j] + vb->colours[4 * j + 1] + vb->colours[4 * j + 2], 3.0f);
    }
    const std::vector<CIndicesSE> r = Ranges(*vb);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nT, 4);
    EXPECT_EQ(vb->vertex_capacity, 12000);
    EXPECT_EQ(vb->index_capacity, 27000);
    EmptyScene(q);
    q->Renderer = api;
  }
}

// Two windows fill one buffer, the second after the first; a window without
// faces casts nothing and takes nothing from the next one.
TEST_F(Emitters, SeveralWindowsOneBuffer) {
  AddWorld(Square("empty window", 55, 0.5f, false, 3));
  q->World[0]->nFaces = 0;
  AddWorld(Emitter(-3, 4));
  AddWorld(Emitter(3, 5));
  const int floor = AddWorld(Square("FLOOR", 0, 10, true, 1));
  q->LightMapsInit();
  const CVertexBuffer* vb = q->WorldLightmapVB[floor];
  ASSERT_NE(vb, nullptr);
  EXPECT_NEAR(Area(*vb), 18, 2e-3);
  const std::vector<CIndicesSE> r = Ranges(*vb);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].nT, 4);
  EXPECT_EQ(r[1].nT, 5);
  EXPECT_EQ(r[0].IndexStart, 0);
  EXPECT_EQ(r[1].IndexStart, r[0].IndexEnd);
  EXPECT_EQ(r[1].IndexEnd, vb->index_count);
  for (int j = r[0].VertexMin; j < r[0].VertexMax; ++j) EXPECT_LT(Pos(*vb, j).x, 0);
  for (int j = r[1].VertexMin; j < r[1].VertexMax; ++j) EXPECT_GT(Pos(*vb, j).x, 0);
  // Moving the window later changes nothing until the next build.
  const float before = Area(*vb);
  q->World[1]->Coo.x = 0;
  q->DrawLightMaps();
  EXPECT_FLOAT_EQ(Area(*q->WorldLightmapVB[floor]), before);
  q->LightMapsKill();
  EXPECT_EQ(q->WorldLightmapVB[floor], nullptr);
}

// A floor of more faces than the receivers' first room (40,328): the window's
// image falls on faces past the 30,000th and is cast whole.
TEST_F(Emitters, LargeReceiverIsTakenWhole) {
  CObject3D* big = new CObject3D;
  big->Grid(40, 40, 142);
  snprintf(big->Name, OBJECT_NAME_SIZE, "FLOOR");
  for (int f = 0; f < big->nFaces; ++f) big->Faces[f].nT = 1;
  big->SetFaces();
  big->CalculateNormals(-1);
  ASSERT_GT(big->nFaces, 40000);
  CObject3D* window = Emitter(0, 4);
  window->Coo.z = 18;
  AddWorld(window);
  const int floor = AddWorld(big);
  q->LightMapsInit();
  const CVertexBuffer* vb = q->WorldLightmapVB[floor];
  ASSERT_NE(vb, nullptr);
  EXPECT_NEAR(Area(*vb), 9, 2e-3);
  q->LightMapsKill();
}

// Without a window nothing is built.
TEST_F(Emitters, NoWindowNoBuffer) {
  const int floor = AddWorld(Square("FLOOR", 0, 5, true, 1));
  q->SetHighPrecision();
  q->LightMapsInit();
  EXPECT_EQ(q->WorldLightmapVB[floor], nullptr);
  EXPECT_FLOAT_EQ(SMALLF, 1e-6f);
}

// The buffers of the floors in view are drawn, with depth writes off and the
// projection bias, which is taken off again; with none in view nothing is set.
TEST_F(Emitters, DrawnWhenInView) {
  AddWorld(Emitter(0, 4));
  const int shown = AddWorld(Square("FLOOR", 0, 5, true, 1));
  const int hidden = AddWorld(Square("FLOOR", 0, 5, true, 1));
  q->World[hidden]->Coo.y = -1;
  q->LightMapsInit();
  ASSERT_NE(q->WorldLightmapVB[shown], nullptr);
  ASSERT_NE(q->WorldLightmapVB[hidden], nullptr);
  q->World[shown]->InView = 0;
  q->World[hidden]->InView = 0;
  std::vector<std::pair<int, int>> params;
  observed = &params;
  api->paramsObserver = Observe;
  DuzodClearLog();
  q->DrawLightMaps();
  EXPECT_TRUE(params.empty()) << "nothing in view: no state is touched";
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass"), 0);
  q->World[shown]->InView = 1;
  DuzodClearLog();
  q->DrawLightMaps();
  const int once = DuzodCountCalls("MTLDrawPrimitivesRangePass");
  EXPECT_GT(once, 0) << Calls();
  const std::vector<std::pair<int, int>> opening{{1, 1}, {1, 17}, {4, 5}, {6, 0}, {11, 12}};
  ASSERT_GE(params.size(), opening.size() + 1);
  EXPECT_EQ((std::vector<std::pair<int, int>>(params.begin(), params.begin() + 5)), opening);
  EXPECT_EQ(params.back(), std::make_pair(11, 0));
  q->World[hidden]->InView = 1;
  DuzodClearLog();
  q->DrawLightMaps();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass"), 2 * once) << Calls();
}

}  // namespace emitter_cases
