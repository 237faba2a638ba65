// Light shadow trees built from the fixture scenes: the shadow pass on the
// room's floor against the segment test, the query index against the plain
// walk, and the stored form of every tree.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <vector>

#include "../../support/light_scenes.h"
#include "../../support/lightbsp_floorcheck.h"
#include "../../support/lightbsp_literal.h"
#include "../../support/lightbsp_segment.h"
#include "../../support/town_extras.h"
#include "../scene_fixture.h"
#include "foundation/datacontainer.h"
#include "mesh/builder/builder.h"
#include "scene/lighting/lightbsp.h"

namespace shadowscenes_test {

using lbsp_ref::V3;
namespace ls = lightscenes;

V3 D3(const CVector& v) { return V3{v.x, v.y, v.z}; }

class ShadowScenes : public RenderedSceneTest {
 protected:
  // Empties the scene for the next one, the renderer's lights too.
  void NextScene() {
    EmptyScene(q);
    q->Renderer = api;
    api->lightCount = 0;
    q->nbLights = 0;
  }
  void TearDown() override {
    memset(q->worldAdjacencyCount, 0, sizeof q->worldAdjacencyCount);
    q->VisibilityTable = nullptr;
    q->VisibilityTableSize = 0;
    RenderedSceneTest::TearDown();
  }
};

// The generator's faces in the segment test's winding (its normal is the engine's).
std::vector<lbsp_ref::Face> Gathered(const QEL* q) {
  std::vector<lbsp_ref::Face> faces;
  const CGenerator* g = q->Generator;
  for (int i = 0; g && i < HeldFaces(*g); ++i) {
    const CFace& f = g->Faces[i];
    faces.push_back({D3(g->Vertices[f.v0].Stok), D3(g->Vertices[f.v2].Stok), D3(g->Vertices[f.v1].Stok)});
  }
  return faces;
}

TEST_F(ShadowScenes, RoomFloorCutAlongTheCubesShadow) {
  // A floor h above the room's, clear of the plane of the cube's bottom: the
  // cube's sides shade the top's rim (y 2) seen from the light at y 5, a square
  // of side 2 (5 - h) / 3, but for the cube's own square of side 2 inside it.
  const double h = 0.01, rim = 2 * (ls::kRoomLight.y - h) / 3;
  const double litArea = 100.0 - (rim * rim - 4);
  for (int n : {1, 3, 8}) {
    SCOPED_TRACE(n);
    ls::BuildRoomScene(q, api);
    q->CalculeBSPLight(0, 1, 1);
    const std::vector<lbsp_ref::Face> occluders = Gathered(q);
    CBSPLight* bsp = q->BSPLights[0];
    ASSERT_NE(bsp, nullptr);
    ASSERT_GT(bsp->Roots.Count(), 0);
    CObject3D* floor = ls::Flat("floor", 0, CVector{0, (float)h, 0}, 2 * ls::kRoomHalf, 2 * ls::kRoomHalf, n, n);
    CObject3D* cut = lbsp_floor::CheckCutFloor(floor, bsp, occluders, D3(ls::kRoomLight), litArea);
    DeleteObject(cut);
    DeleteObject(floor);
    NextScene();
  }
}

// A scene builder, the half size of the box the points spread over, and
// whether the day light finds occluders in it.
struct IndexedScene {
  const char* name;
  std::function<void(QEL*, C3DAPIBASE*)> build;
  double spread;
  bool dayTrees;
};

TEST_F(ShadowScenes, IndexAnswersAsThePlainWalk) {
  const IndexedScene scenes[] = {
      {"room", ls::BuildRoomScene, 8, false},
      {"terrain", ls::BuildTerrainScene, 25, true},
      {"chain", ls::BuildChainScene, 25, false},
      {"town", [](QEL* s, C3DAPIBASE* a) { ls::BuildTownScene(s, a, 3, 0.1f); }, 100, true},
  };
  unsigned seed = 1;
  for (const IndexedScene& s : scenes) {
    SCOPED_TRACE(s.name);
    s.build(q, api);
    const V3 day = D3(q->DayLightVector);
    int trees = 0;
    for (int l = 0; l < api->lightCount; ++l) {
      q->CalculeBSPLight(l, 1, 1);
      const CBSPLight* bsp = q->BSPLights[l];
      ASSERT_NE(bsp, nullptr) << l;
      EXPECT_TRUE(bsp->Roots.Count() == 0 || bsp->QueryIndex) << l;
      trees += bsp->Roots.Count();
      const float* at = api->lights[l].pos;
      const std::vector<CVector> pts =
          lbsp_literal::Points(*bsp, V3{at[0], at[1], at[2]}, day, seed++, 100000, s.spread);
      EXPECT_EQ(lbsp_literal::FirstMismatch(*bsp, pts), pts.size()) << "light " << l;
    }
    {
      q->CalculeBSPDayLight(0);
      const CBSPLight* bsp = q->BSPDayLight;
      ASSERT_NE(bsp, nullptr);
      EXPECT_EQ(bsp->Roots.Count() > 0, s.dayTrees);
      EXPECT_TRUE(bsp->Roots.Count() == 0 || bsp->QueryIndex);
      trees += bsp->Roots.Count();
      const std::vector<CVector> pts = lbsp_literal::Points(*bsp, V3{0, 0, 0}, day, seed++, 100000, s.spread);
      EXPECT_EQ(lbsp_literal::FirstMismatch(*bsp, pts), pts.size()) << "day light";
    }
    EXPECT_GT(trees, 0);
    NextScene();
  }
}

// Walks two trees side by side in preorder: the same planes, types, side-plane
// flags and children, and every node of both numbered by its preorder place.
void ExpectSameTree(const CBSPLightNode* a, const CBSPLightNode* b) {
  std::vector<std::pair<const CBSPLightNode*, const CBSPLightNode*>> stack{{a, b}};
  int place = 0;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    ASSERT_EQ(x == nullptr, y == nullptr) << "node " << place;
    if (!x) continue;
    EXPECT_EQ(x->Type, y->Type) << place;
    EXPECT_EQ(x->SidePlane, y->SidePlane) << place;
    EXPECT_EQ(x->Index, place) << place;
    EXPECT_EQ(y->Index, place) << place;
    if (x->Type == 255) {
      EXPECT_EQ(x->a, y->a) << place;
      EXPECT_EQ(x->b, y->b) << place;
      EXPECT_EQ(x->c, y->c) << place;
      EXPECT_EQ(x->d, y->d) << place;
    }
    ++place;
    stack.push_back({x->Child[1], y->Child[1]});
    stack.push_back({x->Child[0], y->Child[0]});
  }
}

void ExpectRoundTrip(CBSPLight* bsp) {
  CDataContainer data;
  data.setRaw();
  bsp->SaveBsp(&data);
  CDataReader reader;
  reader.setRaw();
  reader.get(data.getData(), (int)data.getLength());
  CBSPLight back;
  EXPECT_TRUE(back.LoadBsp(&reader));
  EXPECT_EQ(reader.overrun, 0);
  ASSERT_EQ(back.Roots.Count(), bsp->Roots.Count());
  const CElement<CBSPLightNode*>* e = bsp->Roots.First;
  for (const CElement<CBSPLightNode*>* f = back.Roots.First; e && f; e = e->next, f = f->next)
    ExpectSameTree(e->data, f->data);
}

void Put(std::vector<unsigned char>& out, const void* p, size_t n) {
  out.insert(out.end(), (const unsigned char*)p, (const unsigned char*)p + n);
}

// What a light's BSP holds for its queries and its stored form: the trees in
// preorder, their boxes, the host and the query index.
std::vector<unsigned char> Snapshot(CBSPLight* bsp) {
  std::vector<unsigned char> out;
  if (!bsp) return out;
  CDataContainer data;
  data.setRaw();
  bsp->SaveBsp(&data);
  Put(out, data.getData(), (size_t)data.getLength());
  Put(out, &bsp->LightObject, sizeof bsp->LightObject);
  for (const CBSPLightExtent& x : bsp->Extents) {
    Put(out, x.lo, sizeof x.lo);
    Put(out, x.hi, sizeof x.hi);
    out.push_back(x.known);
  }
  const CBSPLightIndex* ix = bsp->QueryIndex.get();
  out.push_back(ix != nullptr);
  if (!ix) return out;
  Put(out, &ix->Kind, sizeof ix->Kind);
  Put(out, &ix->TreeCount, sizeof ix->TreeCount);
  Put(out, &ix->Side, sizeof ix->Side);
  Put(out, ix->Lo, sizeof ix->Lo);
  Put(out, ix->Hi, sizeof ix->Hi);
  Put(out, ix->Start.data(), ix->Start.size() * sizeof(unsigned));
  Put(out, ix->Entries.data(), ix->Entries.size() * sizeof(int));
  for (const CBSPLightPacked& n : ix->Nodes) {
    for (const float* lanes : {n.a, n.b, n.c, n.d}) Put(out, lanes, 3 * sizeof(float));
    Put(out, n.Next, sizeof n.Next);
  }
  return out;
}

// Every light's snapshot, then the marks the construction leaves on the world
// objects and the placed vegetation meshes' positions.
std::vector<std::vector<unsigned char>> SceneTrees(QEL* q, int lights) {
  std::vector<std::vector<unsigned char>> all;
  all.push_back(Snapshot(q->BSPDayLight));
  for (int l = 0; l < lights; ++l) all.push_back(Snapshot(q->BSPLights[l]));
  std::vector<unsigned char> marks;
  for (int i = 0; i < q->nbWorld; ++i) {
    Put(marks, &q->WorldGather[i], sizeof(int));
    Put(marks, &q->World[i]->InView, sizeof q->World[i]->InView);
  }
  for (int v = 0; v < q->nbVegetals; ++v)
    for (CVegetal* t : {q->Vegetals[v].Near, q->Vegetals[v].Far})
      for (int m = 0; t && m < VEGETAL_LEVELS; ++m)
        if (t->objects[m]) Put(marks, &t->objects[m]->Coo, sizeof(CVector));
  all.push_back(marks);
  return all;
}

TEST_F(ShadowScenes, TreesBuiltOnWorkersAreThoseOfOneThread) {
  const IndexedScene scenes[] = {
      {"room", ls::BuildRoomScene, 0, false},
      {"terrain", ls::BuildTerrainScene, 0, true},
      {"chain", ls::BuildChainScene, 0, false},
      {"town with trees",
       [](QEL* s, C3DAPIBASE* a) {
         ls::BuildTownScene(s, a, 3, 0.1f);
         ls::AddTownTrees(s, 3);
         // Tree 1 stands where it is but casts tree 0's meshes: one mesh
         // gathered at two places.
         s->Vegetals[1].Far = s->Vegetals[0].Far;
         s->Boxes();
       },
       0, true},
  };
  for (const IndexedScene& s : scenes) {
    SCOPED_TRACE(s.name);
    s.build(q, api);
    const int lights = api->lightCount;
    for (int daylight : {0, 1}) {
      SCOPED_TRACE(daylight);
      q->CalculeBSPDayLight(daylight);
      for (int l = 0; l < lights; ++l) q->CalculeBSPLight(l, 1, 1);
      const std::vector<std::vector<unsigned char>> serial = SceneTrees(q, lights);
      int trees = 0;
      for (int l = 0; l < lights; ++l) trees += q->BSPLights[l]->Roots.Count();
      EXPECT_GT(trees + q->BSPDayLight->Roots.Count(), 0);
      EXPECT_EQ(q->BSPDayLight->Roots.Count() > 0, s.dayTrees);
      for (int workers : {1, 2, 3, 8}) {
        SCOPED_TRACE(workers);
        q->CalculeShadowTrees(true, daylight, 1, workers);
        const std::vector<std::vector<unsigned char>> pooled = SceneTrees(q, lights);
        ASSERT_EQ(pooled.size(), serial.size());
        for (size_t k = 0; k < serial.size(); ++k) EXPECT_TRUE(pooled[k] == serial[k]) << "record " << k;
      }
    }
    if (q->nbVegetals > 0) {
      q->Vegetals[1].Far = q->Vegetals[1].Near;
      ls::ReleaseTownExtras(q);
    }
    NextScene();
  }
}

// What the reservation leaves on each listed object: its numbers, records,
// face groups and normals, and its vertices' light-map coordinates and tags.
std::vector<unsigned char> Reserved(QEL* q) {
  std::vector<unsigned char> out;
  for (int i = 0; i < q->nbWorld; ++i) {
    const CObject3D* o = q->World[i];
    Put(out, q->WorldLightGroup[i], sizeof q->WorldLightGroup[i]);
    const int h = q->WorldLightGroup[i][1];
    if (q->WorldLightmapRecords[i]) Put(out, q->WorldLightmapRecords[i], 6 * ((size_t)h + 1) * sizeof(CVector));
    for (int f = 0; f < o->nFaces; ++f) {
      Put(out, &o->Faces[f].tag, sizeof o->Faces[f].tag);
      Put(out, &o->Faces[f].Norm, sizeof(CVector));
    }
    for (int v = 0; v < o->nVertices; ++v) {
      Put(out, &o->Vertices[v].Map2, sizeof o->Vertices[v].Map2);
      Put(out, &o->Vertices[v].tag, sizeof o->Vertices[v].tag);
      Put(out, &o->Vertices[v].Norm, sizeof(CVector));
    }
  }
  return out;
}

// The trees built with the reservation on the same workers are those built
// before it, and the reservation that of CreateLightmapWorldObjects1 after
// them: the faces' normals are tilted first, so that a reservation (which
// computes them again) running before a tree has read its object changes the
// planes of that tree's caps. The list holds an object twice and an empty entry.
TEST_F(ShadowScenes, TreesWithTheReservationAreTheTreesThenTheReservation) {
  const IndexedScene scenes[] = {
      {"terrain", ls::BuildTerrainScene, 0, true},
      {"town with trees",
       [](QEL* s, C3DAPIBASE* a) {
         ls::BuildTownScene(s, a, 5, 0.1f);
         ls::AddTownTrees(s, 5);
         s->Boxes();
       },
       0, true},
  };
  for (const IndexedScene& s : scenes) {
    SCOPED_TRACE(s.name);
    s.build(q, api);
    const int lights = api->lightCount;
    std::vector<int> list;
    for (int i = 0; i < q->nbWorld; ++i) list.push_back(i);
    list.push_back(1);
    list.push_back(-1);
    std::vector<std::vector<CVector>> normals((size_t)q->nbWorld);
    for (int i = 0; i < q->nbWorld; ++i)
      for (int f = 0; f < q->World[i]->nFaces; ++f)
        normals[(size_t)i].push_back(q->World[i]->Faces[f].Norm + CVector{0.002f, 0.001f, -0.0015f});
    auto tilted = [&] {
      for (int i = 0; i < q->nbWorld; ++i)
        for (int f = 0; f < q->World[i]->nFaces; ++f) q->World[i]->Faces[f].Norm = normals[(size_t)i][(size_t)f];
      q->LightmapGroupCounter = 8;
    };
    tilted();
    q->CalculeShadowTrees(true, 0, 1, 1);
    q->CreateLightmapWorldObjects1(list.data(), (int)list.size(), 1);
    std::vector<std::vector<unsigned char>> serial = SceneTrees(q, lights);
    serial.push_back(Reserved(q));
    EXPECT_GT(q->BSPDayLight->Roots.Count(), 0);
    for (int workers : {1, 2, 3, 8}) {
      SCOPED_TRACE(workers);
      tilted();
      q->CalculeShadowTreesAndReserve(true, 0, 1, workers, list.data(), (int)list.size());
      std::vector<std::vector<unsigned char>> pooled = SceneTrees(q, lights);
      pooled.push_back(Reserved(q));
      ASSERT_EQ(pooled.size(), serial.size());
      for (size_t k = 0; k < serial.size(); ++k) EXPECT_TRUE(pooled[k] == serial[k]) << "record " << k;
    }
    for (int i = 0; i < q->nbWorld; ++i) {
      delete[] q->WorldLightmapRecords[i];
      q->WorldLightmapRecords[i] = nullptr;
    }
    if (q->nbVegetals > 0) ls::ReleaseTownExtras(q);
    NextScene();
  }
}

TEST_F(ShadowScenes, EveryTreeStoresAndLoadsWhole) {
  const IndexedScene scenes[] = {
      {"room", ls::BuildRoomScene, 0, false},
      {"terrain", ls::BuildTerrainScene, 0, true},
      {"chain", ls::BuildChainScene, 0, false},
  };
  for (const IndexedScene& s : scenes) {
    SCOPED_TRACE(s.name);
    s.build(q, api);
    int trees = 0;
    for (int l = 0; l < api->lightCount; ++l) {
      q->CalculeBSPLight(l, 1, 1);
      trees += q->BSPLights[l]->Roots.Count();
      ExpectRoundTrip(q->BSPLights[l]);
    }
    q->CalculeBSPDayLight(0);
    EXPECT_EQ(q->BSPDayLight->Roots.Count() > 0, s.dayTrees);
    trees += q->BSPDayLight->Roots.Count();
    ExpectRoundTrip(q->BSPDayLight);
    EXPECT_GT(trees, 0);
    NextScene();
  }
}

}  // namespace shadowscenes_test
