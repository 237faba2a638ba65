// Radius-completion vertex selection: opposite-facing neighbours within a
// radius, in the same cell of an 8 x 8 x 8 grid and within a window of the
// order along the longest axis.
#include "modelling/select/radius.h"

#include <math.h>    // Required for: fabsf(), sqrtf(), nextafterf(), isfinite()
#include <stdint.h>  // Required for: uint32_t
#include <unistd.h>  // Required for: sysconf(), usleep()

#include <exception>
#include <thread>
#include <vector>

#include "mesh/booleans/workers.h"  // Required for: WorkerPoolStartLimit
#include "mesh/object/object3d.h"

namespace {

int OnlineProcessors() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}

// The cell codes, positions and normals of the running search in compact
// copies (the vertex tags hold the same codes), read by every worker; nobody
// writes them while they run.
std::vector<int> svcCodes;
std::vector<CVector> svcPositions, svcNormals;
// The box of each block of 32 vertices in index order: a block whose box
// lies a radius away along one axis holds no vertex within the radius.
struct BlockBox {
  CVector low, high;
};
std::vector<BlockBox> svcBlocks;

// A coordinate's cell index: 0 .. 8 for points within the object's sphere.
int CellIndex(float v, float s) {
  const float q = v * s + 4.0f;
  if (!(q > -1.0f)) return -1;
  return q < 9.0f ? (int)q : 9;
}

}  // namespace

unsigned char SVCCalcFull = 0;
int SVCCalcROW = 0;
int threadSVC_nb = 0;
int (*SVCProcessorCount)() = OnlineProcessors;

std::thread threadSVC[SVC_MAX_THREADS];
SVCJob SVCTH[SVC_MAX_THREADS];

void SVC_Thread(void* arg) {
  SVCJob* job = static_cast<SVCJob*>(arg);
  CVertex* V = job->obj->Vertices;
  const int n = (int)svcCodes.size(), row = SVCCalcROW;
  const bool full = SVCCalcFull != 0;
  const int* codes = svcCodes.data();
  const CVector* P = svcPositions.data();
  const CVector* N = svcNormals.data();
  const float r2 = job->r2;
  // At least the radius in float: a gap of reach squares to r2 or more.
  float reach = sqrtf(r2);
  while (reach * reach < r2) reach = nextafterf(reach, INFINITY);
  const BlockBox* boxes = svcBlocks.data();
  for (int i = job->first; i < job->end; ++i) {
    const int code = codes[i];
    const CVector p = P[i], nrm = N[i];
    const int lo = i - row < 0 ? 0 : i - row;
    const int hi = n - i < row ? n : i + row;
    bool opposite = false, perpendicular = false, found = false;
    // The window in blocks of 32: the codes compared at once, then the
    // matches in index order.
    for (int b = lo, m; b < hi && !found; b += m) {
      const int block = b >> 5;
      m = ((block + 1) << 5) - b;
      if (m > hi - b) m = hi - b;
      const BlockBox& box = boxes[block];
      if (box.low.x - p.x >= reach || p.x - box.high.x >= reach || box.low.y - p.y >= reach ||
          p.y - box.high.y >= reach || box.low.z - p.z >= reach || p.z - box.high.z >= reach)
        continue;
      uint32_t same = 0;
      for (int k = 0; k < m; ++k) same |= (uint32_t)(codes[b + k] == code) << k;
      while (same) {
        const int j = b + __builtin_ctz(same);
        same &= same - 1;
        if (j == i) continue;
        const CVector& q = P[j];
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        if (!(dx * dx + dy * dy + dz * dz < r2)) continue;
        const CVector& o = N[j];
        const float dot = nrm.x * o.x + nrm.y * o.y + nrm.z * o.z;
        if (dot < -0.9f) opposite = true;
        if (full && fabsf(dot) < 0.1f) perpendicular = true;
        if (opposite && (!full || perpendicular)) {
          found = true;
          break;
        }
      }
    }
    V[i].tag2 = opposite ? 1 : 0;
    V[i].flags = perpendicular ? 1 : 0;
  }
  job->done.store(1, std::memory_order_release);
}

void SelectVerticesFromRadiusCLoseAndCompletion(CObject3D* obj, float radius) {
  if (!obj || !obj->Vertices || obj->nVertices <= 0) return;
  obj->Radius = obj->CalculateRadius();
  const long long fullest = obj->ReorderY();
  const int nv = obj->nVertices;
  SVCCalcROW = 2 * fullest > nv ? nv : (int)(2 * fullest);
  obj->Modified = 1;

  // Cells over the sphere holding the object; an object at the origin is one cell.
  CVertex* V = obj->Vertices;
  float m = 0.0f;
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    const float d = p.x * p.x + p.y * p.y + p.z * p.z;
    if (d > m && isfinite(d)) m = d;
  }
  const float s = m > 0.0f ? 4.0f / sqrtf(m) : 0.0f;
  svcCodes.resize(nv);
  svcPositions.resize(nv);
  svcNormals.resize(nv);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = svcPositions[i] = V[i].Stok;
    svcNormals[i] = V[i].Norm;
    const int ix = CellIndex(p.x, s), iy = CellIndex(p.y, s), iz = CellIndex(p.z, s);
    // A position off the grid (not finite) meets no other.
    const int code = ix < 0 || iy < 0 || iz < 0 ? -1 - i : ix + 8 * iy + 64 * iz;
    V[i].tag = svcCodes[i] = code;
  }
  // Block boxes for skipping parts of the window out of reach.
  svcBlocks.assign((nv + 31) / 32, BlockBox{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}});
  for (int i = 0; i < nv; ++i) {
    const CVector& p = V[i].Stok;
    BlockBox& b = svcBlocks[i >> 5];
    if (p.x < b.low.x) b.low.x = p.x;
    if (p.y < b.low.y) b.low.y = p.y;
    if (p.z < b.low.z) b.low.z = p.z;
    if (p.x > b.high.x) b.high.x = p.x;
    if (p.y > b.high.y) b.high.y = p.y;
    if (p.z > b.high.z) b.high.z = p.z;
  }

  const float r2 = radius * radius;
  threadSVC_nb = 0;
  if (nv <= SVC_THREAD_FROM) {
    SVCJob job;
    job.obj = obj;
    job.first = 0;
    job.end = nv;
    job.r2 = r2;
    SVC_Thread(&job);
  } else {
    int n = SVCProcessorCount ? SVCProcessorCount() : 1;
    if (n < 1) n = 1;
    if (n > SVC_MAX_THREADS) n = SVC_MAX_THREADS;
    threadSVC_nb = n;
    const int h = nv / n;
    const int limit = WorkerPoolStartLimit.load();
    bool started[SVC_MAX_THREADS] = {};
    for (int k = 0; k < n; ++k) {
      SVCJob& job = SVCTH[k];
      job.obj = obj;
      job.first = k * h;
      job.end = k == n - 1 ? nv : (k + 1) * h;
      job.r2 = r2;
      job.done.store(0, std::memory_order_relaxed);
      if (limit < 0 || k < limit) {
        try {
          threadSVC[k] = std::thread(SVC_Thread, &job);
          started[k] = true;
        } catch (const std::exception&) {
        }
      }
      // A worker that cannot start leaves its job to this thread.
      if (!started[k]) SVC_Thread(&job);
    }
    for (;;) {
      bool all = true;
      for (int k = 0; k < n && all; ++k) all = SVCTH[k].done.load(std::memory_order_acquire) != 0;
      if (all) break;
      usleep(1000);
    }
    for (int k = 0; k < n; ++k)
      if (started[k]) threadSVC[k].join();
  }

  if (SVCCalcFull)
    for (int i = 0; i < nv; ++i)
      if (!V[i].flags) V[i].tag2 = 0;
}
