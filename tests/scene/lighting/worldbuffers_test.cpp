// World-object drawing copies and their buffers: the build flags read back from
// the recording back end, the shadow cut of the three light slots, the set
// offsets, the reflection buffer and the limits.
#include "../../support/light_scenes.h"
#include "../../support/lightbsp_floorcheck.h"
#include "lightmaps_fixture.h"
#include "mesh/builder/builder.h"
#include "render/vertexbuffer.h"

namespace {

using lbsp_ref::V3;

// The faces a shadow tree was built from, in the segment test's winding.
std::vector<lbsp_ref::Face> Gathered(const CGenerator* g) {
  std::vector<lbsp_ref::Face> faces;
  for (int f = 0; g && f < std::min(g->nFaces, g->nFacesMax); ++f) {
    const CFace& F = g->Faces[f];
    const CVector& a = g->Vertices[F.v0].Stok;
    const CVector& b = g->Vertices[F.v2].Stok;
    const CVector& c = g->Vertices[F.v1].Stok;
    faces.push_back({V3{a.x, a.y, a.z}, V3{b.x, b.y, b.z}, V3{c.x, c.y, c.z}});
  }
  return faces;
}

class WorldBuffers : public LightmapScene {
 public:
  // A 2 x 1 floor of four triangles (normal +z) at the origin, slots empty.
  int Floor(int status = 0) {
    const int i = AddWorld(MakeQuads("floor", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
    CObject3D* o = q->World[i];
    o->Status = status;
    for (int k = 0; k < 16; ++k) o->Properties[k] = -1;
    for (int k = 10; k < 13; ++k) o->Properties[k] = 0;
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nL = 10, o->Faces[f].nT = (short)(f / 2);  // two groups
    q->LightFadeRadius = 10;
    return i;
  }
  void TearDown() override {
    for (int i = 0; i < q->nbWorld; ++i) {
      q->ReleaseWorldObjectBuffers(i);
      DeleteObject(q->WorldParts[i]);
      DeleteObject(q->WorldPartsB[i]);
      q->WorldParts[i] = q->WorldPartsB[i] = nullptr;
      q->WorldLightingMode[i] = 0;
    }
    q->Displacement = 0;
    q->DynamicLightingData = 1;
    if (q->Generator) DeleteGenerator(q->Generator);
    q->Generator = nullptr;
    LightmapScene::TearDown();
  }
  std::vector<int> Tags(int i) const {
    std::vector<int> t;
    for (int f = 0; f < q->WorldParts[i]->nFaces; ++f) t.push_back(q->WorldParts[i]->Faces[f].tag);
    return t;
  }
};

TEST_F(WorldBuffers, FlagsOfEachBuffer) {
  struct Case {
    int mode, smooth, displacement, dynamic;
    unsigned main, dyn;
  } cases[] = {
      {1, 0, 0, 1, 0x200687u, 0xA0008Du & ~0x800000u},  // the back end keeps the shared-vertex bit to itself
      {1, 0, 1, 0, 0x240687u | 0x8u, 0},
      {1, 1, 0, 1, 0x20008Du, 0},
      {0, 0, 0, 0, 0x200687u, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " smooth " << c.smooth << " displacement " << c.displacement);
    const int i = Floor();
    q->WorldLightingMode[i] = (unsigned char)c.smooth;
    q->Displacement = c.displacement;
    q->DynamicLightingData = c.dynamic;
    q->CreateVertexBuffer(i, c.mode);
    ASSERT_NE(q->WorldVB[i], nullptr);
    EXPECT_EQ((unsigned)q->WorldVB[i]->format, c.main);
    EXPECT_EQ(q->WorldEdgesVB[i], q->WorldVB[i]);  // no plane: the main buffer
    if (c.dyn) {
      ASSERT_NE(q->WorldDynamicVB[i], nullptr);
      EXPECT_EQ((unsigned)q->WorldDynamicVB[i]->format, c.dyn);
    } else {
      EXPECT_EQ(q->WorldDynamicVB[i], nullptr);
    }
    EXPECT_EQ(q->WorldPartsB[i] != nullptr, c.displacement == 1);
  }
}

// Slot cases on the floor: which bits every face gets, and the set drawn.
TEST_F(WorldBuffers, SlotsAndSetOffsets) {
  struct Case {
    const char* name;
    int slots[3], unshadowed[3];
    bool nearLight;
    int tag, set;
  } cases[] = {
      {"none lit: ambient map", {-1, -1, -1}, {0, 0, 0}, false, 0, 0},
      {"slots 0 and 2 unshadowed", {-1, -1, -1}, {1, 0, 1}, false, 5, 15},
      {"slot 1 empty, unshadowed", {-1, -1, -1}, {0, 1, 0}, false, 2, 12},
      {"all three", {-1, -1, -1}, {1, 1, 1}, false, 7, 17},
      {"day light in slot 1 is an empty slot", {-1, -666, -1}, {0, 0, 0}, false, 0, 0},
      {"near light with no tree", {0, -1, -1}, {0, 0, 0}, true, 1, 10},
      {"far light with no tree", {0, -1, -1}, {0, 0, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int i = Floor();
    for (int k = 0; k < 3; ++k) q->World[i]->Properties[k] = c.slots[k], q->World[i]->Properties[10 + k] = c.unshadowed[k];
    SetLight(0, c.nearLight ? CVector{1, 2, 0} : CVector{100, 0, 0}, {1, 1, 1}, 1, 10);
    q->CreateVertexBuffer(i, 1);
    ASSERT_NE(q->WorldParts[i], nullptr);
    const CObject3D* d = q->WorldParts[i];
    ASSERT_EQ(d->nFaces, 4);
    for (int f = 0; f < d->nFaces; ++f) {
      EXPECT_EQ(d->Faces[f].tag, c.tag);
      EXPECT_EQ(d->Faces[f].nL, c.set);
      EXPECT_EQ(d->Faces[f].nLV, 11);
    }
  }
}

// A near light's shadow tree under a strip over the floor: the faces of the
// drawing copy carry bit 1 exactly where the segment test finds the light, and
// the same light in slot 1 as the day light cuts nothing.
TEST_F(WorldBuffers, TreeCutsAsTheSegmentTestFindsLight) {
  const V3 light{1.1, 0.4, 3};
  const std::vector<lbsp_ref::Face> strip{{{0.6, -1, 1}, {0.6, 2, 1}, {1.4, 2, 1}, {1.4, -1, 1}}};
  CBSPLight tree;
  lbsp_floor::AddTrees(&tree, strip, light);
  CBSPLight* trees[SCENE_LIGHTS] = {&tree};
  const int i = Floor();
  CObject3D* o = q->World[i];
  if (o->Faces[0].Norm.z < 0) {  // facing the light
    for (int f = 0; f < o->nFaces; ++f) std::swap(o->Faces[f].v1, o->Faces[f].v2);
    o->SetFaces();
    o->CalculateNormals(-1);
  }
  ASSERT_GT(o->Faces[0].Norm.z, 0);
  o->Properties[0] = 0;
  o->Properties[1] = -666;
  SetLight(0, lbsp_floor::F(light), {1, 1, 1}, 1, 10);
  q->CreateVertexBuffer(i, 1, trees, nullptr, &q->Generator);
  const CObject3D* d = q->WorldParts[i];
  ASSERT_NE(d, nullptr);
  bool seen[2] = {};
  for (int f = 0; f < d->nFaces; ++f) {
    const CFace& F = d->Faces[f];
    const CVector c = (d->Vertices[F.v0].Stok + d->Vertices[F.v1].Stok + d->Vertices[F.v2].Stok) / 3;
    const V3 p{c.x, c.y, c.z + 0.01};
    if (lbsp_ref::BoundaryDistance(strip, light, p) < 1e-3) continue;
    const bool lit = !lbsp_ref::SegmentShadowed(strip, light, p);
    seen[lit] = true;
    EXPECT_EQ(F.tag, lit ? 1 : 0) << "face " << f << " at " << c.x << ", " << c.y;
    EXPECT_EQ(F.nL, lit ? 10 : 0);
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(WorldBuffers, LimitsOrientationAndReflection) {
  // Too many vertices: nothing made.
  {
    const int i = Floor();
    CObject3D* big = new CObject3D;
    big->Init(32769, 1);
    big->Faces[0].Init(0, 1, 2);
    for (int k = 0; k < 16; ++k) big->Properties[k] = -1;
    DeleteObject(q->World[i]);
    q->World[i] = big;
    q->CreateVertexBuffer(i, 1);
    EXPECT_EQ(q->WorldParts[i], nullptr);
    EXPECT_EQ(q->WorldVB[i], nullptr);
  }
  // A no-light-map object keeps its orientation when "Empty" only.
  for (int status : {0, 1, 2}) {
    SCOPED_TRACE(status);
    const int i = Floor(status);
    q->WorldLightingMode[i] = 1;
    q->CreateVertexBuffer(i, 1);
    const CObject3D* d = q->WorldParts[i];
    ASSERT_NE(d, nullptr);
    for (int f = 0; f < d->nFaces; ++f) {
      const CFace& F = d->Faces[f];
      const CVector a = d->Vertices[F.v1].Stok - d->Vertices[F.v0].Stok;
      const CVector b = d->Vertices[F.v2].Stok - d->Vertices[F.v0].Stok;
      const float z = a.x * b.y - a.y * b.x;
      EXPECT_EQ(z > 0, status == 0);
    }
  }
  // A plane at x = 1.5: the reflection buffer holds the faces in front.
  {
    const int i = Floor();
    CObject3D* o = q->World[i];
    o->nPlanes = 1;
    o->Params[0] = 1, o->Params[1] = 0, o->Params[2] = 0, o->Params[3] = -1.5f;
    q->CreateVertexBuffer(i, 1);
    ASSERT_NE(q->WorldEdgesVB[i], nullptr);
    EXPECT_NE(q->WorldEdgesVB[i], q->WorldVB[i]);
    EXPECT_EQ(q->WorldParts[i]->ReflectBuild, 1);
    EXPECT_EQ(q->WorldEdgesVB[i]->index_count, 6);
  }
  // Behind every face: the main buffer, the split flag back to 0.
  {
    const int i = Floor();
    CObject3D* o = q->World[i];
    o->nPlanes = 1;
    o->ReflectBuild = 1;
    o->Params[0] = 1, o->Params[3] = -5;
    q->CreateVertexBuffer(i, 1);
    EXPECT_EQ(q->WorldEdgesVB[i], q->WorldVB[i]);
    EXPECT_EQ(q->WorldParts[i]->ReflectBuild, 0);
  }
}

// A generator too small for the object is grown, not left to skip faces.
TEST_F(WorldBuffers, SmallGeneratorGrows) {
  const int i = Floor();
  CGenerator* g = NewGenerator(3, 1);
  q->CreateVertexBuffer(i, 1, q->BSPLights, nullptr, &g);
  ASSERT_NE(q->WorldParts[i], nullptr);
  EXPECT_EQ(q->WorldParts[i]->nFaces, 4);
  EXPECT_GE(g->nFacesMax, 50000);
  DeleteGenerator(g);
}

// A key-animated object: bump maps as second textures, its own main buffer, and
// the shadow volume only with stencil shadows.
TEST_F(WorldBuffers, KeyAnimatedObjects) {
  for (int method : {0, 1}) {
    SCOPED_TRACE(method);
    const int i = Floor();
    CObject3D* o = q->World[i];
    o->nKeys = 2;
    for (int k = 0; k < 2; ++k) {
      o->Keys[k] = new CShortVertex[static_cast<size_t>(o->nVertices)]();
      for (int v = 0; v < o->nVertices; ++v) o->Keys[k][v].Stok = o->Vertices[v].Stok, o->Keys[k][v].Norm.Init(0, 0, 1);
    }
    q->Header.ShadowMethod = (short)method;
    q->CreateVertexBuffer(i, 1);
    EXPECT_EQ(q->WorldParts[i], nullptr);
    ASSERT_NE(q->WorldVB[i], nullptr);
    EXPECT_EQ((unsigned)q->WorldVB[i]->format, 0x1A9008Du & ~0x800000u);  // shared-vertex bit kept by the back end
    for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT2, o->Faces[f].nT + 448);
    EXPECT_EQ(q->WorldEdgesVB[i] != nullptr, method == 0);
    if (q->WorldEdgesVB[i]) EXPECT_EQ((unsigned)q->WorldEdgesVB[i]->format, 0x128000Du);
  }
  q->Header.ShadowMethod = 0;
}

// Scene A with the scene's own shadow tree: the room's floor faces in the drawing
// copy carry bit 1 exactly where the segment test (centroids lifted 0.01 along
// the face normal) reaches the light past the occluders the tree was built from.
TEST_F(WorldBuffers, RoomFloorLitAsTheSegmentTestFinds) {
  lightscenes::BuildRoomScene(q, api);
  q->LightFadeRadius = 12;
  q->CalculeBSPLight(0, 1, 1);
  ASSERT_NE(q->BSPLights[0], nullptr);
  const std::vector<lbsp_ref::Face> occluders = Gathered(q->Generator);
  ASSERT_FALSE(occluders.empty());
  CObject3D* room = q->World[0];
  for (int k = 0; k < 16; ++k) room->Properties[k] = k < 3 ? -1 : room->Properties[k];
  room->Properties[0] = 0;
  for (int k = 10; k < 13; ++k) room->Properties[k] = 0;
  q->CreateVertexBuffer(0, 1);
  CObject3D* d = q->WorldParts[0];
  ASSERT_NE(d, nullptr);
  d->Calculate();
  const V3 light{lightscenes::kRoomLight.x, lightscenes::kRoomLight.y, lightscenes::kRoomLight.z};
  bool seen[2] = {};
  for (int f = 0; f < d->nFaces; ++f) {
    const CFace& F = d->Faces[f];
    const V3 a = lbsp_floor::World(d, F.v0), b = lbsp_floor::World(d, F.v1), c = lbsp_floor::World(d, F.v2);
    if (fabs(a.y) > 1e-4 || fabs(b.y) > 1e-4 || fabs(c.y) > 1e-4) continue;  // the floor only
    const V3 p{(a.x + b.x + c.x) / 3, 0.01, (a.z + b.z + c.z) / 3};
    const bool lit = !lbsp_ref::SegmentShadowed(occluders, light, p);
    seen[lit] = true;
    EXPECT_EQ(F.tag & 1, lit ? 1 : 0) << "face " << f << " at " << p.x << ", " << p.z;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

// Workers with their own tree copies and generators build the same drawing
// copies as the calling thread does; the buffers come afterwards on this thread.
TEST_F(WorldBuffers, ThreadsBuildTheCopiesOfOneThread) {
  const V3 light{1.1, 0.4, 3};
  const std::vector<lbsp_ref::Face> strip{{{0.6, -1, 1}, {0.6, 2, 1}, {1.4, 2, 1}, {1.4, -1, 1}}};
  CBSPLight tree;
  lbsp_floor::AddTrees(&tree, strip, light);
  SetLight(0, lbsp_floor::F(light), {1, 1, 1}, 1, 10);
  constexpr int N = 4;
  for (int i = 0; i < 2 * N; ++i) {
    const int w = Floor();
    q->World[w]->Properties[0] = 0;
    q->World[w]->Properties[11] = i % 2;
  }
  CBSPLight* one[SCENE_LIGHTS] = {&tree};
  for (int i = 0; i < N; ++i) q->CreateVertexBuffer(i, 1, one, nullptr, &q->Generator);
  q->VertexBufferThreadsOff = 0;
  CBSPLight copies[N];
  CGenerator* gens[N] = {};
  std::vector<std::thread> pool;
  for (int k = 0; k < N; ++k) {
    copies[k].Duplicate(&tree);
    pool.emplace_back([&, k] {
      CBSPLight* mine[SCENE_LIGHTS] = {&copies[k]};
      q->CreateVertexBuffer(N + k, 1, mine, nullptr, &gens[k]);
    });
  }
  for (std::thread& t : pool) t.join();
  q->VertexBufferThreadsOff = 1;
  for (int k = 0; k < N; ++k) {
    SCOPED_TRACE(k);
    DeleteGenerator(gens[k]);
    EXPECT_EQ(q->WorldVB[N + k], nullptr);
    q->FinalizeVertexBuffer(N + k);
    ASSERT_NE(q->WorldVB[N + k], nullptr);
    EXPECT_EQ(q->WorldVB[N + k]->format, q->WorldVB[k]->format);
    EXPECT_EQ(Tags(N + k), Tags(k));
    const CObject3D *a = q->WorldParts[k], *b = q->WorldParts[N + k];
    ASSERT_EQ(a->nVertices, b->nVertices);
    for (int v = 0; v < a->nVertices; ++v) EXPECT_EQ(memcmp(&a->Vertices[v].Stok, &b->Vertices[v].Stok, sizeof(CVector)), 0);
  }
}

}  // namespace

namespace {

// The vertex-buffer pool with 1, 2, 8 and 32 workers, twenty runs each, gives
// the drawing copies and buffers of one thread.
TEST_F(WorldBuffers, ThreadsPoolOfAnySizeBuildsTheCopiesOfOneThread) {
  const V3 light{1.1, 0.4, 3};
  const std::vector<lbsp_ref::Face> strip{{{0.6, -1, 1}, {0.6, 2, 1}, {1.4, 2, 1}, {1.4, -1, 1}}};
  q->BSPLights[0] = new CBSPLight;
  lbsp_floor::AddTrees(q->BSPLights[0], strip, light);
  SetLight(0, lbsp_floor::F(light), {1, 1, 1}, 1, 10);
  constexpr int N = 6;
  for (int i = 0; i < 2 * N; ++i) {
    const int w = Floor();
    q->World[w]->Properties[0] = 0;
    q->World[w]->Properties[11] = i % 2;
  }
  for (int i = 0; i < N; ++i) q->CreateVertexBuffer(i, 1, q->BSPLights, q->BSPDayLight, &q->Generator);
  std::vector<int> sizes;
  for (int workers : {1, 2, 8, 32})
    for (int r = 0; r < 20; ++r) sizes.push_back(workers);
  for (size_t s = 0; s < sizes.size(); ++s) {
    SCOPED_TRACE(testing::Message() << sizes[s] << " workers, run " << s);
    for (int k = N; k < 2 * N; ++k) {
      q->ReleaseWorldObjectBuffers(k);
      DeleteObject(q->WorldParts[k]);
      q->WorldParts[k] = nullptr;
    }
    q->DuplicateBaseBSP();
    q->VertexBufferThreadsOff = 0;
    ASSERT_EQ(THStart(q, sizes[s]), sizes[s]);
    for (int k = N; k < 2 * N; ++k) THGive(k);
    THFinish();
    THREADS_LIGHTING.store(0);
    THWaitThreads();
    q->CleanGenerators();
    q->VertexBufferThreadsOff = 1;
    for (int k = 0; k < N; ++k) {
      q->FinalizeVertexBuffer(N + k);
      ASSERT_NE(q->WorldVB[N + k], nullptr);
      ASSERT_EQ(q->WorldVB[N + k]->format, q->WorldVB[k]->format);
      ASSERT_EQ(Tags(N + k), Tags(k));
      const CObject3D *a = q->WorldParts[k], *b = q->WorldParts[N + k];
      ASSERT_EQ(a->nVertices, b->nVertices);
      for (int v = 0; v < a->nVertices; ++v)
        ASSERT_EQ(memcmp(&a->Vertices[v].Stok, &b->Vertices[v].Stok, sizeof(CVector)), 0);
    }
  }
}

}  // namespace
