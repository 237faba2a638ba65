// The inflate tool: the brush sphere and its cursor under the mouse, and the
// push of the current object's vertices with their coincident copies.
#include "editor/tools/inflate.h"

#include <math.h>    // Required for: floor(), sqrt()
#include <stdint.h>  // Required for: int64_t, uint32_t, uint64_t

#include <unordered_map>
#include <vector>

#include "editor/selection/picking.h"    // Required for: GetFaceObjectMouse()
#include "editor/state/extra_modes.h"    // Required for: RADIUS_IMPOSTORS_PATCH
#include "editor/state/extra_viewport.h" // Required for: Pointer
#include "editor/state/hooks_undo.h"     // Required for: BackupUndoThroughHook()
#include "editor/text/editinput.h"       // Required for: TabKeys, Bouton
#include "editor/viewport/project.h"     // Required for: ProjectView()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kUndoId = 40222;
const int kKeyPageUp = 300, kKeyPageDown = 301, kKeyShift = 329;
const float kRadiusStep = 0.01f, kRadiusMin = 0.2f, kRadiusMax = 32.0f;
const int kDiscSlot = 1026, kWhiteSlot = 1023;
const int kSphereSegments = 16;
const int kSphereFormat = 0x87;
const uint32_t kNowhere = 0xFFFFFFFFu;

bool Finite(float x) { return x - x == 0.0f; }
bool Finite(const CVector& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }

int64_t CellOf(float v, double cell) {
  const double t = floor((double)v / cell);
  const double lim = 4.0e18;  // room left for the neighbours' +-1
  if (t > lim) return (int64_t)lim;
  if (t < -lim) return -(int64_t)lim;
  return (int64_t)t;
}

// The vertices' local positions in a hash grid of cells a little over
// sqrt(limit) wide, so that every position within squared distance `limit` of
// a point lies in one of the 27 cells around it (the margin covers the float
// rounding of the distance test). Buckets are filled once by a counting sort;
// a vertex that moves to another bucket is listed in `away` under its new one
// and its home entry is skipped until it comes back. Positions that are not
// finite are in no bucket: they are within no distance of anything.
class CopyGrid {
 public:
  CopyGrid(const CVertex* vertices, int n, float limit) : v(vertices), limit(limit) {
    cell = sqrt((double)limit) * 1.001;
    int bits = 1;
    while (bits < 31 && (1u << bits) < (uint32_t)n) ++bits;
    shift = 64 - bits;
    const uint32_t buckets = 1u << bits;
    home.resize(n);
    start.assign(buckets + 1, 0);
    for (int j = 0; j < n; ++j) {
      home[j] = BucketOf(v[j].Stok);
      if (home[j] != kNowhere) ++start[home[j] + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    entries.resize(start[buckets]);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (int j = 0; j < n; ++j)
      if (home[j] != kNowhere) entries[fill[home[j]]++] = j;
    where = home;
  }

  // Appends to out every vertex within squared distance `limit` of p, each once.
  void Near(const CVector& p, std::vector<int>* out) const {
    if (!Finite(p)) return;
    const int64_t cx = CellOf(p.x, cell), cy = CellOf(p.y, cell), cz = CellOf(p.z, cell);
    uint32_t seen[27];
    int nseen = 0;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const uint32_t b = Bucket(cx + dx, cy + dy, cz + dz);
          bool again = false;
          for (int s = 0; s < nseen && !again; ++s) again = seen[s] == b;
          if (again) continue;
          seen[nseen++] = b;
          for (uint32_t e = start[b]; e < start[b + 1]; ++e) {
            const int j = entries[e];
            if (where[j] == b && (v[j].Stok - p).Norme2() < limit) out->push_back(j);
          }
          if (away.empty()) continue;
          const auto it = away.find(b);
          if (it == away.end()) continue;
          for (int j : it->second)
            if ((v[j].Stok - p).Norme2() < limit) out->push_back(j);
        }
  }

  // Vertex j's position has changed: its bucket follows.
  void Moved(int j) {
    const uint32_t to = BucketOf(v[j].Stok), from = where[j];
    if (to == from) return;
    if (from != home[j]) {
      std::vector<int>& list = away[from];
      for (size_t k = 0; k < list.size(); ++k)
        if (list[k] == j) {
          list[k] = list.back();
          list.pop_back();
          break;
        }
    }
    if (to != home[j] && to != kNowhere) away[to].push_back(j);
    where[j] = to;
  }

 private:
  uint32_t Bucket(int64_t x, int64_t y, int64_t z) const {
    uint64_t h = (uint64_t)x * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t)y * 0xC2B2AE3D27D4EB4Full;
    h ^= (uint64_t)z * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return (uint32_t)(h >> shift);
  }
  uint32_t BucketOf(const CVector& p) const {
    if (!Finite(p)) return kNowhere;
    return Bucket(CellOf(p.x, cell), CellOf(p.y, cell), CellOf(p.z, cell));
  }

  const CVertex* v;
  float limit;
  double cell;
  int shift;
  std::vector<uint32_t> home, where, start;
  std::vector<int> entries;
  std::unordered_map<uint32_t, std::vector<int>> away;
};

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* CurrentObject() {
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int n = Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  return Scene.Focus >= 0 && Scene.Focus < n ? table[Scene.Focus] : nullptr;
}

void RadiusKeys() {
  float& r = RADIUS_IMPOSTORS_PATCH;
  if (TabKeys[kKeyPageUp]) r += kRadiusStep;
  if (TabKeys[kKeyPageDown]) r -= kRadiusStep;
  if (!(r >= kRadiusMin)) r = kRadiusMin;  // a NaN radius too
  if (r > kRadiusMax) r = kRadiusMax;
}

void Brush(float r) {
  Render.SetParams(1, 1);
  Render.SetParams(6, 1);
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  DrawBoule(Pointer, r, 0, 1, 1, 0.5f);
  Render.SetParams(4, 1);
  Render.SetParams(4, 4);
  DrawBoule(Pointer, r, 1, 1, 1, 0.5f);
}

void Cursor(float r) {
  const ScreenPoint s = ProjectView(Pointer);
  const int h = (int)(64 * r);
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.SetParams(1, 0);
  Render.SetParams(6, 18);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 128);
  Render.SetTexture(kDiscSlot);
  // A point on the eye plane projects nowhere: no quad then.
  if (Finite(s.x) && Finite(s.y))
    Render.Quad(s.x - (float)h, s.y - (float)h, (float)(2 * h), (float)(2 * h), 0, 0, 1, 1, 1, 1, 0);
  Render.SetParams(21, 265);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
}

}  // namespace

void InflateObj(CObject3D* obj, CVector p, float r, float k) {
  if (!obj) return;
  CVertex* v = obj->Vertices;
  const int n = obj->nVertices;
  if (v && n > 0) {
    obj->Calculate();
    std::vector<int> inside;
    for (int i = 0; i < n; ++i)
      if ((v[i].Calc - p).Norme() < r) inside.push_back(i);
    // With a tolerance of 0 or less nothing, not even a vertex itself, is near.
    const float limit = SMALLF;
    if (!inside.empty() && limit > 0.0f && Finite(limit)) {
      CopyGrid grid(v, n, limit);
      std::vector<int> group;
      for (int i : inside) {
        float a = 1.0f - (v[i].Calc - p).Norme() / r;
        if (a < 0.0f) a = 0.0f;
        if (a > 1.0f) a = 1.0f;
        const float f = k * a;
        const CVector at = v[i].Stok;
        const CVector move = v[i].Norm * f;
        // The whole group is found before any of it moves.
        group.clear();
        grid.Near(at, &group);
        for (int j : group) {
          v[j].Stok += move;
          grid.Moved(j);
        }
      }
    }
  }
  obj->Modified = 1;
}

void DrawBoule(CVector centre, float r, float red, float green, float blue, float alpha) {
  CObject3D sphere;
  sphere.Sphere(r, kSphereSegments);
  for (int i = 0; i < sphere.nVertices; ++i) sphere.Vertices[i].Diffuse.Init(red, green, blue, alpha);
  sphere.InverseOrientation();
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->CreateFrom(&sphere, 0, kSphereFormat);
  sphere.Free();
  CMatrix M;
  M.Id();
  M.Translation(centre);
  Render.LoadWorldMatrix(M);
  Render.SetTexture(kWhiteSlot);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  vb->Release();
  delete vb;
}

void DrawInflate() {
  RadiusKeys();
  const float r = RADIUS_IMPOSTORS_PATCH;
  const int hit = GetFaceObjectMouse();
  CObject3D* obj = CurrentObject();
  if (!obj || hit != Scene.Focus) return;
  Brush(r);
  Cursor(r);
  if (!Bouton[0]) return;
  Bouton[0] = 0;
  BackupUndoThroughHook(kUndoId, 0);
  obj = CurrentObject();
  if (!obj) return;
  float k = TOGGLE_ADDED == 0 && obj->Status != 0 ? -1.0f : 1.0f;
  if (TabKeys[kKeyShift]) k = -k;
  InflateObj(obj, Pointer, r, k);
}
