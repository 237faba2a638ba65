// The seeded 2D drop in Box2D's b2World: the static box as four two-sided
// edges, balls as circles and the four-segment boxes as square polygons, each
// of mass 1 (density from its area), restitution 0.3 and friction 0.2 on every
// fixture (Box2D's mixing then gives the same pair values as ours), gravity
// -10 on y. One frame is eight Step(1/480) calls, or one Step(1/60) when
// asked, at Box2D's usual 8 velocity and 3 position iterations, sleeping and
// continuous collision on, the default restitution threshold.
#pragma once

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "peer_frames.h"
#include "physics_scenes2d.h"

namespace physics_peers {

class Box2DWorld {
 public:
  Box2DWorld(const physics_scenes2d::Scene2D& s, int substeps) : substeps_(substeps), world_(b2Vec2(0, -physics_scenes2d::kGravity)) {
    namespace p2 = physics_scenes2d;
    b2BodyDef ground;
    b2Body* box = world_.CreateBody(&ground);
    float seg[4][4];
    p2::BoxSegments(seg);
    for (auto& e : seg) {
      b2EdgeShape edge;
      edge.SetTwoSided(b2Vec2(e[0], e[1]), b2Vec2(e[2], e[3]));
      b2FixtureDef f;
      f.shape = &edge;
      f.friction = p2::kFriction;
      f.restitution = p2::kRestitution;
      box->CreateFixture(&f);
    }
    for (const p2::Body2D& d : s.bodies) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(d.x, d.y);
      def.angle = d.angle;
      def.linearVelocity.Set(d.vx, d.vy);
      b2Body* b = world_.CreateBody(&def);
      b2CircleShape circle;
      b2PolygonShape square;
      b2FixtureDef f;
      if (d.shape == p2::kBall) {
        circle.m_radius = d.size;
        f.shape = &circle;
        f.density = d.mass / (3.14159265f * d.size * d.size);
      } else {
        square.SetAsBox(d.size, d.size);
        f.shape = &square;
        f.density = d.mass / (4 * d.size * d.size);
      }
      f.friction = p2::kFriction;
      f.restitution = p2::kRestitution;
      b->CreateFixture(&f);
      bodies_.push_back(b);
    }
  }
  Box2DWorld(const Box2DWorld&) = delete;
  Box2DWorld& operator=(const Box2DWorld&) = delete;

  void Frame() {
    const float dt = physics_scenes2d::kFrame / float(substeps_);
    for (int k = 0; k < substeps_; ++k) world_.Step(dt, 8, 3);
  }

  void States(std::vector<physics_scenes2d::State2D>& out) const {
    out.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) {
      const b2Body* b = bodies_[i];
      physics_scenes2d::State2D& s = out[i];
      s.x = b->GetPosition().x, s.y = b->GetPosition().y, s.angle = b->GetAngle();
      s.vx = b->GetLinearVelocity().x, s.vy = b->GetLinearVelocity().y, s.spin = b->GetAngularVelocity();
      s.resting = !b->IsAwake();
    }
  }

  int Sleeping() const {
    int n = 0;
    for (const b2Body* b : bodies_) n += !b->IsAwake();
    return n;
  }

 private:
  int substeps_;
  b2World world_;
  std::vector<b2Body*> bodies_;
};

// Box2D's measures of the drop, frame by frame.
inline physics_scenes2d::Report2D RunBox2D(const physics_scenes2d::Scene2D& s, int substeps) {
  Box2DWorld w(s, substeps);
  physics_scenes2d::Meter2D meter(s);
  std::vector<physics_scenes2d::State2D> st;
  return MeterFrames(w, meter, s.frames, st);
}

}  // namespace physics_peers
