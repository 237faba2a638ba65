// The per-body passes of an iteration: waking resting bodies, collecting and
// answering contacts (impulses solved together, friction, events, fluid and
// water forces) in rounds, and the time pass that applies the answer and
// pushes each body out of its contacts.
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

// Below this approach speed a contact does not bounce.
constexpr float kBounceSpeed = 0.5f;
// Each sub-step moves a body out of its contacts by this share of the depth
// past the slop.
constexpr float kPushShare = 0.4f, kPushSlop = 0.001f;
// Sweeps over a body's contacts, in list order, per answer.
constexpr int kSweeps = 8;
constexpr float kConverged = 1e-5f;
// A later round leaves a body alone when the round before changed neither its
// velocities nor those of the bodies it touches by more than this: its
// answer would be what it was, next to nothing.
constexpr float kUnchanged = 1e-6f;

using AnswerRow = CPhysic::AnswerRow;

// Fills the row's maps from its levers, masses and inertias, and kn from them.
void PrepareRow(const CPhysicObject& b, AnswerRow& row) {
  const CVector axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    const CVector& e = axis[k];
    row.spin.c[k] = PhysicTurn(PhysicCross(row.r, e), b.worldInverseInertia);
    row.other.c[k] = row.Ij ? e * row.mj + PhysicCross(PhysicTurn(PhysicCross(row.rj, e), *row.Ij), row.rj)
                            : CVector{0, 0, 0};
    row.mass.c[k] = e * b.inverseMass + PhysicCross(row.spin.c[k], row.r) + row.other.c[k];
  }
  row.base = row.vj + PhysicCross(row.wj, row.rj);
  row.kn = row.n.dot(row.mass(row.n));
  row.invKn = 1 / row.kn;
}

// Accumulated impulses over every contact of the body together: normal ones
// at 0 or more, friction within friction times normal, the push-out at 0 or
// more. The body's velocity change and push-out rate are added to dv, dw, pv, pw.
void SolveRows(const CPhysicObject& b, const std::vector<AnswerRow*>& rows, CVector& dv, CVector& dw, CVector& pv,
               CVector& pw) {
  const CVector zero = {0, 0, 0};
  const float im = b.inverseMass;
  for (AnswerRow* row : rows) row->lambda = row->push = 0, row->tangent = zero;
  const CVector v = b.velocity, w = b.angularVelocity;
  for (int s = 0; s < kSweeps; ++s) {
    // The sweep's largest change of any impulse, and the largest impulse.
    float moved = 0, held = 0;
    for (AnswerRow* at : rows) {
      AnswerRow& row = *at;
      CVector vrel = v + dv + PhysicCross(w + dw, row.r) - row.base;
      if (row.Ij) vrel += row.other(row.n * row.lambda + row.tangent);
      float next = row.lambda + (row.target - vrel.dot(row.n)) * row.invKn;
      next = next > 0 ? next : 0;
      const float step = next - row.lambda;
      row.lambda = next;
      const CVector Pn = row.n * step;
      dv += Pn * im, dw += row.spin(Pn), vrel += row.mass(Pn);
      const CVector vt = vrel - row.n * vrel.dot(row.n);
      const float speed2 = vt.dot(vt);
      if (speed2 > 1e-18f && row.f > 0) {
        // The impulse along the slip that stops it: |vt|^2 / (vt K vt) of vt.
        const float q = vt.dot(row.mass(vt));
        if (q > 0 && std::isfinite(q)) {
          CVector want = row.tangent - vt * (speed2 / q);
          const float most = row.f * row.lambda, size2 = want.dot(want);
          if (size2 > most * most) {
            const float size = PhysicLength(want);
            want = size > 0 ? want * (most / size) : zero;
          }
          const CVector change = want - row.tangent;
          row.tangent = want;
          dv += change * im, dw += row.spin(change);
          moved = std::max(moved, std::fabs(change.x) + std::fabs(change.y) + std::fabs(change.z));
        }
      }
      if (row.bias > 0 || row.push > 0) {
        CVector prel = pv + PhysicCross(pw, row.r);
        if (row.Ij) prel += row.other(row.n * row.push);
        float more = row.push + (row.bias - prel.dot(row.n)) * row.invKn;
        more = more > 0 ? more : 0;
        const CVector Pp = row.n * (more - row.push);
        pv += Pp * im, pw += row.spin(Pp);
        moved = std::max(moved, std::fabs(more - row.push));
        row.push = more;
      }
      moved = std::max(moved, std::fabs(step));
      held = std::max(held, std::max(row.lambda, row.push));
    }
    // A sweep that changed no impulse by more than a hundred-thousandth of the
    // largest has converged: the sweeps left would change next to nothing.
    if (!(moved > kConverged * held)) break;
  }
}

// A sphere or a single box in the world: its centre and, for a box, its
// world axes and half extents.
struct Reach {
  CVector centre, axes[3];
  float half[3];
  float radius;  // a sphere's; -1 for a box
};

// The reach of a sphere or a single box; false for other shapes.
bool ShapeReach(const CPhysicObject& o, Reach& out) {
  if (o.type == PHYSIC_SPHERE) {
    out.centre = o.position;
    out.radius = o.radius;
    return true;
  }
  if ((o.type == PHYSIC_POB || o.type == PHYSIC_MESH) && o.pob && o.pob->kind == 2) {
    out.centre = PhysicPlace(o.pob->centre, o.worldMatrix);
    out.radius = -1;
    for (int k = 0; k < 3; ++k) {
      out.axes[k] = PhysicTurn(o.pob->axis[k], o.orientationMatrix);
      out.half[k] = o.pob->extentMax[k];
    }
    return true;
  }
  return false;
}

// Half the width of the shape along the unit d, about its centre.
float ReachAlong(const Reach& s, const CVector& d) {
  if (s.radius >= 0) return s.radius;
  float h = 0;
  for (int k = 0; k < 3; ++k) h += s.half[k] * std::fabs(s.axes[k].dot(d));
  return h;
}

// How deep a and b overlap, for spheres and single boxes: the least overlap
// of their extents along n (unit, from b toward a) and the boxes' face axes,
// which the contact normal of touching faces may not be. 0 for other shapes.
float PairDepth(const CPhysicObject& a, const CPhysicObject& b, const CVector& n) {
  Reach ra, rb;
  if (!ShapeReach(a, ra) || !ShapeReach(b, rb)) return 0;
  CVector axes[7];
  int count = 0;
  axes[count++] = n;
  if (ra.radius < 0)
    for (const CVector& x : ra.axes) axes[count++] = x;
  if (rb.radius < 0)
    for (const CVector& x : rb.axes) axes[count++] = x;
  const CVector gap = rb.centre - ra.centre;
  float depth = HUGE_VALF;
  for (int k = 0; k < count; ++k) {
    const CVector& d = axes[k];
    depth = std::fmin(depth, ReachAlong(ra, d) + ReachAlong(rb, d) - std::fabs(gap.dot(d)));
  }
  return depth > 0 && std::isfinite(depth) ? depth : 0;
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
  const PhysicLineVector<CContact>& found = bodyPass[static_cast<size_t>(c.body)].found;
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
  AddClosingPlanes(i, slot, nB);
  if (static_cast<size_t>(i) < candidates.size())
    for (const Candidate& c : candidates[static_cast<size_t>(i)]) AddClosingPair(i, c.body, slot);
  if (list.Count() > nB + nS) b.contactFlags += 4;
  if (static_cast<size_t>(i) < bodyPass.size()) {
    PhysicLineVector<CContact>& answered = bodyPass[static_cast<size_t>(i)].answered;
    answered.assign(list.begin(), list.end());
  }
  if (list.Count() > 0) AnswerContacts(i, slot, nB, nS, split);
  FluidForces(i);
}

namespace {

void AddGap(CContactList& list, const CVector& n, const CVector& point, float gap, int kind, int other) {
  CContact* c = list.Append();
  c->depth = -gap;
  c->normal = n;
  c->point = point;
  c->kind = kind;
  c->other = other;
}

bool Listed(const CContactList& list, int from, int kind, int other) {
  for (int k = from; k < list.Count(); ++k)
    if (list[k].kind == kind && list[k].other == other) return true;
  return false;
}

}  // namespace

void CPhysic::AddClosingPlanes(int i, int slot, int nB) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot)) return;
  const CPhysicObject& b = *objects[i];
  if (b.type != PHYSIC_SPHERE || b.resting || b.noCollide || !b.collidesStatic) return;
  CContactList& list = contacts[slot];
  const int listed = list.Count();
  for (int k = 0; k < nPlanes; ++k) {
    if (!(planeResponse[k] >= 0)) continue;
    bool met = false;
    for (int c = nB; c < listed && !met; ++c) met = list[c].kind == CONTACT_PLANE && list[c].other == k;
    if (met) continue;
    const CPlane& P = planes[k];
    CVector n = {P.a, P.b, P.c};
    const float size = PhysicNormalise(n);
    if (!(size > 0)) continue;
    const float gap = P.Distance(b.position) / size - b.radius;
    if (gap >= 0 && b.velocity.dot(n) * subStep < -gap)
      AddGap(list, n, b.position - n * b.radius, gap, CONTACT_PLANE, k);
  }
}

void CPhysic::AddClosingPair(int i, int j, int slot) {
  if (i < 0 || i >= nObjects || j < 0 || j >= nObjects || !objects[i] || !objects[j] || !ValidSlot(slot)) return;
  const CPhysicObject &b = *objects[i], &o = *objects[j];
  if (b.type != PHYSIC_SPHERE || o.type != PHYSIC_SPHERE || b.resting || b.noCollide || SameGroup(b, o)) return;
  CContactList& list = contacts[slot];
  if (Listed(list, 0, CONTACT_BODY, j)) return;
  CVector n = b.position - o.position;
  const float gap = PhysicNormalise(n) - b.radius - o.radius;
  if (gap >= 0 && (b.velocity - velocities[j]).dot(n) * subStep < -gap)
    AddGap(list, n, b.position - n * b.radius, gap, CONTACT_BODY, j);
}

void CPhysic::ClearAnswer(int i) {
  if (static_cast<size_t>(i) >= bodyPass.size()) return;
  BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  bp.answerV.Init(0, 0, 0);
  bp.answerW.Init(0, 0, 0);
  bp.pushV.Init(0, 0, 0);
  bp.pushW.Init(0, 0, 0);
  bp.waterTaken = false;
  bp.rowsKept = false;
  bp.change = 0;
}

void CPhysic::ApplyAnswer(int i, int) { ApplyAnswerAt(i, answerRound & 1); }

void CPhysic::ApplyAnswerAt(int i, int parity) {
  if (i < 0 || i >= nObjects || !objects[i] || static_cast<size_t>(i) >= bodyPass.size()) return;
  CPhysicObject& b = *objects[i];
  BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  if (collideInHalves && !bp.waterTaken) {
    b.angularVelocity = bp.spin;
    b.velocity = bp.speed;
  }
  bp.waterTaken = true;
  const CVector v = b.velocity, w = b.angularVelocity;
  b.velocity += bp.answerV;
  b.angularVelocity += bp.answerW;
  const CVector dv = b.velocity - v, dw = b.angularVelocity - w;
  bp.change = std::fabs(dv.x) + std::fabs(dv.y) + std::fabs(dv.z) +
              (std::fabs(dw.x) + std::fabs(dw.y) + std::fabs(dw.z)) * b.radius;
  bp.answerV.Init(0, 0, 0);
  bp.answerW.Init(0, 0, 0);
  velocities[i] = b.velocity;
  bp.round.v[parity] = b.velocity;
  bp.round.w[parity] = b.angularVelocity;
  bp.round.change[parity] = bp.change;
}

bool CPhysic::Unchanged(int i) const {
  const BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  if (!(bp.change <= kUnchanged)) return false;
  const int parity = answerRound & 1;
  for (const AnswerRow& row : bp.rows) {
    const int j = row.j;
    if (j < 0 || !objects[j] || objects[j]->resting || !InPass(j)) continue;
    if (!(bodyPass[static_cast<size_t>(j)].round.change[parity] <= kUnchanged)) return false;
  }
  return true;
}

void CPhysic::AnswerAgain(int i, int slot) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot) || static_cast<size_t>(i) >= bodyPass.size()) return;
  const PhysicLineVector<CContact>& answered = bodyPass[static_cast<size_t>(i)].answered;
  if (answered.empty() || objects[i]->resting) return;
  const BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  if (bp.rowsKept && Unchanged(i)) return;
  CContactList& list = contacts[slot];
  list.Empty();
  if (!bp.rowsKept)
    for (const CContact& c : answered) *list.Append() = c;
  AnswerContacts(i, slot, 0, 0, false);
  list.Empty();
}

void CPhysic::PooledApplyAnswer(int i, int slot) { PooledApplyAt(i, slot, answerRound & 1); }

void CPhysic::PooledAgainApply(int i, int slot) {
  if (!InPass(i)) return;
  AnswerAgain(i, slot);
  PooledApplyAt(i, slot, (answerRound + 1) & 1);
}

void CPhysic::PooledApplyAt(int i, int slot, int parity) {
  if (!InPass(i)) return;
  ApplyAnswerAt(i, parity);
  // Whether the body or a neighbour's test in the answer that follows may
  // find work: AnswerAgain leaves alone a body whose kept rows and whose
  // neighbours' answers did not change.
  const BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  const bool rows = !bp.answered.empty() && !objects[i]->resting;
  if (!(bp.change <= kUnchanged) || (rows && !bp.rowsKept)) answerBusy[slot].value = 1;
}

void CPhysic::PooledAnswerAgain(int i, int slot) {
  if (InPass(i)) AnswerAgain(i, slot);
}

void CPhysic::ProcessBodyCollisions(int i, int slot) {
  if (i < 0 || i >= nObjects || !objects[i] || !ValidSlot(slot)) return;
  CPhysicObject& b = *objects[i];
  b.contactFlags = 0;
  ClearAnswer(i);
  CContactList& list = contacts[slot];
  list.Empty();
  if (!b.resting && !b.noCollide && static_cast<size_t>(i) < candidates.size()) {
    bool hit = false;
    PhysicLineVector<CContact>& kept = bodyPass[static_cast<size_t>(i)].found;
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
  ClearAnswer(i);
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

void CPhysic::AnswerContacts(int i, int slot, int, int, bool split) {
  CPhysicObject& b = *objects[i];
  CContactList& list = contacts[slot];
  const float dt = subStep;
  const float smallf = ctx.smallf;
  const int rank = static_cast<size_t>(i) < heightRank.size() ? heightRank[static_cast<size_t>(i)] : -1;

  const auto record = [&](const AnswerRow& row, float vn) {
    if (!eventsEnabled) return;
    CPhysicEvent e;
    e.kind = row.kind;
    e.flags = static_cast<unsigned char>(1 + (std::fabs(vn) < 0.1f ? 4 : 0));
    e.point = row.contact.point;
    e.body = i;
    e.other = row.eventOther;
    e.speed = vn;
    slotEvents[slot].push_back(e);
  };

  // The rows of the contacts: made in the first round of an iteration and
  // kept in the body's pass for the later rounds.
  thread_local PhysicLineVector<AnswerRow> scratch;
  const bool keep = static_cast<size_t>(i) < bodyPass.size();
  BodyPass* bp = keep ? &bodyPass[static_cast<size_t>(i)] : nullptr;
  PhysicLineVector<AnswerRow>& made = keep ? bp->rows : scratch;
  const CVector zero = {0, 0, 0};
  if (!keep || answerRound == 0 || !bp->rowsKept) {
    b.support = nullptr;
    made.clear();
    const int total = list.Count();
    for (int k = 0; k < total; ++k) {
      const CContact& c = list[k];
      if (PhysicLength(c.normal) == 0) continue;
      AnswerRow row;
      row.contact = c;
      row.n = c.normal;
      row.r = c.point - b.position;
      row.rj = zero, row.vj = zero, row.wj = zero, row.base = zero;
      row.mj = 0, row.Ij = nullptr;
      row.depth = c.placed ? 0 : c.depth;
      row.gap = c.depth;
      row.kind = 1, row.eventOther = -1, row.j = -1;
      row.answered = 1;
      row.target0 = 0;
      if (c.kind != CONTACT_BODY) {
        if (c.kind == CONTACT_PLANE) {
          if (c.other < 0 || c.other >= nPlanes || planeResponse[c.other] < 0) continue;
          row.restitution = planeResponse[c.other], row.f = planeFriction[c.other], row.kind = 2;
          row.eventOther = c.other;
        } else {
          const int mesh = c.other / PHYSIC_MESH_TAG;
          if (c.other < 0 || mesh >= nMeshes || meshes[mesh].Response < 0) continue;
          row.restitution = meshes[mesh].Response, row.f = meshes[mesh].Friction, row.kind = 3;
          row.eventOther = mesh;
        }
      } else {
        const int j = c.other;
        if (j < 0 || j >= nObjects || !objects[j]) continue;
        CPhysicObject& o = *objects[j];
        if (b.position.y < o.position.y) b.support = &o;
        row.restitution = o.restitution, row.f = o.friction, row.eventOther = j, row.j = j;
        row.rj = c.point - o.position;
        // A body that answers its own side of the pair moves by its share;
        // one that does not is a wall to this one.
        const bool answers =
            !o.resting && !o.noCollide && !o.immovable && static_cast<size_t>(j) < activeBodies.size() && InPass(j);
        // Along gravity a stack is answered from the bottom up: the body above
        // meets the one under it as a wall and answers the contact alone.
        const float up = gravity > 0 ? -row.n.y : gravity < 0 ? row.n.y : 0;
        row.answered = !(answers && up < -0.5f);
        if (answers && !(up > 0.5f)) {
          row.mj = o.inverseMass;
          row.Ij = &o.worldInverseInertia;
        }
        // Only the first round's push-out reads the depth.
        if (!(row.depth > 0) && answerRound == 0) row.depth = PairDepth(b, o, row.n);
      }
      if (row.answered) PrepareRow(b, row);
      made.push_back(row);
    }
    if (keep) bp->rowsKept = true;
  }

  thread_local std::vector<AnswerRow*> rows;
  rows.clear();
  for (AnswerRow& kept : made) {
    if (kept.j >= 0) {
      // An earlier body of heightOrder has already met the water.
      const int j = kept.j;
      const bool earlier = split && rank >= 0 && heightRank[static_cast<size_t>(j)] < rank;
      if (answerRound > 0 && InPass(j)) {
        // As the round applied it: the body may be applying the next.
        const BodyPass::Round& at = bodyPass[static_cast<size_t>(j)].round;
        kept.vj = at.v[answerRound & 1];
        kept.wj = at.w[answerRound & 1];
      } else {
        kept.vj = velocities[j];
        kept.wj = earlier ? bodyPass[static_cast<size_t>(j)].spin : objects[j]->angularVelocity;
      }
      kept.base = kept.vj + PhysicCross(kept.wj, kept.rj);
    }
    const float vn = (b.velocity + PhysicCross(b.angularVelocity, kept.r) - kept.base).dot(kept.n);
    // A contact still apart answers only an approach that would close its gap.
    const bool apart = kept.gap < 0;
    if (apart && !(vn < kept.gap / dt)) continue;
    if (answerRound == 0 && (kept.kind == 1 ? vn < -smallf : vn < 0)) record(kept, vn);
    if (!kept.answered) continue;
    if (!(kept.kn > 0) || !std::isfinite(kept.kn)) continue;
    // Restitution acts on the approach before the first answer; the later
    // rounds keep the first one's aim.
    if (answerRound == 0) {
      kept.target0 = vn < -kBounceSpeed ? -kept.restitution * vn : apart ? kept.gap / dt : 0;
      kept.target = kept.target0;
    } else {
      kept.target = keep ? kept.target0 : vn < -kBounceSpeed ? -kept.restitution * vn : apart ? kept.gap / dt : 0;
    }
    kept.bias = answerRound == 0 ? kPushShare * std::fmax(kept.depth - kPushSlop, 0.0f) / dt : 0;
    rows.push_back(&kept);
  }
  if (rows.empty()) return;
  CVector dv = zero, dw = zero, pv = zero, pw = zero;
  SolveRows(b, rows, dv, dw, pv, pw);
  if (keep) {
    bp->answerV += dv, bp->answerW += dw, bp->pushV += pv, bp->pushW += pw;
  } else {
    b.velocity += dv, b.angularVelocity += dw;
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
  if (static_cast<size_t>(i) >= bodyPass.size()) return;
  ApplyAnswer(i, slot);
  CPhysicObject& b = *objects[i];
  BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  // Out of the contacts by the push-out rate, which leaves the velocities alone.
  const float dt = subStep;
  b.position += bp.pushV * dt;
  if (bp.pushW.Norme2() > 0) PhysicSpin(b.orientation, bp.pushW, dt / 2);
  ClearAnswer(i);
}
