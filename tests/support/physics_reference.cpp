// The plain physics step of physics_reference.h.
#include "physics_reference.h"

#include <algorithm>
#include <cmath>

#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"

namespace {

bool RefFinite(const CPhysicObject& b) {
  const CQuaternion& q = b.orientation;
  return b.position.finite() && b.velocity.finite() && b.angularVelocity.finite() && b.force.finite() &&
         b.torque.finite() && b.appliedForce.finite() && b.appliedPoint.finite() && std::isfinite(q.s) &&
         std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(b.radius) &&
         std::isfinite(b.inverseMass) && std::isfinite(b.mass);
}

CVector RefCross(const CVector& a, const CVector& b) {
  CVector c;
  c.cross(a, b);
  return c;
}

CVector RefTurn(const CVector& v, const CMatrix& M) {
  const float* m = M.m;
  return CVector{v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                 v.x * m[2] + v.y * m[6] + v.z * m[10]};
}

float RefTop(const CPhysic& p) {
  float top = -10000000.0f;
  for (int m = 0; m < p.nMeshes; ++m)
    if (p.meshes[m].Object) top = std::fmax(top, p.meshes[m].Maxi.y);
  if (p.nMeshes <= 0 || top < -10000.0f) top = 0;
  return top + 20;
}

bool RefMoving(const CPhysic& env, const CPhysicObject& b) {
  return b.velocity.Norme2() > env.ctx.staticVelocitySquare ||
         b.angularVelocity.Norme2() > env.ctx.staticTorqueSquare || b.appliedForce.Norme2() > env.ctx.smallf;
}

void RefAdvance(CPhysicObject& b, float dt) {
  b.position += b.velocity * dt;
  b.velocity += b.force * b.inverseMass * dt;
  b.predicted = b.position;
  CQuaternion spin;
  spin.Init(0, b.angularVelocity.x, b.angularVelocity.y, b.angularVelocity.z);
  const CQuaternion d = HamiltonProduct(spin, b.orientation);
  const float h = dt / 2;
  b.orientation.s += h * d.s;
  b.orientation.x += h * d.x;
  b.orientation.y += h * d.y;
  b.orientation.z += h * d.z;
  const CQuaternion& q = b.orientation;
  const float n2 = q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z;
  if (n2 >= 1.1754944e-38f) {
    const float k = 1.0f / __builtin_sqrtf(n2);
    b.orientation.s *= k, b.orientation.x *= k, b.orientation.y *= k, b.orientation.z *= k;
  }
  b.angularVelocity += RefTurn(b.torque, b.worldInverseInertia) * dt;
}

void RefStill(CPhysicObject& b) {
  b.force.Init(0, 0, 0);
  b.torque.Init(0, 0, 0);
  b.velocity.Init(0, 0, 0);
  b.angularVelocity.Init(0, 0, 0);
  b.predicted = b.position;
}

bool RefGroup(const CPhysicObject& a, const CPhysicObject& b) {
  return a.jointed && b.jointed && a.jointGroup == b.jointGroup;
}

}  // namespace

bool PhysicsReference::Paired(int a, int b) const {
  if (a < 0 || b < 0 || static_cast<size_t>(a) >= n_ || static_cast<size_t>(b) >= n_) return false;
  return pair_[static_cast<size_t>(a) * n_ + static_cast<size_t>(b)] != 0;
}

void PhysicsReference::StateUpdate(CPhysic& env, int i) {
  CPhysicObject& b = *env.objects[i];
  if (b.resting) {
    for (int m = 0; m < env.nMeshes; ++m)
      if (env.meshes[m].Object && env.meshes[m].Object->Moved && env.IsObjCollidingMesh(i, &env.meshes[m], 0, 0))
        b.wake = 1;
    return;
  }
  if (!RefMoving(env, b)) return;
  for (int j = 0; j < static_cast<int>(n_); ++j) {
    if (j == i || !Pair(j, i) || !env.objects[j]) continue;
    CPhysicObject& o = *env.objects[j];
    if (o.resting && !RefGroup(b, o) && env.IsObj1CollidingObj2(i, j, 0, 0)) o.wake = 1;
  }
}

void PhysicsReference::Collisions(CPhysic& env, int i) {
  CPhysicObject& b = *env.objects[i];
  b.contactFlags = 0;
  env.ClearAnswer(i);
  CContactList& list = env.contacts[0];
  list.Empty();
  if (!b.resting && !b.noCollide) {
    bool hit = false;
    for (const CPhysic::HeightEntry& e : env.heightOrder) {
      const int j = e.index;
      if (j == i || !Pair(j, i) || Settled(j, i)) continue;
      if (RefGroup(b, *env.objects[j])) continue;
      if (env.IsObj1CollidingObj2(i, j, 1, 0)) {
        hit = true;
      } else {
        Settled(i, j) = Settled(j, i) = 1;
      }
    }
    if (hit) b.contactFlags += 2;
  }
  const int nB = list.Count();
  if (b.collidesStatic && !b.resting) {
    bool hit = false;
    for (int p = 0; p < env.nPlanes; ++p)
      if (env.planeResponse[p] >= 0 && env.IsObjCollidingPlane(i, p, 1, 0) == 1) hit = true;
    for (int m = 0; m < env.nMeshes; ++m)
      if (env.meshes[m].Object && env.meshes[m].Response > 0 && env.IsObjCollidingMesh(i, &env.meshes[m], 1, 0) == 1)
        hit = true;
    if (hit) b.contactFlags += 1;
  }
  env.AddClosingPlanes(i, 0, nB);
  for (const CPhysic::HeightEntry& e : env.heightOrder)
    if (e.index != i && Pair(e.index, i)) env.AddClosingPair(i, e.index, 0);
  const int nS = list.Count() - nB;
  env.bodyPass[static_cast<size_t>(i)].answered.assign(list.begin(), list.end());
  if (list.Count() > 0) env.AnswerContacts(i, 0, nB, nS, false);
  env.FluidForces(i);
  if (!b.resting) env.WaterForces(i, b.velocity, b.angularVelocity, true);
}

void PhysicsReference::Step(CPhysic& env) {
  if (!(env.timeInterval > 0) || !std::isfinite(env.timeInterval) || env.iterations < 1) return;
  const int n = std::max(0, std::min(env.nObjects, static_cast<int>(PHYSIC_BODIES)));
  n_ = static_cast<size_t>(n);
  env.LoadContext();
  env.stepIterations = env.iterations;
  for (CMeshImpact& m : env.meshImpacts) {
    m.min.Init(100000, 100000, 100000);
    m.max.Init(-100000, -100000, -100000);
    m.count = 0;
    m.iterations = env.stepIterations;
    m.hit = 0;
  }
  pair_.assign(n_ * n_, 0);
  for (int m = 0; m < env.nMeshes; ++m) {
    CCollisionMesh& mesh = env.meshes[m];
    if (!mesh.Object) continue;
    if (!mesh.Fixed || env.nParticles > 0 || !mesh.Ready) mesh.Actualise(m + 1);
    mesh.Coo = mesh.Object->Coo;
    mesh.Rot = mesh.Object->Rot;
  }
  env.topLimit = RefTop(env);
  env.events.Free();
  for (CPhysic::SlotEventList& e : env.slotEvents) e.clear();
  env.subStep = env.timeInterval / static_cast<float>(env.stepIterations);
  const float dt = env.subStep;
  const float t2 = env.timeInterval * env.timeInterval;
  for (int i = 0; i < n; ++i) {
    CPhysicObject* b = env.objects[i];
    if (!b || !RefFinite(*b)) continue;
    b->predicted = b->position + b->velocity * env.timeInterval;
    b->envelope = b->inverseMass * t2 * PhysicLength(b->force);
    if (b->predicted.finite() && std::isfinite(b->envelope)) Pair(i, i) = 1;
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (!Pair(i, i) || !Pair(j, j)) continue;
      const CPhysicObject* a = env.objects[i];
      const CPhysicObject* b = env.objects[j];
      const float R = a->radius + b->radius + a->envelope + b->envelope;
      if (std::fabs(a->predicted.x - b->predicted.x) < R && std::fabs(a->predicted.y - b->predicted.y) < R &&
          std::fabs(a->predicted.z - b->predicted.z) < R)
        Pair(i, j) = Pair(j, i) = 1;
    }
  const float inv = 1.0f / dt;
  for (int i = 0; i < n; ++i) {
    CPhysicObject* b = env.objects[i];
    if (!b || !Pair(i, i)) continue;
    b->force += b->appliedForce * inv;
    b->torque += RefCross(b->appliedPoint - b->position, b->appliedForce) * inv;
  }
  // Exchange sort: decreasing y, then index; bodies left out last.
  std::vector<CPhysic::HeightEntry>& order = env.heightOrder;
  order.clear();
  for (int i = 0; i < n; ++i)
    if (env.objects[i]) order.push_back(CPhysic::HeightEntry{env.objects[i]->position.y, i});
  const auto before = [this](const CPhysic::HeightEntry& a, const CPhysic::HeightEntry& b) {
    const bool ka = Pair(a.index, a.index) != 0, kb = Pair(b.index, b.index) != 0;
    if (ka != kb) return ka;
    if (ka && a.y != b.y) return a.y > b.y;
    return a.index < b.index;
  };
  for (size_t a = 0; a < order.size(); ++a)
    for (size_t b = a + 1; b < order.size(); ++b)
      if (before(order[b], order[a])) std::swap(order[a], order[b]);
  env.heightRank.assign(n_, -1);
  for (size_t k = 0; k < order.size(); ++k) env.heightRank[static_cast<size_t>(order[k].index)] = static_cast<int>(k);
  env.activeBodies.assign(n_, 0);
  for (int i = 0; i < n; ++i) env.activeBodies[static_cast<size_t>(i)] = Pair(i, i);
  env.candidates.assign(n_, {});
  env.bodyPass.resize(n_);

  const auto inPass = [&env, this](int i) {
    return env.objects[i] && Pair(i, i) && env.objects[i]->position.y < env.topLimit;
  };
  for (int k = 0; k < env.stepIterations; ++k) {
    env.ctx.enveloppe = 0;
    const float t = static_cast<float>(k) / static_cast<float>(env.stepIterations);
    for (int m = 0; m < env.nMeshes; ++m) {
      CCollisionMesh& mesh = env.meshes[m];
      if (!mesh.Object || mesh.Fixed) continue;
      mesh.Object->Coo = mesh.OldCoo * (1 - t) + mesh.Coo * t;
      mesh.Object->Rot = mesh.OldRot * (1 - t) + mesh.Rot * t;
      mesh.Actualise(m + 1);
    }
    env.topLimit = RefTop(env);
    settled_.assign(n_ * n_, 0);
    for (int g = 0; g < env.nbBaseJoints && g < PHYSIC_BASE_JOINTS; ++g)
      for (CPhysicJoint* j = env.baseJoints[g]; j; j = j->next) {
        const int a = env.IndexProp(j->obj1), b = env.IndexProp(j->obj2);
        if (a >= 0 && b >= 0 && a < n && b < n) Settled(a, b) = Settled(b, a) = 1;
      }

    for (int i = 0; i < n; ++i) {
      CPhysicObject* b = env.objects[i];
      if (!b) continue;
      b->orientationMatrix = b->ActualOrientationMatrix();
      b->worldMatrix = b->ActualMatrix();
      const CMatrix T = b->orientationMatrix.Transpose();
      b->worldInverseInertia = T * b->inverseInertia * b->orientationMatrix;
      b->worldInertia = T * b->inertia * b->orientationMatrix;
      if (b->type == PHYSIC_MESH && !b->resting && b->mesh) {
        CObject3D* o = b->mesh;
        o->Calculate(&b->worldMatrix, &b->orientationMatrix);
        for (int f = 0; f < o->nFaces; ++f) {
          CFace& face = o->Faces[f];
          if (face.v0 < 0 || face.v1 < 0 || face.v2 < 0 || face.v0 >= o->nVertices || face.v1 >= o->nVertices ||
              face.v2 >= o->nVertices)
            continue;
          const CVector c = (o->Vertices[face.v0].Calc + o->Vertices[face.v1].Calc + o->Vertices[face.v2].Calc) *
                            0.33333334f;
          face.mp0.x = c.x, face.mp0.y = c.y, face.mp1.x = c.z;
        }
        if (b->partition)
          for (CSpherePartitionCell& cell : b->partition->Cells) cell.CenterCalc = cell.Center * b->worldMatrix;
      }
    }

    for (int i = 0; i < n; ++i) {
      CPhysicObject* b = env.objects[i];
      if (!b || b->jointed) continue;
      b->previousPosition = b->position;
      b->previousVelocity = b->velocity;
      b->previousAngularVelocity = b->angularVelocity;
      b->previousOrientation = b->orientation;
      if (b->fluid) {
        const float diff = env.fluidDensity - b->fluidDensity;
        if (std::fabs(diff) >= env.ctx.smallf2) {
          const float k1 = b->radius != 0 ? std::fmin(1.0f / b->radius, 0.01f) : 0.01f;
          b->fluidDensity += diff * k1 / static_cast<float>(env.stepIterations);
        } else {
          b->fluidDensity = env.fluidDensity;
        }
      }
      const bool moving = RefMoving(env, *b);
      // Only a body that touched something (or feels no gravity) falls asleep.
      const bool supported = env.gravity == 0 || b->contactFlags != 0;
      if ((moving || !supported) && !b->resting) {
        RefAdvance(*b, dt);
        b->restCount = std::max(b->restCount, env.staticCount);
      } else if (moving) {
        RefStill(*b);
        b->resting = 0;
      } else if (b->restCount < 1) {
        RefStill(*b);
        b->resting = 1;
      } else {
        b->restCount--;
        b->resting = 0;
        RefAdvance(*b, dt);
      }
      b->endVelocity = b->velocity;
      b->endOrientation = b->orientation;
      b->endAngularVelocity = b->angularVelocity;
      b->displacement = b->position - b->previousPosition;
    }
    for (int i = 0; i < n; ++i)
      if (env.objects[i]) env.velocities[i] = env.objects[i]->velocity;
    for (int i = 0; i < n; ++i) {
      CPhysicObject* b = env.objects[i];
      if (!b || !b->jointed) continue;
      b->previousPosition = b->position;
      b->previousVelocity = b->velocity;
      b->previousAngularVelocity = b->angularVelocity;
      b->previousOrientation = b->orientation;
      b->endVelocity = b->velocity;
      b->endOrientation = b->orientation;
      b->endAngularVelocity = b->angularVelocity;
      b->displacement = b->position - b->previousPosition;
    }

    if (env.staticCount >= 0) {
      for (int i = 0; i < n; ++i)
        if (env.objects[i]) env.objects[i]->wake = 0;
      env.ctx.enveloppe = env.ctx.smallf2;
      for (int i = 0; i < n; ++i)
        if (inPass(i)) StateUpdate(env, i);
      env.ctx.enveloppe = 0;
      for (int i = 0; i < n; ++i) {
        CPhysicObject* b = env.objects[i];
        if (b && b->wake == 1) {
          b->resting = 0;
          b->restCount = env.staticCount + 1;
        }
      }
    }

    for (int i = 0; i < n; ++i) {
      CPhysicObject* b = env.objects[i];
      if (!b) continue;
      env.velocities[i] = b->velocity;
      b->torque.Init(0, 0, 0);
      b->force.Init(0, 0, 0);
      if (!b->resting) b->force.y = env.gravity * b->mass;
      b->appliedForce.Init(0, 0, 0);
      b->fastMoving = b->velocity.Norme2() > env.ctx.staticVelocitySquare * env.ctx.kd &&
                              b->angularVelocity.Norme2() > env.ctx.staticTorqueSquare * env.ctx.kda
                          ? 1
                          : 0;
    }

    for (const CPhysic::HeightEntry& e : env.heightOrder)
      if (inPass(e.index)) Collisions(env, e.index);
    for (int round = 1; round < PHYSIC_ANSWER_ROUNDS; ++round) {
      env.answerRound = round;
      for (int i = 0; i < n; ++i)
        if (inPass(i)) env.ApplyAnswer(i, 0);
      for (int i = 0; i < n; ++i)
        if (inPass(i)) env.AnswerAgain(i, 0);
    }
    env.answerRound = 0;
    for (int i = 0; i < n; ++i)
      if (inPass(i)) env.ProcessBodyTime(i, 0);
  }

  for (int m = 0; m < env.nMeshes; ++m) {
    CCollisionMesh& mesh = env.meshes[m];
    mesh.OldCoo = mesh.Coo;
    mesh.OldRot = mesh.Rot;
    if (!mesh.Object) continue;
    mesh.Object->Moved = 0;
    if (!mesh.Fixed) {
      mesh.Object->Coo = mesh.Coo;
      mesh.Object->Rot = mesh.Rot;
    }
  }
  for (const CPhysicEvent& e : env.slotEvents[0]) env.events.Add(e);
  env.slotEvents[0].clear();
}
