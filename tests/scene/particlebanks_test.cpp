// The particle banks: the current bank at start, freeing banks (empty banks, bank
// numbers outside the table, a system still in a calculation on another thread),
// the release of one system, and the drawing of one slot on the recording device.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "draw_fixture.h"
#include "foundation/vector.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/particlebanks.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

// Every slot of every bank empty (what the tests leave behind as well).
bool AllBanksEmpty() {
  for (const BaseParticles& b : ParticlesBanks)
    for (const particules* p : b.systems)
      if (p) return false;
  return true;
}

// Frees every bank and puts the current bank and the hooks back.
void ResetBanks() {
  for (int b = 0; b < PARTICLE_BANKS; ++b) freeParticlesBank(b);
  pParticules = ParticlesBanks[0].systems;
  particles_bank = 0;
  ParticlesAnimHook = nullptr;
  ParticlesDrawHook = nullptr;
}

class ParticleBanksTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetBanks();
    EXPECT_TRUE(AllBanksEmpty());
  }
};

TEST_F(ParticleBanksTest, StartsOnBankZeroWithEverySlotEmpty) {
  EXPECT_EQ(pParticules, ParticlesBanks[0].systems);
  EXPECT_EQ(pParticulesBase, ParticlesBanks);
  EXPECT_EQ(particles_bank, 0);
  EXPECT_TRUE(AllBanksEmpty());
  const BaseParticles fresh;
  for (const particules* p : fresh.systems) EXPECT_EQ(p, nullptr);
}

// Freeing banks that hold nothing, or bank numbers outside the table (which would
// reach past ParticlesBanks), leaves every other bank's systems in place.
TEST_F(ParticleBanksTest, FreeingEmptyOrOutsideBanksTouchesNothing) {
  particules* kept = new particules(4);
  ParticlesBanks[15].systems[127] = kept;
  for (int bank : {0, 1, 7, 14, -1, 16, INT_MIN, INT_MAX}) {
    SCOPED_TRACE("bank " + std::to_string(bank));
    freeParticlesBank(bank);
    EXPECT_EQ(ParticlesBanks[15].systems[127], kept);
  }
  freeParticlesBank(15);
  EXPECT_TRUE(AllBanksEmpty());
}

// A system whose every part is in use: particles, grid cells with nodes (and a
// cached position), a bounding box, borrowed work pointers.
particules* BusySystem(int cells) {
  particules* p = new particules(8);
  p->count = 8;
  p->ortho = 1;
  static int borrowed;
  p->quadfunction = reinterpret_cast<Fonction*>(&borrowed);
  p->quadeffect = reinterpret_cast<CVertexBuffer*>(&borrowed);
  const int last = PARTICLE_GRID * PARTICLE_GRID - 1;
  for (int c = 0; c < cells; ++c) {
    CList<int>& cell = p->grid[c == 0 ? last : c * 97];
    for (int i = 0; i < 3; ++i) cell.Add(i);
    cell.ElementAt(1);
  }
  return p;
}

TEST_F(ParticleBanksTest, ReleaseEmptiesEveryGridCell) {
  particules* p = BusySystem(40);
  particule* particles = p->particles;
  p->release();
  EXPECT_EQ(p->count, 0);
  EXPECT_EQ(p->ortho, 0);
  EXPECT_EQ(p->particles, particles);  // the destructor deletes them
  int dirty = 0;
  for (int c = 0; c < PARTICLE_GRID * PARTICLE_GRID; ++c) {
    const CList<int>& cell = p->grid[c];
    dirty += cell.First || cell.Last || cell.Length != 0 || cell.CachedIndex != -1;
  }
  EXPECT_EQ(dirty, 0);
  delete p;
}

// Banks free every occupied slot; the leak check sees any node, particle array
// or system left behind.
TEST_F(ParticleBanksTest, FreeingABankDeletesItsSystems) {
  for (int n : {0, 5, 127}) ParticlesBanks[3].systems[n] = BusySystem(n + 1);
  ParticlesBanks[4].systems[5] = BusySystem(2);
  freeParticlesBank(3);
  for (const particules* p : ParticlesBanks[3].systems) EXPECT_EQ(p, nullptr);
  EXPECT_NE(ParticlesBanks[4].systems[5], nullptr);
  ParticlesBanks[4].kill(5);
  EXPECT_EQ(ParticlesBanks[4].systems[5], nullptr);
  for (int n : {-1, (int)PARTICLE_SLOTS, 6}) ParticlesBanks[4].kill(n);
  EXPECT_TRUE(AllBanksEmpty());
}

// anim runs the hook for the holder of the calculation flag and leaves the
// flag to it.
TEST_F(ParticleBanksTest, AnimRunsTheHookUnderTheCallersFlag) {
  particules p;
  const CVector eye{1, 2, 3};
  p.anim(0.5f, eye, 100);  // no hook: nothing runs, nothing set
  EXPECT_EQ(p.calculating.load(), 0);
  static struct Seen {
    int calls = 0, flag = -1;
    particules* system = nullptr;
    float dt = 0, zfar = 0;
    CVector eye;
  } seen;
  seen = Seen{};
  ParticlesAnimHook = [](particules* s, float dt, const CVector& camera, float zfar) {
    ++seen.calls;
    seen.flag = s->calculating.load();
    seen.system = s, seen.dt = dt, seen.eye = camera, seen.zfar = zfar;
  };
  p.beginCalculation();
  p.anim(0.5f, eye, 100);
  EXPECT_EQ(p.calculating.load(), 1);
  p.endCalculation();
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.flag, 1);
  EXPECT_EQ(seen.system, &p);
  EXPECT_EQ(seen.dt, 0.5f);
  EXPECT_EQ(seen.zfar, 100.0f);
  EXPECT_EQ(seen.eye.x, 1.0f);
  EXPECT_EQ(seen.eye.z, 3.0f);
  EXPECT_EQ(p.calculating.load(), 0);
}

// A calculation on a second thread that, once the release has begun, gives it a
// bounded chance to return early before it ends. A release that does not wait
// returns inside that chance (and the calculation's last write then lands on a
// deleted system, which the address checker reports); one that waits returns
// after the calculation's end.
class CalculationRace {
 public:
  enum Event { kCalcStart, kReleaseBegins, kCalcEnd, kReleaseReturned };
  std::vector<Event> events;

  explicit CalculationRace(particules* system) : system_(system) {
    current_ = this;
    ParticlesAnimHook = Calculation;
    system_->beginCalculation();
    worker_ = std::thread([this] {
      system_->anim(1, CVector{0, 0, 0}, 10);
      system_->endCalculation();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return Seen(kCalcStart); });
  }
  // Runs release on this thread between the two release events.
  template <class Release>
  void Run(Release release) {
    Note(kReleaseBegins);
    release();
    Note(kReleaseReturned);
    worker_.join();
    ParticlesAnimHook = nullptr;
    current_ = nullptr;
  }

 private:
  static inline CalculationRace* current_ = nullptr;
  particules* system_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;

  bool Seen(Event e) const {
    for (Event x : events)
      if (x == e) return true;
    return false;
  }
  void Note(Event e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events.push_back(e);
    changed_.notify_all();
  }
  static void Calculation(particules* s, float, const CVector&, float) {
    CalculationRace* race = current_;
    race->Note(kCalcStart);
    {
      std::unique_lock<std::mutex> lock(race->mutex_);
      race->changed_.wait(lock, [race] { return race->Seen(kReleaseBegins); });
      race->changed_.wait_for(lock, std::chrono::milliseconds(300),
                              [race] { return race->Seen(kReleaseReturned); });
    }
    s->count = 42;  // the calculation's last write
    race->Note(kCalcEnd);
  }
};

TEST_F(ParticleBanksTest, ReleaseWaitsForTheCalculationToEnd) {
  const std::vector<CalculationRace::Event> order = {CalculationRace::kCalcStart, CalculationRace::kReleaseBegins,
                                                     CalculationRace::kCalcEnd, CalculationRace::kReleaseReturned};
  {
    SCOPED_TRACE("freeParticlesBank");
    particules* p = BusySystem(3);
    ParticlesBanks[6].systems[9] = p;
    CalculationRace race(p);
    race.Run([] { freeParticlesBank(6); });
    EXPECT_EQ(race.events, order);
    EXPECT_EQ(ParticlesBanks[6].systems[9], nullptr);
  }
  {
    SCOPED_TRACE("destructor");
    particules* p = BusySystem(3);
    CalculationRace race(p);
    race.Run([p] { delete p; });
    EXPECT_EQ(race.events, order);
  }
}

// The destructor releases the system's vertex buffer: off the live list, deleted.
class ParticleBufferTest : public RenderedSceneTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    RenderedSceneTest::TearDown();
  }
};

TEST_F(ParticleBufferTest, DestructorReleasesTheVertexBuffer) {
  const int live = VertexBufferContainer.Count();
  particules* p = BusySystem(2);
  p->vb = MakeBuffer();
  EXPECT_EQ(VertexBufferContainer.Count(), live + 1);
  delete p;
  EXPECT_EQ(VertexBufferContainer.Count(), live);
}

// drawParticles on the recording device: the states it sets, in order, the
// systems it hands to the drawing hook (which queues one quad, as a particle
// drawing does) and whether the batch was flushed at the end.
std::vector<std::pair<int, int>>* states = nullptr;
void RecordState(int kind, int value) {
  if (states) states->push_back({kind, value});
}

struct DrawCall {
  particules* system;
  float w, h, zfar;
  CVector eye;
  size_t statesBefore;  // states set before the call
};
std::vector<DrawCall>* drawCalls = nullptr;
void RecordDraw(particules* s, float w, float h, const CVector& eye, float zfar) {
  drawCalls->push_back(DrawCall{s, w, h, zfar, eye, states->size()});
  C3DAPI* api = static_cast<C3DAPI*>(ActualScene->Renderer);
  api->SetTexture(1022);
  api->QuadZ(0.5f, 0, 8, 8, 16, 16, 0, 0, 1, 1, 1, 1, 1, 1);
}

class DrawParticlesTest : public RenderedSceneTest {
 protected:
  QEL* actual = nullptr;
  std::vector<std::pair<int, int>> seenStates;
  std::vector<DrawCall> seenDraws;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection(64, 48);
    static char white[4 * 4 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1022, 4, 4, white, 4, 4, 0);
    actual = ActualScene;
    ActualScene = q;
    q->Camera = CVector{3, 4, 5};
    q->ZFarParticles = 750;
    ASSERT_TRUE(api->BEGIN());
    states = &seenStates;
    drawCalls = &seenDraws;
    ParticlesDrawHook = RecordDraw;
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    states = nullptr;
    drawCalls = nullptr;
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    ActualScene = actual;
    q->ZFarParticles = 10000;
    ResetBanks();
    RenderedSceneTest::TearDown();
  }
  // Blending off, culling 4 and a moved world matrix, then the logs emptied: the
  // last state drawParticles sets then ends with a back-end blend or cull call,
  // so the log ends with MTLFlush only when a flush follows the states.
  void Prepare() {
    api->SetParams(6, 0);
    api->SetParams(4, 4);
    CMatrix m;
    m.Id();
    m.m[12] = 7;
    api->LoadWorldMatrix(m);
    StartRecordingDraws();
    seenStates.clear();
    seenDraws.clear();
    api->paramsObserver = RecordState;
  }
  void Draw(int n) {
    drawParticles(n);
    api->paramsObserver = nullptr;
  }
  bool EndsWithFlush() const {
    return DuzodLogCount() > 0 && strcmp(DuzodLogAt(DuzodLogCount() - 1)->name, "MTLFlush") == 0;
  }
  int QuadDraws() const {
    int n = 0;
    for (const SeenDraw& d : SeenDraws()) n += d.geometry == &api->quads;
    return n;
  }
};

using States = std::vector<std::pair<int, int>>;
const States kBase = {{6, 1}, {1, 1}, {1, 17}, {4, 5}};
const States kCloudStates = {{6, 1}, {1, 1}, {1, 17}, {4, 5}, {1, 1}, {6, 18}};

TEST_F(DrawParticlesTest, StatesDrawAndFlushBySlot) {
  enum Slot { kEmpty, kInactive, kActive, kCloud, kInactiveCloud };
  const struct Case {
    const char* name;
    Slot slot;
    int bank;  // where the system lies; the current bank is 2
    int n;     // slot drawn
    States states;
    bool drawn, flushed;
  } cases[] = {
      {"empty slot: states only, no flush", kEmpty, 2, 4, kBase, false, false},
      {"slot below the table", kEmpty, 2, -1, kBase, false, false},
      {"slot past the table", kEmpty, 2, PARTICLE_SLOTS, kBase, false, false},
      {"system of another bank", kActive, 0, 4, kBase, false, false},
      {"inactive: flushed, not drawn", kInactive, 2, 4, kBase, false, true},
      {"active: drawn, flushed", kActive, 2, 4, kBase, true, true},
      {"cloud: blending 18 first", kCloud, 2, 4, kCloudStates, true, true},
      {"inactive cloud: no cloud states", kInactiveCloud, 2, 4, kBase, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pParticules = ParticlesBanks[2].systems;
    particles_bank = 2;
    particules* p = nullptr;
    if (c.slot != kEmpty) {
      p = new particules;
      p->active = c.slot == kActive || c.slot == kCloud;
      p->cloud = c.slot == kCloud || c.slot == kInactiveCloud;
      ParticlesBanks[c.bank].systems[4] = p;
    }
    Prepare();
    Draw(c.n);
    // After the drawing, the flush's own quad draw sets states of its own.
    if (!seenDraws.empty()) seenStates.resize(std::min(seenStates.size(), seenDraws[0].statesBefore));
    EXPECT_EQ(seenStates, c.states);
    EXPECT_EQ(api->world.m[12], 0.0f);
    EXPECT_EQ(api->world.m[0], 1.0f);
    EXPECT_EQ(EndsWithFlush(), c.flushed);
    ASSERT_EQ(seenDraws.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      const DrawCall& d = seenDraws[0];
      EXPECT_EQ(d.system, p);
      EXPECT_EQ(d.w, 64.0f);
      EXPECT_EQ(d.h, 48.0f);
      EXPECT_EQ(d.eye.x, 3.0f);
      EXPECT_EQ(d.eye.y, 4.0f);
      EXPECT_EQ(d.eye.z, 5.0f);
      EXPECT_EQ(d.zfar, 750.0f);
      EXPECT_EQ(QuadDraws(), 1);  // what the drawing queued went out
      EXPECT_EQ(api->quadCount, 0);
    }
    ResetBanks();
    ParticlesDrawHook = RecordDraw;
  }
}

// Without a drawing hook an active system draws nothing but the batch is flushed;
// without a scene or a renderer nothing happens at all.
TEST_F(DrawParticlesTest, MissingHookSceneOrRenderer) {
  ParticlesBanks[0].systems[1] = new particules;
  ParticlesDrawHook = nullptr;
  Prepare();
  Draw(1);
  EXPECT_EQ(seenStates, kBase);
  EXPECT_TRUE(EndsWithFlush());

  ParticlesDrawHook = RecordDraw;
  Prepare();
  ActualScene = nullptr;
  drawParticles(1);
  ActualScene = q;
  q->Renderer = nullptr;
  drawParticles(1);
  q->Renderer = api;
  api->paramsObserver = nullptr;
  EXPECT_TRUE(seenStates.empty());
  EXPECT_TRUE(seenDraws.empty());
  EXPECT_EQ(DuzodLogCount(), 0);
  EXPECT_EQ(api->world.m[12], 7.0f);
}

}  // namespace
