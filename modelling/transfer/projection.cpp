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
#include "modelling/transfer/sampling.h"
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

CVector2 MapOf(CObject3D* src, const Hit& h) {
  CVector p = h.point;
  return FaceMapCoord(src, h.face, p);
}

}  // namespace remap_detail

// Faces by place: a uniform grid of bins over the faces' boxes, each box
// widened well beyond rounding so that a face a probe can hit is never left
// out; and, per cell of the face grid, its faces with their order in the cell.
struct RemapBins {
  CVector lo, step;
  int nx = 1, ny = 1, nz = 1;
  std::vector<int> start, faces;  // bin b holds faces[start[b] .. start[b + 1])
  std::vector<CVector> faceLo, faceHi;
  std::vector<int> wild;  // faces with a non-finite corner: candidates of every probe
  // Cell c: members[first[c] .. first[c + 1]) as (face, order), by face; a
  // cell that lists every face in face order has whole[c] set instead.
  std::vector<int> first;
  std::vector<std::pair<int, int>> members;
  std::vector<unsigned char> whole;
};

namespace remap_detail {

int BinCoord(float v, float lo, float step, int n) {
  const float q = (v - lo) / step;
  if (!(q >= 0.0f)) return 0;
  return q >= (float)(n - 1) ? n - 1 : (int)q;
}

// The order of face f in cell c, or -1 when the cell does not list it.
int OrderInCell(const RemapBins& b, int c, int f) {
  if (b.whole[c]) return f;
  auto lo = b.members.begin() + b.first[c], hi = b.members.begin() + b.first[c + 1];
  auto it = std::lower_bound(lo, hi, std::make_pair(f, -1));
  return it != hi && it->first == f ? it->second : -1;
}

// Whether the segment a + t d (t in 0..1, a little beyond) crosses the box.
bool SegmentMeetsBox(const CVector& a, const CVector& d, const CVector& lo, const CVector& hi, float* range = nullptr) {
  float t0 = -1e-3f, t1 = 1.0f + 1e-3f;
  const float p[3] = {a.x, a.y, a.z}, q[3] = {d.x, d.y, d.z}, l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int k = 0; k < 3; ++k) {
    if (!(fabsf(q[k]) >= 1e-30f)) {
      if (p[k] < l[k] || p[k] > h[k]) return false;
      continue;
    }
    float ta = (l[k] - p[k]) / q[k], tb = (h[k] - p[k]) / q[k];
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) t0 = ta;
    if (tb < t1) t1 = tb;
    if (t0 > t1) return false;
  }
  if (range) range[0] = t0, range[1] = t1;
  return true;
}

// The faces of cell c that the probe a-b may meet, in the cell's order.
void BinCandidates(const RemapBins& b, int c, const CVector& a, const CVector& e, std::vector<int>& stamp,
                   int& query, std::vector<std::pair<int, int>>& out) {
  out.clear();
  const CVector lo{std::min(a.x, e.x), std::min(a.y, e.y), std::min(a.z, e.z)};
  const CVector hi{std::max(a.x, e.x), std::max(a.y, e.y), std::max(a.z, e.z)};
  if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return;  // NaN probe: no hit
  const CVector d = e - a;
  ++query;
  auto take = [&](int f) {
    if (stamp[f] == query) return;
    stamp[f] = query;
    const CVector &fl = b.faceLo[f], &fh = b.faceHi[f];
    if (fl.x > hi.x || fh.x < lo.x || fl.y > hi.y || fh.y < lo.y || fl.z > hi.z || fh.z < lo.z) return;
    if (!SegmentMeetsBox(a, d, fl, fh)) return;
    const int order = OrderInCell(b, c, f);
    if (order >= 0) out.push_back({order, f});
  };
  for (int f : b.wild) take(f);
  // The part of the segment within the bins, cut into pieces about a bin
  // long: the bins of the pieces' boxes cover the segment.
  const CVector top{b.lo.x + b.step.x * b.nx, b.lo.y + b.step.y * b.ny, b.lo.z + b.step.z * b.nz};
  float t[2];
  if (SegmentMeetsBox(a, d, b.lo, top, t)) {
    const float step = std::min(b.step.x, std::min(b.step.y, b.step.z));
    const float span = (t[1] - t[0]) * d.Norme();
    const int pieces = span / step < 255.0f ? 1 + (int)(span / step) : 256;
    for (int p = 0; p < pieces; ++p) {
      const float ta = t[0] + (t[1] - t[0]) * (float)p / (float)pieces;
      const float tb = t[0] + (t[1] - t[0]) * (float)(p + 1) / (float)pieces;
      const CVector u = a + d * ta, v = a + d * tb;
      const int x0 = BinCoord(std::min(u.x, v.x), b.lo.x, b.step.x, b.nx);
      const int x1 = BinCoord(std::max(u.x, v.x), b.lo.x, b.step.x, b.nx);
      const int y0 = BinCoord(std::min(u.y, v.y), b.lo.y, b.step.y, b.ny);
      const int y1 = BinCoord(std::max(u.y, v.y), b.lo.y, b.step.y, b.ny);
      const int z0 = BinCoord(std::min(u.z, v.z), b.lo.z, b.step.z, b.nz);
      const int z1 = BinCoord(std::max(u.z, v.z), b.lo.z, b.step.z, b.nz);
      for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const int k = x + b.nx * (y + b.ny * z);
            for (int j = b.start[k]; j < b.start[k + 1]; ++j) take(b.faces[j]);
          }
    }
  }
  std::sort(out.begin(), out.end());
}

// The probe of a target vertex: P - h N to P + h N.
void Probe(const CVertex& v, float h, CVector& a, CVector& b) {
  a = v.Stok - v.Norm * h;
  b = v.Stok + v.Norm * h;
}

// Every face of cell c that the probe a-b meets, in the cell's order: through
// the bins when the job has them, else over the whole cell list.
struct ProbeScratch {
  std::vector<int> stamp;
  int query = 0;
  std::vector<std::pair<int, int>> candidates;
};

void HitsOfCell(const RemapJob* job, int c, CVector& a, CVector& b, ProbeScratch& scratch, std::vector<Hit>& out) {
  CObject3D* src = job->Source;
  out.clear();
  if (job->Bins) {
    BinCandidates(*job->Bins, c, a, b, scratch.stamp, scratch.query, scratch.candidates);
    for (const auto& k : scratch.candidates)
      if (src->IntersectFace(a, b, &src->Faces[k.second])) out.push_back(Hit{k.second, src->HitPoint});
    return;
  }
  for (const CElement<int>* e = job->Grid->CellList(c).First; e; e = e->next)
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
    const CList<int>& cell = job->Grid->CellList(job->Grid->CellIndex(f.Center));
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
    const CList<int>& cell = job->Grid->CellList(job->Grid->CellIndex(f.Center));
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
    // The three corners in one pass over the region's vertices.
    const int corner[3] = {f.v0, f.v1, f.v2};
    const CVector p[3] = {dst->Vertices[corner[0]].Stok, dst->Vertices[corner[1]].Stok,
                          dst->Vertices[corner[2]].Stok};
    float d0[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    const CVertex* pick[3] = {nullptr, nullptr, nullptr};
    for (int s : region) {
      const CFace& g = src->Faces[s];
      const int c[3] = {g.v0, g.v1, g.v2};
      for (int j = 0; j < 3; ++j) {
        const CVertex* v = &src->Vertices[c[j]];
        for (int k = 0; k < 3; ++k) {
          const float d = Distance2(v->Stok, p[k]);
          if (d < d0[k]) d0[k] = d, pick[k] = v;
        }
      }
    }
    // No vertex within reach: the corner keeps its pair.
    for (int k = 0; k < 3; ++k)
      if (pick[k]) CornerMap(f, k) = pick[k]->Map;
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
  return s;
}

// A worker's probe state, kept over the pieces of its share. The hits of a
// vertex's probe depend only on the vertex and the cell: the last list of each
// vertex is kept (its cell, then its hits in kept) for the next face that
// probes it in the same cell.
struct ProbeState {
  ProbeScratch scratch;
  std::vector<Hit> hits0, hits1, hits2;
  std::vector<CVector2> uv1, uv2;  // the mappings near a hit of corner 0
  std::vector<float> d01, d02;      // and their squared distances to it
  std::vector<int> lastCell, lastAt;
  std::vector<Hit> kept;
  explicit ProbeState(const RemapJob* job) {
    if (job->Bins) scratch.stamp.assign(job->Source->nFaces, 0);
    lastCell.assign(job->Target->nVertices > 0 ? job->Target->nVertices : 0, -1);
    lastAt.resize(lastCell.size());
  }
};

// Phase 1 over the job's range.
void ProbeFaces(RemapJob* job, ProbeState& st);

// The source's neighbours, its face tags cleared after.
void Neighbours(CObject3D* source) {
  source->SetF012Near();
  for (int i = 0; i < source->nFaces; ++i) source->Faces[i].tag = 0;
}

// A job without its source copy makes it first (from the prepared source,
// which every worker only reads), then runs.
// The target faces left to take, a piece at a time, by the workers of one run:
// every face's answer depends only on the face, so any worker may take it.
struct Share {
  std::atomic<int> next{0};
  int end = 0;
  int piece = 1;
};

// The worker takes pieces of the share until none is left, each through the
// phases in turn. With release, it deletes its copy once done, so that the
// copies are freed side by side.
void CopyAndRun(RemapJob* job, CObject3D* original, Share* share, bool release) {
  if (!job->Source) job->Source = original->Duplicate2();
  if (job->Source) {
    ProbeState st(job);
    for (;;) {
      const int first = share->next.fetch_add(share->piece, std::memory_order_relaxed);
      if (first >= share->end) break;
      job->First = first;
      job->End = std::min(share->end, first + share->piece);
      ProbeFaces(job, st);
      if (job->Mode == 0) RejectionPass(job);
      else NearestVertexPass(job);
    }
    if (release) {
      DeleteObject(job->Source);
      job->Source = nullptr;
    }
  }
  job->Done.store(1, std::memory_order_release);
}

// Runs every job on its own thread and waits for all of them. A thread that
// cannot be started leaves its job to the calling thread.
void RunJobs(RemapJob* jobs, int count, CObject3D* original, bool release = false) {
  std::thread threads[kMaxWorkers];
  // The faces of every job's range, in pieces of about a sixteenth of a share.
  Share share;
  share.next.store(count > 0 ? jobs[0].First : 0, std::memory_order_relaxed);
  share.end = count > 0 ? jobs[count - 1].End : 0;
  share.piece = std::max(16, std::min(512, (share.end - share.next.load()) / (16 * std::max(count, 1))));
  for (int i = 0; i < count; ++i) {
    jobs[i].Done.store(0, std::memory_order_relaxed);
    try {
      threads[i] = std::thread(CopyAndRun, &jobs[i], original, &share, release);
    } catch (const std::system_error&) {
      CopyAndRun(&jobs[i], original, &share, release);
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
  RemapBins* bins = nullptr;

  bool Make(int n, CObject3D* source, CObject3D* target, const Setup& s, float margin) {
    grid = new Grid3D;
    grid->Affect(source);
    bins = MakeRemapBins(source, grid);
    count = n;
    for (int i = 0; i < n; ++i) {
      RemapJob& j = jobs[i];
      j.Radius = s.radius;
      j.CellDiagonal = s.diagonal;
      // Made by the worker itself: the copy takes the prepared source whole
      // (centres, neighbours, Calc, tags). A source that is also the target
      // is copied before any worker writes to it.
      j.Source = source == target ? source->Duplicate2() : nullptr;
      j.Target = target;
      j.Grid = grid;
      j.Bins = bins;
      j.Margin = margin;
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
    for (int i = 0; i < count; ++i)
      if (jobs[i].Source) DeleteObject(jobs[i].Source);
    FreeRemapBins(bins);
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

RemapBins* MakeRemapBins(CObject3D* source, const Grid3D* grid) {
  if (!source || source->nFaces <= 0 || !grid) return nullptr;
  const int n = source->nFaces;
  RemapBins* b = new RemapBins;
  b->faceLo.resize(n);
  b->faceHi.resize(n);
  CVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < n; ++i) {
    const CFace& f = source->Faces[i];
    const CVector* c[3] = {&source->Vertices[f.v0].Calc, &source->Vertices[f.v1].Calc, &source->Vertices[f.v2].Calc};
    CVector l = *c[0], h = *c[0];
    for (int k = 1; k < 3; ++k) {
      l.x = std::min(l.x, c[k]->x), l.y = std::min(l.y, c[k]->y), l.z = std::min(l.z, c[k]->z);
      h.x = std::max(h.x, c[k]->x), h.y = std::max(h.y, c[k]->y), h.z = std::max(h.z, c[k]->z);
    }
    // Far wider than the rounding of the segment test.
    const float size = std::max(h.x - l.x, std::max(h.y - l.y, h.z - l.z));
    const float mag = std::max(std::max(fabsf(l.x), fabsf(h.x)), std::max(std::max(fabsf(l.y), fabsf(h.y)),
                                                                            std::max(fabsf(l.z), fabsf(h.z))));
    const float w = 0.25f * size + 1e-5f * mag + 1e-30f;
    l -= CVector{w, w, w};
    h += CVector{w, w, w};
    if (!(l.x <= h.x && l.y <= h.y && l.z <= h.z)) {
      // A face with a non-finite corner: a candidate of every probe.
      l = CVector{-1e30f, -1e30f, -1e30f}, h = CVector{1e30f, 1e30f, 1e30f};
      b->wild.push_back(i);
      b->faceLo[i] = l, b->faceHi[i] = h;
      continue;
    } else {
      lo.x = std::min(lo.x, l.x), lo.y = std::min(lo.y, l.y), lo.z = std::min(lo.z, l.z);
      hi.x = std::max(hi.x, h.x), hi.y = std::max(hi.y, h.y), hi.z = std::max(hi.z, h.z);
    }
    b->faceLo[i] = l, b->faceHi[i] = h;
  }
  if (!(lo.x <= hi.x)) lo = hi = CVector{0, 0, 0};
  const CVector e{std::max(hi.x - lo.x, 1e-20f), std::max(hi.y - lo.y, 1e-20f), std::max(hi.z - lo.z, 1e-20f)};
  const float big = std::max(e.x, std::max(e.y, e.z));
  const float side = std::max(cbrtf(e.x * e.y * e.z / (float)n), big / 256.0f);
  auto count = [side](float x) { return std::min(256, std::max(1, (int)(x / side))); };
  b->nx = count(e.x), b->ny = count(e.y), b->nz = count(e.z);
  b->lo = lo;
  b->step = CVector{e.x / b->nx, e.y / b->ny, e.z / b->nz};
  const int bins = b->nx * b->ny * b->nz;
  b->start.assign(bins + 1, 0);
  auto span = [b](int f, int* r) {
    const CVector &l = b->faceLo[f], &h = b->faceHi[f];
    r[0] = BinCoord(l.x, b->lo.x, b->step.x, b->nx), r[1] = BinCoord(h.x, b->lo.x, b->step.x, b->nx);
    r[2] = BinCoord(l.y, b->lo.y, b->step.y, b->ny), r[3] = BinCoord(h.y, b->lo.y, b->step.y, b->ny);
    r[4] = BinCoord(l.z, b->lo.z, b->step.z, b->nz), r[5] = BinCoord(h.z, b->lo.z, b->step.z, b->nz);
  };
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      for (int k = 0; k < bins; ++k) b->start[k + 1] += b->start[k];
      b->faces.resize(b->start[bins]);
    }
    std::vector<int> fill(pass == 1 ? b->start.begin() : b->start.end(), b->start.end());
    for (int f = 0; f < n; ++f) {
      if (!(b->faceLo[f].x > -1e30f)) continue;
      int r[6];
      span(f, r);
      for (int z = r[4]; z <= r[5]; ++z)
        for (int y = r[2]; y <= r[3]; ++y)
          for (int x = r[0]; x <= r[1]; ++x) {
            const int k = x + b->nx * (y + b->ny * z);
            if (pass == 0) ++b->start[k + 1];
            else b->faces[fill[k]++] = f;
          }
    }
  }
  b->first.assign(GRID3D_CELLS + 1, 0);
  b->whole.assign(GRID3D_CELLS, 0);
  for (int c = 0; c < GRID3D_CELLS; ++c) {
    const CList<int>& cell = grid->CellList(c);
    bool identity = cell.Count() == n;
    int order = 0;
    for (const CElement<int>* e = cell.First; e && identity; e = e->next, ++order) identity = e->data == order;
    b->first[c] = (int)b->members.size();
    if (identity) {
      b->whole[c] = 1;
      continue;
    }
    order = 0;
    for (const CElement<int>* e = cell.First; e; e = e->next, ++order)
      if (e->data >= 0 && e->data < n) b->members.push_back({e->data, order});
    std::sort(b->members.begin() + b->first[c], b->members.end());
  }
  b->first[GRID3D_CELLS] = (int)b->members.size();
  return b;
}

void FreeRemapBins(RemapBins* bins) { delete bins; }

void RemapProbePhase(RemapJob* job) {
  ProbeState st(job);
  ProbeFaces(job, st);
}

void remap_detail::ProbeFaces(RemapJob* job, ProbeState& st) {
  CObject3D* src = job->Source;
  CObject3D* dst = job->Target;
  const float h = 0.2f * job->Radius;
  std::vector<Hit>&hits0 = st.hits0, &hits1 = st.hits1, &hits2 = st.hits2;
  std::vector<CVector2>& uv1 = st.uv1;
  auto hitsOf = [&](int v, int cell, std::vector<Hit>& out) {
    if (st.lastCell[v] == cell) {
      const int at = st.lastAt[v];
      out.assign(st.kept.begin() + at + 1, st.kept.begin() + at + 1 + st.kept[at].face);
      return;
    }
    CVector a, b;
    Probe(dst->Vertices[v], h, a, b);
    HitsOfCell(job, cell, a, b, st.scratch, out);
    st.lastCell[v] = cell;
    st.lastAt[v] = (int)st.kept.size();
    st.kept.push_back(Hit{(int)out.size(), CVector{0, 0, 0}});  // the count
    st.kept.insert(st.kept.end(), out.begin(), out.end());
  };
  for (int i = job->First; i < job->End; ++i) {
    CFace& f = dst->Faces[i];
    if (f.tag3 != 0 || f.v0 < 0 || f.v0 >= dst->nVertices) continue;
    const int cell = job->Grid->CellIndex(dst->Vertices[f.v0].Stok);
    hitsOf(f.v0, cell, hits0);
    if (hits0.empty()) continue;
    // The probes of corners 1 and 2 meet the same faces whatever the hit of
    // corner 0: their hit lists are made once.
    hitsOf(f.v1, cell, hits1);
    hitsOf(f.v2, cell, hits2);
    // A hit of corner 0 pairs its corners' mappings without reading what an
    // earlier hit wrote, and every pairing that finds a pair writes: the last
    // hit that finds one gives the mapping, so the hits are tried from the last.
    for (size_t h = hits0.size(); h-- > 0;) {
      const Hit& m = hits0[h];
      const CVector2 uv0 = MapOf(src, m);
      // The corners' mappings once, and only those near uv0: a pair with
      // either far is passed over.
      uv1.clear(), st.d01.clear(), st.uv2.clear(), st.d02.clear();
      for (const Hit& x1 : hits1) {
        const CVector2 uv = MapOf(src, Hit{m.face, x1.point});
        const float d = Length2(uv, uv0);
        if (d < 0.05f) uv1.push_back(uv), st.d01.push_back(d);
      }
      if (uv1.empty()) continue;
      for (const Hit& x2 : hits2) {
        const CVector2 uv = MapOf(src, Hit{m.face, x2.point});
        const float d = Length2(uv, uv0);
        if (d < 0.05f) st.uv2.push_back(uv), st.d02.push_back(d);
      }
      bool found = false;
      for (size_t j = 0; j < uv1.size() && !found; ++j)
        for (size_t k = 0; k < st.uv2.size() && !found; ++k) found = Length2(st.uv2[k], uv1[j]) < 0.05f;
      if (!found) continue;
      // The first pair found is taken (all three nearer than best); then
      // those with a nearer distance than the one best keeps.
      float best = 10000.0f;
      for (size_t j = 0; j < uv1.size(); ++j) {
        for (size_t k = 0; k < st.uv2.size(); ++k) {
          const CVector2 uv2 = st.uv2[k];
          const float d01 = st.d01[j], d02 = st.d02[k], d12 = Length2(uv2, uv1[j]);
          if (!(d12 < 0.05f)) continue;
          if (!(d01 < best || d02 < best || d12 < best)) continue;
          f.mp0 = uv0, f.mp1 = uv1[j], f.mp2 = uv2;
          f.tag3 = 1;
          if (d01 < d02 && d01 < d12) best = d01;
          else if (d02 < d01 && d02 < d12) best = d02;
          else if (d12 < d01 && d12 < d02) best = d12;
        }
      }
      break;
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
    // Steps in 64 bits: per + 1 overflows for a count near the top of an int.
    const long long step = (long long)per + 1;
    for (int i = 0; i < T; ++i) {
      first[i] = (int)std::min<long long>(n, i * step);
      end[i] = i == T - 1 ? n : (int)std::min<long long>(n, first[i] + step);
    }
    return T;
  }
  const long long per = n / T + 1LL;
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
    // Below 0 (a negative side or radius) counts as 0, raised to 1 below.
    const int c = q < (float)resolution ? (q > 0.0f ? (int)q : 0) : resolution;
    return c;
  };
  auto scaled = [](float side, int n, float ref) {
    const float q = side * (float)n / ref;
    return q < 1e9f ? (q > 0.0f ? (int)q : 0) : 1000000000;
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
  const int cores = Cores();
  int first[kMaxWorkers], end[kMaxWorkers];
  const int n = RemapRanges(target->nFaces, cores, false, first, end);
  const float saved = RAYON_MINIMAL_COLLIDE_REMODEL;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.15f * s.radius;
  bool ran = false;
  std::thread freeing;
  {
    Workers w;
    auto build = [&] {
      PrecalcDistFaces(target);
      for (int i = 0; i < target->nFaces; ++i) target->Faces[i].tag3 = 0;
      ran = w.Make(n, source, target, s, RAYON_MINIMAL_COLLIDE_REMODEL);
    };
    // The target's centres, the grid and the bins read only the source's
    // positions, centres and corners: they are made on a thread of their own
    // while this one makes the neighbours. A source that is also the target
    // has its centres rewritten, so it goes in turn.
    std::thread side;
    if (source != target) {
      try {
        side = std::thread(build);
      } catch (const std::system_error&) {
      }
    }
    Neighbours(source);
    if (side.joinable()) side.join();
    else build();
    if (ran) {
      w.SetRanges(target->nFaces, cores, false);
      for (int i = 0; i < n; ++i) w.jobs[i].Mode = REMAP_CLOSE_TO_CLOSE;
      RunJobs(w.jobs, n, source, true);
      // The grid and the bins are freed beside the vertex mapping.
      try {
        freeing = std::thread([grid = w.grid, bins = w.bins] {
          FreeRemapBins(bins);
          delete grid;
        });
        w.grid = nullptr, w.bins = nullptr;
      } catch (const std::system_error&) {
      }
    }
  }
  RAYON_MINIMAL_COLLIDE_REMODEL = saved;
  if (ran) target->SetMappingVerticesFromFaces();
  if (freeing.joinable()) freeing.join();
  return ran;
}

CObject3D* ProjectMappingFromSplit(CObject3D* target, CObject3D* source, int resolution) {
  if (!Usable(target) || !Usable(source) || source->nFaces <= 0) return nullptr;
  CObject3D* w = target->Duplicate2();
  if (!w) return nullptr;
  const Setup s = Prepare(w, source, resolution);
  Neighbours(source);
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
      RunJobs(jobs.jobs, n, source);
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
        RunJobs(jobs.jobs, n, source);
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
