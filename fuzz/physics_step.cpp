// Fuzzes the physics step. The input holds a 16-byte head (body and plane
// counts, iterations, flags, the interval and gravity; spare byte 0 counts
// joint records) and then up to 16 44-byte bodies (kind, flags, mass, three
// sizes, position and velocity), read as far as the input goes, followed by
// up to 64 24-byte joint records (kind, two body indices, flags, stiffness,
// bend limit and a world point). Bodies of every kind go into an environment
// with up to 4 planes and a 64-face collision mesh, joined into groups of
// every joint kind, which then takes 10 steps with the worker pool off and
// again with 4 workers. With finite inputs up to 1e4 (masses and sizes 0 or
// at least 1e-4, stiffness up to 1) both runs must end finite and equal.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "physics/physic.h"

namespace {

struct StepFuzzHead {
  uint8_t bodies, planes, iterations, flags;
  float interval, gravity;
  uint8_t spare[4];
};
static_assert(sizeof(StepFuzzHead) == 16, "head layout");

struct StepFuzzBody {
  uint8_t kind, flags, spare[2];
  float mass, a, b, c;
  float p[3], v[3];
};
static_assert(sizeof(StepFuzzBody) == 44, "body layout");

// One joint: kind 1 to 7 (from kind % 7 + 1), bodies a and b (modulo the
// body count), flags: 1 starts a group, 2 relaxes it, 4 lets it run on the
// pool, 8 sets the bend limit, 16 appends on the chain's last record (so a
// chain may outgrow a group's slots). The anchors put the world point on
// both bodies.
struct StepFuzzJoint {
  uint8_t kind, a, b, flags;
  float stiffness, limit;
  float point[3];
};
static_assert(sizeof(StepFuzzJoint) == 24, "joint layout");

constexpr int kStepFuzzBodies = 16;
constexpr int kStepFuzzJoints = 64;
constexpr int kStepFuzzSteps = 10;

bool StepFuzzTame(float v) { return std::isfinite(v) && std::fabs(v) <= 1e4f; }
// Masses and sizes must also be 0 or at least 1e-4: a smaller mass has an
// inverse that any force overflows.
bool StepFuzzTameSize(float v) { return StepFuzzTame(v) && (v == 0 || std::fabs(v) >= 1e-4f); }

// A closed box of 12 faces with half sizes h, centred on the origin.
CObject3D* StepFuzzBox(float hx, float hy, float hz) {
  CObject3D* o = new CObject3D;
  o->Init(8, 12);
  for (int i = 0; i < 8; ++i)
    o->Vertices[i].Stok.Init(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
  static const int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (int f = 0; f < 12; ++f) o->Faces[f].Init(kFaces[f][0], kFaces[f][1], kFaces[f][2]);
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

// A floor of 64 faces, an 8 x 4 grid of quads at height y.
CObject3D* StepFuzzFloor(float y) {
  CObject3D* o = new CObject3D;
  o->Init(9 * 5, 64);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 9; ++i) o->Vertices[j * 9 + i].Stok.Init(-20 + 5.0f * i, y, -10 + 5.0f * j);
  int f = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 8; ++i) {
      const int a = j * 9 + i, b = a + 1, c = a + 9, d = c + 1;
      o->Faces[f++].Init(a, b, c);
      o->Faces[f++].Init(b, d, c);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

struct StepFuzzWorld {
  std::unique_ptr<CPhysic> env{new CPhysic};
  std::vector<std::unique_ptr<CPhysicObject>> bodies;
  std::vector<CObject3D*> objects;  // owned meshes
  bool tame = true;

  ~StepFuzzWorld() {
    env->Free();
    for (auto& b : bodies) b->Release();
    for (CObject3D* o : objects) {
      o->Free();
      delete o;
    }
  }

  void AddBody(const StepFuzzBody& r) {
    auto b = std::make_unique<CPhysicObject>();
    const float sa = std::fabs(r.a), sb = std::fabs(r.b), sc = std::fabs(r.c);
    const float* sizes[] = {&r.mass, &r.a, &r.b, &r.c};
    for (const float* v : sizes) tame = tame && StepFuzzTameSize(*v);
    const float* places[] = {&r.p[0], &r.p[1], &r.p[2], &r.v[0], &r.v[1], &r.v[2]};
    for (const float* v : places) tame = tame && StepFuzzTame(*v);
    b->position.Init(r.p[0], r.p[1], r.p[2]);
    b->velocity.Init(r.v[0], r.v[1], r.v[2]);
    b->radius = sa;
    switch (r.kind % 7) {
      case PHYSIC_CUBE:
        b->IsACube();
        b->InitCube_x(sa, CVector{1, 0, 0});
        b->InitCube_y(sb, CVector{0, 1, 0});
        b->InitCube_z(sc, CVector{0, 0, 1});
        b->radius = std::sqrt(sa * sa + sb * sb + sc * sc);
        break;
      case PHYSIC_SPHERE:
        b->IsASphere();
        break;
      case PHYSIC_POB:
        b->IsAPob();
        b->pob = new CPOB{};
        b->pob->InitCube(2 * sa, 2 * sb, 2 * sc);
        b->radius = std::sqrt(sa * sa + sb * sb + sc * sc);
        break;
      case PHYSIC_SPHERE_TREE: {
        b->IsASphereTree();
        CSphereTree* t = b->sphereTree;
        t->nodes = static_cast<CSphereNode*>(calloc(3, sizeof(CSphereNode)));
        t->count = 3;
        const float r3 = sa * 0.5f;
        for (int k = 0; k < 2; ++k) t->nodes[k] = CSphereNode{{k ? r3 : -r3, 0, 0}, r3, {-1, -1, -1}, 0};
        t->nodes[2] = CSphereNode{{0, 0, 0}, sa, {0, 1, -1}, 1};
        t->levels = 1;
        b->pob = new CPOB{};
        b->pob->InitCube(2 * sa, 2 * sa, 2 * sa);
        break;
      }
      case PHYSIC_CYLINDER:
        b->IsACylinder();
        b->InitCylinder(sa, sb, CVector{0, 0, 1});
        break;
      case PHYSIC_MESH: {
        CObject3D* m = StepFuzzBox(sa, sb, sc);
        objects.push_back(m);
        if (r.flags & 16)
          b->IsAFullMesh();
        else
          b->IsAMesh();
        b->mesh = m;
        b->pob = new CPOB{};
        b->pob->InitCube(2 * sa, 2 * sb, 2 * sc);
        b->radius = std::sqrt(sa * sa + sb * sb + sc * sc);
        m->CalculateSphereFaceOnCoef1();
        b->partition = m->CreateSpherePartition(2);
        break;
      }
      default:
        break;
    }
    b->SetMass(r.mass);
    b->restitution = 0.5f;
    b->friction = 0.3f;
    b->resting = r.flags & 1;
    b->fluid = (r.flags >> 1) & 1;
    b->noCollide = (r.flags >> 2) & 1;
    b->collidesStatic = (r.flags >> 3) & 1;
    b->restCount = 10;
    env->NewObject(b.get());
    bodies.push_back(std::move(b));
  }
};

// Joint groups over the bodies, as the records ask; refused joints are
// passed over.
void StepFuzzJoints(StepFuzzWorld& w, const StepFuzzJoint* rows, int n) {
  const int bodies = static_cast<int>(w.bodies.size());
  if (bodies == 0) return;
  CPhysic& env = *w.env;
  CPhysicJoint* head = nullptr;
  for (int i = 0; i < n; ++i) {
    const StepFuzzJoint& r = rows[i];
    if (!std::isfinite(r.stiffness) || std::fabs(r.stiffness) > 1) w.tame = false;
    for (float v : {r.limit, r.point[0], r.point[1], r.point[2]}) w.tame = w.tame && StepFuzzTame(v);
    CPhysicObject* a = w.bodies[r.a % bodies].get();
    CPhysicObject* b = w.bodies[r.b % bodies].get();
    const CVector p = {r.point[0], r.point[1], r.point[2]};
    const CVector a1 = p - a->position, a2 = p - b->position;
    const CVector axis = {r.limit, 1, r.stiffness};
    const int kind = r.kind % 7 + 1;
    CPhysicJoint* on = head && (r.flags & 16) ? head->Last() : head;
    CPhysicJoint* j = nullptr;
    if (!on || (r.flags & 1)) {
      switch (kind) {
        case JOINT_MOBIL: j = env.AddBaseJoint(a, b, a1, a2); break;
        case JOINT_FIXED: j = env.AddBaseJointFixed(p, a, a1); break;
        case JOINT_PIVOT: j = env.AddBaseJointPivot(a, b, a1, a2, axis, axis); break;
        case JOINT_BALL: j = env.AddBaseJointBall(a, b, a1, a2); break;
        case JOINT_SPRING: j = env.AddBaseJointSpring(a, b, a1, a2, r.stiffness); break;
        case JOINT_FIXED_PIVOT: j = env.AddBasePivotFixed(p, a, a1, axis); break;
        default: j = env.AddBaseSpringFixed(p, a, a1, r.stiffness); break;
      }
      if (j) head = j;
    } else {
      switch (kind) {
        case JOINT_MOBIL: j = on->AddJoint(a, b, a1, a2); break;
        case JOINT_FIXED: j = on->Fixe(p, a, a1); break;
        case JOINT_PIVOT: j = on->AddJointPivot(a, b, a1, a2, axis, axis); break;
        case JOINT_BALL: j = on->AddJointBall(a, b, a1, a2); break;
        case JOINT_SPRING: j = on->AddJointSpring(a, b, a1, a2, r.stiffness); break;
        case JOINT_FIXED_PIVOT: j = on->FixePivot(p, a, a1, axis); break;
        default: j = on->FixeSpring(p, a, a1, r.stiffness); break;
      }
    }
    if (!j || !head) continue;
    if (r.flags & 2) head->relax = 1;
    if (r.flags & 4) head->multithread = 1;
    if (r.flags & 8) j->limitAngle = r.limit;
  }
}

// Positions, orientations and velocities of every body, as bytes.
std::vector<float> StepFuzzState(const StepFuzzWorld& w) {
  std::vector<float> s;
  for (const auto& b : w.bodies) {
    const float v[] = {b->position.x,     b->position.y,     b->position.z,    b->orientation.s,
                       b->orientation.x,  b->orientation.y,  b->orientation.z, b->velocity.x,
                       b->velocity.y,     b->velocity.z,     b->angularVelocity.x, b->angularVelocity.y,
                       b->angularVelocity.z, static_cast<float>(b->resting)};
    s.insert(s.end(), v, v + sizeof v / sizeof *v);
  }
  return s;
}

std::vector<float> StepFuzzRun(const StepFuzzHead& h, const StepFuzzBody* rows, int n, const StepFuzzJoint* joints,
                               int nj, int workers, bool* tame) {
  StepFuzzWorld w;
  CPhysic& env = *w.env;
  env.SetIterations(h.iterations % 21);
  env.SetTimeInterval(h.interval);
  env.SetGravity(h.gravity);
  env.setStaticDeterminationMethod(1);
  if (h.flags & 1) env.enableEvents();
  *tame = StepFuzzTame(h.interval) && StepFuzzTame(h.gravity);
  static const float kPlanes[4][4] = {{0, -1, 0, 10}, {1, 0, 0, 20}, {-1, 0, 0, 20}, {0, 0, 1, 20}};
  for (int p = 0; p < h.planes % 5; ++p)
    env.AddPlan(kPlanes[p][0], kPlanes[p][1], kPlanes[p][2], kPlanes[p][3], p == 3 && (h.flags & 2) ? -0.3f : 0.3f, 0.3f);
  if (h.flags & 4) {
    CObject3D* floor = StepFuzzFloor(8);
    w.objects.push_back(floor);
    env.AddMesh(floor, h.flags & 8 ? -0.5f : 0.3f, 0.3f, 1);
  }
  for (int i = 0; i < n; ++i) w.AddBody(rows[i]);
  StepFuzzJoints(w, joints, nj);
  *tame = *tame && w.tame;
  env.Init();
  PhysicMultithreadToggle = workers > 0 ? 1 : 0;
  env.nThreads = workers > 0 ? workers : -1;
  for (int s = 0; s < kStepFuzzSteps; ++s) env.CalculateScene();
  return StepFuzzState(w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StepFuzzHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  data += sizeof h;
  size -= sizeof h;
  StepFuzzBody rows[kStepFuzzBodies];
  int n = h.bodies % (kStepFuzzBodies + 1);
  if (static_cast<size_t>(n) > size / sizeof(StepFuzzBody)) n = static_cast<int>(size / sizeof(StepFuzzBody));
  memcpy(rows, data, static_cast<size_t>(n) * sizeof(StepFuzzBody));
  data += static_cast<size_t>(n) * sizeof(StepFuzzBody);
  size -= static_cast<size_t>(n) * sizeof(StepFuzzBody);
  StepFuzzJoint joints[kStepFuzzJoints];
  int nj = h.spare[0] % (kStepFuzzJoints + 1);
  if (static_cast<size_t>(nj) > size / sizeof(StepFuzzJoint)) nj = static_cast<int>(size / sizeof(StepFuzzJoint));
  memcpy(joints, data, static_cast<size_t>(nj) * sizeof(StepFuzzJoint));
  const int toggle = PhysicMultithreadToggle;
  bool tame = false;
  const std::vector<float> off = StepFuzzRun(h, rows, n, joints, nj, 0, &tame);
  const std::vector<float> pooled = StepFuzzRun(h, rows, n, joints, nj, 4, &tame);
  PhysicMultithreadToggle = toggle;
  if (tame) {
    for (size_t i = 0; i < off.size(); ++i)
      if (!std::isfinite(off[i])) {
        fprintf(stderr, "state %zu of the pool-off run is not finite\n", i);
        __builtin_trap();
      }
    for (size_t i = 0; i < off.size() && i < pooled.size(); ++i)
      if (memcmp(&off[i], &pooled[i], sizeof(float)) != 0) {
        fprintf(stderr, "state %zu differs with workers: %.9g against %.9g\n", i, off[i], pooled[i]);
        __builtin_trap();
      }
    if (off.size() != pooled.size()) __builtin_trap();
  }
  return 0;
}
