// A seeded 2D scene shared by the 2D world's peer tests, the Box2D fixture
// generator and the peer benchmarks: balls and square boxes dropped into a
// closed static box. Gravity pulls towards -y. States carry the angle turning
// anticlockwise (each side converts its own); BuildOurs2D makes the scene in a
// CPhysic2D world; Meter2D takes the same measures after every frame on
// whichever side filled them.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "physics/physic2d.h"
#include "physics_scenes.h"

namespace physics_scenes2d {

namespace ps = physics_scenes;

// Settings of both sides: one frame is 1/60 s in eight equal sub-steps.
constexpr float kGravity = 10.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSubSteps = 8;
constexpr float kRestitution = 0.3f, kFriction = 0.2f;  // every body and the box
constexpr float kBallRadius = 0.25f, kBoxHalf = 0.3f;
// Masses 1.5 times the body's reach (a ball's radius, a box outline's
// diagonal): our 2D world's mass factor, 1.5 reach / mass, is then 1 and its
// contact impulse the plain momentum one. Box2D takes the same masses.
constexpr float kBallMass = 1.5f * kBallRadius;
constexpr float kBoxMass = 1.5f * 2.8284271f * kBoxHalf;
constexpr float kHalfWidth = 12.0f, kHeight = 40.0f;  // the static box: x in -12 .. 12, y in 0 .. 40
constexpr float kCell = 0.95f;                        // start grid: 24 columns 0.95 apart, wider than a box turned
constexpr int kColumns = 24;

enum { kBall = 0, kSquare = 1 };

struct Body2D {
  int shape;
  float size;  // ball radius or box half side
  float mass;
  float x, y, angle;  // angle anticlockwise
  float vx, vy;
};

struct State2D {
  double x, y, angle, vx, vy, spin;  // angle and spin anticlockwise
  bool resting;
};

struct Scene2D {
  std::string name = "drop2d";
  int balls = 0, boxes = 0, frames = 0;
  std::vector<Body2D> bodies;
};

// The static box's segments, wound so that each one's left-hand normal points
// into the box: floor, right wall, top, left wall.
inline void BoxSegments(float seg[4][4]) {
  const float w = kHalfWidth, h = kHeight;
  const float pts[5][2] = {{-w, 0}, {w, 0}, {w, h}, {-w, h}, {-w, 0}};
  for (int k = 0; k < 4; ++k) seg[k][0] = pts[k][0], seg[k][1] = pts[k][1], seg[k][2] = pts[k + 1][0], seg[k][3] = pts[k + 1][1];
}

// Bodies in the cells of a 24-column grid from y = 2 up, in a seeded order,
// the boxes at seeded angles, all with small seeded sideways speeds.
inline Scene2D Drop(int balls, int boxes, int frames) {
  Scene2D s;
  s.balls = balls, s.boxes = boxes, s.frames = frames;
  ps::SceneRng rng(6);
  const int n = balls + boxes;
  const int rows = (n + kColumns - 1) / kColumns;
  const std::vector<int> cells = rng.Order(rows * kColumns);
  for (int k = 0; k < n; ++k) {
    const int c = cells[size_t(k)];
    Body2D b{};
    b.shape = k < balls ? kBall : kSquare;
    b.size = b.shape == kBall ? kBallRadius : kBoxHalf;
    b.mass = b.shape == kBall ? kBallMass : kBoxMass;
    b.x = -kHalfWidth + 0.6f + kCell * (float(c % kColumns) + 0.5f) + 0.04f * rng.Range(-1, 1);
    b.y = 2.0f + kCell * float(c / kColumns) + 0.04f * rng.Range(-1, 1);
    b.angle = b.shape == kSquare ? rng.Range(0, 1.5707963f) : 0;
    b.vx = rng.Range(-0.5f, 0.5f);
    s.bodies.push_back(b);
  }
  return s;
}

inline void StartStates(const Scene2D& s, std::vector<State2D>& st) {
  st.assign(s.bodies.size(), State2D{});
  for (size_t i = 0; i < s.bodies.size(); ++i) {
    const Body2D& b = s.bodies[i];
    st[i].x = b.x, st[i].y = b.y, st[i].angle = b.angle, st[i].vx = b.vx, st[i].vy = b.vy;
  }
}

// Moment of inertia of a uniform disc or square about its centre.
inline double Inertia(const Body2D& b) {
  return b.shape == kBall ? 0.5 * b.mass * b.size * b.size : b.mass * (2.0 * b.size) * (2.0 * b.size) / 6.0;
}

// Kinetic, rotational and potential energy (from the floor, y = 0).
inline double Energy(const Scene2D& s, const std::vector<State2D>& st) {
  double e = 0;
  for (size_t i = 0; i < st.size(); ++i) {
    const Body2D& b = s.bodies[i];
    const State2D& x = st[i];
    e += 0.5 * b.mass * (x.vx * x.vx + x.vy * x.vy) + 0.5 * Inertia(b) * x.spin * x.spin + b.mass * kGravity * x.y;
  }
  return e;
}

// World corners of a square, anticlockwise.
inline void Corners(const Body2D& b, const State2D& x, double c[4][2]) {
  const double ca = cos(x.angle), sa = sin(x.angle), h = b.size;
  const double loc[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  for (int k = 0; k < 4; ++k) c[k][0] = x.x + ca * loc[k][0] - sa * loc[k][1], c[k][1] = x.y + sa * loc[k][0] + ca * loc[k][1];
}

inline double SegmentDistance(double px, double py, const double a[2], const double b[2]) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - a[0]) * dx + (py - a[1]) * dy) / l2 : 0;
  t = std::min(1.0, std::max(0.0, t));
  const double ex = px - a[0] - t * dx, ey = py - a[1] - t * dy;
  return sqrt(ex * ex + ey * ey);
}

// Depth of a ball in a square: its radius less the centre's distance to the
// square, or plus it when the centre is inside.
inline double BallSquareDepth(const Body2D& ball, const State2D& bs, const Body2D& sq, const State2D& ss) {
  double c[4][2];
  Corners(sq, ss, c);
  double dist = 1e30;
  bool inside = true;
  for (int k = 0; k < 4; ++k) {
    const double* a = c[k];
    const double* b = c[(k + 1) % 4];
    dist = std::min(dist, SegmentDistance(bs.x, bs.y, a, b));
    if ((b[0] - a[0]) * (bs.y - a[1]) - (b[1] - a[1]) * (bs.x - a[0]) < 0) inside = false;
  }
  const double d = inside ? ball.size + dist : ball.size - dist;
  return d > 0 ? d : 0;
}

// Depth of a ball in the static box's walls (inside: radius less the nearest
// wall distance; outside: radius plus it).
inline double BallWallDepth(const Body2D& ball, const State2D& x) {
  const double inner = std::min(std::min(x.x + kHalfWidth, kHalfWidth - x.x), std::min(x.y, kHeight - x.y));
  const double d = ball.size - inner;
  return d > 0 ? d : 0;
}

// ---------------------------------------------------------------------------
// Our 2D world on the scene: the static box as one outline of four segments,
// balls, and boxes as outlines of four segments wound so that their left-hand
// normals point out; every body with the scene's mass, restitution and
// friction, the world at eight sub-steps a frame. Our angle turns clockwise
// and advances by the angular velocity over the mass.

struct Ours2D {
  CPhysic2D* world = nullptr;
  std::vector<CPhysicObject2D*> bodies;
  bool built = false;

  Ours2D() = default;
  Ours2D(const Ours2D&) = delete;
  Ours2D& operator=(const Ours2D&) = delete;
  ~Ours2D() { delete world; }
  void Frame() { world->process(kFrame); }
  void States(std::vector<State2D>& out) const {
    out.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
      const CPhysicObject2D& b = *bodies[i];
      State2D& s = out[i];
      s.x = b.position.x, s.y = b.position.y, s.angle = -double(b.angle);
      s.vx = b.velocity.x, s.vy = b.velocity.y;
      s.spin = b.mass != 0 ? -double(b.angularVelocity) / double(b.mass) : 0;
      s.resting = b.resting != 0;
    }
  }
};

inline void BuildOurs2D(const Scene2D& s, Ours2D& o) {
  o.world = new CPhysic2D;
  CPhysic2D& w = *o.world;
  w.gravity = kGravity;
  w.subStepCount = kSubSteps;
  o.built = true;
  CPhysicObject2D* box = w.addStatic();
  if (!box) {
    o.built = false;
    return;
  }
  float seg[4][4];
  BoxSegments(seg);
  for (const auto& e : seg) box->add(e[2], e[3], e[0], e[1]);
  box->friction = kFriction;
  box->restitution = kRestitution;
  for (const Body2D& d : s.bodies) {
    CPhysicObject2D* b = d.shape == kBall ? w.addDynamicBall(d.size) : w.addDynamic();
    if (!b) {
      o.built = false;
      continue;
    }
    if (d.shape == kSquare) {
      const float h = d.size;
      const float pts[5][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}, {-h, -h}};  // clockwise
      for (int k = 0; k < 4; ++k) b->add(pts[k + 1][0], pts[k + 1][1], pts[k][0], pts[k][1]);
    }
    b->mass = d.mass;
    b->friction = kFriction;
    b->restitution = kRestitution;
    b->position.x = d.x, b->position.y = d.y;
    b->angle = -d.angle;
    b->velocity.x = d.vx, b->velocity.y = d.vy;
    o.bodies.push_back(b);
  }
}

struct Report2D {
  double energyStart = 0, energyMax = 0, energyEnd = 0;
  double ballMax = 0, ballP99 = 0;  // ball penetration, last half of the frames
  int bodies = 0, restingEnd = 0;
  double topEnd = 0;  // highest body centre at the end
  bool nonFinite = false, outside = false;
};

class Meter2D {
 public:
  explicit Meter2D(const Scene2D& s) : s_(s) {
    std::vector<State2D> st;
    StartStates(s, st);
    r_.bodies = int(s.bodies.size());
    r_.energyStart = r_.energyMax = Energy(s, st);
  }
  void Frame(int frame, const std::vector<State2D>& st) {
    for (const State2D& x : st) {
      if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.angle) || !std::isfinite(x.vx) ||
          !std::isfinite(x.vy) || !std::isfinite(x.spin))
        r_.nonFinite = true;
      if (!(x.x > -kHalfWidth && x.x < kHalfWidth && x.y > 0 && x.y < kHeight)) r_.outside = true;
    }
    const double e = Energy(s_, st);
    if (std::isfinite(e)) r_.energyMax = std::max(r_.energyMax, e);
    r_.energyEnd = e;
    if (2 * frame > s_.frames) Depths(st);
    if (frame == s_.frames) {
      r_.ballP99 = ps::Percentile99(depths_);
      r_.restingEnd = 0;
      r_.topEnd = 0;
      for (const State2D& x : st) r_.restingEnd += x.resting, r_.topEnd = std::max(r_.topEnd, x.y);
    }
  }
  const Report2D& Result() const { return r_; }

 private:
  void Add(double d) {
    if (d <= 0) return;
    depths_.push_back(float(d));
    r_.ballMax = std::max(r_.ballMax, d);
  }
  void Depths(const std::vector<State2D>& st) {
    const size_t n = st.size();
    for (size_t i = 0; i < n; ++i) {
      const Body2D& bi = s_.bodies[i];
      if (bi.shape != kBall) continue;
      Add(BallWallDepth(bi, st[i]));
      for (size_t j = 0; j < n; ++j) {
        if (j == i) continue;
        const Body2D& bj = s_.bodies[j];
        const double dx = st[j].x - st[i].x, dy = st[j].y - st[i].y;
        if (fabs(dx) > 1.0 || fabs(dy) > 1.0) continue;  // farther than any two bodies can touch
        if (bj.shape == kBall) {
          if (j > i) Add(bi.size + bj.size - sqrt(dx * dx + dy * dy));
        } else {
          Add(BallSquareDepth(bi, st[i], bj, st[j]));
        }
      }
    }
  }

  const Scene2D& s_;
  Report2D r_;
  std::vector<float> depths_;
};

inline Report2D RunOurs2D(const Scene2D& s) {
  Ours2D o;
  BuildOurs2D(s, o);
  Meter2D meter(s);
  std::vector<State2D> st;
  for (int f = 1; f <= s.frames; ++f) {
    o.Frame();
    o.States(st);
    meter.Frame(f, st);
  }
  return meter.Result();
}

inline std::string RunKey(const Scene2D& s) {
  return s.name + "." + std::to_string(s.balls) + "b" + std::to_string(s.boxes) + "x" + std::to_string(s.frames);
}

inline void WriteReport(FILE* f, const std::string& key, const Report2D& r) {
  fprintf(f, "%s.energy_start %.9g\n%s.energy_max %.9g\n%s.energy_end %.9g\n", key.c_str(), r.energyStart,
          key.c_str(), r.energyMax, key.c_str(), r.energyEnd);
  fprintf(f, "%s.ball_max %.9g\n%s.ball_p99 %.9g\n", key.c_str(), r.ballMax, key.c_str(), r.ballP99);
  fprintf(f, "%s.bodies %d\n%s.resting_end %d\n%s.top_end %.9g\n", key.c_str(), r.bodies, key.c_str(), r.restingEnd,
          key.c_str(), r.topEnd);
  fprintf(f, "%s.non_finite %d\n%s.outside %d\n", key.c_str(), int(r.nonFinite), key.c_str(), int(r.outside));
}

// The tests' size, then the benchmarks'.
inline Scene2D TestDrop() { return Drop(100, 20, 300); }
// The world holds 512 dynamic bodies.
inline Scene2D FullDrop() { return Drop(412, 100, 600); }

}  // namespace physics_scenes2d
