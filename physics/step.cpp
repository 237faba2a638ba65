// The physics step: set-up, broad phase, integration, rest and wake, and the
// state-update, collision and time passes, on the calling thread or the pool.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"
#include "physics/vectorops.h"
#include "physics/pool.h"

namespace {

bool QuaternionFinite(const CQuaternion& q) {
  return std::isfinite(q.s) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// A body whose state can take part in the step.
bool BodyFinite(const CPhysicObject& b) {
  return b.position.finite() && b.velocity.finite() && b.angularVelocity.finite() && b.force.finite() &&
         b.torque.finite() && b.appliedForce.finite() && b.appliedPoint.finite() &&
         QuaternionFinite(b.orientation) && std::isfinite(b.radius) && std::isfinite(b.inverseMass) &&
         std::isfinite(b.mass);
}

// Highest point of the collision meshes (y grows downward), plus the margin.
struct MeshPose {
  CVector coo, rot;
  bool made;
};

bool SameBits(const CVector& a, const CVector& b) {
  return memcmp(&a.x, &b.x, sizeof a.x) == 0 && memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
         memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

float MeshTopLimit(const CPhysic& p) {
  float top = -10000000.0f;
  for (int m = 0; m < p.nMeshes; ++m)
    if (p.meshes[m].Object) top = std::fmax(top, p.meshes[m].Maxi.y);
  if (p.nMeshes <= 0 || top < -10000.0f) top = 0;
  return top + 20;
}

// Integrates one body over dt; moving says whether it counts as moving, and
// flying that it is slow but touched nothing in the last pass.
void Advance(CPhysicObject& b, float dt, int staticCount, bool moving, bool flying) {
  const auto advance = [&b, dt] {
    b.position += b.velocity * dt;
    b.velocity += b.force * b.inverseMass * dt;
    b.predicted = b.position;
    PhysicSpin(b.orientation, b.angularVelocity, dt / 2);
    b.angularVelocity += PhysicTurn(b.torque, b.worldInverseInertia) * dt;
  };
  const auto still = [&b] {
    b.force.Init(0, 0, 0);
    b.torque.Init(0, 0, 0);
    b.velocity.Init(0, 0, 0);
    b.angularVelocity.Init(0, 0, 0);
    b.predicted = b.position;
  };
  if (moving && !b.resting) {
    advance();
    b.restCount = std::max(b.restCount, staticCount);
  } else if (flying) {
    // The top of a flight: gravity turns it back, it does not rest there.
    advance();
  } else if (moving) {
    still();
    b.resting = 0;
  } else if (b.restCount < 1) {
    still();
    b.resting = 1;
  } else {
    b.restCount--;
    b.resting = 0;
    advance();
  }
}

void SavePrevious(CPhysicObject& b) {
  b.previousPosition = b.position;
  b.previousVelocity = b.velocity;
  b.previousAngularVelocity = b.angularVelocity;
  b.previousOrientation = b.orientation;
}

// Sorts v, which is nearly in order (the last step's order of the same
// bodies): by insertion while few entries move, else by std::sort. The orders
// sorted here are total, so either gives the same result.
template <class T, class Less>
void SortNear(std::vector<T>& v, Less less) {
  const size_t most = 8 * v.size() + 64;
  size_t moved = 0;
  for (size_t k = 1; k < v.size(); ++k) {
    if (!less(v[k], v[k - 1])) continue;
    const T x = v[k];
    size_t j = k;
    for (; j > 0 && less(x, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = x;
    moved += k - j;
    if (moved > most) {
      std::sort(v.begin(), v.end(), less);
      return;
    }
  }
}

void TakeEndCopies(CPhysicObject& b) {
  b.endVelocity = b.velocity;
  b.endOrientation = b.orientation;
  b.endAngularVelocity = b.angularVelocity;
  b.displacement = b.position - b.previousPosition;
}

}  // namespace

bool CPhysic::SameBodies(const std::vector<int>& order, const std::vector<unsigned char>& in) {
  size_t count = 0;
  for (unsigned char k : in) count += k != 0;
  if (order.size() != count) return false;
  listed.assign(in.size(), 0);
  for (int i : order) {
    if (i < 0 || static_cast<size_t>(i) >= in.size() || !in[static_cast<size_t>(i)] || listed[static_cast<size_t>(i)])
      return false;
    listed[static_cast<size_t>(i)] = 1;
  }
  return true;
}

CPhysic::Candidate* CPhysic::FindCandidate(int a, int b) {
  if (a < 0 || b < 0 || a >= static_cast<int>(candidates.size())) return nullptr;
  for (Candidate& c : candidates[static_cast<size_t>(a)])
    if (c.body == b) return &c;
  return nullptr;
}

const CPhysic::Candidate* CPhysic::FindCandidate(int a, int b) const {
  return const_cast<CPhysic*>(this)->FindCandidate(a, b);
}

void CPhysic::SetBit(int i) {
  if (i < 0 || i >= 1024 * 1024) return;
  const int a = i / 1024, b = i % 1024;
  const size_t need = static_cast<size_t>(std::max(a, b) + 1);
  if (candidates.size() < need) candidates.resize(need);
  if (activeBodies.size() < need) activeBodies.resize(need, 0);
  if (a == b) {
    activeBodies[static_cast<size_t>(a)] = 1;
    return;
  }
  if (FindCandidate(a, b)) return;
  PhysicLineVector<Candidate>& la = candidates[static_cast<size_t>(a)];
  la.push_back(Candidate{b, -1, 0, 0, -1, 0, 0, 0});
  PhysicLineVector<Candidate>& lb = candidates[static_cast<size_t>(b)];
  for (size_t k = 0; k < lb.size(); ++k)
    if (lb[k].body == a) {
      lb[k].mirror = static_cast<int>(la.size() - 1);
      la.back().mirror = static_cast<int>(k);
    }
}

int CPhysic::TestBit(int i) const {
  if (i < 0 || i >= 1024 * 1024) return 0;
  const int a = i / 1024, b = i % 1024;
  if (a == b) return static_cast<size_t>(a) < activeBodies.size() && activeBodies[static_cast<size_t>(a)] ? 1 : 0;
  return FindCandidate(a, b) ? 1 : 0;
}

void CPhysic::SetBitC(int i) {
  if (i < 0 || i >= 1024 * 1024) return;
  if (Candidate* c = FindCandidate(i / 1024, i % 1024)) c->settled = 1;
}

int CPhysic::TestBitC(int i) const {
  if (i < 0 || i >= 1024 * 1024) return 0;
  const Candidate* c = FindCandidate(i / 1024, i % 1024);
  return c && c->settled ? 1 : 0;
}

void CPhysic::TagCollisionLinks() {
  if (nbBaseJoints <= 0) return;
  // The first place of each body, looked up by pointer.
  std::vector<std::pair<CPhysicObject*, int>> places;
  places.reserve(static_cast<size_t>(std::max(0, nObjects)));
  for (int i = 0; i < nObjects; ++i) places.emplace_back(objects[i], i);
  std::sort(places.begin(), places.end());
  const auto place = [&places](CPhysicObject* body) {
    const auto it = std::lower_bound(places.begin(), places.end(), std::make_pair(body, -1));
    return it != places.end() && it->first == body ? it->second : -1;
  };
  for (int g = 0; g < nbBaseJoints && g < PHYSIC_BASE_JOINTS; ++g)
    for (CPhysicJoint* j = baseJoints[g]; j; j = j->next) {
      const int a = place(j->obj1), b = place(j->obj2);
      if (a < 0 || b < 0) continue;
      // Only pairs of the broad phase are ever tested.
      if (Candidate* c = FindCandidate(a, b)) c->settled = c->linked = 1;
      if (Candidate* c = FindCandidate(b, a)) c->settled = c->linked = 1;
    }
}

void CPhysic::PlaceBody(int i, int) {
  CPhysicObject& b = *objects[i];
  b.orientationMatrix = b.ActualOrientationMatrix();
  b.worldMatrix = b.ActualMatrix();
  const CMatrix T = b.orientationMatrix.Transpose();
  b.worldInverseInertia = T * b.inverseInertia * b.orientationMatrix;
  b.worldInertia = T * b.inertia * b.orientationMatrix;
}

void CPhysic::IntegrateBody(int i, int) {
  CPhysicObject& b = *objects[i];
  SavePrevious(b);
  if (!b.jointed) {
    if (b.fluid) {
      const float diff = fluidDensity - b.fluidDensity;
      if (std::fabs(diff) >= ctx.smallf2) {
        const float k1 = b.radius != 0 ? std::fmin(1.0f / b.radius, 0.01f) : 0.01f;
        b.fluidDensity += diff * k1 / static_cast<float>(stepIterations);
      } else {
        b.fluidDensity = fluidDensity;
      }
    }
    const bool moving = b.velocity.Norme2() > ctx.staticVelocitySquare ||
                        b.angularVelocity.Norme2() > ctx.staticTorqueSquare || b.appliedForce.Norme2() > ctx.smallf;
    const bool flying = !moving && !b.resting && b.contactFlags == 0 && gravity != 0;
    Advance(b, subStep, staticCount, moving, flying);
  }
  TakeEndCopies(b);
  velocities[i] = b.velocity;
}

void CPhysic::ResetBodyForces(int i, int) {
  CPhysicObject& b = *objects[i];
  velocities[i] = b.velocity;
  b.torque.Init(0, 0, 0);
  b.force.Init(0, 0, 0);
  if (!b.resting) b.force.y = gravity * b.mass;
  b.appliedForce.Init(0, 0, 0);
  b.fastMoving = b.velocity.Norme2() > ctx.staticVelocitySquare * ctx.kd &&
                         b.angularVelocity.Norme2() > ctx.staticTorqueSquare * ctx.kda
                     ? 1
                     : 0;
}

bool CPhysic::InPass(int i) const {
  const CPhysicObject* b = objects[i];
  return b && activeBodies[static_cast<size_t>(i)] && b->position.y < topLimit;
}

void CPhysic::PooledPlace(int i, int slot) {
  for (Candidate& c : candidates[static_cast<size_t>(i)]) c.settled = c.linked = 0, c.answer = -1, c.split = -1;
  PlaceBody(i, slot);
}

void CPhysic::PooledIntegrate(int i, int slot) {
  IntegrateBody(i, slot);
  // Read only by the state pass and the wake that follows it.
  if (staticCount >= 0) objects[i]->wake = 0;
}

void CPhysic::PooledPlaceIntegrate(int i, int slot) {
  PooledPlace(i, slot);
  PooledIntegrate(i, slot);
}

void CPhysic::PooledState(int i, int slot) {
  if (InPass(i)) ProcessBodyStateUpdate(i, slot);
}

void CPhysic::PooledReset(int i, int slot) {
  CPhysicObject& b = *objects[i];
  if (staticCount >= 0 && b.wake == 1) {
    b.resting = 0;
    b.restCount = staticCount + 1;
  }
  ResetBodyForces(i, slot);
}

void CPhysic::PooledFirstHalf(int i, int slot) {
  // What the second half reads of a body the first half leaves alone.
  BodyPass& bp = bodyPass[static_cast<size_t>(i)];
  bp.spin = objects[i]->angularVelocity;
  bp.speed = objects[i]->velocity;
  if (InPass(i)) CollideFirstHalf(i, slot);
}

void CPhysic::PooledResetFirstHalf(int i, int slot) {
  PooledReset(i, slot);
  PooledFirstHalf(i, slot);
}

void CPhysic::PooledSecondHalf(int i, int slot) {
  if (!sweptLate.empty() && sweptLate[static_cast<size_t>(i)]) return;
  if (InPass(i)) CollideSecondHalf(i, slot);
}

namespace {

// Vertices or faces a range of a mesh's world data holds on the pool.
constexpr int kMeshRange = 4096;

}  // namespace

void CPhysic::ActualiseMesh(int m) {
  CCollisionMesh& mesh = meshes[m];
  const CObject3D* o = mesh.Object;
  if (!pool || !o || std::max(o->nVertices, o->nFaces) < 2 * kMeshRange) {
    mesh.Actualise(m + 1);
    return;
  }
  mesh.ActualiseStart();
  actualising = &mesh;
  const int vertices = (std::max(o->nVertices, 0) + kMeshRange - 1) / kMeshRange;
  const int faces = (std::max(o->nFaces, 0) + kMeshRange - 1) / kMeshRange;
  actualiseParts.assign(static_cast<size_t>(std::max(vertices, faces)), CCollisionMesh::ActualisePart{});
  for (int stage = 0; stage < 2; ++stage) {
    actualiseStage = stage;
    pool->Clear(PHYSIC_JOB_MESH);
    for (int r = 0, ranges = stage == 0 ? vertices : faces; r < ranges; ++r) pool->Post(PHYSIC_JOB_MESH, r);
    pool->Run(PHYSIC_JOB_MESH, &CPhysic::ActualiseRange, 2);  // a range is worth a wake
  }
  mesh.ActualiseEnd(actualiseParts.data(), static_cast<int>(actualiseParts.size()));
  actualising = nullptr;
}

void CPhysic::ActualiseRange(int range, int) {
  CCollisionMesh::ActualisePart& part = actualiseParts[static_cast<size_t>(range)];
  if (actualiseStage == 0)
    actualising->ActualiseVertices(range * kMeshRange, (range + 1) * kMeshRange, part);
  else
    actualising->ActualiseFaces(range * kMeshRange, (range + 1) * kMeshRange, part);
}

void CPhysic::PooledTime(int i, int slot) {
  // The velocities the water left come in with the answer.
  if (InPass(i)) ProcessBodyTime(i, slot);
}

void CPhysic::PooledTimePlaceIntegrate(int i, int slot) {
  PooledTime(i, slot);
  PooledPlaceIntegrate(i, slot);
}

void CPhysic::PrepareBody(int i, int) {
  CPhysicObject* b = objects[i];
  BodyPrep& p = prepared[static_cast<size_t>(i)];
  p.y = b->position.y;
  p.mesh = b->type == PHYSIC_MESH && b->mesh;
  p.jointed = b->jointed != 0;
  if (!BodyFinite(*b)) return;
  const float t2 = timeInterval * timeInterval;
  b->predicted = b->position + b->velocity * timeInterval;
  b->envelope = b->inverseMass * t2 * PhysicLength(b->force);
  if (!b->predicted.finite() || !std::isfinite(b->envelope)) return;
  activeBodies[static_cast<size_t>(i)] = 1;
  p.predicted = b->predicted;
  p.radius = b->radius;
  p.envelope = b->envelope;
  const float inv = 1.0f / subStep;
  b->force += b->appliedForce * inv;
  b->torque += PhysicCross(b->appliedPoint - b->position, b->appliedForce) * inv;
}

void CPhysic::SortCandidates(int i, int) {
  PhysicLineVector<Candidate>& list = candidates[static_cast<size_t>(i)];
  list.clear();
  for (int k = pairStart[static_cast<size_t>(i)]; k < pairStart[static_cast<size_t>(i) + 1]; ++k)
    list.push_back(Candidate{pairOther[static_cast<size_t>(k)], -1, 0, 0, -1, 0, 0, 0});
  std::sort(list.begin(), list.end(), [this](const Candidate& a, const Candidate& b) {
    return heightRank[static_cast<size_t>(a.body)] < heightRank[static_cast<size_t>(b.body)];
  });
}

void CPhysic::MirrorCandidates(int i, int) {
  const int want = heightRank[static_cast<size_t>(i)];
  for (Candidate& c : candidates[static_cast<size_t>(i)]) {
    const PhysicLineVector<Candidate>& other = candidates[static_cast<size_t>(c.body)];
    const auto it = std::lower_bound(other.begin(), other.end(), want, [this](const Candidate& e, int r) {
      return heightRank[static_cast<size_t>(e.body)] < r;
    });
    c.mirror = static_cast<int>(it - other.begin());
  }
}

void CPhysic::SweepShare(int share, int slot) {
  const std::vector<SweepSpan>& spans = sweepSpans;
  const size_t count = spans.size(), shares = static_cast<size_t>(sweepShares);
  const size_t from = count * static_cast<size_t>(share) / shares;
  const size_t to = count * static_cast<size_t>(share + 1) / shares;
  (void)slot;
  std::vector<std::pair<int, int>>& pairs = sweepPairs[share];
  for (size_t s = from; s < to; ++s) {
    const SweepSpan& p = spans[s];
    const float top = p.hi + sweepSlack;
    for (size_t u = s + 1; u < count && spans[u].lo <= top; ++u) {
      const SweepSpan& q = spans[u];
      const float R = p.index < q.index ? p.radius + q.radius + p.envelope + q.envelope
                                        : q.radius + p.radius + q.envelope + p.envelope;
      const bool near = (std::fabs(p.at.x - q.at.x) < R) & (std::fabs(p.at.y - q.at.y) < R) &
                        (std::fabs(p.at.z - q.at.z) < R);
      if (near) pairs.emplace_back(std::min(p.index, q.index), std::max(p.index, q.index));
    }
  }
}

void CPhysic::CalculateScene() { CalculateSceneNormal(); }

void CPhysic::CalculateSceneNormal() {
  if (!(timeInterval > 0) || !std::isfinite(timeInterval) || iterations < 1) return;
  // An interval so short that its sub-step has no finite inverse would turn
  // the applied forces into infinities.
  if (!std::isfinite(1.0f / (timeInterval / static_cast<float>(iterations)))) return;
  const int n = std::max(0, std::min(nObjects, static_cast<int>(PHYSIC_BODIES)));
  bool pooled = PhysicMultithreadToggle != 0;
  LoadContext();
  stepIterations = iterations;
  for (CMeshImpact& m : meshImpacts) {
    m.min.Init(100000, 100000, 100000);
    m.max.Init(-100000, -100000, -100000);
    m.count = 0;
    m.iterations = stepIterations;
    m.hit = 0;
  }
  if (pooled) {
    if (nThreads < 0) nThreads = getNumThreads();
    nThreads = std::max(1, std::min(nThreads, static_cast<int>(PHYSIC_SLOTS)));
    // While another environment's step holds the pool this one runs here.
    pooled = TakePool(nThreads) != nullptr;
  }
  // The pool goes back however the step ends.
  struct PoolBack {
    CPhysic* p;
    ~PoolBack() { p->GivePoolBack(); }
  } back{this};
  ParticlesPlaceInGrid();
  // The pose each mesh's world data was last made at in this step: nothing
  // else changes a mesh object while the step runs, so the same pose gives the
  // same data.
  std::vector<MeshPose> placed(static_cast<size_t>(std::max(nMeshes, 0)));
  for (int m = 0; m < nMeshes; ++m) {
    CCollisionMesh& mesh = meshes[m];
    if (!mesh.Object) continue;
    if (!mesh.Fixed || nParticles > 0 || !mesh.Ready) {
      ActualiseMesh(m);
      placed[static_cast<size_t>(m)] = {mesh.Object->Coo, mesh.Object->Rot, true};
    }
    mesh.Coo = mesh.Object->Coo;
    mesh.Rot = mesh.Object->Rot;
  }
  topLimit = MeshTopLimit(*this);
  events.Free();
  for (SlotEventList& e : slotEvents) e.clear();
  subStep = timeInterval / static_cast<float>(stepIterations);
  const float dt = subStep;

  candidates.resize(static_cast<size_t>(n));
  activeBodies.assign(static_cast<size_t>(n), 0);
  bodyPass.resize(static_cast<size_t>(n));
  prepared.assign(static_cast<size_t>(n), BodyPrep{});
  if (pooled) {
    // Every body of the step, by index: the lists of every pass but the
    // collision pass's.
    pool->Clear(PHYSIC_JOB_STATE);
    for (int i = 0; i < n; ++i)
      if (objects[i]) pool->Post(PHYSIC_JOB_STATE, i);
  }
  const int workers = pooled ? pool->Size() : 1;

  // Bodies taking part, their predicted places and margins, and the applied
  // impulses added to what the last iteration left.
  if (pooled) {
    pool->Run(PHYSIC_JOB_STATE, &CPhysic::PrepareBody);
    for (int i = 0; i < n; ++i)
      if (!objects[i]) candidates[static_cast<size_t>(i)].clear();
  } else {
    for (int i = 0; i < n; ++i)
      if (objects[i]) PrepareBody(i, 0);
  }

  // Broad phase: the pairs whose predicted places are closer than the sum of
  // their radii and margins along x, y and z. Swept along one axis with a
  // slack that covers rounding; each pair found is checked as the full loop
  // checks it.
  {
    // Along the axis of the largest variance: the widest range would let a
    // single body far above a settled layer turn the sweep into a full loop
    // over the layer.
    double sum[3] = {0, 0, 0}, square[3] = {0, 0, 0};
    int active = 0;
    for (int i = 0; i < n; ++i) {
      if (!activeBodies[static_cast<size_t>(i)]) continue;
      const CVector& p = prepared[static_cast<size_t>(i)].predicted;
      const double c[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) sum[a] += c[a], square[a] += c[a] * c[a];
      ++active;
    }
    double variance[3] = {0, 0, 0};
    for (int a = 0; a < 3 && active > 0; ++a) variance[a] = square[a] - sum[a] * sum[a] / active;
    const int axis = variance[0] >= variance[1] && variance[0] >= variance[2] ? 0 : variance[1] >= variance[2] ? 1 : 2;
    const auto along = [axis](const CVector& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    // Each span carries what the pair test reads, so that the sweep stays in
    // the one array.
    std::vector<SweepSpan>& spans = sweepSpans;
    // In the last step's order when it holds the same bodies, which the sort
    // then barely moves.
    std::vector<int>& order = lastOrder;
    order.clear();
    for (const SweepSpan& s : spans) order.push_back(s.index);
    if (!SameBodies(order, activeBodies)) {
      order.clear();
      for (int i = 0; i < n; ++i)
        if (activeBodies[static_cast<size_t>(i)]) order.push_back(i);
    }
    spans.clear();
    spans.reserve(static_cast<size_t>(n));
    float reach = 0;
    for (int i : order) {
      const BodyPrep& b = prepared[static_cast<size_t>(i)];
      const float h = std::fmax(b.radius + b.envelope, 0.0f);
      const float c = along(b.predicted);
      spans.push_back(SweepSpan{c - h, c + h, i, b.radius, b.envelope, b.predicted});
      reach = std::fmax(reach, std::fabs(c) + 2 * h);
    }
    sweepSlack = reach * 1e-5f + 1e-30f;
    SortNear(spans, [](const SweepSpan& a, const SweepSpan& b) {
      return a.lo < b.lo || (a.lo == b.lo && a.index < b.index);
    });
    // The shares of the sweep may run on the pool, on the lists of the time
    // kind: the body passes all run on the lists posted above.
    // As many shares as the pool has lists, so that the threads done with
    // the sparse stretches take over the dense ones' last shares.
    sweepShares = workers > 1 && spans.size() >= static_cast<size_t>(64 * workers) ? pool->Lists() : 1;
    if (sweepShares > 1) {
      pool->Clear(PHYSIC_JOB_TIME);
      for (int s = 0; s < sweepShares; ++s) pool->Post(PHYSIC_JOB_TIME, s);
      pool->Run(PHYSIC_JOB_TIME, &CPhysic::SweepShare, 2);  // a share is worth a wake
    } else {
      SweepShare(0, 0);
    }
    // Each body's partners in one array, from pairStart[i] on; the body's own
    // list is filled from there when it is sorted by height below, so the
    // order they are found in does not matter.
    pairStart.assign(static_cast<size_t>(n) + 1, 0);
    for (int s = 0; s < sweepShares; ++s)
      for (const std::pair<int, int>& p : sweepPairs[s]) {
        ++pairStart[static_cast<size_t>(p.first) + 1];
        ++pairStart[static_cast<size_t>(p.second) + 1];
      }
    for (int i = 0; i < n; ++i) pairStart[static_cast<size_t>(i) + 1] += pairStart[static_cast<size_t>(i)];
    pairOther.resize(static_cast<size_t>(pairStart[static_cast<size_t>(n)]));
    std::vector<int> next(pairStart.begin(), pairStart.end() - 1);
    for (int s = 0; s < sweepShares; ++s) {
      for (const std::pair<int, int>& p : sweepPairs[s]) {
        pairOther[static_cast<size_t>(next[static_cast<size_t>(p.first)]++)] = p.second;
        pairOther[static_cast<size_t>(next[static_cast<size_t>(p.second)]++)] = p.first;
      }
      sweepPairs[s].clear();
    }
  }
  ParticlesApplyPush(1.0f / dt);

  SetupJointGroups();
  // Shapes and joints do not change during a step.
  meshBodies.clear();
  jointedBodies.clear();
  for (int i = 0; i < n; ++i) {
    const BodyPrep& b = prepared[static_cast<size_t>(i)];
    if (b.mesh) meshBodies.push_back(i);
    if (b.jointed) jointedBodies.push_back(i);
  }

  // Bodies by decreasing y, then index; bodies left out of the step last.
  {
    std::vector<int>& order = lastOrder;
    order.clear();
    for (const HeightEntry& e : heightOrder) order.push_back(e.index);
    present.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) present[static_cast<size_t>(i)] = objects[i] != nullptr;
    if (!SameBodies(order, present)) {
      order.clear();
      for (int i = 0; i < n; ++i)
        if (objects[i]) order.push_back(i);
    }
    heightOrder.clear();
    for (int i : order) heightOrder.push_back(HeightEntry{prepared[static_cast<size_t>(i)].y, i});
  }
  {
    const std::vector<unsigned char>& act = activeBodies;
    SortNear(heightOrder, [&act](const HeightEntry& a, const HeightEntry& b) {
      const bool ka = act[static_cast<size_t>(a.index)] != 0, kb = act[static_cast<size_t>(b.index)] != 0;
      if (ka != kb) return ka;
      if (ka && a.y != b.y) return a.y > b.y;
      return a.index < b.index;
    });
  }
  heightRank.assign(static_cast<size_t>(n), -1);
  for (size_t k = 0; k < heightOrder.size(); ++k) heightRank[static_cast<size_t>(heightOrder[k].index)] = static_cast<int>(k);
  // The pool's lists of the iterations: bodies by index, or by place along
  // the list axis so that a worker's run is a slab of space. Either gives the
  // same bytes; which one is faster depends on the scene and on how the
  // processors share their caches, so the step keeps the one that has cost
  // less lately and tries the other now and then.
  int spatial = 0;
  if (pooled) {
    const bool tried = listCost[0] > 0 && listCost[1] > 0;
    const int best = listCost[1] < listCost[0] ? 1 : 0;
    spatial = !tried ? (listCost[0] > 0 ? 1 : 0) : listSteps % kListTrial == kListTrial - 1 ? 1 - best : best;
    ++listSteps;
    pool->Clear(PHYSIC_JOB_STATE);
    pool->Clear(PHYSIC_JOB_COLLISIONS);
    if (spatial) {
      // Along the axis that spreads the bodies in contact the most (the
      // others meet no one), kept unless another spreads them twice as wide.
      double sum[3] = {0, 0, 0}, square[3] = {0, 0, 0}, variance[3] = {0, 0, 0};
      int touching = 0;
      for (const SweepSpan& span : sweepSpans) {
        const size_t i = static_cast<size_t>(span.index);
        if (pairStart[i + 1] == pairStart[i]) continue;
        const double c[3] = {span.at.x, span.at.y, span.at.z};
        for (int a = 0; a < 3; ++a) sum[a] += c[a], square[a] += c[a] * c[a];
        ++touching;
      }
      for (int a = 0; a < 3 && touching > 0; ++a) variance[a] = square[a] - sum[a] * sum[a] / touching;
      const int widest = variance[0] >= variance[1] && variance[0] >= variance[2] ? 0 : variance[1] >= variance[2] ? 1 : 2;
      if (listAxis < 0 || variance[listAxis] * 2 < variance[widest]) listAxis = widest;
      listOrder.clear();
      for (const SweepSpan& span : sweepSpans) {
        const CVector& p = span.at;
        listOrder.emplace_back(listAxis == 0 ? p.x : listAxis == 1 ? p.y : p.z, span.index);
      }
      SortNear(listOrder, [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a < b; });
      for (const std::pair<float, int>& e : listOrder) {
        pool->Post(PHYSIC_JOB_STATE, e.second);
        pool->Post(PHYSIC_JOB_COLLISIONS, e.second);
      }
    }
    for (int i = 0; i < n; ++i)
      if (objects[i] && (!spatial || !activeBodies[static_cast<size_t>(i)])) {
        pool->Post(PHYSIC_JOB_STATE, i);
        pool->Post(PHYSIC_JOB_COLLISIONS, i);
      }
    pool->Run(PHYSIC_JOB_STATE, &CPhysic::SortCandidates);
    pool->Run(PHYSIC_JOB_STATE, &CPhysic::MirrorCandidates);
    // The heavy passes' work lies with the moving bodies, by their
    // candidates: their lists are cut by that weight.
    listWeights.clear();
    for (int i : pool->Entries(PHYSIC_JOB_STATE)) {
      const CPhysicObject* b = objects[i];
      const int pairs = static_cast<int>(candidates[static_cast<size_t>(i)].size());
      listWeights.push_back(!activeBodies[static_cast<size_t>(i)] ? 1 : b->resting ? 2 : 4 + 4 * pairs);
    }
    pool->Weigh(PHYSIC_JOB_STATE, listWeights);
    pool->Weigh(PHYSIC_JOB_COLLISIONS, listWeights);
  } else {
    for (int i = 0; i < n; ++i) SortCandidates(i, 0);
    for (int i = 0; i < n; ++i) MirrorCandidates(i, 0);
  }

  // Runs job over the bodies in the given order, here.
  const auto pass = [&](PhysicThread::Job job, bool byHeight) {
    if (byHeight) {
      for (const HeightEntry& e : heightOrder)
        if (InPass(e.index)) (this->*job)(e.index, 0);
    } else {
      for (int i = 0; i < n; ++i)
        if (InPass(i)) (this->*job)(i, 0);
    }
  };
  // Runs job once for every body, here.
  const auto each = [&](PhysicThread::Job job) {
    for (int i = 0; i < n; ++i)
      if (objects[i]) (this->*job)(i, 0);
  };

  // With no mesh that moves and no mesh body, nothing between an iteration's
  // time pass and the next one's placing reads a body: they are one pass.
  bool timeJoins = pooled && meshBodies.empty();
  for (int m = 0; m < nMeshes && timeJoins; ++m) timeJoins = !meshes[m].Object || meshes[m].Fixed;
  bool timeWaits = false;  // the last iteration's time pass runs with this one's placing
  const auto iterationsStart = std::chrono::steady_clock::now();
  for (int k = 0; k < stepIterations; ++k) {
    ctx.enveloppe = 0;
    const float t = static_cast<float>(k) / static_cast<float>(stepIterations);
    for (int m = 0; m < nMeshes; ++m) {
      CCollisionMesh& mesh = meshes[m];
      if (!mesh.Object || mesh.Fixed) continue;
      mesh.Object->Coo = mesh.OldCoo * (1 - t) + mesh.Coo * t;
      mesh.Object->Rot = mesh.OldRot * (1 - t) + mesh.Rot * t;
      MeshPose& at = placed[static_cast<size_t>(m)];
      if (at.made && SameBits(at.coo, mesh.Object->Coo) && SameBits(at.rot, mesh.Object->Rot)) continue;
      ActualiseMesh(m);
      at = {mesh.Object->Coo, mesh.Object->Rot, true};
    }
    topLimit = MeshTopLimit(*this);

    // Per-body phases touch only their own body: they may run on the pool;
    // the ones that cost less per body than waking the workers run here.
    // With no mesh body between them, placing and integrating are one pass.
    const bool fused = pooled && meshBodies.empty();
    if (pooled) {
      pool->Run(PHYSIC_JOB_STATE, timeWaits ? &CPhysic::PooledTimePlaceIntegrate
                                       : fused   ? &CPhysic::PooledPlaceIntegrate
                                                 : &CPhysic::PooledPlace);
      timeWaits = false;
    } else {
      for (PhysicLineVector<Candidate>& list : candidates)
        for (Candidate& c : list) c.settled = c.linked = 0, c.answer = -1, c.split = -1;
      each(&CPhysic::PlaceBody);
    }
    TagCollisionLinks();
    for (int i : meshBodies) {
      CPhysicObject* b = objects[i];
      if (!b->resting) b->PlaceMesh();
    }
    // Integration of the free bodies; jointed bodies are moved by their
    // groups' solver, and without one they keep their place.
    if (!pooled)
      each(&CPhysic::IntegrateBody);
    else if (!fused)
      pool->Run(PHYSIC_JOB_STATE, &CPhysic::PooledIntegrate);
    ParticlesIterate();
    JointPhase(pooled);

    if (staticCount >= 0) {
      if (!pooled)
        for (int i = 0; i < n; ++i)
          if (objects[i]) objects[i]->wake = 0;
      ctx.enveloppe = ctx.smallf2;
      if (pooled)
        pool->Run(PHYSIC_JOB_STATE, &CPhysic::PooledState);
      else
        pass(&CPhysic::ProcessBodyStateUpdate, false);
      ctx.enveloppe = 0;
      if (!pooled)
        for (int i = 0; i < n; ++i) {
          CPhysicObject* b = objects[i];
          if (b && b->wake == 1) {
            b->resting = 0;
            b->restCount = staticCount + 1;
          }
        }
    }

    // Collision pass, in one go on this thread in heightOrder when there is a
    // single worker; otherwise in two halves on the pool. A swept test may
    // move a body in its second half, which the bodies after it in heightOrder
    // read: such bodies and every body that has one among its candidates run
    // their second halves after the others, in heightOrder here.
    const bool serial = !pooled || workers == 1;
    bool meshes_respond = false;
    for (int m = 0; m < nMeshes; ++m) meshes_respond = meshes_respond || (meshes[m].Object && meshes[m].Response > 0);
    // The reset writes only its body's forces, rest and copy of its
    // velocity, which the first half's pair tests do not read of others;
    // the springs and the swept bodies' list read them in between.
    const bool resetJoins = !serial && nbBaseJoints <= 0 && !meshes_respond;
    if (resetJoins)
      ;  // with the first half
    else if (pooled)
      pool->Run(PHYSIC_JOB_STATE, &CPhysic::PooledReset);
    else
      each(&CPhysic::ResetBodyForces);
    JointSpringForces();

    sweptLate.clear();
    if (!serial) {
      for (int i = 0; i < n && meshes_respond; ++i) {
        const CPhysicObject* b = objects[i];
        if (!InPass(i) || b->resting || !b->collidesStatic) continue;
        if (!(PhysicLength(b->velocity) * timeInterval > b->radius)) continue;
        if (sweptLate.empty()) sweptLate.assign(static_cast<size_t>(n), 0);
        sweptLate[static_cast<size_t>(i)] = 1;
        for (const Candidate& c : candidates[static_cast<size_t>(i)]) sweptLate[static_cast<size_t>(c.body)] = 1;
        // The fluid forces read every fluid body's place.
        if (b->fluid)
          for (int j = 0; j < n; ++j)
            if (objects[j] && objects[j]->fluid) sweptLate[static_cast<size_t>(j)] = 1;
      }
    }
    collideInHalves = !serial;
    if (serial) {
      pass(&CPhysic::ProcessBodyCollisions, true);
    } else {
      pool->Run(PHYSIC_JOB_COLLISIONS, resetJoins ? &CPhysic::PooledResetFirstHalf : &CPhysic::PooledFirstHalf);
      pool->Run(PHYSIC_JOB_COLLISIONS, &CPhysic::PooledSecondHalf);
      if (!sweptLate.empty()) {
        // Each late body on its own list's slot, so that its events join the
        // list's as the pooled ones do.
        const std::vector<int>& entries = pool->Entries(PHYSIC_JOB_COLLISIONS);
        collisionSlot.assign(static_cast<size_t>(n), 0);
        for (int l = 0; l < pool->Lists(); ++l)
          for (size_t e = pool->Begin(PHYSIC_JOB_COLLISIONS, l); e < pool->Begin(PHYSIC_JOB_COLLISIONS, l + 1); ++e)
            collisionSlot[static_cast<size_t>(entries[e])] = l;
        for (const HeightEntry& e : heightOrder)
          if (sweptLate[static_cast<size_t>(e.index)] && InPass(e.index))
            CollideSecondHalf(e.index, collisionSlot[static_cast<size_t>(e.index)]);
        sweptLate.clear();
      }
    }
    // Events in the order of the bodies, whichever slot recorded them.
    {
      // Each list holds the events of its bodies, body after body: they are
      // taken body by body in heightOrder.
      const int lists = serial ? 1 : pool->Lists();
      size_t recorded = 0;
      for (int s = 0; s < lists; ++s) recorded += slotEvents[s].size();
      if (recorded > 0) eventRuns.assign(static_cast<size_t>(n), EventRun{0, 0, 0});
      for (int s = 0; s < lists; ++s) {
        const SlotEventList& list = slotEvents[s];
        for (size_t k = 0; k < list.size();) {
          size_t end = k + 1;
          while (end < list.size() && list[end].body == list[k].body) ++end;
          const int body = list[k].body;
          if (body >= 0 && body < n) eventRuns[static_cast<size_t>(body)] = EventRun{s, static_cast<int>(k), static_cast<int>(end - k)};
          k = end;
        }
      }
      for (const HeightEntry& e : heightOrder) {
        if (recorded == 0) break;
        const EventRun& r = eventRuns[static_cast<size_t>(e.index)];
        for (int k = 0; k < r.count; ++k) events.Add(slotEvents[r.slot][static_cast<size_t>(r.first + k)]);
      }
      for (SlotEventList& list : slotEvents) list.clear();
    }

    // Each body answers its contacts again, with every answer of the round
    // before in the velocities, so that a stack's bodies stop together.
    // On the pool each round's answer and the next round's applying are one
    // pass (the answers read what the round before applied from the round
    // lines of its parity).
    for (int round = 1; round < PHYSIC_ANSWER_ROUNDS; ++round) {
      answerRound = round;
      if (pooled) {
        if (round == 1) {
          for (SlotFlag& f : answerBusy) f.value = 0;
          pool->Run(PHYSIC_JOB_STATE, &CPhysic::PooledApplyAnswer);
        }
        bool busy = false;
        for (const SlotFlag& f : answerBusy) busy = busy || f.value != 0;
        // No body would answer again, and the rounds left would add nothing
        // but zeros, as the time pass's answer does.
        if (!busy) break;
        for (SlotFlag& f : answerBusy) f.value = 0;
        pool->Run(PHYSIC_JOB_STATE,
                  round + 1 < PHYSIC_ANSWER_ROUNDS ? &CPhysic::PooledAgainApply : &CPhysic::PooledAnswerAgain);
      } else {
        pass(&CPhysic::ApplyAnswer, false);
        pass(&CPhysic::AnswerAgain, false);
      }
    }
    answerRound = 0;
    if (timeJoins && k + 1 < stepIterations)
      timeWaits = true;
    else if (pooled)
      pool->Run(PHYSIC_JOB_STATE, &CPhysic::PooledTime);
    else
      pass(&CPhysic::ProcessBodyTime, false);
  }

  if (pooled) {
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - iterationsStart).count();
    double& cost = listCost[spatial];
    cost = cost > 0 ? 0.75 * cost + 0.25 * took : took;
  }
  ParticlesEndStep();
  for (int m = 0; m < nMeshes; ++m) {
    CCollisionMesh& mesh = meshes[m];
    mesh.OldCoo = mesh.Coo;
    mesh.OldRot = mesh.Rot;
    if (!mesh.Object) continue;
    mesh.Object->Moved = 0;
    // The object ends where the script put it, not at the last iteration's pose.
    if (!mesh.Fixed) {
      mesh.Object->Coo = mesh.Coo;
      mesh.Object->Rot = mesh.Rot;
    }
  }
  for (SlotEventList& list : slotEvents) {
    for (const CPhysicEvent& e : list) events.Add(e);
    list.clear();
  }
}
