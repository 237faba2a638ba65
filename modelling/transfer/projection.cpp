// Mapping projection between objects: probes along the target normals, the
// rejection pass, the nearest-vertex fallback, and the worker split.
#include "modelling/transfer/projection.h"

#include <math.h>    // Required for: sqrtf()
#include <sched.h>   // Required for: sched_yield()
#include <unistd.h>  // Required for: sysconf()

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "modelling/deform/vertical.h"  // Required for: RAYON_MINIMAL_COLLIDE_REMODEL
#include "modelling/mapping/precalc.h"
#include "modelling/transfer/grid3d.h"
#include "mesh/object/object3d.h"

namespace remap_detail {

int OnlineProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}

const int kMaxWorkers = 32;

// One probe hit of phase 1: the source face and the point.
struct Hit {
  int face;
  CVector point;
};

// The probe of a target vertex: P - h N to P + h N.
void Probe(const CVertex& v, float h, CVector& a, CVector& b) {
  a = v.Stok - v.Norm * h;
  b = v.Stok + v.Norm * h;
}

// Every face of the cell that the probe a-b meets, in list order.
void HitsOfCell(CObject3D* src, const CList<int>& cell, CVector& a, CVector& b, std::vector<Hit>& out) {
  out.clear();
  for (const CElement<int>* e = cell.First; e; e = e->next)
    if (src->IntersectFace(a, b, &src->Faces[e->data])) out.push_back(Hit{e->data, src->HitPoint});
}

float Length2(const CVector2& a, const CVector2& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return sqrtf(dx * dx + dy * dy);
}

float Distance2(const CVector& a, const CVector& b) { return (a - b).Norme2(); }

// After the distance fill from seed: the faces tagged 1 (the region) in face
// order, and every tag it wrote back to 0. The region is connected through
// the neighbours and the faces tagged -1 border it, so a walk from the seed
// meets them all.
void TakeRegion(CObject3D* src, int seed, std::vector<int>& region, std::vector<int>& stack) {
  region.clear();
  stack.assign(1, seed);
  while (!stack.empty()) {
    const int f = stack.back();
    stack.pop_back();
    CFace& face = src->Faces[f];
    if (face.tag == -1) face.tag = 0;
    if (face.tag != 1) continue;
    face.tag = 2;
    region.push_back(f);
    const int n[3] = {face.f01, face.f12, face.f20};
    for (int k = 0; k < 3; ++k)
      if (n[k] >= 0 && n[k] < src->nFaces) stack.push_back(n[k]);
  }
  for (int f : region) src->Faces[f].tag = 0;
  std::sort(region.begin(), region.end());
}

CVector2& CornerMap(CFace& f, int k) { return k == 0 ? f.mp0 : k == 1 ? f.mp1 : f.mp2; }

// Phase 2: faces near no source face centre are given up.
void RejectionPass(RemapJob* job) {
  CObject3D* src = job->Source;
  CObject3D* dst = job->Target;
  const float limit = 0.05f * job->Radius;
  for (int i = job->First; i < job->End; ++i) {
    CFace& f = dst->Faces[i];
    if (f.tag3 != 0) continue;
    float best = 10000.0f;
    bool found = false;
    const CList<int>& cell = job->Grid->Cells[job->Grid->CellIndex(f.Center)];
    for (const CElement<int>* e = cell.First; e; e = e->next) {
      const float d = Distance2(src->Faces[e->data].Center, f.Center);
      if (d < limit && d < best) best = d, found = true;
    }
    if (!found) f.tag3 = 1;
  }
}

// Phase 3: each corner takes the pair of the nearest vertex of the source
// region around the nearest source face.
void NearestVertexPass(RemapJob* job) {
  CObject3D* src = job->Source;
  CObject3D* dst = job->Target;
  const float limit2 = (2.0f * job->CellDiagonal) * (2.0f * job->CellDiagonal);
  std::vector<int> region, stack;
  for (int i = job->First; i < job->End; ++i) {
    CFace& f = dst->Faces[i];
    if (f.tag3 != 0) continue;
    float best = 10000.0f;
    int nearest = -1;
    const CList<int>& cell = job->Grid->Cells[job->Grid->CellIndex(f.Center)];
    for (const CElement<int>* e = cell.First; e; e = e->next) {
      const float d = Distance2(src->Faces[e->data].Center, f.Center);
      if (d < best) best = d, nearest = e->data;
    }
    if (nearest < 0) continue;
    float limit = limit2;
    int seed = nearest;
    CVector centre = src->Faces[nearest].Center;
    TagCloseFaceDistance(0, *src, seed, centre, limit);
    TakeRegion(src, nearest, region, stack);
    const int corner[3] = {f.v0, f.v1, f.v2};
    for (int k = 0; k < 3; ++k) {
      const CVector& p = dst->Vertices[corner[k]].Stok;
      float d0 = 1000000.0f;
      const CVertex* pick = nullptr;
      for (int s : region) {
        const CFace& g = src->Faces[s];
        const int c[3] = {g.v0, g.v1, g.v2};
        for (int j = 0; j < 3; ++j) {
          const float d = Distance2(src->Vertices[c[j]].Stok, p);
          if (d < d0) d0 = d, pick = &src->Vertices[c[j]];
        }
      }
      // No vertex within reach: the corner keeps its pair.
      if (pick) CornerMap(f, k) = pick->Map;
    }
  }
}

// Copies the positions and normals into the working fields.
void WorkInOwnSpace(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].Calc = o->Vertices[i].Stok;
    o->Vertices[i].NormCalc = o->Vertices[i].Norm;
  }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].NormCalc = o->Faces[i].Norm;
}

bool Usable(CObject3D* o) { return o && o->nFaces >= 0 && (o->nFaces == 0 || AllFaceCornersValid(*o)); }

// The shared set-up of both forms on the source and the working target.
struct Setup {
  float radius = 0;
  float diagonal = 0;
};

Setup Prepare(CObject3D* target, CObject3D* source, int resolution) {
  Setup s;
  s.radius = source->CalculateRadius();
  PrecalcDistFaces(source);
  CVector lo, hi;
  Box(source, lo, hi);
  const float m = 0.2f * s.radius;
  const float dx = hi.x - lo.x + 2 * m, dy = hi.y - lo.y + 2 * m, dz = hi.z - lo.z + 2 * m;
  WorkInOwnSpace(source);
  WorkInOwnSpace(target);
  float sum = 0;
  for (int i = 0; i < source->nFaces; ++i) sum += source->Faces[i].coef;
  s.diagonal = RemapCellDiagonal(dx, dy, dz, sum / (float)source->nFaces, resolution);
  source->SetF012Near();
  for (int i = 0; i < source->nFaces; ++i) source->Faces[i].tag = 0;
  return s;
}

// Runs every job on its own thread and waits for all of them. A thread that
// cannot be started leaves its job to the calling thread.
void RunJobs(RemapJob* jobs, int count) {
  std::thread threads[kMaxWorkers];
  for (int i = 0; i < count; ++i) {
    jobs[i].Done.store(0, std::memory_order_relaxed);
    try {
      threads[i] = std::thread(ThreadRemap, &jobs[i]);
    } catch (const std::system_error&) {
      ThreadRemap(&jobs[i]);
    }
  }
  for (;;) {
    bool all = true;
    for (int i = 0; i < count; ++i)
      if (jobs[i].Done.load(std::memory_order_acquire) != 1) all = false;
    if (all) break;
    sched_yield();
  }
  for (int i = 0; i < count; ++i)
    if (threads[i].joinable()) threads[i].join();
}

// The jobs of one run: a source copy each, one shared grid.
struct Workers {
  RemapJob jobs[kMaxWorkers];
  int count = 0;
  Grid3D* grid = nullptr;

  bool Make(int n, CObject3D* source, CObject3D* target, const Setup& s, float margin) {
    grid = new Grid3D;
    grid->Affect(source);
    count = n;
    for (int i = 0; i < n; ++i) {
      RemapJob& j = jobs[i];
      j.Radius = s.radius;
      j.CellDiagonal = s.diagonal;
      j.Source = source->Duplicate2();
      j.Target = target;
      j.Grid = grid;
      j.Margin = margin;
      // The copy takes the prepared source whole: centres, neighbours, Calc, tags.
      if (!j.Source) return false;
    }
    return true;
  }
  void SetRanges(int faces, int cores, bool split) {
    int first[kMaxWorkers], end[kMaxWorkers];
    const int k = RemapRanges(faces, cores, split, first, end);
    for (int i = 0; i < count; ++i) {
      jobs[i].First = i < k ? first[i] : faces;
      jobs[i].End = i < k ? end[i] : faces;
    }
  }
  ~Workers() {
    for (int i = 0; i < count; ++i) DeleteObject(jobs[i].Source);
    delete grid;
  }
};

int Cores() {
  const int c = RemapProcessorCount ? RemapProcessorCount() : 1;
  return c < 1 ? 1 : c;
}

}  // namespace remap_detail

using namespace remap_detail;

int REMAP_CLOSE_TO_CLOSE = 1;
int (*RemapProcessorCount)() = OnlineProcessorCount;

CVector2 RemapMapCoord(CObject3D* obj, int nf, const CVector& p) {
  const CFace& f = obj->Faces[nf];
  const CVector &a = obj->Vertices[f.v0].Calc, &b = obj->Vertices[f.v1].Calc, &c = obj->Vertices[f.v2].Calc;
  const CVector2 &ma = obj->Vertices[f.v0].Map, &mb = obj->Vertices[f.v1].Map, &mc = obj->Vertices[f.v2].Map;
  // w solves p = w0 a + w1 b + w2 c (Cramer's rule), then w / (w0 + w1 + w2).
  const float det = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
  const float w0 = (p.x * (b.y * c.z - b.z * c.y) - p.y * (b.x * c.z - b.z * c.x) + p.z * (b.x * c.y - b.y * c.x)) / det;
  const float w1 = (a.x * (p.y * c.z - p.z * c.y) - a.y * (p.x * c.z - p.z * c.x) + a.z * (p.x * c.y - p.y * c.x)) / det;
  const float w2 = (a.x * (b.y * p.z - b.z * p.y) - a.y * (b.x * p.z - b.z * p.x) + a.z * (b.x * p.y - b.y * p.x)) / det;
  const float s = w0 + w1 + w2;
  const float u0 = w0 / s, u1 = w1 / s, u2 = w2 / s;
  return CVector2{u0 * ma.x + u1 * mb.x + u2 * mc.x, u0 * ma.y + u1 * mb.y + u2 * mc.y};
}

void RemapProbePhase(RemapJob* job) {
  CObject3D* src = job->Source;
  CObject3D* dst = job->Target;
  const float h = 0.2f * job->Radius;
  std::vector<Hit> hits0, hits1, hits2;
  std::vector<CVector2> uv1;
  for (int i = job->First; i < job->End; ++i) {
    CFace& f = dst->Faces[i];
    if (f.tag3 != 0 || f.v0 < 0 || f.v0 >= dst->nVertices) continue;
    const CList<int>& cell = job->Grid->Cells[job->Grid->CellIndex(dst->Vertices[f.v0].Stok)];
    CVector a, b;
    Probe(dst->Vertices[f.v0], h, a, b);
    HitsOfCell(src, cell, a, b, hits0);
    if (hits0.empty()) continue;
    // The probes of corners 1 and 2 meet the same faces whatever the hit of
    // corner 0: their hit lists are made once.
    Probe(dst->Vertices[f.v1], h, a, b);
    HitsOfCell(src, cell, a, b, hits1);
    Probe(dst->Vertices[f.v2], h, a, b);
    HitsOfCell(src, cell, a, b, hits2);
    uv1.resize(hits1.size());
    for (const Hit& m : hits0) {
      float best = 10000.0f;
      const CVector2 uv0 = RemapMapCoord(src, m.face, m.point);
      for (size_t j = 0; j < hits1.size(); ++j) uv1[j] = RemapMapCoord(src, m.face, hits1[j].point);
      for (size_t j = 0; j < hits1.size(); ++j) {
        for (const Hit& x2 : hits2) {
          const CVector2 uv2 = RemapMapCoord(src, m.face, x2.point);
          const float d01 = Length2(uv1[j], uv0), d02 = Length2(uv2, uv0), d12 = Length2(uv2, uv1[j]);
          if (!(d01 < 0.05f && d02 < 0.05f && d12 < 0.05f)) continue;
          if (!(d01 < best || d02 < best || d12 < best)) continue;
          f.mp0 = uv0, f.mp1 = uv1[j], f.mp2 = uv2;
          f.tag3 = 1;
          if (d01 < d02 && d01 < d12) best = d01;
          else if (d02 < d01 && d02 < d12) best = d02;
          else if (d12 < d01 && d12 < d02) best = d12;
        }
      }
    }
  }
}

void ThreadRemap(RemapJob* job) {
  RemapProbePhase(job);
  if (job->Mode == 0) RejectionPass(job);
  else NearestVertexPass(job);
  job->Done.store(1, std::memory_order_release);
}

int RemapRanges(int n, int cores, bool split, int* first, int* end) {
  if (n < 0) n = 0;
  const int T = std::min(std::max(cores, 1), kMaxWorkers);
  if (!split) {
    const int per = n / T;
    if (per < 31) {
      first[0] = 0, end[0] = n;
      return 1;
    }
    for (int i = 0; i < T; ++i) {
      first[i] = i * (per + 1);
      end[i] = i == T - 1 ? n : std::min(n, first[i] + per + 1);
    }
    return T;
  }
  const int per = n / T + 1;
  for (int i = 0; i < T; ++i) {
    const long s = (long)i * per;
    first[i] = s >= n ? n : (int)s;
    end[i] = i == T - 1 ? n : (int)std::min<long>(n, s + per);
    if (end[i] < first[i]) end[i] = first[i];
  }
  return T;
}

float RemapCellDiagonal(float dx, float dy, float dz, float a, int resolution) {
  auto count = [a, resolution](float side) {
    const float q = side / a;
    const int c = q < (float)resolution ? (int)q : resolution;
    return c;
  };
  auto scaled = [](float side, int n, float ref) {
    const float q = side * (float)n / ref;
    return q < 1e9f ? (int)q : 1000000000;
  };
  int nx, ny, nz;
  if (dx < dy && dx < dz) {
    const int n = count(dx);
    nx = n, ny = scaled(dy, n, dx), nz = scaled(dz, n, dx);
  } else if (dy < dx && dy < dz) {
    const int n = count(dy);
    nx = scaled(dx, n, dy), ny = n, nz = scaled(dz, n, dy);
  } else {
    const int n = count(dz);
    nx = scaled(dx, n, dz), ny = scaled(dy, n, dz), nz = n;
  }
  // A zero count would make the diagonal infinite.
  nx = std::max(nx, 1), ny = std::max(ny, 1), nz = std::max(nz, 1);
  const float cx = dx / (float)nx, cy = dy / (float)ny, cz = dz / (float)nz;
  return sqrtf(cx * cx + cy * cy + cz * cz);
}

bool ProjectMappingFrom(CObject3D* target, CObject3D* source, int resolution) {
  if (!Usable(target) || !Usable(source) || source->nFaces <= 0) return false;
  const Setup s = Prepare(target, source, resolution);
  PrecalcDistFaces(target);
  for (int i = 0; i < target->nFaces; ++i) target->Faces[i].tag3 = 0;
  const int cores = Cores();
  int first[kMaxWorkers], end[kMaxWorkers];
  const int n = RemapRanges(target->nFaces, cores, false, first, end);
  const float saved = RAYON_MINIMAL_COLLIDE_REMODEL;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.15f * s.radius;
  bool ran = false;
  {
    Workers w;
    if (w.Make(n, source, target, s, RAYON_MINIMAL_COLLIDE_REMODEL)) {
      w.SetRanges(target->nFaces, cores, false);
      for (int i = 0; i < n; ++i) w.jobs[i].Mode = REMAP_CLOSE_TO_CLOSE;
      RunJobs(w.jobs, n);
      ran = true;
    }
  }
  RAYON_MINIMAL_COLLIDE_REMODEL = saved;
  if (ran) target->SetMappingVerticesFromFaces();
  return ran;
}

CObject3D* ProjectMappingFromSplit(CObject3D* target, CObject3D* source, int resolution) {
  if (!Usable(target) || !Usable(source) || source->nFaces <= 0) return nullptr;
  CObject3D* w = target->Duplicate2();
  if (!w) return nullptr;
  const Setup s = Prepare(w, source, resolution);
  PrecalcDistFaces(w);
  for (int i = 0; i < w->nFaces; ++i) w->Faces[i].tag3 = 0;
  const int cores = Cores();
  const int n = std::min(cores, kMaxWorkers);
  const float saved = RAYON_MINIMAL_COLLIDE_REMODEL;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.15f * s.radius;
  CObject3D* result = nullptr;
  {
    Workers jobs;
    if (jobs.Make(n, source, w, s, RAYON_MINIMAL_COLLIDE_REMODEL)) {
      // First pass: the probes, then the rejection of the faces near no source.
      jobs.SetRanges(w->nFaces, cores, true);
      for (int i = 0; i < n; ++i) jobs.jobs[i].Mode = 0;
      RunJobs(jobs.jobs, n);
      for (int i = 0; i < w->nVertices; ++i) w->Vertices[i].tag = 0;
      // SplitEdges2 copies whole faces and marks the ones it cuts with coef -1.
      for (int i = 0; i < w->nFaces; ++i) {
        CFace& f = w->Faces[i];
        f.coef = 0;
        if (f.tag3 == 0) w->Vertices[f.v0].tag = w->Vertices[f.v1].tag = w->Vertices[f.v2].tag = 1;
      }
      CObject3D* w2 = w->SplitEdges2();
      if (w2) {
        for (int i = 0; i < w2->nFaces; ++i)
          if (w2->Faces[i].coef == -1.0f) w2->Faces[i].tag3 = 0;
        PrecalcDistFaces(w2);
        WorkInOwnSpace(w2);
        // Second pass: the probes, then the nearest-vertex fallback.
        for (int i = 0; i < n; ++i) jobs.jobs[i].Target = w2, jobs.jobs[i].Mode = 1;
        jobs.SetRanges(w2->nFaces, cores, true);
        RunJobs(jobs.jobs, n);
        result = w2;
      }
    }
  }
  RAYON_MINIMAL_COLLIDE_REMODEL = saved;
  if (!result) {
    DeleteObject(w);
    return nullptr;
  }
  DeleteObject(w);
  DeleteObject(target);
  result->SetMappingVerticesFromFaces();
  return result;
}
