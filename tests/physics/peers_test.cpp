// The engine on the seeded peer scenes against Bullet's measures of the same
// scenes (tests/fixtures/physics/bullet.txt): energy never grows, penetrations
// stay within Bullet's (or a hundredth of the body size), the pyramid rests,
// the rain sleeps as much as Bullet's, and no body turns NaN, leaves the walls
// or ends under the height field. Then ball-jointed chains against ODE's
// dense step (ode_chains.txt): the links hold, the energy never grows and
// every group's system solves to its bound; and the 2D drop against Box2D
// (box2d_drop.txt): no NaN and no body outside the box.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/matrix_mxn.h"
#include "matrix_reference.h"
#include "physics2d_reference.h"
#include "physics_chains.h"
#include "physics_scenes.h"
#include "physics_scenes2d.h"
#include "sha256.h"

namespace {

namespace ps = physics_scenes;
namespace pc = physics_chains;
namespace p2 = physics_scenes2d;

// Known answers of the measures themselves.
TEST(PhysicsPeerMeasures, DepthsOfKnownPlacements) {
  const float c = 0.70710678f;  // cos 45 = sin 45
  struct Case {
    const char* what;
    int shapeA, shapeB;
    float pa[3], qa[4], pb[3], qb[4];
    double depth;
  };
  const Case cases[] = {
      {"spheres 0.9 apart", ps::kSphere, ps::kSphere, {0, 0, 0}, {1, 0, 0, 0}, {0.9f, 0, 0}, {1, 0, 0, 0}, 0.1},
      {"spheres apart", ps::kSphere, ps::kSphere, {0, 0, 0}, {1, 0, 0, 0}, {0, 1.2f, 0}, {1, 0, 0, 0}, 0},
      {"boxes face to face", ps::kBox, ps::kBox, {0, 0, 0}, {1, 0, 0, 0}, {0.9f, 0, 0}, {1, 0, 0, 0}, 0.1},
      {"boxes apart", ps::kBox, ps::kBox, {0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1.01f}, {1, 0, 0, 0}, 0},
      // B turned 45 degrees about y pushes an edge 0.05 into A's face.
      {"edge into a face", ps::kBox, ps::kBox, {0, 0, 0}, {1, 0, 0, 0}, {0.5f + c - 0.05f, 0, 0}, {0.92387953f, 0, 0.38268343f, 0}, 0.05},
      // A turned about z, B about x: their edges cross, the axis is z cross x = y.
      {"crossed edges", ps::kBox, ps::kBox, {0, 0, 0}, {0.92387953f, 0, 0, 0.38268343f}, {0, 1.41421356f - 0.1f, 0},
       {0.92387953f, 0.38268343f, 0, 0}, 0.1},
      {"sphere on a box face", ps::kSphere, ps::kBox, {0, 0.95f, 0}, {1, 0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0}, 0.05},
      // Off the corner (0.5, 0.5, 0.5) by 0.3 along the diagonal.
      {"sphere at a box corner", ps::kSphere, ps::kBox, {0.67320508f, 0.67320508f, 0.67320508f}, {1, 0, 0, 0},
       {0, 0, 0}, {1, 0, 0, 0}, 0.2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ps::Body a = k.shapeA == ps::kSphere ? ps::SphereBody(0, 0, 0) : ps::BoxBody(0, 0, 0);
    ps::Body b = k.shapeB == ps::kSphere ? ps::SphereBody(0, 0, 0) : ps::BoxBody(0, 0, 0);
    ps::State sa{}, sb{};
    for (int i = 0; i < 3; ++i) sa.p[i] = k.pa[i], sb.p[i] = k.pb[i];
    for (int i = 0; i < 4; ++i) sa.q[i] = k.qa[i], sb.q[i] = k.qb[i];
    EXPECT_NEAR(ps::PairDepth(a, sa, b, sb), k.depth, 1e-5);
    EXPECT_NEAR(ps::PairDepth(b, sb, a, sa), k.depth, 1e-5);
  }
  // A box turned 45 degrees about z, sunk 0.1 into the floor y = 10 by its edge.
  ps::Body box = ps::BoxBody(0, 0, 0);
  ps::State s{};
  s.p[1] = 10 - c + 0.1, s.q[0] = 0.92387953, s.q[3] = 0.38268343;
  EXPECT_NEAR(ps::PlaneDepth(box, s, ps::Plane{{0, -1, 0}, 10}), 0.1, 1e-5);
  // Energy: 1/2 m v^2 + 1/2 I w^2 + m g h for a unit sphere 2 above the floor.
  ps::Body ball = ps::SphereBody(0, 0, 0);
  ps::State e{};
  e.p[1] = 8, e.q[0] = 1, e.v[0] = 2, e.w[2] = 10;
  EXPECT_NEAR(ps::Energy(ball, e, 10), 2 + 0.5 * 0.1 * 100 + 2 * 9.81, 1e-4);
}

// Known answers of the chain and 2D measures.
TEST(PhysicsPeerMeasures, ChainsAndDropOfKnownPlacements) {
  const float c45 = 0.70710678f;
  // Link gaps: two spheres of a chain, the second turned about z; a first sphere off its world point.
  struct GapCase {
    const char* what;
    float pb[3], qb[4];
    float pa0[3];
    double gap, worldGap;
  };
  const GapCase gaps[] = {
      {"straight", {1.5f, 0, 0}, {1, 0, 0, 0}, {0.5f, 0, 0}, 0, 0},
      {"second turned 90 degrees about its centre", {1.5f, 0, 0}, {c45, 0, 0, c45}, {0.5f, 0, 0}, 0.70710678, 0},
      {"second a link too far", {2.5f, 0, 0}, {1, 0, 0, 0}, {0.5f, 0, 0}, 1, 0},
      {"both off the world point", {1.5f, 0.3f, -0.4f}, {1, 0, 0, 0}, {0.5f, 0.3f, -0.4f}, 0, 0.5},
  };
  const pc::ChainScene two = pc::Chains(1, 2, 1);
  ASSERT_EQ(two.links.size(), 2u);
  for (const GapCase& k : gaps) {
    SCOPED_TRACE(k.what);
    std::vector<ps::State> st;
    pc::StartStates(two, st);
    for (int i = 0; i < 3; ++i) st[0].p[i] = k.pa0[i], st[1].p[i] = k.pb[i];
    for (int i = 0; i < 4; ++i) st[1].q[i] = k.qb[i];
    EXPECT_NEAR(pc::LinkGap(two.links[1], st), k.gap, 1e-6);
    EXPECT_NEAR(pc::LinkGap(two.links[0], st), k.worldGap, 1e-6);
  }
  // Energy: the drop from hanging at the start (sphere k 0.5 + k higher), 0 when hanging at rest.
  std::vector<ps::State> st;
  pc::StartStates(two, st);
  EXPECT_NEAR(pc::ChainEnergy(two, st), ps::kGravity * (0.5 + 1.5), 1e-4);
  st[0].p[0] = st[1].p[0] = 0, st[0].p[1] = 0.5, st[1].p[1] = 1.5;
  EXPECT_NEAR(pc::ChainEnergy(two, st), 0, 1e-6);
  st[0].v[0] = 1, st[0].w[2] = 2;  // 1/2 m v^2 + 1/2 (0.4 m r^2) w^2
  EXPECT_NEAR(pc::ChainEnergy(two, st), 0.5 + 0.5 * 0.1 * 4, 1e-6);

  // 2D depths of a ball (radius 0.25) in a square (half side 0.3) and in the static box's walls.
  struct DepthCase {
    const char* what;
    float bx, by, sqAngle;
    double square, wall;
  };
  const DepthCase depths[] = {
      {"over the top face", 0, 0.5f, 0, 0.05, 0},
      {"over a corner turned up", 0, 0.6f, 0.78539816f, 0.25 - (0.6 - 0.3 * 1.41421356), 0},
      {"centre inside, near the floor", 0, 0.1f, 0, 0.25 + 0.2, 0.15},
      {"clear of both", 2, 20, 0, 0, 0},
      {"on the floor", 3, 0.2f, 0, 0, 0.05},
      {"at the right wall", 11.9f, 20, 0, 0, 0.15},
  };
  p2::Body2D ball{p2::kBall, p2::kBallRadius, 1, 0, 0, 0, 0, 0};
  p2::Body2D square{p2::kSquare, p2::kBoxHalf, 1, 0, 0, 0, 0, 0};
  for (const DepthCase& k : depths) {
    SCOPED_TRACE(k.what);
    const p2::State2D b{k.bx, k.by, 0, 0, 0, 0, false};
    const p2::State2D q{0, 0, k.sqAngle, 0, 0, 0, false};
    EXPECT_NEAR(p2::BallSquareDepth(ball, b, square, q), k.square, 1e-6);
    EXPECT_NEAR(p2::BallWallDepth(ball, b), k.wall, 1e-6);
  }
  // 2D energy: 1/2 m v^2 + 1/2 I w^2 + m g y, I of a disc m r^2 / 2 and of a square m (2h)^2 / 6.
  p2::Scene2D pair;
  pair.bodies = {ball, square};
  const std::vector<p2::State2D> moving = {{0, 2, 0, 3, 4, 2, false}, {0, 0, 1, 0, 0, 1, false}};
  EXPECT_NEAR(p2::Energy(pair, moving), 12.5 + 0.5 * 0.03125 * 4 + 20 + 0.5 * 0.06, 1e-6);
}

// The scenes' starts: chains straight on their world points, 2D bodies apart
// (a turned box counts by its corner circle) and inside the static box.
TEST(PhysicsPeerMeasures, ScenesStartSound) {
  for (const pc::ChainScene& s : {pc::TestChains(), pc::FullChains()}) {
    std::vector<ps::State> st;
    pc::StartStates(s, st);
    double gap = 0;
    for (const pc::Link& l : s.links) gap = std::max(gap, pc::LinkGap(l, st));
    EXPECT_EQ(gap, 0) << pc::RunKey(s);
    EXPECT_NEAR(pc::ChainEnergy(s, st), s.chains * ps::kGravity * 128.0, 1e-3) << pc::RunKey(s);
  }
  for (const p2::Scene2D& s : {p2::TestDrop(), p2::FullDrop()}) {
    SCOPED_TRACE(p2::RunKey(s));
    ASSERT_EQ(s.bodies.size(), size_t(s.balls + s.boxes));
    const auto reach = [](const p2::Body2D& b) { return b.shape == p2::kBall ? b.size : b.size * 1.41421356f; };
    for (size_t i = 0; i < s.bodies.size(); ++i) {
      const p2::Body2D& a = s.bodies[i];
      EXPECT_TRUE(a.x - reach(a) > -p2::kHalfWidth && a.x + reach(a) < p2::kHalfWidth && a.y - reach(a) > 0 &&
                  a.y + reach(a) < p2::kHeight)
          << i;
      for (size_t j = i + 1; j < s.bodies.size(); ++j) {
        const p2::Body2D& b = s.bodies[j];
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), reach(a) + reach(b)) << i << " " << j;
      }
    }
  }
}

// A peer's table, once; empty when the scene header changed since it was made.
std::map<std::string, double> LoadPeerTable(const char* table, const char* header) {
  const std::vector<unsigned char> head = ReadFixture(std::string("../support/") + header);
  const std::vector<unsigned char> bytes = ReadFixture(std::string("physics/") + table);
  const std::string text(bytes.begin(), bytes.end());
  const std::string digest = Sha256Hex(head.data(), head.size());
  if (head.empty() || text.find("sha256 " + digest + "\n") == std::string::npos) return std::map<std::string, double>{};
  return ps::ParseTable(text);
}

// Bullet's table.
const std::map<std::string, double>& PeerTable() {
  static const std::map<std::string, double> table = LoadPeerTable("bullet.txt", "physics_scenes.h");
  return table;
}

ps::Report RunOurs(const ps::Scene& s) {
  ps::Ours o;
  ps::BuildOurs(s, o);
  ps::Meter meter(s);
  std::vector<ps::State> st;
  for (int f = 1; f <= s.frames; ++f) {
    o.Frame();
    ps::OursStates(o, st);
    meter.Frame(f, st);
  }
  return meter.Result();
}

const std::map<std::string, double>& CheckedPeerTable() {
  const std::map<std::string, double>& t = PeerTable();
  EXPECT_FALSE(t.empty()) << "tests/fixtures/physics/bullet.txt is missing or was made from another "
                             "physics_scenes.h: remake it with tools/dev.sh fixtures-physics";
  return t;
}

double PeerValue(const ps::Scene& s, const char* name) {
  const std::map<std::string, double>& t = PeerTable();
  const auto it = t.find(ps::RunKey(s) + "." + name);
  EXPECT_NE(it, t.end()) << ps::RunKey(s) << "." << name;
  return it == t.end() ? 0.0 : it->second;
}

// What every scene must keep, with the final energy, the resting count and
// the heights reported beside Bullet's (the histograms differ by the share of
// bodies in other bins).
void CheckSound(const ps::Scene& s, const ps::Report& r) {
  if (CheckedPeerTable().empty()) return;
  EXPECT_FALSE(r.nonFinite);
  EXPECT_FALSE(r.leftWalls);
  EXPECT_FALSE(r.belowSurface);
  EXPECT_LE(r.energyMax, 1.01 * r.energyStart);
  std::string hist, peerHist;
  int moved = 0;
  for (int b = 0; b < ps::kHeightBins; ++b) {
    const int theirs = int(PeerValue(s, ("height" + std::to_string(b)).c_str()));
    hist += " " + std::to_string(r.heights[size_t(b)]);
    peerHist += " " + std::to_string(theirs);
    moved += abs(r.heights[size_t(b)] - theirs);
  }
  printf("%s: energy %.1f -> %.1f (Bullet %.1f); resting %d of %d (Bullet %d); heights %.1f %% apart\n"
         "  heights%s\n  Bullet %s\n"
         "  depths: pairs %.4f / p99 %.4f (Bullet %.4f / %.4f), static %.4f / p99 %.4f (Bullet %.4f / %.4f)\n",
         ps::RunKey(s).c_str(), r.energyStart, r.energyEnd, PeerValue(s, "energy_end"), r.restingEnd, r.bodies,
         int(PeerValue(s, "resting_end")), 50.0 * moved / std::max(1, r.bodies), hist.c_str(), peerHist.c_str(),
         r.pairMax, r.pairP99, PeerValue(s, "pair_max"), PeerValue(s, "pair_p99"), r.staticMax, r.staticP99,
         PeerValue(s, "static_max"), PeerValue(s, "static_p99"));
}

// Penetration over the last half of the frames, against Bullet's: at most
// half as deep again, or a hundredth of the radius or half size.
void CheckDepths(const ps::Scene& s, const ps::Report& r) {
  if (CheckedPeerTable().empty()) return;
  const double floor = 0.01 * 0.5;
  EXPECT_LE(r.pairMax, std::max(1.5 * PeerValue(s, "pair_max"), floor));
  EXPECT_LE(r.pairP99, std::max(1.5 * PeerValue(s, "pair_p99"), floor));
  EXPECT_LE(r.staticMax, std::max(1.5 * PeerValue(s, "static_max"), floor));
  EXPECT_LE(r.staticP99, std::max(1.5 * PeerValue(s, "static_p99"), floor));
}

TEST(PhysicsPeers, RainOfSpheres) {
  const ps::Scene s = ps::TestRain();
  const ps::Report r = RunOurs(s);
  CheckSound(s, r);
  EXPECT_GE(double(r.restingEnd) / r.bodies, PeerValue(s, "resting_end") / r.bodies - 0.05);
}

TEST(PhysicsPeers, PileOfBoxes) {
  const ps::Scene s = ps::TestPile();
  CheckSound(s, RunOurs(s));
}

TEST(PhysicsPeers, PyramidStaysInPlace) {
  const ps::Scene s = ps::TestPyramid();
  const ps::Report r = RunOurs(s);
  CheckSound(s, r);
  const auto& t = PeerTable();
  const auto it = t.find(ps::RunKey(s) + ".drift");
  EXPECT_LT(r.drift, std::max(0.01, it == t.end() ? 0.0 : it->second));  // 1 % of the unit box
}

TEST(PhysicsPeers, BodiesOnAHeightField) {
  const ps::Scene s = ps::TestTerrain();
  CheckSound(s, RunOurs(s));
}

TEST(PhysicsPeers, DepthsWithinBullets) {
  const ps::Scene scenes[] = {ps::TestRain(), ps::TestPile(), ps::TestPyramid(), ps::TestTerrain()};
  for (const ps::Scene& s : scenes) {
    SCOPED_TRACE(ps::RunKey(s));
    CheckDepths(s, RunOurs(s));
  }
}

TEST(PhysicsPeers, PyramidRests) {
  const ps::Scene s = ps::TestPyramid();
  const ps::Report r = RunOurs(s);
  EXPECT_EQ(r.restingAtCheck, r.bodies);
  EXPECT_LE(r.speedAfterCheck, ps::kRestSpeed);
}

// Bodies of our own on the floor y = 10 inside the rain's walls, stepped as
// the peers are: the first frame from which every body rests to the end,
// the largest speed after it, the largest move from the start, and the
// deepest plane and pair overlaps of the last frame.
struct RestRun {
  int restFrame = -1;
  double speedAfter = 0, drift = 0, planeDepth = 0, pairDepth = 0;
};

RestRun RunRest(const std::vector<ps::Body>& bodies, int frames) {
  ps::Scene s;
  s.name = "rest";
  s.frames = frames;
  s.floorY = 10;
  ps::AddWalls(s, 0, 20, true, s.floorY);
  s.bodies = bodies;
  ps::Ours o;
  ps::BuildOurs(s, o);
  RestRun r;
  std::vector<ps::State> st;
  for (int f = 1; f <= frames; ++f) {
    o.Frame();
    ps::OursStates(o, st);
    bool all = true;
    double speed = 0;
    for (size_t i = 0; i < st.size(); ++i) {
      all = all && st[i].resting;
      speed = std::max(speed, sqrt(ps::Dot3(st[i].v, st[i].v)));
      double d2 = 0;
      for (int c = 0; c < 3; ++c) d2 += (st[i].p[c] - bodies[i].pos[c]) * (st[i].p[c] - bodies[i].pos[c]);
      r.drift = std::max(r.drift, sqrt(d2));
    }
    if (!all) r.restFrame = -1;
    if (all && r.restFrame < 0) r.restFrame = f;
    if (r.restFrame > 0) r.speedAfter = std::max(r.speedAfter, speed);
  }
  for (size_t i = 0; i < st.size(); ++i) {
    r.planeDepth = std::max(r.planeDepth, ps::PlaneDepth(bodies[i], st[i], s.planes[0]));
    for (size_t j = i + 1; j < st.size(); ++j)
      r.pairDepth = std::max(r.pairDepth, ps::PairDepth(bodies[i], st[i], bodies[j], st[j]));
  }
  return r;
}

TEST(PhysicsRest, AUnitBoxDroppedOnTheFloorRests) {
  const RestRun r = RunRest({ps::BoxBody(10, 8.5f, 10)}, 600);
  printf("unit box dropped from 1 above the floor: resting from frame %d\n", r.restFrame);
  EXPECT_GT(r.restFrame, 0);
  EXPECT_LE(r.restFrame, ps::kCheckFrame);
  EXPECT_EQ(r.speedAfter, 0);
  EXPECT_LE(r.planeDepth, 0.005);
}

TEST(PhysicsRest, TowersOfUnitBoxesRestInPlace) {
  for (int height = 1; height <= 5; ++height) {
    SCOPED_TRACE(height);
    std::vector<ps::Body> tower;
    for (int k = 0; k < height; ++k) tower.push_back(ps::BoxBody(10, 9.5f - k, 10));
    const RestRun r = RunRest(tower, 600);
    EXPECT_GT(r.restFrame, 0);
    EXPECT_LE(r.restFrame, ps::kCheckFrame);
    EXPECT_LT(r.drift, 0.01);
    EXPECT_LE(r.speedAfter, ps::kRestSpeed);
    EXPECT_LE(r.pairDepth, 0.005);
  }
}

TEST(PhysicsRest, ABallOnABallOnTheFloorRests) {
  const RestRun r = RunRest({ps::SphereBody(10, 9.5f, 10), ps::SphereBody(10, 8.5f, 10)}, 600);
  EXPECT_GT(r.restFrame, 0);
  EXPECT_LE(r.pairDepth, 0.005);
  EXPECT_LE(r.planeDepth, 0.005);
}

// The event of a landing carries the approach speed before the answer.
TEST(PhysicsRest, ALandingRecordsItsSpeedBeforeTheAnswer) {
  ps::Scene s;
  s.frames = 30;
  s.floorY = 10;
  ps::AddWalls(s, 0, 20, true, s.floorY);
  ps::Body ball = ps::SphereBody(10, 9.495f, 10);
  ball.vel[1] = 6;
  s.bodies = {ball};
  ps::Ours o;
  ps::BuildOurs(s, o);
  o.env->enableEvents();
  float first = 0;
  for (int f = 0; f < s.frames && first == 0; ++f) {
    o.Frame();
    for (CPhysicEvent* e = o.env->events.GetFirst(); e && first == 0; e = o.env->events.GetNext())
      if (e->kind == 2 && e->other == 0) first = e->speed;
  }
  EXPECT_NEAR(first, -6.0f, 0.06f);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Ball-jointed chains against ODE's dWorldStep (tests/fixtures/physics/ode_chains.txt).

const std::map<std::string, double>& OdeTable() {
  static const std::map<std::string, double> table = LoadPeerTable("ode_chains.txt", "physics_chains.h");
  return table;
}

double OdeValue(const pc::ChainScene& s, const char* name) {
  const auto it = OdeTable().find(pc::RunKey(s) + "." + name);
  EXPECT_NE(it, OdeTable().end()) << pc::RunKey(s) << "." << name;
  return it == OdeTable().end() ? 0.0 : it->second;
}

// The velocity system of every group as the joint phase builds it (mass
// blocks and momenta of the slot bodies, the constraint blocks of the chain),
// solved by ResolveAXB in floats; the largest residual |A x - b| / |b|
// computed in doubles. unequal counts the solutions whose bits differ from
// the literal elimination's (zeros of either sign being equal).
double ChainSystemResidual(const pc::OursChains& o, float dt, int& unequal) {
  double worst = 0;
  for (CPhysicJoint* head : o.heads) {
    head->setupJacobian();
    const int slots = head->nSlots, n = 6 * slots + head->nRows;
    CMatrix_MxN A, b;
    if (!A.Init(n, n) || !b.Init(n, 1)) return 1e30;
    for (int k = 0; k < slots; ++k) {
      const CPhysicObject& body = *head->bodies[k];
      float* bk = b.m + 6 * k;
      if (body.immovable) {
        for (int i = 0; i < 6; ++i) A.m[(6 * k + i) * n + 6 * k + i] = 1;
        continue;
      }
      const CVector w = body.angularVelocity, axis = body.rotationAxis;
      const float along = body.jointDamping * (axis.x * w.x + axis.y * w.y + axis.z * w.z);
      const float wd[3] = {w.x - along * axis.x, w.y - along * axis.y, w.z - along * axis.z};
      const float torque[3] = {body.torque.x, body.torque.y, body.torque.z};
      for (int i = 0; i < 3; ++i) {
        float l = dt * torque[i];
        for (int j = 0; j < 3; ++j) {
          A.m[(6 * k + i) * n + 6 * k + j] = body.worldInertia.m[4 * j + i];
          l += wd[j] * body.worldInertia.m[4 * j + i];
        }
        bk[i] = l;
        A.m[(6 * k + 3 + i) * n + 6 * k + 3 + i] = body.mass;
      }
      bk[3] = body.mass * body.velocity.x + dt * body.force.x;
      bk[4] = body.mass * body.velocity.y + dt * body.force.y;
      bk[5] = body.mass * body.velocity.z + dt * body.force.z;
    }
    head->BigJacobianPatch(&A, 6 * slots, -1);
    int fault = 0;
    CMatrix_MxN* x = A.ResolveAXB(&b, &fault);
    if (!x || fault) {
      delete x;
      return 1e30;
    }
    const std::vector<float> literal = LiteralResolveAXB(A.m, b.m, n);
    for (int i = 0; i < n; ++i)
      if (!(literal[size_t(i)] == x->m[i]) || memcmp(&literal[size_t(i)], &x->m[i], 4) != 0) {
        if (!(literal[size_t(i)] == 0 && x->m[i] == 0)) {
          ++unequal;
          break;
        }
      }
    double r2 = 0, b2 = 0;
    for (int i = 0; i < n; ++i) {
      double r = -double(b.m[i]);
      for (int j = 0; j < n; ++j) r += double(A.m[i * n + j]) * double(x->m[j]);
      r2 += r * r, b2 += double(b.m[i]) * double(b.m[i]);
    }
    delete x;
    if (b2 > 0) worst = std::max(worst, sqrt(r2 / b2));
  }
  return worst;
}

// Every frame: the links hold within 1 % of their length, the energy never
// grows by more than 1 %, nothing turns NaN, and every group's system solves
// to 1e-4 with the literal elimination's bits; reported beside ODE's dense
// step, whose committed run must keep the same bounds.
TEST(PhysicsPeers, ChainsHoldTogether) {
  const pc::ChainScene s = pc::TestChains();
  ASSERT_FALSE(OdeTable().empty()) << "tests/fixtures/physics/ode_chains.txt is missing or was made from another "
                                      "physics_chains.h: remake it with tools/dev.sh fixtures-physics ode";
  pc::OursChains o;
  pc::BuildOursChains(s, o);
  ASSERT_TRUE(o.built);
  ASSERT_EQ(o.heads.size(), size_t(s.chains));
  pc::ChainMeter meter(s);
  std::vector<ps::State> st;
  double residual = 0;
  int unequal = 0;
  for (int f = 1; f <= s.frames; ++f) {
    o.Frame();
    o.States(st);
    meter.Frame(f, st);
    residual = std::max(residual, ChainSystemResidual(o, ps::kFrame / ps::kIterations, unequal));
  }
  const pc::ChainReport& r = meter.Result();
  printf("%s: energy %.2f, max %.2f, end %.2f (ODE %.2f, %.2f); gap max %.5f, end %.5f (ODE %.5f, %.5f); "
         "tip lowest %.3f, end %.3f (ODE %.3f, %.3f); residual %.3g\n",
         pc::RunKey(s).c_str(), r.energyStart, r.energyMax, r.energyEnd, OdeValue(s, "energy_max"),
         OdeValue(s, "energy_end"), r.gapMax, r.gapEnd, OdeValue(s, "gap_max"), OdeValue(s, "gap_end"), r.tipLowest,
         r.tipEnd, OdeValue(s, "tip_lowest"), OdeValue(s, "tip_end"), residual);
  EXPECT_FALSE(r.nonFinite);
  EXPECT_LT(r.gapMax, 0.01);
  EXPECT_LE(r.energyMax, 1.01 * r.energyStart);
  EXPECT_LE(residual, 1e-4);
  EXPECT_EQ(unequal, 0);
  EXPECT_LT(OdeValue(s, "gap_max"), 0.01);
  EXPECT_LE(OdeValue(s, "energy_max"), 1.01 * OdeValue(s, "energy_start"));
  // The chains fell: their tips came down at least half as far as ODE's.
  EXPECT_GT(r.tipLowest, 0.5 * OdeValue(s, "tip_lowest"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The 2D drop against Box2D (tests/fixtures/physics/box2d_drop.txt).

const std::map<std::string, double>& Box2DTable() {
  static const std::map<std::string, double> table = LoadPeerTable("box2d_drop.txt", "physics_scenes2d.h");
  return table;
}

double Box2DValue(const p2::Scene2D& s, const char* name) {
  const auto it = Box2DTable().find(p2::RunKey(s) + "." + name);
  EXPECT_NE(it, Box2DTable().end()) << p2::RunKey(s) << "." << name;
  return it == Box2DTable().end() ? 0.0 : it->second;
}

const p2::Report2D& Drop2DReport() {
  static const p2::Report2D r = p2::RunOurs2D(p2::TestDrop());
  return r;
}

// Every frame: no NaN and no body outside the static box; the energy and the
// ball depths reported beside Box2D's.
TEST(PhysicsPeers, DropIn2D) {
  const p2::Scene2D s = p2::TestDrop();
  ASSERT_FALSE(Box2DTable().empty()) << "tests/fixtures/physics/box2d_drop.txt is missing or was made from another "
                                        "physics_scenes2d.h: remake it with tools/dev.sh fixtures-physics box2d";
  {
    p2::Ours2D o;
    p2::BuildOurs2D(s, o);
    ASSERT_TRUE(o.built);
  }
  const p2::Report2D& r = Drop2DReport();
  printf("%s: energy %.1f, max %.1f, end %.1f (Box2D %.1f); resting %d of %d (Box2D %d); top %.3f (Box2D %.3f)\n"
         "  ball depths: max %.5f, p99 %.5f (Box2D %.5f, %.5f)\n",
         p2::RunKey(s).c_str(), r.energyStart, r.energyMax, r.energyEnd, Box2DValue(s, "energy_end"), r.restingEnd,
         r.bodies, int(Box2DValue(s, "resting_end")), r.topEnd, Box2DValue(s, "top_end"), r.ballMax, r.ballP99,
         Box2DValue(s, "ball_max"), Box2DValue(s, "ball_p99"));
  EXPECT_FALSE(r.nonFinite);
  EXPECT_FALSE(r.outside);
}

// The pair grid chooses exactly the pairs of the all-pairs loop: the drop ends
// with the same bytes either way.
TEST(PhysicsPeers, DropIn2DPairGridGivesTheAllPairsBytes) {
  const p2::Scene2D s = p2::TestDrop();
  p2::Ours2D grid, all;
  p2::BuildOurs2D(s, grid);
  p2::BuildOurs2D(s, all);
  for (int f = 0; f < s.frames; ++f) {
    grid.Frame();
    Physic2DAllPairsProcess(*all.world, p2::kFrame);
  }
  ASSERT_EQ(grid.bodies.size(), all.bodies.size());
  for (size_t i = 0; i < grid.bodies.size(); ++i) {
    const CPhysicObject2D &a = *grid.bodies[i], &b = *all.bodies[i];
    const float av[6] = {a.position.x, a.position.y, a.velocity.x, a.velocity.y, a.angle, a.angularVelocity};
    const float bv[6] = {b.position.x, b.position.y, b.velocity.x, b.velocity.y, b.angle, b.angularVelocity};
    EXPECT_EQ(memcmp(av, bv, sizeof av), 0) << "body " << i;
    EXPECT_EQ(a.resting, b.resting) << "body " << i;
  }
}

// The energy never above 1.01 of the start, and the ball penetration over the
// last half of the frames at most half as deep again as Box2D's, or a
// hundredth of the radius.
TEST(PhysicsPeers, DropIn2DEnergyAndDepthsWithinBox2Ds) {
  const p2::Scene2D s = p2::TestDrop();
  if (Box2DTable().empty()) GTEST_SKIP() << "no Box2D table for this scene header";
  const p2::Report2D& r = Drop2DReport();
  EXPECT_LE(r.energyMax, 1.01 * r.energyStart);
  const double floor = 0.01 * p2::kBallRadius;
  EXPECT_LE(r.ballMax, std::max(1.5 * Box2DValue(s, "ball_max"), floor));
  EXPECT_LE(r.ballP99, std::max(1.5 * Box2DValue(s, "ball_p99"), floor));
}

// The drop comes to rest as Box2D's does: at its end every body sleeps.
TEST(PhysicsPeers, DropIn2DSettles) {
  const p2::Scene2D s = p2::TestDrop();
  p2::Ours2D o;
  p2::BuildOurs2D(s, o);
  ASSERT_TRUE(o.built);
  for (int f = 0; f < s.frames; ++f) o.Frame();
  std::vector<p2::State2D> st;
  o.States(st);
  double speed = 0;
  int resting = 0;
  for (const p2::State2D& x : st) speed += std::hypot(x.vx, x.vy), resting += x.resting;
  speed /= double(st.size());
  printf("%s: mean speed %.5f at the end, %d of %zu resting (Box2D %d)\n", p2::RunKey(s).c_str(), speed, resting,
         st.size(), int(Box2DValue(s, "resting_end")));
  EXPECT_EQ(speed, 0.0);
  EXPECT_EQ(resting, int(st.size()));
}

// The smallest case of the above: a ball dropped from y = 3 onto a ball at
// rest on the floor must not leave the pair with more energy than it had.
TEST(PhysicsPeers, BallOnARestingBallGainsNoEnergy) {
  p2::Scene2D s;
  s.frames = 120;
  const p2::Body2D low{p2::kBall, p2::kBallRadius, p2::kBallMass, 0, p2::kBallRadius, 0, 0, 0};
  const p2::Body2D high{p2::kBall, p2::kBallRadius, p2::kBallMass, 0, 3, 0, 0, 0};
  s.bodies = {low, high};
  p2::Ours2D o;
  p2::BuildOurs2D(s, o);
  ASSERT_TRUE(o.built);
  std::vector<p2::State2D> st;
  p2::StartStates(s, st);
  const double start = p2::Energy(s, st);
  double top = start;
  for (int f = 1; f <= s.frames; ++f) {
    o.Frame();
    o.States(st);
    top = std::max(top, p2::Energy(s, st));
  }
  printf("ball on a resting ball: energy %.4f, max %.4f\n", start, top);
  EXPECT_LE(top, 1.01 * start);
}

}  // namespace
