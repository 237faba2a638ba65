// A seeded peer scene in Bullet's btDiscreteDynamicsWorld with our settings:
// one frame is ten stepSimulation(1/600, 0) calls (or one 1/60 call when asked),
// gravity +9.81 on y, the same masses, sizes and start states, body/body and
// body/static restitution and friction as ours through the combine callbacks,
// sleeping thresholds 0.03, box margins inside the boxes, and continuous
// collision on the bodies of a height-field scene.
#pragma once

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "peer_frames.h"
#include "physics_scenes.h"

namespace physics_peers {

namespace ps = physics_scenes;

// Restitution and friction of a contact: the static side's when one side is
// static, otherwise the body's (every body has the same values).
inline btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  if (a->isStaticObject()) return a->getRestitution();
  return b->getRestitution();
}
inline btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  if (a->isStaticObject()) return a->getFriction();
  return b->getFriction();
}

class BulletWorld {
 public:
  // substeps: 10 for the fair pair, 1 for one 1/60 step a frame.
  explicit BulletWorld(const ps::Scene& s, int substeps = 10) : substeps_(substeps) {
    gCalculateCombinedRestitutionCallback = CombinedRestitution;
    gCalculateCombinedFrictionCallback = CombinedFriction;
    config_.reset(new btDefaultCollisionConfiguration);
    dispatcher_.reset(new btCollisionDispatcher(config_.get()));
    broadphase_.reset(new btDbvtBroadphase);
    solver_.reset(new btSequentialImpulseConstraintSolver);
    world_.reset(new btDiscreteDynamicsWorld(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get()));
    world_->setGravity(btVector3(0, ps::kGravity, 0));
    world_->getSolverInfo().m_numIterations = 10;
    for (const ps::Plane& p : s.planes)
      AddStatic(new btStaticPlaneShape(btVector3(p.n[0], p.n[1], p.n[2]), -p.d));  // n.x = -d
    if (!s.terrain.Empty()) AddTerrain(s.terrain);
    for (const ps::Body& d : s.bodies) {
      btCollisionShape* shape;
      if (d.shape == ps::kSphere) {
        shapes_.emplace_back(new btSphereShape(d.radius));
      } else {
        shapes_.emplace_back(new btBoxShape(btVector3(d.half[0], d.half[1], d.half[2])));
      }
      shape = shapes_.back().get();
      btVector3 inertia(0, 0, 0);
      shape->calculateLocalInertia(d.mass, inertia);
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(d.pos[0], d.pos[1], d.pos[2]));
      t.setRotation(btQuaternion(d.quat[1], d.quat[2], d.quat[3], d.quat[0]));
      btRigidBody::btRigidBodyConstructionInfo info(d.mass, nullptr, shape, inertia);
      info.m_startWorldTransform = t;
      info.m_restitution = ps::kBodyRestitution;
      info.m_friction = ps::kBodyFriction;
      info.m_linearSleepingThreshold = ps::kRestSpeed;
      info.m_angularSleepingThreshold = ps::kRestSpeed;
      btRigidBody* b = new btRigidBody(info);
      b->setLinearVelocity(btVector3(d.vel[0], d.vel[1], d.vel[2]));
      b->setAngularVelocity(btVector3(d.spin[0], d.spin[1], d.spin[2]));
      if (!s.terrain.Empty()) {
        b->setCcdMotionThreshold(d.radius);
        b->setCcdSweptSphereRadius(d.radius);
      }
      world_->addRigidBody(b);
      bodies_.emplace_back(b);
    }
  }
  ~BulletWorld() {
    for (auto& b : bodies_) world_->removeRigidBody(b.get());
    for (auto& b : statics_) world_->removeRigidBody(b.get());
  }
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  void Frame() {
    if (substeps_ == 1) {
      world_->stepSimulation(ps::kFrame, 0);
      return;
    }
    for (int k = 0; k < substeps_; ++k) world_->stepSimulation(ps::kFrame / substeps_, 0);
  }

  void States(std::vector<ps::State>& out) const {
    out.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) {
      const btRigidBody& b = *bodies_[i];
      const btTransform& t = b.getWorldTransform();
      const btQuaternion q = t.getRotation();
      ps::State& s = out[i];
      for (int k = 0; k < 3; ++k)
        s.p[k] = t.getOrigin()[k], s.v[k] = b.getLinearVelocity()[k], s.w[k] = b.getAngularVelocity()[k];
      s.q[0] = q.w(), s.q[1] = q.x(), s.q[2] = q.y(), s.q[3] = q.z();
      s.resting = b.getActivationState() == ISLAND_SLEEPING;
    }
  }

  int Sleeping() const {
    int n = 0;
    for (const auto& b : bodies_) n += b->getActivationState() == ISLAND_SLEEPING;
    return n;
  }

 private:
  void AddStatic(btCollisionShape* shape) {
    shapes_.emplace_back(shape);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_restitution = ps::kStaticRestitution;
    info.m_friction = ps::kStaticFriction;
    btRigidBody* b = new btRigidBody(info);
    world_->addRigidBody(b);
    statics_.emplace_back(b);
  }
  void AddTerrain(const ps::HeightField& t) {
    const int w = t.cells + 1;
    vertices_.resize(size_t(w) * size_t(w) * 3);
    for (int j = 0; j < w; ++j)
      for (int i = 0; i < w; ++i) {
        double v[3];
        t.Vertex(i, j, v);
        for (int k = 0; k < 3; ++k) vertices_[(size_t(j) * size_t(w) + size_t(i)) * 3 + size_t(k)] = btScalar(v[k]);
      }
    indices_.resize(size_t(t.Triangles()) * 3);
    for (int f = 0; f < t.Triangles(); ++f) {
      int c[3];
      t.Corners(f, c);
      for (int k = 0; k < 3; ++k) indices_[size_t(f) * 3 + size_t(k)] = c[k];
    }
    mesh_.reset(new btTriangleIndexVertexArray(t.Triangles(), indices_.data(), 3 * sizeof(int), w * w,
                                               vertices_.data(), 3 * sizeof(btScalar)));
    AddStatic(new btBvhTriangleMeshShape(mesh_.get(), true));
  }

  int substeps_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_, statics_;
  std::vector<btScalar> vertices_;
  std::vector<int> indices_;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_;
};

// Runs a scene in Bullet, measuring after every frame.
inline ps::Report RunBullet(const ps::Scene& s, int substeps = 10) {
  BulletWorld w(s, substeps);
  ps::Meter meter(s);
  std::vector<ps::State> st;
  return MeterFrames(w, meter, s.frames, st);
}

}  // namespace physics_peers
