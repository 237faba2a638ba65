// Ray-scene intersection of the ray tracer: the nearest surface a segment A-B
// meets, and whether a segment is blocked at all, over the world objects, the
// added objects, vegetation (leaves alpha-tested) and, for shadows, clones.
// Each worker keeps its results in its own slot of every mesh object
// (CObject3D::RayTable: 32 slots of 8 words) and its own scratch storage, so
// up to 32 workers query one prepared scene at once without a lock.
#pragma once

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "publish/raytrace/prepare.h"

class CObject3D;
class QEL;

constexpr int kRayWorkers = 32;
constexpr int kRayClones = 1024;       // clone entries that cast shadows
constexpr int kAlphaLeaves = 150;      // a leaves texel counts above this alpha
constexpr float kRayFar = 10000000.0f;  // starting nearest parameter

// One worker's result in one object: face, hit point, parameter, face normal.
struct RaySlot {
  int face;
  CVector point;
  float t;
  CVector normal;
};
static_assert(sizeof(RaySlot) == 8 * sizeof(int), "a result slot is 8 words");

RaySlot GetRaySlot(const CObject3D* o, int worker);
void SetRaySlot(CObject3D* o, int worker, const RaySlot& s);

// The nearest hit: kind 0 world object or vegetation, 1 added object; part the
// vegetation mesh (-1 otherwise); object the world, added or vegetal index.
struct RayHit {
  int kind = -1, part = -1, object = -1, face = -1;
  CVector point{0, 0, 0};
  CVector normal{0, 0, 0};  // the hit face's world normal
  float t = kRayFar;
};

// Off, every face of every object is tested: no sphere or root-box pre-test and
// no facing rule (what they save, for the benchmarks). On by default; changed
// only while no frame is being traced.
extern bool RayPreTests;

// Line test of the sphere pre-test: true when the infinite line through A and B
// comes within r of c.
bool RaySphere(const CVector& A, const CVector& B, const CVector& c, float r);

// Bone palettes of the shadow-casting clones posed by bone keys, built on the
// calling thread before tracing; workers only read them.
void PrepareClonePalettes(QEL* scene);

class RayCast {
 public:
  explicit RayCast(int worker = 0) : worker_(worker) {}
  int Worker() const { return worker_; }
  void SetWorker(int w) { worker_ = w < 0 ? 0 : w >= kRayWorkers ? kRayWorkers - 1 : w; }

  // Nearest surface on A-B; at visibility level 0 objects with ray flag 0 are
  // skipped.
  bool Nearest(const QEL* scene, const CVector& A, const CVector& B, RayHit* hit, int level);
  // True when A-B is blocked; kind, object and part name the shaded surface,
  // whose own hits are ignored.
  bool Blocked(const QEL* scene, const CVector& A, const CVector& B, int kind, int object, int part);
  // Texel alpha of texture nt at world point p on face f of o (placed at
  // offset), 0 when it cannot tell.
  int TexelAlpha(const QEL* scene, const CObject3D* o, int f, int nt, const CVector& p,
                 const CVector& offset) const;

 private:
  int worker_;
  PosedMesh posed_;
};
