// The scene calculation end to end on the room (A), terrain (B) and chain (C)
// scenes over the recording back end: the bars and result texts it reports, the
// toolbar message, the same maps, copies and buffers on one thread and on the
// pools, the abort, the shadows baked into the light maps, the one-thread step
// machine, a load that bakes again, and the edge cases.
#include <math.h>
#include <stdio.h>

#include <array>
#include <regex>
#include <string>
#include <vector>

#include "../../support/bone_templates.h"
#include "../../support/light_scenes.h"
#include "lightmaps_fixture.h"
#include "mesh/polygons/triangulation.h"
#include "platform/duzod/recording.h"
#include "render/vertexbuffer.h"
#include "scene/editorhooks.h"
#include "scene/lighting/calculate.h"
#include "scene/scenehooks.h"

namespace {

namespace ls = lightscenes;

// Every bar update (bar 1 to 3, v) and result text (bar 0), in order.
struct Report {
  int bar;
  float v;
  std::string text;
};
std::vector<Report> reports;
std::vector<std::array<int, 4>> messages;
// EXITTH is set at update exitAt of bar exitBar (0: never).
int exitBar = 0, exitAt = 0;
int updates[4];

void Bar(int bar, float v) {
  reports.push_back({bar, v, ""});
  if (bar == exitBar && ++updates[bar] == exitAt) EXITTH = 1;
}
void Bar1(float v) { Bar(1, v); }
void Bar2(float v) { Bar(2, v); }
void Bar3(float v) { Bar(3, v); }
void Result(const char* text) { reports.push_back({0, 0, text}); }
void Message(int a, int b, int c, int d) { messages.push_back({a, b, c, d}); }

typedef void (*Builder)(QEL*, C3DAPIBASE*);
struct Fixture {
  const char* name;
  Builder build;
};
const Fixture kFixtures[] = {{"A", ls::BuildRoomScene}, {"B", ls::BuildTerrainScene}, {"C", ls::BuildChainScene}};

// What a pass leaves: the light-map texels, the set numbers of the objects'
// faces, the drawing copies' faces and the main buffers' recorded contents.
struct Result_ {
  std::vector<std::vector<unsigned char>> maps;
  std::vector<int> sets;
  std::vector<int> copies;
  std::vector<std::vector<unsigned char>> buffers;
};

bool CorrectText(const std::string& t) {
  return std::regex_match(t, std::regex("Correct processing !\r\nTime spent: [0-9]+\\.[0-9]{3}s"));
}

class Calculate : public LightmapScene {
 public:
  using LightmapScene::api;
  using LightmapScene::q;
  int savedThreads = 1;
  void SetUp() override {
    LightmapScene::SetUp();
    savedThreads = THREADSCALC;
    CalculationScene = q;
    SetProgressBar1Hook = Bar1;
    SetProgressBar2Hook = Bar2;
    SetProgressBar3Hook = Bar3;
    SetResultInfosHook = Result;
    SendMessageHook = Message;
    processing_world_illumination = 0;
    exitBar = exitAt = 0;
    q->DayLightMode = 0;
  }
  void TearDown() override {
    Clear();
    SetProgressBar1Hook = SetProgressBar2Hook = SetProgressBar3Hook = nullptr;
    SetResultInfosHook = nullptr;
    SendMessageHook = nullptr;
    CalculationScene = &Scene;
    THREADSCALC = savedThreads;
    processing_world_illumination = 0;
    EXITTH = 0;
    LightmapScene::TearDown();
  }
  // An empty scene on the same renderer.
  void Clear() {
    q->CleanRRD();
    EmptyScene(q);
    q->Renderer = api;
    if (api->lightmaps) api->ReleaseLightmaps();
    api->lightCount = 0;
    q->ShadowsInLightmaps = 0;
    q->DayLightMode = 0;
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
  }
  void Run(int threads) {
    THREADSCALC = threads;
    reports.clear();
    messages.clear();
    memset(updates, 0, sizeof updates);
    InitThreadProcessing();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const Report& r : reports)
      if (r.bar == 0) t.push_back(r.text);
    return t;
  }
  // Bar updates as (bar, thousandths).
  std::vector<std::pair<int, int>> Bars() const {
    std::vector<std::pair<int, int>> b;
    for (const Report& r : reports)
      if (r.bar) b.push_back({r.bar, (int)lroundf(r.v * 1000)});
    return b;
  }
  Result_ Take() const {
    Result_ r;
    for (int m = 0; m < Maps(); ++m) r.maps.push_back(Bytes(m));
    for (int i = 0; i < q->nbWorld; ++i) {
      const CObject3D* o = q->World[i];
      for (int f = 0; f < o->nFaces; ++f) r.sets.push_back(o->Faces[f].nL);
      if (const CObject3D* d = q->WorldParts[i])
        for (int f = 0; f < d->nFaces; ++f)
          for (int v : {d->Faces[f].tag, (int)d->Faces[f].nL, (int)d->Faces[f].nLV}) r.copies.push_back(v);
      const CVertexBuffer* vb = q->WorldVB[i];
      int size = 0;
      const unsigned char* bytes = vb ? DuzodBufferBytes(vb->vertex_slot, &size) : nullptr;
      r.buffers.push_back(bytes ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>());
    }
    return r;
  }
};

void ExpectSame(const Result_& a, const Result_& b) {
  EXPECT_EQ(a.maps, b.maps);
  EXPECT_EQ(a.sets, b.sets);
  EXPECT_EQ(a.copies, b.copies);
  EXPECT_EQ(a.buffers, b.buffers);
}

TEST_F(Calculate, ResultsBarsAndToolbarOfEachScene) {
  using Updates = std::vector<std::pair<int, int>>;
  // Bar 1: 0, (l + 1) / (n + 1) per light, 1; bar 2: 0, every fourth object
  // i / W, 1; bar 3: 0, every fourth object w / (W + 2), and on the pool
  // (W + 1) / (W + 2) and 1.
  const struct {
    int fixture, threads;
    Updates bars;
  } rows[] = {
      {0, 1, {{1, 0}, {1, 500}, {1, 1000}, {2, 0}, {2, 0}, {2, 1000}, {3, 0}, {3, 0}, {3, 750}, {3, 1000}}},
      {0, 0, {{1, 0}, {1, 500}, {1, 1000}, {2, 0}, {2, 0}, {2, 1000}, {3, 0}, {3, 0}}},
      {1, 1, {{1, 0}, {1, 1000}, {2, 0}, {2, 0}, {2, 1000}, {3, 0}, {3, 0}, {3, 800}, {3, 1000}}},
      {2, 1,
       {{1, 0}, {1, 250}, {1, 500}, {1, 750}, {1, 1000}, {2, 0}, {2, 0}, {2, 1000}, {3, 0}, {3, 0}, {3, 800},
        {3, 1000}}},
      {2, 0, {{1, 0}, {1, 250}, {1, 500}, {1, 750}, {1, 1000}, {2, 0}, {2, 0}, {2, 1000}, {3, 0}, {3, 0}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << kFixtures[r.fixture].name << " threads " << r.threads);
    Clear();
    kFixtures[r.fixture].build(q, api);
    Run(r.threads);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_TRUE(CorrectText(Texts()[0])) << Texts()[0];
    EXPECT_EQ(reports.back().bar, 0) << "the result comes last";
    EXPECT_EQ(Bars(), r.bars);
    EXPECT_EQ(q->SuperRendu, 1);
    EXPECT_EQ(SCENE_CALCULATED, 1);
    EXPECT_EQ(processing_world_illumination, -1);
    EXPECT_EQ(EXITTH, 1);
    EXPECT_EQ(messages, (std::vector<std::array<int, 4>>{{1, 12, 40115, 3}}));
    EXPECT_EQ(q->VertexBufferThreadsOff, r.threads ? 0 : 1);
    for (int i = 0; i < q->nbWorld; ++i) EXPECT_NE(q->WorldVB[i], nullptr) << i;
    for (int k = 0; k < SCENE_THREADS; ++k) EXPECT_EQ(q->DayLightBSPCopies[k], nullptr) << "copies released";
  }
}

TEST_F(Calculate, OneThreadAndThreadsGiveTheSameMapsCopiesAndBuffers) {
  const struct {
    int fixture, shadowsInMaps;
  } rows[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << kFixtures[r.fixture].name << " shadows in maps " << r.shadowsInMaps);
    Result_ runs[2];
    for (int threads = 0; threads < 2; ++threads) {
      Clear();
      kFixtures[r.fixture].build(q, api);
      q->ShadowsInLightmaps = r.shadowsInMaps;
      Run(threads);
      runs[threads] = Take();
    }
    ASSERT_GT(runs[0].maps.size(), 8u) << "sets beyond the default maps";
    ASSERT_FALSE(runs[0].copies.empty());
    ExpectSame(runs[0], runs[1]);
  }
}

TEST_F(Calculate, AbortStopsAtTheNextUpdateAndLeavesTheLaterBars) {
  using Updates = std::vector<std::pair<int, int>>;
  const Updates trees = {{1, 0}, {1, 500}, {1, 1000}}, maps = {{2, 0}, {2, 0}, {2, 1000}};
  Updates buffers = trees;
  buffers.insert(buffers.end(), maps.begin(), maps.end());
  buffers.insert(buffers.end(), {{3, 0}, {3, 0}});
  const struct {
    int bar, at, threads;
    Updates bars;
    bool firstCopy;  // object 0 got its drawing copy
  } rows[] = {
      {1, 2, 0, trees, false}, {1, 2, 1, trees, false},  // after the light's tree
      {3, 2, 0, buffers, true}, {3, 2, 1, buffers, true},  // after object 0's buffer job
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "bar " << r.bar << " threads " << r.threads);
    Clear();
    ls::BuildRoomScene(q, api);
    exitBar = r.bar, exitAt = r.at;
    Run(r.threads);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Aborted."});
    EXPECT_EQ(Bars(), r.bars);
    EXPECT_EQ(q->SuperRendu, 1);
    EXPECT_EQ(messages, (std::vector<std::array<int, 4>>{{1, 12, 40115, 3}}));
    EXPECT_EQ(processing_world_illumination, -1);
    EXPECT_EQ(q->WorldParts[0] != nullptr, r.firstCopy);
    EXPECT_EQ(q->WorldParts[1], nullptr) << "object 1 was not reached";
    for (int k = 0; k < SCENE_THREADS; ++k) EXPECT_EQ(q->Generators[k], nullptr) << "pool stopped, generators freed";
  }
}

// World position of light-map texel (s, t) of face f when it lies on the face.
bool OnFace(const CObject3D* o, const CFace& f, float s, float t, CVector* p) {
  const CVertex &A = o->Vertices[f.v0], &B = o->Vertices[f.v1], &C = o->Vertices[f.v2];
  const float x1 = B.Map2.x - A.Map2.x, y1 = B.Map2.y - A.Map2.y, x2 = C.Map2.x - A.Map2.x, y2 = C.Map2.y - A.Map2.y;
  const float d = x1 * y2 - x2 * y1;
  if (fabsf(d) < 1e-9f) return false;
  const float u = ((s - A.Map2.x) * y2 - x2 * (t - A.Map2.y)) / d, v = (x1 * (t - A.Map2.y) - (s - A.Map2.x) * y1) / d;
  if (u < -1e-4f || v < -1e-4f || u + v > 1 + 1e-4f) return false;
  *p = o->Coo + A.Stok + (B.Stok - A.Stok) * u + (C.Stok - A.Stok) * v;
  return true;
}

TEST_F(Calculate, ShadowsInTheLightMapsDarkenTheFloorUnderTheCube) {
  ls::BuildRoomScene(q, api);
  q->ShadowsInLightmaps = 1;
  Run(1);
  ASSERT_TRUE(CorrectText(Texts().at(0))) << Texts()[0];
  const CObject3D* room = q->World[0];
  std::vector<int> shadow, lit;  // red bytes of the combination layer
  for (int f = 0; f < room->nFaces; ++f) {
    const CFace& F = room->Faces[f];
    bool floor = true;
    for (int c : {F.v0, F.v1, F.v2}) floor = floor && fabsf(room->Coo.y + room->Vertices[c].Stok.y) < 1e-4f;
    if (!floor) continue;
    ASSERT_LT(F.nL + 7, Maps());
    const std::vector<unsigned char> texels = Bytes(F.nL + 7);
    const int side = (int)lroundf(sqrtf((float)texels.size() / 4));
    ASSERT_GT(side, 0);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        CVector p;
        if (!OnFace(room, F, (x + 0.5f) / side, (y + 0.5f) / side, &p)) continue;
        // Where the light's ray through p crosses the cube's top (y = 2).
        const CVector& L = ls::kRoomLight;
        const float px = L.x + (p.x - L.x) * 0.6f, pz = L.z + (p.z - L.z) * 0.6f;
        const float m = fmaxf(fabsf(px), fabsf(pz));
        const int red = texels[4 * (y * side + x)];
        if (m < 0.7f) shadow.push_back(red);
        if (m > 1.3f && m < 2.5f) lit.push_back(red);
      }
  }
  ASSERT_FALSE(shadow.empty());
  ASSERT_FALSE(lit.empty());
  // The light adds at most about 0.18 of its colour there (distance over 5).
  const int lowLit = *std::min_element(lit.begin(), lit.end()), highLit = *std::max_element(lit.begin(), lit.end());
  const int shadowed = *std::max_element(shadow.begin(), shadow.end());
  EXPECT_GE(highLit - shadowed, 40) << "lit " << highLit << ", shadowed " << shadowed;
  EXPECT_GT(lowLit, shadowed);
}

TEST_F(Calculate, StepMachineGivesTheOneThreadPass) {
  ls::BuildRoomScene(q, api);
  Run(0);
  const Result_ pass = Take();
  Clear();
  ls::BuildRoomScene(q, api);
  q->SuperRendu = 1;
  q->VertexBufferThreadsOff = 0;  // as a pass on the pools leaves it
  q->Init_CalculateLighting();
  int steps = 1;
  while (!q->Do_CalculateLighting()) ASSERT_LT(++steps, 100);
  EXPECT_EQ(steps, 1 + 2 * 2 + 1) << "one light, two objects twice, the last";
  ExpectSame(Take(), pass);
}

TEST_F(Calculate, LoadThatBakesAgainGivesTheSetsAndMapsOfThePass) {
  ls::BuildRoomScene(q, api);
  Run(1);
  const Result_ pass = Take();
  const std::string path = testing::TempDir() + "calculate_room.qel";
  ASSERT_TRUE(q->Save(path.c_str(), true, 0, false, 0x8)) << q->SaveErrorText;
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char header[308];
  ASSERT_EQ(fread(header, 1, sizeof header, f), sizeof header);
  fclose(f);
  int layout;
  memcpy(&layout, header + 304, 4);
  ASSERT_EQ(layout, 0) << "the load must bake";
  api->ReleaseLightmaps();
  EXPECT_TRUE(q->Load(path.c_str(), 0x400)) << q->LoadErrorText;
  remove(path.c_str());
  EXPECT_EQ(q->LightmapSize, 16);
  const Result_ loaded = Take();
  EXPECT_EQ(loaded.sets, pass.sets);
  EXPECT_EQ(loaded.maps, pass.maps);
}

TEST(CalculateFailedList, BoundedWithTheCountOfTheRest) {
  std::vector<int> many;
  for (int i = 1000; i < 3000; ++i) many.push_back(i);
  // "(1000)" then ",(dddd)": 6 + 7 x 570 = 3996 bytes hold 571 entries, the
  // next would pass 4000; 1429 remain.
  std::string kept = "(1000)";
  for (int i = 1001; i < 1571; ++i) kept += ",(" + std::to_string(i) + ")";
  const struct {
    std::vector<int> objects;
    std::string text;
  } rows[] = {{{}, ""}, {{3}, "(3)"}, {{1, 12, 8191}, "(1),(12),(8191)"}, {many, kept + ",...1429"}};
  for (const auto& r : rows) {
    char out[CALCULATE_ERROR_SIZE];
    memset(out, 'x', sizeof out);
    FailedObjectsText(r.objects.data(), (int)r.objects.size(), out, sizeof out);
    EXPECT_EQ(std::string(out), r.text);
  }
}

TEST_F(Calculate, EdgeCases) {
  struct Row {
    const char* name;
    void (*run)(Calculate* t);
  };
  const Row rows[] = {
      {"no world object: the added objects only, correct processing",
       [](Calculate* t) {
         QEL* q = t->q;
         CObject3D* o = MakeCube("added", 2, 3);
         o->Faces[1].nT = 500;
         q->Added[0] = o;
         q->nbAdded = 1;
         t->Run(1);
         ASSERT_EQ(t->Texts().size(), 1u);
         EXPECT_TRUE(CorrectText(t->Texts()[0])) << t->Texts()[0];
         EXPECT_TRUE(t->Bars().empty()) << "no shadow tree, light map or world buffer";
         for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, 0) << "absent and out-of-range textures";
         EXPECT_NE(q->AddedVB[0], nullptr);
         EXPECT_EQ(q->SuperRendu, 1);
       }},
      {"pool sizes for 1, 16 and 40 processors",
       [](Calculate*) {
         const int rows[][3] = {{1, 2, 2}, {2, 2, 4}, {3, 3, 6}, {16, 16, 32}, {40, 32, 32}};
         for (const auto& r : rows) {
           EXPECT_EQ(VertexBufferWorkerCount(r[0]), r[1]) << r[0];
           EXPECT_EQ(LightmapWorkerCount(r[0]), r[2]) << r[0];
         }
       }},
      {"a bone tree: no light map, its bone buffer on the pool only",
       [](Calculate* t) {
         QEL* q = t->q;
         for (int threads = 0; threads < 2; ++threads) {
           t->Clear();
           ls::BuildRoomScene(q, t->api);
           q->World[1]->Faces[0].nL = 77;
           q->WorldTrees[1] = BoneTemplateBiped();
           t->Run(threads);
           EXPECT_EQ(q->World[1]->Faces[0].nL, 77) << threads;
           EXPECT_EQ(q->WorldParts[1], nullptr) << threads;
           EXPECT_EQ(q->WorldVB[1] != nullptr, threads == 1) << threads;
           EXPECT_NE(q->WorldVB[0], nullptr) << threads;
         }
       }},
      {"the step machine on an uncalculated scene ends at once, after the day-light tree",
       [](Calculate* t) {
         QEL* q = t->q;
         ls::BuildTerrainScene(q, t->api);
         q->SuperRendu = 0;
         q->Init_CalculateLighting();
         EXPECT_TRUE(q->Do_CalculateLighting());
         EXPECT_NE(q->BSPDayLight, nullptr);
         EXPECT_EQ(q->WorldVB[0], nullptr);
       }},
      {"a pass while one runs returns at once",
       [](Calculate* t) {
         ls::BuildRoomScene(t->q, t->api);
         processing_world_illumination = 1;
         t->Run(1);
         EXPECT_TRUE(reports.empty());
         EXPECT_TRUE(messages.empty());
         EXPECT_EQ(t->q->WorldVB[0], nullptr);
         processing_world_illumination = 0;
       }},
      {"an object whose shadow cut fails is named on one thread and on the pool",
       [](Calculate* t) {
         QEL* q = t->q;
         for (int threads = 0; threads < 2; ++threads) {
           t->Clear();
           ls::BuildRoomScene(q, t->api);
           CObject3D* bad = MakeQuads("bad", {{{-0.5f, 3, -0.5f}, {1, 0, 0}, {0, 0, 1}}});
           bad->Vertices[1].Stok.y = NAN;
           bad->Status = 1;
           bad->Calculate();
           const int w = ls::Append(q, bad);
           q->WorldLightingMode[w] = 1;  // no light map
           q->CalcLinks();
           t->Run(threads);
           ASSERT_EQ(t->Texts().size(), 1u);
           const std::string text = t->Texts()[0];
           EXPECT_EQ(text.rfind("Bugs in trangularisation...\r\nTime spent: ", 0), 0u) << text;
           EXPECT_NE(text.find("s\r\n[(2)]\r\n\r\n- Convert some World object to Added.\r\n\r\n- Try to do "
                               "corrections on geometry with OEF or DEF."),
                     std::string::npos)
               << threads << ": " << text;
         }
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Clear();
    r.run(this);
  }
}

}  // namespace
