// Walks over the world-object links that decide what a light or a viewer
// reaches: the visibility walk (with overlapping exterior objects as one open
// space), the walk of the visible-set builder, the light merging over world
// and added objects, and the ranking of the lights around an object.
#include <math.h>  // Required for: sqrtf

#include <unordered_set>
#include <vector>

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/lighting/bounds.h"
#include "scene/lighting/lightbsp.h"  // Required for: CBSPLight::LightObject
#include "scene/qel.h"

using namespace scenebounds;

static_assert(sizeof(QELFields::FoundLightFlags) == RENDER_LIGHTS, "one found flag per light of the table");

namespace {

// Overlapping "Exterior" objects are one open space: the unmarked ones whose
// position lies in k's box grown by 1, or whose box so grown holds k's position,
// are marked with it (and not walked from).
void ExteriorPass(QEL* q, int k, int n) {
  const CObject3D* o = q->World[k];
  if (!o || o->Status != 2) return;
  for (int j = 0; j < n; ++j) {
    CObject3D* w = q->World[j];
    if (j == k || !w || w->InView != 0 || w->Status != 2) continue;
    if (InsideGrown(w->Coo, o->Bounds, 1.0f) || InsideGrown(o->Coo, w->Bounds, 1.0f)) w->InView = 1;
  }
}

// The unmarked links of cur other than prev, marked in list order.
int MarkLinks(QEL* q, int prev, int cur, int n, int* reached) {
  int count = 0;
  for (int k = 0; k < LinkCount(q, cur); ++k) {
    const int l = q->worldAdjacency[cur][k];
    if (l == prev || l < 0 || l >= n || !q->World[l] || q->World[l]->InView != 0) continue;
    q->World[l]->InView = 1;
    reached[count++] = l;
  }
  return count;
}

int LightTableCount(const QEL* q) {
  if (!q->Renderer) return 0;
  return q->nbLights < 0 ? 0 : q->nbLights > RENDER_LIGHTS ? RENDER_LIGHTS : q->nbLights;
}

CVector LightPosition(const QEL* q, int l) {
  const float* p = q->Renderer->lights[l].pos;
  return CVector{p[0], p[1], p[2]};
}

// Key of a found light: link depth, then integer distance, then the light in
// the low 16 bits. Each field keeps its own bits.
long long LightKey(int depth, float distance, int light) {
  const long long d = distance >= 4294967295.0f ? 0xFFFFFFFFLL : (long long)distance;
  const long long level = depth > 0x7FFF ? 0x7FFF : depth;
  return (level << 48) | (d << 16) | (long long)(light & 0xFFFF);
}

// One light search: the lights each world object holds (in table order) and
// the calls already made, a repeat of which finds nothing new.
struct LightSearch {
  std::vector<std::vector<int>> held;
  std::unordered_set<unsigned long long> done;
  CVector target;
  bool hasTarget = false;
};

void TestLight(QEL* q, LightSearch& s, int l, int depth) {
  if (!s.hasTarget) return;
  const CVector p = LightPosition(q, l);
  const CVector d{s.target.x - p.x, s.target.y - p.y, s.target.z - p.z};
  const float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
  const float f = q->LightFadeRadius;
  if (!(length < 2.5f * f) || !(fabsf(d.y) < 0.7f * f)) return;
  q->FoundLights.Add(LightKey(depth, length, l));
  q->FoundLightFlags[l] = 1;
}

void TestLightsOf(QEL* q, LightSearch& s, int object, int depth) {
  if (object < 0 || object >= (int)s.held.size()) return;
  for (int l : s.held[object])
    if (!q->FoundLightFlags[l]) TestLight(q, s, l, depth);
}

void FindLights(QEL* q, LightSearch& s, int prev, int cur, int depth) {
  if (depth > q->LightSearchDepth || cur < 0 || cur >= (int)s.held.size()) return;
  // The walk follows every link but the one back, so the same call comes up
  // again through cycles; by then its lights are all flagged or out of reach.
  const unsigned long long call =
      ((unsigned long long)(unsigned)depth << 40) | ((unsigned long long)(unsigned)(prev + 1) << 20) | (unsigned)cur;
  if (!s.done.insert(call).second) return;
  if (q->WorldGather[cur] == 0) TestLightsOf(q, s, cur, depth);
  q->WorldGather[cur] = 1;
  const int links = LinkCount(q, cur);
  for (int k = 0; k < links; ++k) {
    const int l = q->worldAdjacency[cur][k];
    if (l != prev) TestLightsOf(q, s, l, depth);
  }
  for (int k = 0; k < links; ++k) {
    const int l = q->worldAdjacency[cur][k];
    if (l != prev) FindLights(q, s, cur, l, depth + 1);
  }
}

// The twelve edges of a box, as pairs of its corners.
const int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 6}, {6, 7},
                              {7, 4}, {4, 5}, {6, 2}, {5, 1}, {4, 0}, {7, 3}};

float Length(const CVector& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

// Whether the edge a-b (relative to the light) comes within r of it, within
// the height band h.
bool EdgeReached(const CVector& a, const CVector& b, float r, float h) {
  if ((Length(a) <= r || Length(b) <= r) && fabsf(a.y) < h && fabsf(b.y) < h) return true;
  for (int k = 1; k < 16; ++k) {
    const float t = (float)k / 16.0f;
    const CVector p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    if (Length(p) < r && fabsf(p.y) < h) return true;
  }
  return false;
}

}  // namespace

// Visibility walks ------------------------------------------------------------------

namespace {

// Both walks go depth first, each object taking its unmarked links (in list
// order) before the first of them is walked from. The pending links are kept
// on the heap: a chain of nested objects must not nest the walk per object.
struct WalkFrame {
  int cur, step, count, next;
  int reached[kLinks];
};

}  // namespace

void QEL::Recurs_CheckVisibility(int prev, int cur, int depth, int max) {
  const int n = WorldCount(this);
  if (n == 0) return;
  if (depth == 0)
    for (int i = 0; i < n; ++i)
      if (World[i]) World[i]->InView = 0;
  if (cur < 0 || cur >= n || !World[cur]) return;
  if (depth == 0) {
    World[cur]->InView = 1;
    ExteriorPass(this, cur, n);
  }
  std::vector<WalkFrame> stack;
  auto enter = [&](int from, int at, int step) {
    if (step >= max) return;
    WalkFrame f;
    f.cur = at;
    f.step = step;
    f.next = 0;
    f.count = MarkLinks(this, from, at, n, f.reached);
    for (int k = 0; k < f.count; ++k) ExteriorPass(this, f.reached[k], n);
    if (f.count > 0) stack.push_back(f);
  };
  enter(prev, cur, depth);
  while (!stack.empty()) {
    WalkFrame& f = stack.back();
    if (f.next == f.count) {
      stack.pop_back();
      continue;
    }
    const int from = f.cur, at = f.reached[f.next++], step = f.step + 1;
    enter(from, at, step);
  }
}

void QEL::Recurs_CheckVisibilityPVS(int prev, int cur, int cost, int max) {
  const int n = WorldCount(this);
  if (n == 0 || cur < 0 || cur >= n || !World[cur]) return;
  std::vector<WalkFrame> stack;
  auto enter = [&](int from, int at, int step) {
    if (step >= max) return;
    WalkFrame f;
    f.cur = at;
    f.step = step;
    f.next = 0;
    f.count = MarkLinks(this, from, at, n, f.reached);
    for (int k = 0; k < f.count; ++k) World[f.reached[k]]->VisibilityStep = step;
    if (f.count > 0) stack.push_back(f);
  };
  enter(prev, cur, cost);
  while (!stack.empty()) {
    WalkFrame& f = stack.back();
    if (f.next == f.count) {
      stack.pop_back();
      continue;
    }
    const int from = f.cur, at = f.reached[f.next++];
    // Stepping into an object that sits inside the current one is free.
    const bool inside = at != from && InsideGrown(World[at]->Coo, World[from]->Bounds, 0.1f);
    enter(from, at, inside ? f.step : f.step + 1);
  }
}

// Inclusion tests -------------------------------------------------------------------

bool QEL::ObjectInclusion(CObject3D* a, CObject3D* b, float m) {
  return a && b && a != b && InsideGrown(a->Coo, b->Bounds, m);
}

bool QEL::Inclusion(CObject3D* a, CObject3D* b) {
  if (!a || !b || a == b) return false;
  const float* r = b->Bounds;
  const CVector& p = a->Coo;
  return r[0] - 0.3f < p.x && p.x < r[1] + 0.3f && r[4] - 0.3f < p.z && p.z < r[5] + 0.3f;
}

// Light merging ---------------------------------------------------------------------

void QEL::Recurs_MergeObjectsLight(int host, CVector, float, int max) {
  const int n = WorldCount(this);
  for (int i = 0; i < n; ++i) WorldGather[i] = 0;
  Recurs_CheckVisibility(-1, host, 0, max);
  for (int i = 0; i < n; ++i)
    if (World[i] && World[i]->InView) WorldGather[i] = 1;
}

void QEL::Recurs_MergeObjectsLightAdded(int, CVector l, float r, int) {
  const int n = AddedCount(this);
  const float h = 0.65f * LightFadeRadius;
  for (int i = 0; i < n; ++i) AddedGround[i] = 0;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = Added[i];
    if (!o) continue;
    const float* b = o->Bounds;
    const CVector corner[8] = {{b[0], b[3], b[5]}, {b[1], b[3], b[5]}, {b[1], b[2], b[5]}, {b[0], b[2], b[5]},
                               {b[0], b[3], b[4]}, {b[1], b[3], b[4]}, {b[1], b[2], b[4]}, {b[0], b[2], b[4]}};
    for (const auto& e : kBoxEdges) {
      const CVector& ca = corner[e[0]];
      const CVector& cb = corner[e[1]];
      if (EdgeReached(CVector{ca.x - l.x, ca.y - l.y, ca.z - l.z}, CVector{cb.x - l.x, cb.y - l.y, cb.z - l.z}, r,
                      h)) {
        AddedGround[i] = 1;
        break;
      }
    }
  }
}

// Light ranking ---------------------------------------------------------------------

void QEL::Recurs_FindLights(int prev, int cur, int depth, int target) {
  const int n = WorldCount(this);
  if (n == 0) return;
  const int lights = LightTableCount(this);
  if (depth == 0) {
    for (int i = 0; i < n; ++i) WorldGather[i] = 0;
    for (int l = 0; l < lights; ++l) FoundLightFlags[l] = 0;
  }
  LightSearch s;
  s.held.resize(n);
  for (int l = 0; l < lights && l < SCENE_LIGHTS; ++l) {
    const CBSPLight* b = BSPLights[l];
    if (b && b->LightObject >= 0 && b->LightObject < n) s.held[b->LightObject].push_back(l);
  }
  if (target >= 0 && target < n && World[target]) {
    s.target = World[target]->Coo;
    s.hasTarget = true;
  }
  FindLights(this, s, prev, cur, depth);
}

void QEL::TabLight(int wo, int* out) {
  if (WorldCount(this) == 0 || !out) return;
  FoundLights.Free();
  Recurs_FindLights(-1, wo, 0, wo);
  std::vector<long long> keys;
  for (long long* k = FoundLights.GetFirst(); k; k = FoundLights.GetNext()) keys.push_back(*k);
  for (int s = 0; s < 6; ++s) {
    out[s] = -1;
    long long best = -1;
    for (long long k : keys) {
      const int light = (int)(k & 0xFFFF);
      bool taken = false;
      for (int t = 0; t < s && !taken; ++t) taken = out[t] == light;
      if (taken || (best >= 0 && (k >> 16) >= best)) continue;
      best = k >> 16;
      out[s] = light;
    }
  }
  FoundLights.Free();
}
