// Potentially visible sets of the world objects: the walks over their adjacency,
// the precomputed table of which objects may see which, the coarse grid of the
// lights that reach each cell, and the two files that keep them beside the scene.
#include <limits.h>    // Required for: INT_MAX
#include <math.h>      // Required for: cosf(), sinf(), sqrtf(), trunc()
#include <stdio.h>     // Required for: FILE, fopen(), fread()
#include <stdlib.h>    // Required for: calloc(), malloc(), free()
#include <string.h>    // Required for: memcpy()
#include <sys/stat.h>  // Required for: stat(), fstat()

#include <string>
#include <vector>

#include "foundation/globals.h"  // MyFILEBuffer
#include "image/imagedata.h"     // CFileReplace
#include "mesh/object/object3d.h"
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"

namespace {

const int kLinks = 64;
const float kLargeFloor = 18.0f;         // floor area of a large piece (a room)
const long long kMaxCells = 0x7fffffff;  // of a built shadowing array
const int kMaxSamples = 256;             // ray samples along one axis of a source box
const int kShdHeader = 36;               // three counts, two corners

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld; }

CObject3D* WorldObject(QEL* q, int i) { return i >= 0 && i < WorldCount(q) ? q->World[i] : nullptr; }

int LinkCount(const QEL* q, int i) {
  const int c = q->worldAdjacencyCount[i];
  return c < 0 ? 0 : c > kLinks ? kLinks : c;
}

float FloorArea(const CObject3D* o) { return (o->Bounds[1] - o->Bounds[0]) * (o->Bounds[5] - o->Bounds[4]); }

bool InsideXZ(const CVector& p, const float* b, float m) {
  return b[0] - m < p.x && p.x < b[1] + m && b[4] - m < p.z && p.z < b[5] + m;
}

bool InsideGrown(const CVector& p, const float* b, float m) {
  return InsideXZ(p, b, m) && b[2] - m < p.y && p.y < b[3] + m;
}

// Light slot k (0 to 2) of a world object: an index, -666 or -1 for none.
int ObjectLight(const CObject3D* o, int k) { return o->Properties[k]; }

void CalculateWorld(QEL* q) {
  for (int i = 0; i < WorldCount(q); ++i)
    if (q->World[i] && q->World[i]->Vertices) q->World[i]->Calculate();
}

// Whether light l of the scene reaches p: its shadow tree, where it has one, decides.
bool LightReaches(const QEL* q, int l, const CVector& p) {
  const int lights = q->nbLights < 0 ? 0 : q->nbLights > SCENE_PENUMBRAS ? SCENE_PENUMBRAS : q->nbLights;
  if (l < 0 || l >= lights) return false;
  return l >= SCENE_LIGHTS || !q->BSPLights[l] || q->BSPLights[l]->Lighted(p);
}

// Cell index along one axis; the clamp is made in float, so that a far or NaN
// coordinate takes a border cell.
int AxisCell(float offset, float scale, int count) {
  const float f = offset * scale;
  if (!(f >= 0.0f)) return 0;
  if (f >= (float)count) return count - 1;
  const int i = (int)f;
  return i < count ? i : count - 1;
}

// Cells per unit of a grid of `count` cells between two corners.
float AxisScale(int count, float lo, float hi) {
  const double e = trunc((double)hi - (double)lo);
  return e > 0.0 && e < 1e18 ? (float)(count / e) : 0.0f;
}

void Put32(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

unsigned Get32(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24; }

void PutFloat(unsigned char* p, float f) {
  unsigned v;
  memcpy(&v, &f, 4);
  Put32(p, v);
}

float GetFloat(const unsigned char* p) {
  const unsigned v = Get32(p);
  float f;
  memcpy(&f, &v, 4);
  return f;
}

// The scene name without its extension (a last "." after the first character of
// the last path component, and what follows it) plus ext.
std::string SideFileName(const char* scene, const char* ext) {
  std::string s = scene;
  const size_t slash = s.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = s.rfind('.');
  if (dot != std::string::npos && dot > start) s.erase(dot);
  return s + ext;
}

bool Exists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

// An open regular file and its length; null when it is missing or not a file.
FILE* OpenRegular(const std::string& name, long long* length) {
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    fclose(f);
    return nullptr;
  }
  *length = (long long)st.st_size;
  return f;
}

bool ReadExactly(FILE* f, void* out, size_t n) { return n == 0 || fread(out, 1, n, f) == n; }

// A .pvs file: the count and a new table of count x count bytes.
bool ReadTable(const std::string& name, int* count, unsigned char** table) {
  long long length = 0;
  FILE* f = OpenRegular(name, &length);
  if (!f) return false;
  unsigned char head[4];
  bool ok = length >= 4 && ReadExactly(f, head, 4);
  const int n = ok ? (int)Get32(head) : -1;
  ok = ok && n >= 0 && n <= SCENE_OBJECTS && (long long)n * n <= length - 4;
  unsigned char* t = nullptr;
  if (ok) {
    const size_t bytes = (size_t)n * (size_t)n;
    t = (unsigned char*)malloc(bytes ? bytes : 1);
    ok = t && ReadExactly(f, t, bytes);
  }
  fclose(f);
  if (!ok) {
    free(t);
    return false;
  }
  *count = n;
  *table = t;
  return true;
}

struct ShadowingGrid {
  int Counts[3];
  CVector Min, Max;
  unsigned char* Cells;
};

// A .shd file: counts and corners, and the cells in a new array.
bool ReadGrid(const std::string& name, ShadowingGrid* g) {
  long long length = 0;
  FILE* f = OpenRegular(name, &length);
  if (!f) return false;
  unsigned char head[kShdHeader];
  bool ok = length >= kShdHeader && ReadExactly(f, head, kShdHeader);
  long long cells = 1;
  const long long room = length - kShdHeader;
  for (int a = 0; ok && a < 3; ++a) {
    const int c = (int)Get32(head + 4 * a);
    g->Counts[a] = c;
    // A product that outgrows the file stops here, before it can overflow.
    ok = c >= 0 && (c == 0 || cells <= room / c);
    if (ok) cells *= c;
  }
  unsigned char* data = nullptr;
  if (ok) {
    g->Min = CVector{GetFloat(head + 12), GetFloat(head + 16), GetFloat(head + 20)};
    g->Max = CVector{GetFloat(head + 24), GetFloat(head + 28), GetFloat(head + 32)};
    data = (unsigned char*)malloc(cells ? (size_t)cells : 1);
    ok = data && ReadExactly(f, data, (size_t)cells);
  }
  fclose(f);
  if (!ok) {
    free(data);
    return false;
  }
  g->Cells = data;
  return true;
}

bool WriteWhole(const std::string& name, const unsigned char* head, size_t headBytes, const unsigned char* body,
                size_t bodyBytes) {
  CFileReplace file;
  if (!file.Begin(name.c_str())) return false;
  if (fwrite(head, 1, headBytes, file.File()) != headBytes) return false;
  if (bodyBytes && fwrite(body, 1, bodyBytes, file.File()) != bodyBytes) return false;
  return file.Commit();
}

}  // namespace

// Walks ---------------------------------------------------------------------------

void QEL::Recurs_pPVS(int from, int n, int depth, int max) {
  // Marks are depth + 1: a negative depth could not mark, and the walk would loop.
  if (depth < 0 || depth > max || depth == INT_MAX) return;
  const int count = WorldCount(this);
  CObject3D* o = WorldObject(this, n);
  if (count == 0 || !o || o->Mark) return;
  o->Mark = depth + 1;
  // Depth is spent on entering a large piece; small pieces are crossed for free.
  for (int k = 0; k < LinkCount(this, n); ++k) {
    const int e = worldAdjacency[n][k];
    const CObject3D* next = WorldObject(this, e);
    if (e == from || !next) continue;
    Recurs_pPVS(n, e, FloorArea(next) >= kLargeFloor ? depth + 1 : depth, max);
  }
  for (int i = 0; i < count; ++i)
    if (i != n && World[i] && InsideXZ(World[i]->Coo, o->Bounds, 0.3f)) Recurs_pPVS(n, i, depth, max);
}

int QEL::WOBetween(int a, int b) {
  if (!WorldObject(this, a) || !WorldObject(this, b)) return -1;
  const int na = LinkCount(this, a), nb = LinkCount(this, b);
  for (int k = na - 1; k >= 0; --k)
    for (int j = 0; j < nb; ++j)
      if (worldAdjacency[a][k] == worldAdjacency[b][j]) return worldAdjacency[a][k];
  return -1;
}

// The table -------------------------------------------------------------------------

void QEL::CreatePVS() { CreatePVS(3, 100.0f); }

void QEL::CreatePVS(int steps, float rayLength) {
  const int n = WorldCount(this);
  const size_t bytes = (size_t)n * (size_t)n;
  unsigned char* table = (unsigned char*)calloc(bytes ? bytes : 1, 1);
  if (!table) return;
  CalculateWorld(this);
  const int depth = steps < 25 ? steps : 25;

  float cosA[12], sinA[12], cosE[13], sinE[13];
  for (int a = 0; a < 12; ++a) {
    cosA[a] = cosf(a * 30.0f * 3.14159265f / 180.0f);
    sinA[a] = sinf(a * 30.0f * 3.14159265f / 180.0f);
  }
  for (int e = 0; e < 13; ++e) {
    cosE[e] = cosf((-90.0f + e * 15.0f) * 3.14159265f / 180.0f);
    sinE[e] = sinf((-90.0f + e * 15.0f) * 3.14159265f / 180.0f);
  }
  static const float kAxes[7][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 0}};

  std::vector<int> reached, marked;
  auto collect = [&](std::vector<int>& out, bool inView) {
    out.clear();
    for (int i = 0; i < n; ++i)
      if (World[i] && (inView ? World[i]->InView : World[i]->Mark)) out.push_back(i);
  };

  for (int s = 0; s < n; ++s) {
    CObject3D* S = World[s];
    if (!S || S->Status == 2) continue;

    // The objects reachable from s, and the neighbours of those within the ray length.
    for (int i = 0; i < n; ++i)
      if (World[i]) World[i]->InView = 0;
    S->InView = 1;
    Recurs_CheckVisibilityPVS(-1, s, 0, depth);
    collect(reached, true);
    for (int k : reached)
      for (int l = 0; l < LinkCount(this, k); ++l) {
        CObject3D* J = WorldObject(this, worldAdjacency[k][l]);
        if (!J) continue;
        const float dx = J->Coo.x - S->Coo.x, dy = 3.0f * (J->Coo.y - S->Coo.y), dz = J->Coo.z - S->Coo.z;
        if (sqrtf(dx * dx + dy * dy + dz * dz) < rayLength) J->InView = 1;
      }
    collect(reached, true);

    // Rays from samples of s's box: the first reached object each one meets.
    for (int i = 0; i < n; ++i)
      if (World[i]) World[i]->Mark = 0;
    const float* b = S->Bounds;
    const float centre[3] = {(b[0] + b[1]) * 0.5f, (b[2] + b[3]) * 0.5f, (b[4] + b[5]) * 0.5f};
    const float extent[3] = {b[1] - b[0], b[3] - b[2], b[5] - b[4]};
    for (int a = 0; a < 7; ++a) {
      int C = 1;
      if (a < 6) {
        const float quarter = extent[a / 2] / 4.0f;
        C = quarter >= (float)kMaxSamples ? kMaxSamples : quarter >= 1.0f ? (int)quarter : 1;
      }
      for (int D = 1; D <= C; ++D) {
        const float t = (float)D / (float)C - 0.5f;
        CVector P;
        P.x = centre[0] + (extent[0] - 1.0f) * kAxes[a][0] * t;
        P.y = centre[1] + (extent[1] - 1.0f) * kAxes[a][1] * t;
        P.z = centre[2] + (extent[2] - 1.0f) * kAxes[a][2] * t;
        for (int az = 0; az < 12; ++az)
          for (int el = 0; el < 13; ++el) {
            CVector Q{P.x + rayLength * cosE[el] * cosA[az], P.y + rayLength * sinE[el],
                      P.z + rayLength * cosE[el] * sinA[az]};
            int best = -1;
            float nearest = 1.0f;
            for (int k : reached) {
              CVector from = P, to = Q, start = P;
              CObject3D* O = World[k];
              if (!O->IntersectObjetApprox(from, to, start)) continue;
              if (O->HitRatio > 0.0f && O->HitRatio < nearest) {
                nearest = O->HitRatio;
                best = k;
              }
            }
            if (best >= 0) World[best]->Mark = 1;
          }
      }
    }

    // What lies between two seen objects, then what stands inside a seen one.
    collect(marked, false);
    for (int i : marked)
      for (int j : marked) {
        if (i == j || LinkCount(this, i) == 0 || LinkCount(this, j) == 0) continue;
        CObject3D* M = WorldObject(this, WOBetween(i, j));
        if (M && M->InView) M->Mark = 1;
      }
    collect(marked, false);
    for (int i : marked)
      for (int j = 0; j < n; ++j)
        if (j != i && World[j] && InsideGrown(World[j]->Coo, World[i]->Bounds, 0.7f)) World[j]->Mark = 1;

    for (int i = 0; i < n; ++i)
      if (World[i] && World[i]->Mark) table[(size_t)n * i + s] = table[i + (size_t)n * s] = 1;
  }

  free(pvsTable.Data);
  pvsTable.Data = table;
  pvsCount = n;
  CreateArrayForShadowing();
}

int QEL::PVSVisible(int i, int j) const {
  if (!pvsTable.Data || i < 0 || j < 0 || i >= pvsCount || j >= pvsCount) return 1;
  return pvsTable.Data[(size_t)pvsCount * i + j];
}

// The shadowing array -------------------------------------------------------------

void QEL::CreateArrayForShadowing() {
  const int count = WorldCount(this);
  CalculateWorld(this);
  CVector mn{10000000.0f, 10000000.0f, 10000000.0f}, mx{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = World[i];
    for (int v = 0; o && o->Vertices && v < o->nVertices; ++v) {
      const CVector& p = o->Vertices[v].Calc;
      GrowBox(&mn, &mx, p);
    }
  }
  mn = CVector{truncf(mn.x), truncf(mn.y), truncf(mn.z)};
  mx = CVector{truncf(mx.x), truncf(mx.y), truncf(mx.z)};

  // Counts in 64 bits: an extent that would give more than kMaxCells leaves no array.
  const double extent[3] = {(double)mx.x - mn.x, (double)mx.y - mn.y, (double)mx.z - mn.z};
  const int per[3] = {3, 4, 3};
  long long counts[3], cells = 1;
  for (int a = 0; a < 3; ++a) {
    if (!(extent[a] <= 1e12)) {
      FreeArrayForShadowing();
      return;
    }
    counts[a] = extent[a] > 0 ? (long long)extent[a] / per[a] : 0;
  }
  for (int a = 0; a < 3; ++a) {
    cells *= counts[a] < kMaxCells ? counts[a] : kMaxCells;
    if (cells > kMaxCells) {
      FreeArrayForShadowing();
      return;
    }
  }
  // The old array goes first: lookups made while filling must not answer from it.
  FreeArrayForShadowing();
  unsigned char* data = (unsigned char*)calloc(cells ? (size_t)cells : 1, 1);
  if (!data) return;
  const int nx = (int)counts[0], ny = (int)counts[1], nz = (int)counts[2];
  const float ex = (float)extent[0], ey = (float)extent[1], ez = (float)extent[2];
  for (int ix = 0; ix < nx; ++ix)
    for (int iy = 0; iy < ny; ++iy)
      for (int iz = 0; iz < nz; ++iz) {
        const CVector p{mn.x + ex * ix / nx, mn.y + ey * (iy + 0.5f) / ny, mn.z + ez * iz / nz};
        unsigned char cell = ExteriorLighted(p) ? 1 : 0;
        const CObject3D* o = WorldObject(this, WO_w(p));
        for (int k = 0; o && k < 3; ++k)
          if (LightReaches(this, ObjectLight(o, k), p)) cell |= (unsigned char)(2 << k);
        data[ix + (size_t)nx * (iy + (size_t)ny * iz)] = cell;
      }

  shadowingArray.Data = data;
  shadowingCounts[0] = nx;
  shadowingCounts[1] = ny;
  shadowingCounts[2] = nz;
  shadowingMin = mn;
  shadowingMax = mx;
  shadowingScale = CVector{AxisScale(nx, mn.x, mx.x), AxisScale(ny, mn.y, mx.y), AxisScale(nz, mn.z, mx.z)};
}

void QEL::FreeArrayForShadowing() {
  free(shadowingArray.Data);
  shadowingArray.Data = nullptr;
  shadowingCounts[0] = shadowingCounts[1] = shadowingCounts[2] = -1;
  shadowingMin = shadowingMax = shadowingScale = CVector{0, 0, 0};
}

void QEL::FreePVS() {
  free(pvsTable.Data);
  pvsTable.Data = nullptr;
  pvsCount = 0;
  FreeArrayForShadowing();
}

long long QEL::ShadowingCell(const CVector& p) const {
  const int nx = shadowingCounts[0], ny = shadowingCounts[1], nz = shadowingCounts[2];
  if (!shadowingArray.Data || nx <= 0 || ny <= 0 || nz <= 0) return -1;
  const long long i = AxisCell(p.x - shadowingMin.x, shadowingScale.x, nx);
  const long long j = AxisCell(p.y - shadowingMin.y, shadowingScale.y, ny);
  const long long k = AxisCell(p.z - shadowingMin.z, shadowingScale.z, nz);
  return i + nx * (j + ny * k);
}

int QEL::ArrayBoxesLighted(CVector p) {
  const long long c = ShadowingCell(p);
  return c < 0 ? 1 : shadowingArray.Data[c] & 1;
}

int QEL::ArrayBoxesLightedLightWO(int n, CVector p, int light) {
  const CObject3D* o = WorldObject(this, n);
  if (!o || light < 0) return 0;
  const long long c = ShadowingCell(p);
  for (int k = 0; k < 3; ++k)
    if (ObjectLight(o, k) == light && (c < 0 || (shadowingArray.Data[c] >> (k + 1)) & 1)) return 1;
  return 0;
}

int QEL::ArrayBoxesLightedLight(CVector p, int) {
  WO_w(p);
  return 0;
}

// Files --------------------------------------------------------------------------------

bool QEL::SavePVS(const char* sceneName) {
  if (!sceneName) return false;
  bool ok = true;
  if (pvsTable.Data) {
    unsigned char head[4];
    Put32(head, (unsigned)pvsCount);
    ok = WriteWhole(SideFileName(sceneName, ".pvs"), head, 4, pvsTable.Data, (size_t)pvsCount * (size_t)pvsCount);
  }
  if (shadowingArray.Data) {
    unsigned char head[kShdHeader];
    size_t cells = 1;
    for (int a = 0; a < 3; ++a) {
      Put32(head + 4 * a, (unsigned)shadowingCounts[a]);
      cells *= shadowingCounts[a] > 0 ? (size_t)shadowingCounts[a] : 0;
    }
    const float corners[6] = {shadowingMin.x, shadowingMin.y, shadowingMin.z,
                              shadowingMax.x, shadowingMax.y, shadowingMax.z};
    for (int c = 0; c < 6; ++c) PutFloat(head + 12 + 4 * c, corners[c]);
    ok = WriteWhole(SideFileName(sceneName, ".shd"), head, kShdHeader, shadowingArray.Data, cells) && ok;
  }
  return ok;
}

bool QEL::LoadPVS(const char* sceneName) {
  if (!sceneName || MyFILEBuffer) return false;
  int n = 0;
  unsigned char* table = nullptr;
  if (!ReadTable(SideFileName(sceneName, ".pvs"), &n, &table)) return false;
  const std::string shd = SideFileName(sceneName, ".shd");
  ShadowingGrid grid{};
  const bool hasGrid = Exists(shd);
  if (hasGrid && !ReadGrid(shd, &grid)) {
    free(table);
    return false;
  }

  free(pvsTable.Data);
  pvsTable.Data = table;
  pvsCount = n;
  FreeArrayForShadowing();
  if (hasGrid) {
    shadowingArray.Data = grid.Cells;
    memcpy(shadowingCounts, grid.Counts, sizeof shadowingCounts);
    shadowingMin = grid.Min;
    shadowingMax = grid.Max;
    shadowingScale = CVector{AxisScale(grid.Counts[0], grid.Min.x, grid.Max.x),
                             AxisScale(grid.Counts[1], grid.Min.y, grid.Max.y),
                             AxisScale(grid.Counts[2], grid.Min.z, grid.Max.z)};
  }
  return n == WorldCount(this);
}
