// The inflate tool: the brush sphere and its cursor under the mouse, and the
// push of the current object's vertices with their coincident copies.
#include "editor/tools/inflate.h"

#include <math.h>    // Required for: floor(), sqrt()
#include <stdint.h>  // Required for: int64_t, uint32_t, uint64_t

#include <memory>
#include <utility>
#include <vector>

#include "editor/selection/picking.h"    // Required for: GetFaceObjectMouse()
#include "editor/state/extra_modes.h"    // Required for: RADIUS_IMPOSTORS_PATCH
#include "editor/state/extra_viewport.h" // Required for: Pointer
#include "editor/state/hooks_undo.h"     // Required for: BackupUndoThroughHook()
#include "editor/text/editinput.h"       // Required for: TabKeys, Bouton
#include "editor/tools/marker.h"         // Required for: DrawSurfaceMarker()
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
const int kWhiteSlot = 1023;
const int kSphereSegments = 16;
const int kSphereFormat = 0x87;
const uint32_t kNowhere = 0xFFFFFFFFu;

bool Finite(float x) { return x - x == 0.0f; }
bool Finite(const CVector& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }

int64_t CellOf(float v, double cell) {
  const double t = floor((double)v / cell);
  const double lim = 4.0e18;  // room left for the neighbours' -1 and +1
  if (t > lim) return (int64_t)lim;
  if (t < -lim) return -(int64_t)lim;
  return (int64_t)t;
}

// Vertices' local positions in a hash grid of cells `reach` wide, a little over
// sqrt(limit): every position within squared distance `limit` of a point lies
// in the cell of the point or a neighbouring one (the margin covers the float
// rounding of the distance test). The grid
// holds the vertices `members` names; slot s is vertex members[s]. Buckets are
// filled once by a counting sort, the positions beside the slots; a vertex that
// moves leaves its bucket for good (its entry is marked) and is listed with its
// new position among the moved ones of its current bucket. Positions that are
// not finite are in no bucket: they are near nothing.
class CopyGrid {
 public:
  CopyGrid(const CVertex* vertices, std::vector<int> members, float limit, double reach)
      : v(vertices), members(std::move(members)), limit(limit), cell(reach) {
    const int n = (int)this->members.size();
    int bits = 1;
    while (bits < 31 && (1u << bits) < (uint32_t)n) ++bits;
    shift = 64 - bits;
    const uint32_t buckets = 1u << bits;
    std::vector<uint32_t> home(n);
    heads.assign(buckets, Head{0, 0, -1});
    for (int s = 0; s < n; ++s) {
      home[s] = BucketOf(At(s));
      if (home[s] != kNowhere) ++heads[home[s]].end;
    }
    uint32_t total = 0;
    for (Head& h : heads) {
      h.begin = total;
      total += h.end;
      h.end = h.begin;
    }
    entries.resize(total);
    entryOf.assign(n, kNowhere);
    for (int s = 0; s < n; ++s) {
      if (home[s] == kNowhere) continue;
      entryOf[s] = heads[home[s]].end++;
      entries[entryOf[s]] = Entry{At(s), s};
    }
    where = home;
    awayAt.resize(n);
    awayNext.assign(n, -1);
    awayPrev.assign(n, -1);
  }

  int Vertex(int slot) const { return members[slot]; }

  // Appends to out the slot of every vertex within squared distance `limit`
  // of p, each once.
  void Near(const CVector& p, std::vector<int>* out) const {
    if (!Finite(p)) return;
    const int64_t cx = CellOf(p.x, cell), cy = CellOf(p.y, cell), cz = CellOf(p.z, cell);
    uint32_t seen[27];
    int nseen = 0;
    for (int k = 0; k < 27; ++k) {
      const uint32_t b = Bucket(cx + k % 3 - 1, cy + k / 3 % 3 - 1, cz + k / 9 - 1);
      bool again = false;
      for (int m = 0; m < nseen && !again; ++m) again = seen[m] == b;
      if (again) continue;
      seen[nseen++] = b;
      const Head& h = heads[b];
      for (uint32_t e = h.begin; e < h.end; ++e)
        if (entries[e].slot >= 0 && (entries[e].at - p).Norme2() < limit) out->push_back(entries[e].slot);
      for (int s = h.away; s >= 0; s = awayNext[s])
        if ((awayAt[s] - p).Norme2() < limit) out->push_back(s);
    }
  }

  // The vertex of slot s has moved: the grid follows.
  void Moved(int s) {
    if (entryOf[s] != kNowhere) {
      entries[entryOf[s]].slot = -1;
      entryOf[s] = kNowhere;
    } else if (where[s] != kNowhere) {
      (awayPrev[s] >= 0 ? awayNext[awayPrev[s]] : heads[where[s]].away) = awayNext[s];
      if (awayNext[s] >= 0) awayPrev[awayNext[s]] = awayPrev[s];
    }
    awayAt[s] = At(s);
    const uint32_t b = where[s] = BucketOf(awayAt[s]);
    if (b == kNowhere) return;
    awayPrev[s] = -1;
    awayNext[s] = heads[b].away;
    if (heads[b].away >= 0) awayPrev[heads[b].away] = s;
    heads[b].away = s;
  }

 private:
  struct Head {
    uint32_t begin, end;  // of the bucket's entries
    int away;             // first moved vertex listed here, -1 none
  };
  struct Entry {
    CVector at;  // the position when the grid was made
    int slot;    // -1 once the vertex has moved
  };

  const CVector& At(int s) const { return v[members[s]].Stok; }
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
  std::vector<int> members;
  float limit;
  double cell;
  int shift;
  std::vector<Head> heads;
  std::vector<uint32_t> where, entryOf;
  std::vector<Entry> entries;
  // The moved vertices: their positions, and a list per bucket linked both
  // ways through the slots.
  std::vector<CVector> awayAt;
  std::vector<int> awayNext, awayPrev;
};

// A box of local positions, grown by a margin.
struct Box {
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  void Add(const CVector& p) {
    const float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      if (c[a] < lo[a]) lo[a] = c[a];
      if (c[a] > hi[a]) hi[a] = c[a];
    }
  }
  bool Holds(const CVector& p, double margin) const {
    const float c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a)
      if (!((double)c[a] >= lo[a] - margin && (double)c[a] <= hi[a] + margin)) return false;
    return true;
  }
};

// The copies are searched among the vertices near the inside ones first: the
// box of the inside vertices is grown by three times the reach and by eight
// times the largest move (as a vertex may have been carried by several pushes
// before its own). While a searched point stays within that margin less two
// reaches, every vertex near it started in the grown box, and the vertices
// that moved are those the grid found. A point farther out (a group carried
// away by many pushes) makes the grid of every vertex, as they stand then.
class Copies {
 public:
  Copies(CVertex* v, int n, const std::vector<int>& inside, const std::vector<CVector>& moves, float limit)
      : v(v), n(n), limit(limit), reach(sqrt((double)limit) * 1.001) {
    double largest = 0;
    for (size_t k = 0; k < inside.size(); ++k) {
      if (!Finite(v[inside[k]].Stok)) continue;
      box.Add(v[inside[k]].Stok);
      const float c[3] = {fabsf(moves[k].x), fabsf(moves[k].y), fabsf(moves[k].z)};
      for (float m : c)
        if (m > largest) largest = m;  // a NaN move leaves its vertices near nothing
    }
    margin = 3 * reach + 8 * largest;
    std::vector<int> members;
    for (int j = 0; j < n; ++j)
      if (box.Holds(v[j].Stok, margin)) members.push_back(j);
    grid.reset(new CopyGrid(v, std::move(members), limit, reach));
  }

  // Moves every vertex within the distance of p by move.
  void Push(CVector p, CVector move) {
    if (!everyVertex && Finite(p) && !box.Holds(p, margin - 2 * reach)) {
      std::vector<int> all(n);
      for (int j = 0; j < n; ++j) all[j] = j;
      grid.reset(new CopyGrid(v, std::move(all), limit, reach));
      everyVertex = true;
    }
    // The whole group is found before any of it moves.
    group.clear();
    grid->Near(p, &group);
    for (int s : group) {
      v[grid->Vertex(s)].Stok += move;
      grid->Moved(s);
    }
  }

 private:
  CVertex* v;
  int n;
  float limit;
  double reach, margin = 0;
  Box box;
  bool everyVertex = false;
  std::unique_ptr<CopyGrid> grid;
  std::vector<int> group;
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

void Cursor(float r) { DrawSurfaceMarker(Pointer, (float)(int)(64 * r)); }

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
      // Normals do not change: every move is known before the first.
      std::vector<CVector> moves(inside.size());
      for (size_t m = 0; m < inside.size(); ++m) {
        const int i = inside[m];
        float a = 1.0f - (v[i].Calc - p).Norme() / r;
        if (a < 0.0f) a = 0.0f;
        if (a > 1.0f) a = 1.0f;
        moves[m] = v[i].Norm * (k * a);
      }
      Copies copies(v, n, inside, moves, limit);
      for (size_t m = 0; m < inside.size(); ++m) copies.Push(v[inside[m]].Stok, moves[m]);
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
