#include "modelling/scene/remodelize.h"

#include <math.h>
#include <sched.h>   // Required for: sched_yield()
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: memcpy(), memset()

#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/hostwindows.h"      // Required for: POK_INFO()
#include "mesh/object/object3d.h"
#include "modelling/scene/slotsampling.h"  // Required for: FaceColorie()
#include "modelling/texture/upscale.h"    // Required for: textureupscale()
#include "mesh/volumes/volum.h"          // Required for: CVolum, VOLUM_K_ITERATIONS
#include "modelling/mapping/precalc.h"   // Required for: PrecalcDistFaces()
#include "modelling/scene/remodelshared.h"
#include "modelling/scene/texturebake.h"  // Required for: GenerateTextureFromVerticesColorRef()
#include "modelling/transfer/grid3d.h"   // Required for: Grid3D, RAYON_MINIMAL_COLLIDE_REMODEL
#include "modelling/transfer/projection.h"  // Required for: ThreadRemap(), REMAP_CLOSE_TO_CLOSE
#include "modelling/transfer/sampling.h"  // Required for: FaceMapCoord()
#include "modelling/weld/weld.h"         // Required for: ConvertLinear()
#include "render/textureslot.h"          // Required for: LoadTexturePTR()
#include "scene/qel.h"                   // Required for: Scene


namespace {

const int kResolution[4] = {50, 100, 150, 200};

struct VoxelHit {
  CVector p;
  CVector n;
  int face;
  int colour;
};

// The colour of a hit, and the painting of the z rays' pairs (ray i, j; cell t).
typedef std::function<int(int face, const CVector& p)> HitColour;
typedef std::function<void(int i, int j, int t, int colour)> PairPaint;

// Whether face f's centre lies within its radius + margin of c on axis u.
bool Reaches(const CFace* f, int u, float c) {
  const float reach = f->coef + RAYON_MINIMAL_COLLIDE_REMODEL;
  return fabsf((&f->Center.x)[u] - c) <= reach;
}

// The faces, in order, that reach a row of rays at c on axis u.
void RowFaces(const CObject3D* obj, int u, float c, std::vector<int>& row) {
  row.clear();
  for (int i = 0; i < obj->nFaces; ++i)
    if (Reaches(&obj->Faces[i], u, c)) row.push_back(i);
}

// The hits of the segment a-b (axis `axis`, cross axes u and w) through the
// faces of row (those reaching it on u) that reach it on w as well.
void RayHits(CObject3D* obj, CVector a, CVector b, int w, const std::vector<int>& row, std::vector<VoxelHit>& hits,
             const HitColour& colour) {
  hits.clear();
  const float aw = (&a.x)[w];
  for (size_t k = 0; k < row.size() && (int)hits.size() < VOXEL_RAY_HITS; ++k) {
    const int i = row[k];
    CFace* f = &obj->Faces[i];
    if (!Reaches(f, w, aw)) continue;
    if (!obj->IntersectFace(a, b, f)) continue;
    hits.push_back({obj->HitPoint, f->NormCalc, i, colour ? colour(i, obj->HitPoint) : 0});
  }
}

float Perimeter(const CObject3D* obj, const CFace* f) {
  const CVector& p0 = obj->Vertices[f->v0].Stok;
  const CVector& p1 = obj->Vertices[f->v1].Stok;
  const CVector& p2 = obj->Vertices[f->v2].Stok;
  return (p1 - p0).Norme() + (p2 - p1).Norme() + (p0 - p2).Norme();
}

// Sorted along the axis by exchange (equal coordinates keep their order), then
// runs of entering (negative) or leaving (positive) hits collapsed.
// Long lists (past 256 hits) are sorted stably instead: the same order but for
// coincident hits, in n log n.
void SortAndClean(std::vector<VoxelHit>& hits, int axis) {
  const int k = (int)hits.size();
  if (k > 256) {
    std::stable_sort(hits.begin(), hits.end(),
                     [axis](const VoxelHit& a, const VoxelHit& b) { return (&a.p.x)[axis] < (&b.p.x)[axis]; });
  } else {
    for (int i = 0; i < k; ++i)
      for (int j = i + 1; j < k; ++j)
        if ((&hits[j].p.x)[axis] < (&hits[i].p.x)[axis]) std::swap(hits[i], hits[j]);
  }
  // The walk: the last kept hit is the one at the walk's place.
  std::vector<VoxelHit> kept;
  kept.reserve(hits.size());
  for (const VoxelHit& h : hits) {
    const float d1 = (&h.n.x)[axis];
    const float d0 = kept.empty() ? 0.0f : (&kept.back().n.x)[axis];
    if (d0 < 0 && d1 < 0)
      kept.back() = h;  // the first of two entering hits goes
    else if (!(d0 > 0 && d1 > 0))
      kept.push_back(h);  // else the second of two leaving hits goes
  }
  hits.swap(kept);
}

int CellAlong(float t, float lo, float extent, int n) {
  const float q = (t - lo) * (float)n / extent;
  if (!(q > 0)) return 0;
  const int k = q >= (float)n ? n : (int)q;
  return k >= n ? n - 1 : k;
}

void OwnSpace(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].Calc = o->Vertices[i].Stok;
    o->Vertices[i].NormCalc = o->Vertices[i].Norm;
  }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].NormCalc = o->Faces[i].Norm;
}

// The voxel frame of a rebuild: the object's box widened by 0.2 of its radius,
// the lattice spacing and the voxel size.
struct Rebuild {
  int n = 0;
  float radius = 0;
  CVector lo, hi, extent;
  float cx = 0, cy = 0, cz = 0;
};

// The frame of obj at a level, obj brought into its own space with its face
// centres and radii; false when obj cannot be rebuilt.
bool Frame(CObject3D* obj, int level, Rebuild& r) {
  if (!obj || level < 0 || level > 3 || obj->nFaces <= 0 || !obj->Vertices || !AllFaceCornersValid(*obj))
    return false;
  r.n = kResolution[level];
  r.radius = obj->CalculateRadius();
  Box(obj, r.lo, r.hi);
  const float m = 0.2f * r.radius;
  r.lo = r.lo - CVector{m, m, m};
  r.hi = r.hi + CVector{m, m, m};
  r.extent = r.hi - r.lo;
  for (int a = 0; a < 3; ++a)
    if (!(std::isfinite((&r.extent.x)[a]) && (&r.extent.x)[a] > 0 && (&r.lo.x)[a] > -1e30f)) return false;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.01f * r.radius;
  obj->SetFaces();
  OwnSpace(obj);
  PrecalcDistFaces(obj);
  const float k = 1.0f / (float)(r.n - 1);
  r.cx = r.extent.x * k, r.cy = r.extent.y * k, r.cz = r.extent.z * k;
  return true;
}

// The iso-surface at 15.1 of the density, welded (voxel units); null for none.
CObject3D* IsoSurface(const unsigned char* density, int n, float mapTolerance) {
  CVolum volume;
  VOLUM_K_ITERATIONS = 32;
  volume.SetVolum(density, n);
  volume.SetEquipotentielle(15.1f, 0.0001f);
  volume.CellSize = 2.0f;
  volume.Init();
  volume.Calculate();
  VOLUM_K_ITERATIONS = 3;
  CObject3D* mesh = volume.mesh.nFaces > 0 ? ConvertLinear(&volume.mesh, SMALLF, mapTolerance, 1) : nullptr;
  volume.Free();
  return mesh;
}

// The surface from voxel units into object space, its marks cleared, its faces
// on slot, its normals made.
void Place(CObject3D* M, const Rebuild& r, short slot) {
  const float n = (float)r.n, sx = r.extent.x / n, sy = r.extent.y / n, sz = r.extent.z / n;
  for (int i = 0; i < M->nVertices; ++i) {
    CVertex& v = M->Vertices[i];
    v.Stok.Init(v.Stok.x * sx + r.lo.x, v.Stok.y * sy + r.lo.y, v.Stok.z * sz + r.lo.z);
    v.tag = v.tag2 = 0;
  }
  ResetFaces(M, slot);
  for (int i = 0; i < M->nFaces; ++i) M->Faces[i].nT2 = 0, M->Faces[i].tag3 = 0;
  M->CalculateNormals(-1);
  M->Modified = 1;
}

// Steps shared by both rebuilds: the voxels, the vote, the smoothing and the
// surface in object space. Null when nothing can be built.
CObject3D* RebuildSurface(CObject3D* obj, int level, Rebuild& r) {
  if (!Frame(obj, level, r)) return nullptr;
  const int n = r.n;
  const short slot = obj->Faces[0].nT;
  const size_t cells = (size_t)n * n * n;
  std::vector<unsigned char> g1(cells, 0), g2(cells, 0), g3(cells, 0);
  const int flag = CalculateMergedVoxel(obj, n, g1.data(), g2.data(), g3.data(), r.lo, r.cx, r.cy, r.cz, r.hi);
  VoxelVote(g1.data(), g2.data(), g3.data(), n);
  std::vector<unsigned char>().swap(g3);
  VoxelSmooth(g1.data(), g2.data(), n);
  std::vector<unsigned char>().swap(g1);
  CObject3D* result = IsoSurface(g2.data(), n, SMALLF2);
  if (!result) return nullptr;
  if ((obj->Status == 0) == (flag == 0)) result->InverseOrientation();
  Place(result, r, slot);
  return result;
}

// Runs one worker a job and waits for every one of them.
void RunRemap(std::vector<RemapJob>& jobs) {
  std::vector<std::thread> threads(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].Done.store(0, std::memory_order_relaxed);
    try {
      threads[i] = std::thread(ThreadRemap, &jobs[i]);
    } catch (const std::system_error&) {
      ThreadRemap(&jobs[i]);
    }
  }
  for (;;) {
    bool all = true;
    for (const RemapJob& j : jobs)
      if (j.Done.load(std::memory_order_acquire) != 1) all = false;
    if (all) break;
    sched_yield();
  }
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
}

void SetRanges(std::vector<RemapJob>& jobs, int faces) {
  int first[32], end[32];
  RemapRanges(faces, (int)jobs.size(), true, first, end);
  for (size_t i = 0; i < jobs.size(); ++i) jobs[i].First = first[i], jobs[i].End = end[i];
}

// The source's texture mapped onto the rebuilt surface: probes, then the
// faces left unsettled cut and probed again. Returns the surface that stays.
CObject3D* RemapTexture(CObject3D* obj, CObject3D* result, const Rebuild& r) {
  obj->SetF012Near();
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  for (int g = 1, i = 0; i < obj->nFaces; ++i) {
    if (obj->Faces[i].tag != 0) continue;
    obj->TagCloseToCloseFaces2(i, i, g);
    obj->Faces[i].tag = g++;
  }
  for (int i = 0; i < result->nFaces; ++i) result->Faces[i].tag3 = 0;
  OwnSpace(result);
  const int cores = RemapProcessorCount ? RemapProcessorCount() : 1;
  const int T = std::min(std::max(cores, 1), 32);
  REMAP_CLOSE_TO_CLOSE = 0;
  const float saved = RAYON_MINIMAL_COLLIDE_REMODEL;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.15f * r.radius;
  std::vector<RemapJob> jobs((size_t)T);
  std::vector<Grid3D*> grids((size_t)T, nullptr);
  for (int t = 0; t < T; ++t) {
    RemapJob& j = jobs[(size_t)t];
    j.Radius = r.radius;
    j.CellDiagonal = sqrtf(r.cx * r.cx + r.cy * r.cy + r.cz * r.cz);
    j.Source = obj->Duplicate2();
    j.Target = result;
    grids[(size_t)t] = new Grid3D;
    grids[(size_t)t]->Affect(j.Source);
    j.Grid = grids[(size_t)t];
    j.Margin = RAYON_MINIMAL_COLLIDE_REMODEL;
    j.Mode = REMAP_CLOSE_TO_CLOSE;
  }
  SetRanges(jobs, result->nFaces);
  RunRemap(jobs);
  for (int i = 0; i < result->nVertices; ++i) result->Vertices[i].tag = 0;
  for (int i = 0; i < result->nFaces; ++i) {
    CFace& f = result->Faces[i];
    f.coef = 0;
    if (f.tag3 == 0) result->Vertices[f.v0].tag = result->Vertices[f.v1].tag = result->Vertices[f.v2].tag = 1;
  }
  CObject3D* result2 = result->SplitEdges2();
  if (result2) {
    DeleteObject(result);
    result = result2;
    // The cut faces (coef -1) are mapped again.
    for (int i = 0; i < result->nFaces; ++i)
      if (result->Faces[i].coef == -1.0f) result->Faces[i].tag3 = 0;
    PrecalcDistFaces(result);
    OwnSpace(result);
    REMAP_CLOSE_TO_CLOSE = 1;
    for (RemapJob& j : jobs) j.Target = result, j.Mode = REMAP_CLOSE_TO_CLOSE;
    SetRanges(jobs, result->nFaces);
    RunRemap(jobs);
  }
  for (int t = 0; t < T; ++t) {
    DeleteObject(jobs[(size_t)t].Source);
    delete grids[(size_t)t];
  }
  result->SetMappingVerticesFromFaces();
  REMAP_CLOSE_TO_CLOSE = 1;
  RAYON_MINIMAL_COLLIDE_REMODEL = saved;
  return result;
}

}  // namespace

CObject3D* OnCopy(CObject3D* obj, const std::function<CObject3D*(CObject3D*)>& f) {
  if (!obj || obj->nFaces <= 0 || !obj->Vertices || !AllFaceCornersValid(*obj)) return nullptr;
  CObject3D* work = obj->Duplicate2();
  if (!work) return nullptr;
  TakeIdentity(work, obj);
  CObject3D* result = f(work);
  DeleteObject(work);
  return result;
}

void ResetFaces(CObject3D* o, short slot) {
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.nT = slot;
    f.tag = 0, f.tag2 = 0, f.ref = 0;
  }
}

void TakeIdentity(CObject3D* result, const CObject3D* source) {
  memcpy(result->Name, source->Name, sizeof result->Name);
  result->Name[sizeof result->Name - 1] = 0;
  CopyObjectValues(result, source);
}

namespace {

// How a cast runs: every axis, or the z rays alone (grid g1); lone hits given
// their way out; the faces' normals taken as they are or turned.
struct CastWay {
  bool zOnly = false;
  bool lone = true;
  float sign = 1;
};

int Cast(CObject3D* obj, int n, unsigned char* g1, unsigned char* g2, unsigned char* g3, CVector lo, float cx, float cy,
         float cz, CVector hi, const HitColour& colour, const PairPaint& paint, const CastWay& way = CastWay()) {
  if (!obj || n < 2 || !g1 || (!way.zOnly && (!g2 || !g3))) return 0;
  const CVector extent = hi - lo;
  const float c[3] = {cx, cy, cz};
  const size_t N = (size_t)n;
  int flag = 0;
  std::vector<VoxelHit> hits;
  hits.reserve(64);
  std::vector<int> row;
  // Pass axis, its outer and inner cross axes, and the grid it writes.
  const struct {
    int axis, outer, inner;
    unsigned char* grid;
  } passes[3] = {{2, 0, 1, g1}, {0, 2, 1, g2}, {1, 2, 0, g3}};
  for (const auto& pass : passes) {
    const int a = pass.axis;
    if (way.zOnly && a != 2) continue;
    for (int i = 0; i < n; ++i) {
      // A row of rays shares its outer coordinate: the faces that reach it, once.
      const float outer = (&lo.x)[pass.outer] + (float)i * c[pass.outer];
      RowFaces(obj, pass.outer, outer, row);
      for (int j = 0; j < n; ++j) {
        CVector s = lo, e = hi;
        (&s.x)[pass.outer] = (&e.x)[pass.outer] = outer;
        (&s.x)[pass.inner] = (&e.x)[pass.inner] = (&lo.x)[pass.inner] + (float)j * c[pass.inner];
        RayHits(obj, s, e, pass.inner, row, hits, a == 2 ? colour : HitColour());
        if (way.sign != 1)
          for (VoxelHit& h : hits) h.n = h.n * way.sign;
        if (way.lone && hits.size() == 1) {
          // A lone sheet: the way out one face perimeter behind it.
          const VoxelHit h = hits[0];
          const float p = Perimeter(obj, &obj->Faces[h.face]);
          hits.push_back({h.p - h.n * p, h.n * -1.0f, h.face, h.colour});
        }
        SortAndClean(hits, a);
        for (size_t k = 0; k + 1 < hits.size(); k += 2) {
          const int t0 = CellAlong((&hits[k].p.x)[a], (&lo.x)[a], (&extent.x)[a], n);
          const int t1 = CellAlong((&hits[k + 1].p.x)[a], (&lo.x)[a], (&extent.x)[a], n);
          if (a == 2 && hits[k].n.z < 0) flag = 1;
          if (a == 2 && paint) paint(i, j, t0, hits[k].colour), paint(i, j, t1, hits[k + 1].colour);
          for (int t = t0; t < t1; ++t) {
            size_t cell[3];
            cell[pass.outer] = (size_t)i, cell[pass.inner] = (size_t)j, cell[a] = (size_t)t;
            pass.grid[cell[0] + N * cell[1] + N * N * cell[2]] = 255;
          }
        }
      }
    }
  }
  return flag;
}

}  // namespace

int CalculateMergedVoxel(CObject3D* obj, int n, unsigned char* g1, unsigned char* g2, unsigned char* g3, CVector lo,
                         float cx, float cy, float cz, CVector hi) {
  return Cast(obj, n, g1, g2, g3, lo, cx, cy, cz, hi, HitColour(), PairPaint());
}

void VoxelVote(unsigned char* g1, const unsigned char* g2, const unsigned char* g3, int n) {
  const size_t N = (size_t)n;
  for (size_t y = 0; y < N; ++y)
    for (size_t z = 0; z < N; ++z)
      for (size_t x = 0; x < N; ++x) {
        const size_t c = x + N * y + N * N * z;
        const int votes = (g1[c] == 255) + (g2[c] == 255) + (g3[c] == 255);
        g1[c] = votes >= 2 ? 255 : votes == 0 || y == 0 ? 0 : g1[c - N];
      }
}

void VoxelSmooth(const unsigned char* src, unsigned char* dst, int n) {
  double w[5][5][5];
  double W = 0;
  for (int a = -2; a <= 2; ++a)
    for (int b = -2; b <= 2; ++b)
      for (int c = -2; c <= 2; ++c) {
        const double d = sqrt((double)(a * a + b * b + c * c));
        const double v = a == 0 && b == 0 && c == 0 ? 5.0 : 1.0 - std::min(0.5 * d, 1.0);
        w[a + 2][b + 2][c + 2] = v;
        W += v;
      }
  const long N = n;
  for (long z = 0; z < N; ++z)
    for (long y = 0; y < N; ++y)
      for (long x = 0; x < N; ++x) {
        double sum = 0;
        for (int a = -1; a <= 1; ++a) {
          const long X = x + a;
          if (X < 0 || X >= N) continue;
          for (int b = -1; b <= 1; ++b) {
            const long Y = y + b;
            if (Y < 0 || Y >= N) continue;
            for (int c = -1; c <= 1; ++c) {
              const long Z = z + c;
              if (Z < 0 || Z >= N) continue;
              sum += w[a + 2][b + 2][c + 2] * src[X + N * Y + N * N * Z];
            }
          }
        }
        dst[x + N * y + N * N * z] = (unsigned char)(int)(sum / W);
      }
}

static CObject3D* VoxelVolumOn(CObject3D* obj, int level) {
  Rebuild r;
  CObject3D* result = RebuildSurface(obj, level, r);
  if (result) TakeIdentity(result, obj);
  return result;
}

static CObject3D* SurfaceOn(CObject3D* obj, int level, int mode) {
  if (mode != 0 && mode != 1) return nullptr;
  Rebuild r;
  CObject3D* result = RebuildSurface(obj, level, r);
  if (!result) return nullptr;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.1f * r.radius;
  PrecalcDistFaces(result);
  if (mode == 1) {
    if (!GenerateTextureFromVerticesColorRef(result, obj)) POK_INFO("Object is obsolete with this triangulation");
  } else {
    result = RemapTexture(obj, result, r);
  }
  TakeIdentity(result, obj);
  return result;
}

void VoxelVoteTwo(unsigned char* g1, const unsigned char* g2, const unsigned char* g3, int n) {
  const size_t cells = (size_t)n * n * n;
  for (size_t c = 0; c < cells; ++c) g1[c] = g1[c] + g2[c] + g3[c] > 255 ? 255 : 0;
}

void SphericalTexel(const CVector& P, int W, int* column, int* row) {
  const float pi = 3.14159265358979f;
  float a;
  if (P.z > 0) {
    a = atanf(P.x / P.z);
    if (a < 0) a += 2 * pi;
  } else if (P.z < 0) {
    a = pi - atanf(P.x / -P.z);
  } else {
    a = P.x > 0 ? pi / 2 : 3 * pi / 2;
  }
  const float len = P.Norme();
  const float v = (len > 0 ? asinf(std::max(-1.0f, std::min(1.0f, P.y / len))) : 0.0f) / pi + 0.5f;
  const float u = a / (2 * pi);
  auto wrap = [W](float q) {
    const float x = q * (float)W;
    const long k = std::isfinite(x) && fabsf(x) < 1e9f ? (long)x : 0;
    return (int)(((k % W) + W) % W);
  };
  *column = wrap(u), *row = wrap(v);
}

void FillTextureHoles(unsigned char* rgba, int W) {
  auto at = [rgba, W](int x, int y) { return rgba + 4 * ((size_t)y * W + x); };
  for (int pass = 0; pass < 4; ++pass)
    for (int x = 1; x <= W - 2; ++x)
      for (int y = 1; y <= W - 2; ++y) {
        unsigned char* p = at(x, y);
        if (p[3] != 0) continue;
        const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& q : nb) {
          const unsigned char* o = at(q[0], q[1]);
          if (o[3] == 0) continue;
          memcpy(p, o, 4);
          break;
        }
      }
  for (int i = 0; i < W * W; ++i) {
    unsigned char* p = rgba + 4 * (size_t)i;
    if (p[3] == 0) p[0] = p[1] = p[2] = 255;
    p[3] = 255;
  }
}

static CObject3D* VoxelRemeshOn(CObject3D* obj, int level) {
  Rebuild f;
  if (!Frame(obj, level, f)) return nullptr;
  const int n = f.n;
  const CVector lo = f.lo;
  const short firstSlot = obj->Faces[0].nT;
  const float sx = f.extent.x / (float)n, sy = f.extent.y / (float)n, sz = f.extent.z / (float)n;
  const int W = 16 * (level + 1);
  unsigned char* texture = (unsigned char*)calloc((size_t)W * W, 4);
  if (!texture) return nullptr;
  const size_t cells = (size_t)n * n * n;
  std::vector<unsigned char> A(cells, 0), B(cells, 0), C(cells, 0);
  const int front = Cast(
      obj, n, A.data(), B.data(), C.data(), lo, f.cx, f.cy, f.cz, f.hi,
      [obj](int face, const CVector& p) { return FaceColorie(obj, face, p); },
      [&](int i, int j, int t, int colour) {
        const CVector P{(float)i * sx + lo.x, (float)j * sy + lo.y, (float)t * sz + lo.z};
        int col, row;
        SphericalTexel(P, W, &col, &row);
        unsigned char* px = texture + 4 * ((size_t)row * W + col);
        px[0] = (unsigned char)(colour >> 16 & 255), px[1] = (unsigned char)(colour >> 8 & 255);
        px[2] = (unsigned char)(colour & 255), px[3] = 255;
      });
  VoxelVoteTwo(A.data(), B.data(), C.data(), n);
  std::vector<unsigned char>().swap(C);
  std::fill(B.begin(), B.end(), 0);
  FillTextureHoles(texture, W);
  VoxelSmooth(A.data(), B.data(), n);
  std::vector<unsigned char>().swap(A);
  CObject3D* M = IsoSurface(B.data(), n, SMALLF2);
  if (!M) {
    free(texture);
    return nullptr;
  }
  if ((obj->Status != 0 && front) || (obj->Status == 0 && !front)) M->InverseOrientation();
  // The texture in a new slot; without one the faces keep the source's.
  const int L = Scene.GetIndexTextureNotUsed();
  short slot = firstSlot;
  if (L < 0) {
    POK_INFO("Can not insert a new texture.");
    free(texture);
  } else {
    unsigned char* big = textureupscale(texture, W, W);
    unsigned char* bigger = big ? textureupscale(big, 2 * W, 2 * W) : nullptr;
    unsigned char* pixels = bigger ? bigger : big ? big : texture;
    const int side = bigger ? 4 * W : big ? 2 * W : W;
    // A texture the slots refuse leaves the faces on the source's.
    if (LoadTexturePTR(L, (const char*)pixels, side, side, 100, 0, 0, 0, 0)) slot = (short)L;
    free(pixels);
  }
  Place(M, f, slot);
  CObject3D* Q = M->PlanarOptimize();
  DeleteObject(M);
  if (!Q) return nullptr;
  Q->SphericalMapping();
  CObject3D* result = ConvertLinear(Q, SMALLF, SMALLF2, 1);
  DeleteObject(Q);
  if (!result) return nullptr;
  TakeIdentity(result, obj);
  return result;
}

static CObject3D* ReducedOn(CObject3D* obj, int level) {
  Rebuild fr;
  if (!Frame(obj, level, fr)) return nullptr;
  const int n = fr.n;
  const CVector lo = fr.lo, extent = fr.extent;
  const size_t cells = (size_t)n * n * n;
  std::vector<unsigned char> marks(cells, 0), density(cells, 0);
  CastWay way;
  way.zOnly = true, way.lone = false, way.sign = obj->Status != 0 ? 1.0f : -1.0f;
  Cast(obj, n, marks.data(), nullptr, nullptr, lo, fr.cx, fr.cy, fr.cz, fr.hi,
       [obj](int face, const CVector& p) { return FaceColorie(obj, face, p); }, PairPaint(), way);
  VoxelSmooth(marks.data(), density.data(), n);
  std::vector<unsigned char>().swap(marks);
  CObject3D* M = IsoSurface(density.data(), n, 1000.0f);
  if (!M) return nullptr;
  Place(M, fr, obj->Faces[0].nT);
  // The mapping: both objects in the unit box, each vertex of M probing the
  // source along its normal; the nearest hit gives its mapping.
  auto unit = [&](CObject3D* o) {
    for (int i = 0; i < o->nVertices; ++i) {
      CVertex& v = o->Vertices[i];
      v.Calc.Init((v.Stok.x - lo.x) / extent.x, (v.Stok.y - lo.y) / extent.y, (v.Stok.z - lo.z) / extent.z);
      v.NormCalc = v.Norm;
    }
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].NormCalc = o->Faces[i].Norm;
    PrecalcDistFacesCalc(o);
  };
  unit(M);
  unit(obj);
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].coef *= obj->Faces[i].coef;
  for (int i = 0; i < M->nVertices; ++i) {
    CVertex& v = M->Vertices[i];
    float best = 10000.0f;
    CVector a = v.Calc - v.Norm * 4.0f, b = v.Calc + v.Norm * 4.0f;
    for (int k = 0; k < obj->nFaces; ++k) {
      CFace* f = &obj->Faces[k];
      if (!(f->coef > (f->Center - v.Calc).Norme2())) continue;
      if (!obj->IntersectFace(a, b, f)) continue;
      CVector hit = obj->HitPoint;
      const float d = (hit - v.Calc).Norme2();
      if (d < best) {
        v.Map = FaceMapCoord(obj, k, hit);
        best = d;
      }
    }
  }
  M->Modified = 1;
  M->Coo = M->Center();
  M->Centered();
  return M;
}

CObject3D* VoxelVolum(CObject3D* obj, int level) {
  return OnCopy(obj, [level](CObject3D* o) { return VoxelVolumOn(o, level); });
}
CObject3D* ReModelizeObjectSurface(CObject3D* obj, int level, int mode) {
  return OnCopy(obj, [level, mode](CObject3D* o) { return SurfaceOn(o, level, mode); });
}
CObject3D* ReModelizeObject(CObject3D* obj, int level) {
  return OnCopy(obj, [level](CObject3D* o) { return VoxelRemeshOn(o, level); });
}
CObject3D* ReModelizeObjectTest(CObject3D* obj, int level) {
  return OnCopy(obj, [level](CObject3D* o) { return ReducedOn(o, level); });
}
