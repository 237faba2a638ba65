// The per-body passes of an iteration: waking resting bodies, collecting and
// answering contacts (impulses, friction, events, fluid and water forces), and
// the time correction with the push-out of planes and meshes.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "physics/facetests.h"
#include "physics/physic.h"
#include "physics/vectorops.h"

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < PHYSIC_SLOTS; }

// Appends the static contacts of body i (planes that answer, meshes that
// respond) to the slot's list; true when one was hit.
bool CollectStatic(CPhysic& p, int i, int slot) {
  bool hit = false;
  for (int k = 0; k < p.nPlanes; ++k)
    if (p.planeResponse[k] >= 0 && p.IsObjCollidingPlane(i, k, 1, slot) == 1) hit = true;
  for (int m = 0; m < p.nMeshes; ++m)
    if (p.meshes[m].Object && p.meshes[m].Response > 0 && p.IsObjCollidingMesh(i, &p.meshes[m], 1, slot) == 1)
      hit = true;
  return hit;
}

bool SameGroup(const CPhysicObject& a, const CPhysicObject& b) {
  return a.jointed && b.jointed && a.jointGroup == b.jointGroup;
}

// Bodies whose pair test, either way round, is the closing-box test of their
// root leaves.
bool LeafBoxes(const CPhysicObject& a, const CPhysicObject& b) {
  const auto leaf = [](const CPhysicObject& o) {
    return (o.type == PHYSIC_POB || o.type == PHYSIC_MESH) && o.pob && o.pob->kind == 2;
  };
  if (!leaf(a) || !leaf(b)) return false;
  return !(a.type == PHYSIC_MESH && b.type == PHYSIC_MESH && a.fullMesh && b.fullMesh);
}

}  // namespace

void CPhysic::ProcessBodyStateUpdate(int i, int slot) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot)) return;
  CPhysicObject& b = *objects[i];
  if (b.resting) {
    for (int m = 0; m < nMeshes; ++m)
      if (meshes[m].Object && meshes[m].Object->Moved && IsObjCollidingMesh(i, &meshes[m], 0, slot))
        __atomic_store_n(&b.wake, static_cast<unsigned char>(1), __ATOMIC_RELAXED);
    return;
  }
  const bool moving = b.velocity.Norme2() > ctx.staticVelocitySquare ||
                      b.angularVelocity.Norme2() > ctx.staticTorqueSquare || b.appliedForce.Norme2() > ctx.smallf;
  if (!moving || static_cast<size_t>(i) >= candidates.size()) return;
  for (const Candidate& c : candidates[static_cast<size_t>(i)]) {
    CPhysicObject* o = objects[c.body];
    if (!o || !o->resting || SameGroup(b, *o)) continue;
    if (IsObj1CollidingObj2(i, c.body, 0, slot))
      __atomic_store_n(&o->wake, static_cast<unsigned char>(1), __ATOMIC_RELAXED);
  }
}

bool CPhysic::MirrorContacts(int i, const Candidate& c, CContactList& list) const {
  if (c.mirror < 0) return false;
  const Candidate& m = candidates[static_cast<size_t>(c.body)][static_cast<size_t>(c.mirror)];
  if (m.answer != 1 || m.split < 0 || m.split > m.count) return false;
  if (!LeafBoxes(*objects[i], *objects[c.body])) return false;
  const std::vector<CContact>& found = bodyPass[static_cast<size_t>(c.body)].found;
  if (static_cast<size_t>(m.first) + static_cast<size_t>(m.count) > found.size()) return false;
  const auto add = [&](int k) {
    CContact* ct = list.Append();
    *ct = found[static_cast<size_t>(m.first + k)];
    ct->normal = -1.0f * ct->normal;
    ct->other = c.body;
  };
  for (int k = m.split; k < m.count; ++k) add(k);
  for (int k = 0; k < m.split; ++k) add(k);
  return true;
}

void CPhysic::AnswerAll(int i, int slot, bool split) {
  CPhysicObject& b = *objects[i];
  CContactList& list = contacts[slot];
  const int nB = list.Count();
  if (b.collidesStatic && !b.resting && CollectStatic(*this, i, slot)) b.contactFlags += 1;
  const int nS = list.Count() - nB;
  if (list.Count() > 0) AnswerContacts(i, slot, nB, nS, split);
  FluidForces(i);
}

void CPhysic::ClearStop(int i) {
  if (static_cast<size_t>(i) >= bodyPass.size()) return;
  bodyPass[static_cast<size_t>(i)].stopForce.Init(0, 0, 0);
  bodyPass[static_cast<size_t>(i)].stopTorque.Init(0, 0, 0);
}

void CPhysic::ProcessBodyCollisions(int i, int slot) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot)) return;
  CPhysicObject& b = *objects[i];
  b.contactFlags = 0;
  ClearStop(i);
  CContactList& list = contacts[slot];
  list.Empty();
  if (!b.resting && !b.noCollide && static_cast<size_t>(i) < candidates.size()) {
    bool hit = false;
    std::vector<CContact>& kept = bodyPass[static_cast<size_t>(i)].found;
    kept.clear();
    for (Candidate& c : candidates[static_cast<size_t>(i)]) {
      if (c.settled) continue;
      CPhysicObject* o = objects[c.body];
      if (!o || SameGroup(b, *o)) continue;
      if (MirrorContacts(i, c, list)) {
        hit = true;
        continue;
      }
      const int before = list.Count();
      if (IsObj1CollidingObj2(i, c.body, 1, slot)) {
        hit = true;
        // Kept for the other body's test of the pair.
        if (LeafBoxes(b, *o)) {
          c.answer = 1;
          c.first = static_cast<int>(kept.size());
          c.count = list.Count() - before;
          c.split = closingSplit[slot];
          for (int k = before; k < list.Count(); ++k) kept.push_back(list[k]);
        }
      } else {
        c.settled = 1;
        if (c.mirror >= 0) candidates[static_cast<size_t>(c.body)][static_cast<size_t>(c.mirror)].settled = 1;
      }
    }
    if (hit) b.contactFlags += 2;
  }
  AnswerAll(i, slot, false);
  if (!b.resting) WaterForces(i, b.velocity, b.angularVelocity, true);
}

void CPhysic::CollideFirstHalf(int i, int slot) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot)) return;
  CPhysicObject& b = *objects[i];
  BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  bp.found.clear();
  CContactList& list = contacts[slot];
  if (!b.resting && !b.noCollide) {
    const int rank = heightRank[static_cast<size_t>(i)];
    for (Candidate& c : candidates[static_cast<size_t>(i)]) {
      if (heightRank[static_cast<size_t>(c.body)] < rank || c.settled) continue;
      CPhysicObject* o = objects[c.body];
      if (!o || SameGroup(b, *o)) continue;
      list.Empty();
      c.answer = IsObj1CollidingObj2(i, c.body, 1, slot) ? 1 : 0;
      c.first = static_cast<int>(bp.found.size());
      c.count = list.Count();
      c.split = c.answer == 1 && LeafBoxes(b, *o) ? closingSplit[slot] : -1;
      for (const CContact& k : list) bp.found.push_back(k);
    }
    list.Empty();
  }
  if (!b.resting) {
    CVector v = b.velocity, w = b.angularVelocity;
    WaterForces(i, v, w, false);
    bp.speed = v;
    bp.spin = w;
  }
}

void CPhysic::CollideSecondHalf(int i, int slot) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot)) return;
  CPhysicObject& b = *objects[i];
  const BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  b.contactFlags = 0;
  ClearStop(i);
  CContactList& list = contacts[slot];
  list.Empty();
  if (!b.resting && !b.noCollide) {
    const int rank = heightRank[static_cast<size_t>(i)];
    bool hit = false;
    for (const Candidate& c : candidates[static_cast<size_t>(i)]) {
      if (heightRank[static_cast<size_t>(c.body)] > rank) {
        // Tested in the first half.
        if (c.answer < 0) continue;
        if (c.answer) hit = true;
        for (int k = 0; k < c.count; ++k) *list.Append() = bp.found[static_cast<size_t>(c.first + k)];
        continue;
      }
      if (c.settled) continue;
      CPhysicObject* o = objects[c.body];
      if (!o || SameGroup(b, *o)) continue;
      // The earlier body settled the pair when it found no contact.
      if (c.mirror >= 0 && candidates[static_cast<size_t>(c.body)][static_cast<size_t>(c.mirror)].answer == 0)
        continue;
      if (MirrorContacts(i, c, list) || IsObj1CollidingObj2(i, c.body, 1, slot)) hit = true;
    }
    if (hit) b.contactFlags += 2;
  }
  AnswerAll(i, slot, true);
  if (!b.resting) {
    // The lift and its moment now; the velocities the first half found for
    // the water change once every body has answered its contacts.
    CVector v = b.velocity, w = b.angularVelocity;
    WaterForces(i, v, w, true);
  }
}

void CPhysic::AnswerContacts(int i, int slot, int nB, int nS, bool split) {
  CPhysicObject& b = *objects[i];
  CContactList& list = contacts[slot];
  b.support = nullptr;
  const float dt = subStep;
  const float smallf = ctx.smallf;
  const CVector v = b.velocity, w = b.angularVelocity;
  const float m = b.inverseMass;
  const int rank = static_cast<size_t>(i) < heightRank.size() ? heightRank[static_cast<size_t>(i)] : -1;

  const auto record = [&](unsigned char kind, const CContact& c, int other, float vn) {
    if (!eventsEnabled) return;
    CPhysicEvent e;
    e.kind = kind;
    e.flags = static_cast<unsigned char>(1 + (std::fabs(vn) < 0.1f ? 4 : 0));
    e.point = c.point;
    e.body = i;
    e.other = other;
    e.speed = vn;
    slotEvents[slot].push_back(e);
  };
  // The friction-bent impulse direction, from the relative velocity.
  const auto direction = [](const CVector& n, const CVector& vrel, float vn, float f) {
    CVector t = vrel - n * vn;
    if (PhysicLength(t) > 1) PhysicNormalise(t);
    CVector d = n - t * f;
    PhysicNormalise(d);
    return d;
  };
  BodyPass* stop = static_cast<size_t>(i) < bodyPass.size() ? &bodyPass[static_cast<size_t>(i)] : nullptr;
  const auto impulse = [&](const CVector& d, float j, int count, const CVector& r, float e) {
    const CVector P = d * j / (dt * static_cast<float>(count));
    b.force += P;
    b.torque += PhysicCross(r, P);
    if (stop && 1 + e > 0) {
      const CVector S = P / (1 + e);
      stop->stopForce += S;
      stop->stopTorque += PhysicCross(r, S);
    }
  };
  const auto usable = [](float K) { return K > 0 && std::isfinite(K); };

  const int total = list.Count();
  for (int k = 0; k < total; ++k) {
    const CContact c = list[k];
    const CVector n = c.normal;
    if (PhysicLength(n) == 0) continue;
    const float along = b.displacement.dot(n);
    if (along < 0) b.displacement -= n * along;
    const CVector r = c.point - b.position;

    if (c.kind != CONTACT_BODY) {
      float e, f;
      unsigned char kind;
      int other;
      if (c.kind == CONTACT_PLANE) {
        if (c.other < 0 || c.other >= nPlanes || planeResponse[c.other] < 0) continue;
        e = planeResponse[c.other], f = planeFriction[c.other], kind = 2, other = c.other;
      } else {
        const int mesh = c.other / PHYSIC_MESH_TAG;
        if (c.other < 0 || mesh >= nMeshes || meshes[mesh].Response < 0) continue;
        e = meshes[mesh].Response, f = meshes[mesh].Friction, kind = 3, other = mesh;
      }
      const CVector vrel = v + PhysicCross(w, r);
      const float vn = vrel.dot(n);
      if (vn < -smallf) {
        const CVector d = direction(n, vrel, vn, f);
        const float K = m * n.dot(d) + n.dot(PhysicCross(PhysicTurn(PhysicCross(r, n), b.worldInverseInertia), r));
        if (usable(K)) impulse(d, (-1 - e) * vn / K, std::max(nS, 1), r, e);
        record(kind, c, other, vn);
      } else if (vn > -smallf && vn < 0) {
        b.force.Init(0, 0, 0);
        b.torque.Init(0, 0, 0);
        record(kind, c, other, vn);
      }
      continue;
    }

    const int j = c.other;
    if (j < 0 || j >= nObjects || !objects[j]) continue;
    CPhysicObject& o = *objects[j];
    if (b.position.y < o.position.y) b.support = &o;
    const float e = o.restitution, f = o.friction;
    if (!o.fastMoving) {
      const CVector vrel = v + PhysicCross(w, r);
      const float vn = vrel.dot(n);
      if (vn < -smallf) {
        const CVector d = direction(n, vrel, vn, f);
        const float K = m * n.dot(d) + n.dot(PhysicCross(PhysicTurn(PhysicCross(r, n), b.worldInverseInertia), r));
        if (usable(K)) impulse(d, (-1 - e) * vn / K, std::max(nB, 1), r, e);
        record(1, c, j, vn);
      } else if (vn > -smallf && vn < 0) {
        b.force.Init(0, 0, 0);
        b.torque.Init(0, 0, 0);
      }
      continue;
    }
    const CVector rj = c.point - o.position;
    // An earlier body of heightOrder has already met the water.
    const bool earlier = split && rank >= 0 && heightRank[static_cast<size_t>(j)] < rank;
    const CVector wj = earlier ? bodyPass[static_cast<size_t>(j)].spin : o.angularVelocity;
    const CVector vrel = (v + PhysicCross(w, r)) - (velocities[j] + PhysicCross(wj, rj));
    const float vn = vrel.dot(n);
    if (vn < -smallf) {
      const CVector d = direction(n, vrel, vn, f);
      const float K = (m + o.inverseMass) * n.dot(d) +
                      n.dot(PhysicCross(PhysicTurn(PhysicCross(r, n), b.worldInverseInertia), r)) +
                      d.dot(PhysicCross(PhysicTurn(PhysicCross(rj, n), o.worldInverseInertia), rj));
      if (usable(K)) impulse(d, (-1 - e) * vn / K, std::max(nB, 1), r, e);
      record(1, c, j, vn);
    }
  }
}

void CPhysic::FluidForces(int i) {
  CPhysicObject& b = *objects[i];
  if (!b.fluid || b.resting) return;
  const float dt = subStep;
  for (const HeightEntry& h : heightOrder) {
    const int j = h.index;
    if (j == i || !objects[j] || !objects[j]->fluid) continue;
    const CPhysicObject& o = *objects[j];
    CVector u = o.position - b.position;
    const float d = PhysicNormalise(u);
    if (b.radius + o.radius < d && d < fluidRange * b.radius) b.force += u * b.fluidForce * 0.035f / (dt * d);
  }
  b.force -= b.velocity * fluidDrag / dt;
  b.force.y += 0.1f * (fluidDensity - b.fluidDensity) / dt;
}

void CPhysic::WaterForces(int i, CVector& v, CVector& w, bool apply) {
  CPhysicObject& b = *objects[i];
  const float dt = subStep;
  bool water = false;
  for (int p = 0; p < nPlanes && !water; ++p) water = planeResponse[p] < 0;
  for (int m = 0; m < nMeshes && !water; ++m) water = meshes[m].Object && meshes[m].Response < 0;
  if (!water) return;

  // The face of the root box that faces the water: the axis whose world y is
  // strictly the largest in size; the area and lever come from the other two.
  float area = b.radius * b.radius;
  bool lever = false;
  CVector L = {0, 0, 0};
  if (b.pob) {
    CVector axes[3];
    float half[3];
    for (int k = 0; k < 3; ++k) {
      axes[k] = PhysicTurn(b.pob->axis[k], b.orientationMatrix);
      half[k] = (b.pob->extentMax[k] - b.pob->extentMin[k]) / 2;
    }
    for (int k = 0; k < 3; ++k) {
      const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
      const float y = std::fabs(axes[k].y);
      if (y > std::fabs(axes[k1].y) && y > std::fabs(axes[k2].y)) {
        area = half[k1] * half[k2];
        L = axes[k1] + axes[k2];
        PhysicNormalise(L);
        lever = b.radius != 0;
      }
    }
  }
  const auto lift = [&](float h, const CVector& F, float s) {
    if (apply) {
      b.force += F;
      if (lever) {
        const float speed = PhysicLength(v);
        const float hd = std::fmin(h, b.radius);
        const float q = speed >= 2 ? 0.1f * hd / b.radius : 0.05f * hd * speed / b.radius;
        b.torque += PhysicCross(L * q, F);
      }
    }
    const float k = 0.999f - 0.0075f * s;
    v *= k;
    w *= k;
  };
  for (int p = 0; p < nPlanes; ++p) {
    if (!(planeResponse[p] < 0)) continue;
    const float s = std::fmin(-planeResponse[p] * 0.1f, 1.0f);
    const float h = planes[p].Distance(b.position);
    if (!(h > 0)) continue;
    const float hd = std::fmin(h, b.radius);
    lift(h, CVector{0, -4 * hd * area / dt, 0}, s);
  }
  for (int m = 0; m < nMeshes; ++m) {
    const CCollisionMesh& mesh = meshes[m];
    if (!mesh.Object || !(mesh.Response < 0)) continue;
    const float s = std::fmin(-mesh.Response * 0.1f, 1.0f);
    const CObject3D& o = *mesh.Object;
    const CVector a = b.position - CVector{0, 100, 0}, z = b.position + CVector{0, 100, 0};
    bool found = false;
    CVector hit = {0, 0, 0}, normal = {0, 0, 0};
    for (int f = 0; f < o.nFaces && !found; ++f) {
      const CFace& face = o.Faces[f];
      const CVector c = CollisionCentre(face), e = CollisionHalfSize(face);
      if (!(std::fabs(c.x - b.position.x) <= e.x && std::fabs(c.z - b.position.z) <= e.z)) continue;
      if (!PhysicIntersectFace(&o, f, a, z, &hit, &normal)) continue;
      // A crossing at the segment's start does not count.
      found = !(hit.x == a.x && hit.y == a.y && hit.z == a.z);
    }
    if (!found) continue;
    const float h = b.position.y - hit.y;
    if (!(h > 0)) continue;
    const float hd = std::fmin(h, b.radius);
    lift(h, normal * (4 * hd * area / dt), s);
  }
}

void CPhysic::ProcessBodyTime(int i, int slot) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot)) return;
  CPhysicObject& b = *objects[i];
  if ((b.contactFlags & 2) && !b.resting && b.support) {
    const float dp = PhysicLength(b.predicted - b.previousPosition);
    float q;
    if (dp < ctx.smallf2) {
      q = 0.3f;
    } else {
      q = std::fmin(PhysicLength(b.displacement) / dp, 1.0f);
    }
    float factor;
    if (q < ctx.smallf) {
      b.velocity.Init(0, 0, 0);
      b.angularVelocity.Init(0, 0, 0);
      // The approach is stopped here: what is left of the impulses is the bounce.
      if (static_cast<size_t>(i) < bodyPass.size()) {
        b.force -= bodyPass[static_cast<size_t>(i)].stopForce;
        b.torque -= bodyPass[static_cast<size_t>(i)].stopTorque;
      }
      factor = q;
    } else {
      factor = q * 0.42857146f + 0.5714286f;
    }
    factor = std::fmax(factor, 0.2f);
    b.position = b.previousPosition + b.displacement * factor;
    b.orientation.Slerp(&b.previousOrientation, &b.endOrientation, factor);
  }
  const bool active = static_cast<size_t>(i) < activeBodies.size() && activeBodies[static_cast<size_t>(i)];
  if (active && (b.contactFlags & 1)) {
    CContactList& list = contacts[slot];
    const auto push = [&] {
      float S = 0;
      CVector N = {0, 0, 0};
      for (const CContact& c : list) {
        S += std::fabs(c.depth);
        N += c.normal * c.depth;
      }
      if (S > ctx.smallf) {
        PhysicNormalise(N);
        b.position += N * S * 0.05f;
      }
    };
    for (int p = 0; p < nPlanes; ++p) {
      if (!(planeResponse[p] > 0)) continue;
      list.Empty();
      if (IsObjCollidingPlane(i, p, 1, slot) == 1) push();
    }
    for (int m = 0; m < nMeshes; ++m) {
      if (!meshes[m].Object || !(meshes[m].Response > 0)) continue;
      list.Empty();
      if (IsObjCollidingMesh(i, &meshes[m], 1, slot) == 1) push();
    }
    list.Empty();
  }
}
