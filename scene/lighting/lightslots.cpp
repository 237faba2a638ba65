// Object boxes and light slots: the world object an added object stands in,
// the lights each object ranks, and the six slots it fills from them.
#include <math.h>    // Required for: sqrtf
#include <string.h>  // Required for: memcpy

#include <utility>  // Required for: std::swap

#include "foundation/rsqrt.h"  // Required for: RsqrtEstimate
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/drawhelpers.h"
#include "scene/lighting/bounds.h"
#include "scene/qel.h"

using namespace scenebounds;

namespace {

// Distance from p to where the segment p-q meets o, 10,000 when it misses.
float RayDistance(CObject3D* o, CVector p, CVector q) {
  CVector from = p;
  if (!o->IntersectObjet(from, q, p)) return 10000.0f;
  const CVector d = o->HitPoint - p;
  return sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

float Distance2(const CVector& a, const CVector& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
}

// An interior candidate a against an exterior candidate b for p: b only when a
// ray from p meets b first.
int Contest(CObject3D* a, int ia, CObject3D* b, int ib, const CVector& p) {
  const bool bNearer = Distance2(b->Coo, p) <= Distance2(a->Coo, p);
  const CVector t = bNearer ? b->Coo : a->Coo;
  const float* box = (bNearer ? b : a)->Bounds;
  float da = RayDistance(a, p, t), db = RayDistance(b, p, t);
  if (da <= 1000.0f && db <= 1000.0f) return db < da ? ib : ia;
  // Eight more rays at T's height, toward the corners and the middles of the
  // sides of the nearer one's box, taken 85 % of the way from T: the sides
  // chosen as x (min, max, or T's own) and z.
  static const int kSides[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, -1}, {1, -1}, {-1, 0}, {-1, 1}};
  for (const auto& side : kSides) {
    CVector q = t;
    if (side[0] >= 0) q.x = 0.85f * box[side[0]] + 0.15f * t.x;
    if (side[1] >= 0) q.z = 0.85f * box[4 + side[1]] + 0.15f * t.z;
    da = RayDistance(a, p, q);
    db = RayDistance(b, p, q);
    if (da <= 1000.0f && db <= 1000.0f && db < da) return ib;
  }
  return ia;
}

}  // namespace

// The world object holding p, among those without keys and bone tree: an
// interior object whose box holds p (its y range raised by 5 % of its height),
// the highest, or an exterior object whose box grown by 2.5 holds p, the nearest
// by position; with both, the exterior one only when a ray from p meets it
// first; with neither, an exterior object whose x and z ranges grown by 6 hold p.
int QEL::WO_w_added(CVector p) {
  const int n = WorldCount(this);
  int inner = -1, outer = -1;
  float top = 0.0f, nearest = 0.0f;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = World[i];
    if (!o || o->nKeys != 0 || WorldTrees[i]) continue;
    const float* b = o->Bounds;
    if (o->Status != 2) {
      const float raise = 0.05f * (b[3] - b[2]);
      if (b[0] < p.x && p.x < b[1] && b[2] + raise < p.y && p.y < b[3] + raise && b[4] < p.z && p.z < b[5] &&
          (inner < 0 || b[3] > top)) {
        top = b[3];
        inner = i;
      }
      continue;
    }
    const float m = 2.5f;
    if (!(b[0] - m < p.x && p.x < b[1] + m && b[2] - m < p.y && p.y < b[3] + m && b[4] - m < p.z && p.z < b[5] + m))
      continue;
    const float d = Distance2(o->Coo, p);
    if (outer < 0 || d < nearest) {
      nearest = d;
      outer = i;
    }
  }
  if (inner >= 0 && outer >= 0) return Contest(World[inner], inner, World[outer], outer, p);
  if (inner >= 0) return inner;
  if (outer >= 0) return outer;
  for (int i = 0; i < n; ++i) {
    const CObject3D* o = World[i];
    if (!o || o->nKeys != 0 || WorldTrees[i] || o->Status != 2) continue;
    const float* b = o->Bounds;
    if (b[0] - 6 < p.x && p.x < b[1] + 6 && b[4] - 6 < p.z && p.z < b[5] + 6) return i;
  }
  return -1;
}

namespace {

const int kListedLights = 15;  // candidates an object lists, in light-table order
const int kFilledSlots = 6;
const int kDayLight = -666;

// The world-light slots, then the added-light slots.

// |a - b| from the reciprocal square root estimate and one Newton step, cut to
// an integer; a far or undefined distance counts as the largest listed one.
int LightDistance(const CVector& a, const CVector& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  if (!(d2 >= 1.1754944e-38f)) return d2 != d2 ? 32767 : 0;
  if (!(d2 < 32767.0f * 32767.0f)) return 32767;
  float r = RsqrtEstimate(d2);
  r = r * (1.5f - 0.5f * d2 * r * r);
  const float d = d2 * r;
  return d >= 32767.0f ? 32767 : (int)d;
}

// The lights an object ranks: the first fifteen of the table with their
// distances to p, nearest first (an exchange sort: later equal ones may pass).
struct LightList {
  int count = 0;
  int light[kListedLights];
  int distance[kListedLights];
  void Gather(const C3DAPIBASE* api, int lights, const CVector& p) {
    count = 0;
    for (int l = 0; api && l < lights && count < kListedLights; ++l) {
      const float* pos = api->lights[l].pos;
      light[count] = l;
      distance[count++] = LightDistance(CVector{pos[0], pos[1], pos[2]}, p);
    }
    for (int a = 0; a < count; ++a)
      for (int b = a + 1; b < count; ++b)
        if (distance[b] < distance[a]) {
          std::swap(distance[a], distance[b]);
          std::swap(light[a], light[b]);
        }
  }
  // Slots 0 to 5: the day light first when asked, then the nearest; -1 after.
  void Fill(int* slots, bool day) const {
    int k = 0;
    if (day) slots[k++] = kDayLight;
    for (int e = 0; e < count && k < kFilledSlots; ++e) slots[k++] = light[e];
  }
};

// Whether the added objects take the day light: an exterior world object, or an
// exterior added object in a scene without world objects or beside an added
// object of radius above 32.
bool AddedDayLight(const QEL* q) {
  const int nw = WorldCount(q), na = AddedCount(q);
  for (int i = 0; i < nw; ++i)
    if (q->World[i] && q->World[i]->Status == 2) return true;
  bool exterior = false, large = false;
  for (int i = 0; i < na; ++i) {
    if (!q->Added[i]) continue;
    exterior = exterior || (q->Added[i]->Status & 3) == 2;
    large = large || q->Added[i]->Radius > 32.0f;
  }
  return exterior && (nw == 0 || large);
}

}  // namespace

// Boxes and radii, then the light slots of every object: a world object takes
// its six nearest lights (the day light first when it is exterior), an added
// object the day light when the scene calls for it, then its nearest, and the
// first three world-light slots of the world object it stands in.
void QEL::Boxes(int n) {
  const int nw = WorldCount(this), na = AddedCount(this);
  const int lights = Renderer ? (nbLights < 0 ? 0 : nbLights > RENDER_LIGHTS ? RENDER_LIGHTS : nbLights) : 0;
  for (int i = 0; i < nw; ++i) {
    if (!World[i]) continue;
    for (int& s : World[i]->Properties) s = -1;
    if (n >= 0 && i != n) continue;
    WorldBox(World[i]);
    World[i]->Radius = World[i]->CalculateRadius();
  }
  for (int i = 0; i < na; ++i) {
    if (!Added[i]) continue;
    for (int& s : Added[i]->Properties) s = -1;
    Added[i]->Radius = Added[i]->CalculateRadius();
  }
  LightList list;
  for (int i = 0; i < nw; ++i) {
    if (!World[i]) continue;
    list.Gather(Renderer, lights, World[i]->Coo);
    list.Fill(ObjectLightSlots(World[i]), World[i]->Status == 2);
  }
  const bool day = AddedDayLight(this);
  for (int i = 0; i < na; ++i) {
    CObject3D* o = Added[i];
    if (!o) continue;
    list.Gather(Renderer, lights, o->Coo);
    list.Fill(InteriorLightSlots(o), day);
    const int ground = WO_w_added(o->Coo);
    AddedGround[i] = o->Status4 = ground;
    if (ground >= 0) memcpy(ObjectLightSlots(o), ObjectLightSlots(World[ground]), 3 * sizeof(int));
  }
}

// The added part of Boxes for the added objects from first on, after a command
// created or changed them: radius, light slots (the day light exactly when the
// scene has no world object; the slots are not reset first) and the world
// object each stands in.
void QEL::BoxesAdded(int first) {
  const int na = AddedCount(this);
  const int lights = Renderer ? (nbLights < 0 ? 0 : nbLights > RENDER_LIGHTS ? RENDER_LIGHTS : nbLights) : 0;
  const bool day = WorldCount(this) == 0;
  LightList list;
  for (int i = first < 0 ? 0 : first; i < na; ++i) {
    CObject3D* o = Added[i];
    if (!o) continue;
    o->Radius = o->CalculateRadius();
    list.Gather(Renderer, lights, o->Coo);
    list.Fill(InteriorLightSlots(o), day);
    const int ground = WO_w_added(o->Coo);
    AddedGround[i] = o->Status4 = ground;
    if (ground >= 0) memcpy(ObjectLightSlots(o), ObjectLightSlots(World[ground]), 3 * sizeof(int));
  }
}
