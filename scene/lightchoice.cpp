// The view test of a sphere, the frame's list of visible lights, the choice of
// the three lights that light an object, the shadow-tree test of an added
// object and the sort of the depth-ordered passes.
#include <string.h>

#include <algorithm>
#include <utility>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"

namespace {

const float kMissingLightDistance = 1e14f;  // a missing light stands 10^7 above the point
const float kChoiceLimit = 1e7f;            // squared distance beyond which no light is chosen

bool InsideCube(const CVector& p, const CVector& c, float r) {
  return c.x - r < p.x && p.x < c.x + r && c.y - r < p.y && p.y < c.y + r && c.z - r < p.z && p.z < c.z + r;
}

CVector4 Homogeneous(const CVector& v) { return CVector4{v.x, v.y, v.z, 1.0f}; }

float Distance2(const CVector& a, float x, float y, float z) {
  const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
  return dx * dx + dy * dy + dz * dz;
}

// The object's three world-light slots.

CVector Position(const CObject3D* o) { return o->Flags == 512 ? o->M.getTranslation() : o->Coo; }

}  // namespace

bool QEL::Occlusion(const CVector& centre, float radius) const {
  if (InsideCube(Camera, centre, radius) || InsideCube(Target, centre, radius)) return true;
  if (!Renderer) return true;
  const CMatrix& view = Renderer->view;
  const CMatrix& proj = Renderer->proj;
  const float u = Clipping, limit = SC_VR_SCALINGFACTOR * ZFar;

  const CVector v = centre * view;
  const float d = v.z;
  if (d - radius > limit || d + radius < 0) return false;
  // The projected circle; a centre at or behind the eye has none, so the corners decide.
  const CVector4 s = Homogeneous(v) * proj;
  if (d > 0 && s.w > 0) {
    const float x = s.x / s.w, y = s.y / s.w, r = radius * Renderer->focal / d;
    if (x + r < -u || y + r < -u || x - r > u || y - r > u) return false;
  }

  int behind = 0, beyond = 0, left = 0, right = 0, low = 0, high = 0;
  for (int k = 0; k < 8; ++k) {
    const CVector corner{centre.x + (k & 1 ? radius : -radius), centre.y + (k & 2 ? radius : -radius),
                         centre.z + (k & 4 ? radius : -radius)};
    const CVector c = corner * view;
    if (c.z > limit) ++beyond;
    float x = 0, y = 0;  // a corner behind the eye counts at the screen's centre
    if (c.z >= 0) {
      const CVector4 p = Homogeneous(c) * proj;
      if (p.w > 0) x = p.x / p.w, y = p.y / p.w;
    } else {
      ++behind;
    }
    left += x < -u;
    right += x > u;
    low += y < -u;
    high += y > u;
  }
  if (behind == 8 || beyond == 8) return false;
  return left < 8 && right < 8 && low < 8 && high < 8;
}

void QEL::CalcVisibleLights() {
  nbVisibleLights = 0;
  if (!Renderer) return;
  int count = nbLights < RENDER_LIGHTS ? nbLights : RENDER_LIGHTS;
  struct Entry {
    float distance;
    int light;
  };
  Entry entries[RENDER_LIGHTS];
  CVector4 records[RENDER_LIGHTS];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const CLight3D& light = Renderer->lights[i];
    const CVector p{light.pos[0], light.pos[1], light.pos[2]};
    if (!Occlusion(p, 1.1f * light.range)) continue;
    records[i] = CVector4{p.x, p.y, p.z, (float)(1.2 * light.range * light.range)};
    entries[n++] = Entry{Distance2(Camera, p.x, p.y, p.z), i};
  }
  // Nearest first; equal distances keep their index order.
  std::stable_sort(entries, entries + n, [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
  for (int k = 0; k < n; ++k) {
    visibleLights[k] = entries[k].light;
    visibleLightRecords[k] = records[entries[k].light];
  }
  nbVisibleLights = n;
}

namespace {

float LightDistance(const C3DAPIBASE* api, int light, const CVector& p) {
  if (!api || light < 0 || light >= RENDER_LIGHTS) return kMissingLightDistance;
  const float* pos = api->lights[light].pos;
  return Distance2(p, pos[0], pos[1], pos[2]);
}

// The nearest visible light in range of p other than a and b in *nearest, the
// next nearest in *next (-1 for none); the earlier entry first on equal distances.
void NearestVisible(const QEL* q, const CVector& p, int a, int b, int* nearest, int* next) {
  int best = -1, second = -1;
  float d1 = 0, d2 = 0;
  const int n = q->nbVisibleLights;
  for (int e = 0; e < n; ++e) {
    const CVector4& r = q->visibleLightRecords[e];
    const float d = Distance2(p, r.x, r.y, r.z);
    if (!(d < r.w && d < kChoiceLimit)) continue;
    if (second >= 0 && !(d < d2)) continue;
    const int light = q->visibleLights[e];
    if (light == a || light == b) continue;
    if (best < 0 || d < d1) {
      second = best, d2 = d1;
      best = light, d1 = d;
    } else {
      second = light, d2 = d;
    }
  }
  *nearest = best;
  if (next) *next = second;
}

CObject3D* WorldObject(QEL* scene, int wo) {
  const int count = scene->nbWorld < SCENE_OBJECTS ? scene->nbWorld : SCENE_OBJECTS;
  return wo < count ? scene->World[wo] : nullptr;
}

void Put(int* out, int value) {
  if (out) *out = value;
}

}  // namespace

void QEL::LightSort(CObject3D* obj, CVector p, int wo, int* first, int* second, int* third, QEL* scene) {
  if (!scene) scene = this;
  int f = -666, s = -1, t = -1;
  if (wo >= 0) {
    if (const CObject3D* o = WorldObject(scene, wo)) {
      const int* lights = ObjectLightSlots(o);
      const int a = lights[0], b = lights[1], c = lights[2];
      const float db = LightDistance(Renderer, b, p), dc = LightDistance(Renderer, c, p);
      if (a == -666) {
        s = b, t = c;
        if (dc < db) std::swap(s, t);
      } else {
        const float da = LightDistance(Renderer, a, p);
        int nearer = a, farther = b;
        float dn = da, df = db;
        if (db < da) nearer = b, farther = a, dn = db, df = da;
        if (dc < dn)
          f = c, s = nearer, t = farther;
        else if (dc >= df)
          f = nearer, s = farther, t = c;
        else
          f = nearer, s = c, t = farther;
      }
    }
  } else if (obj) {
    const int* lights = ObjectLightSlots(obj);
    f = lights[0], s = lights[1], t = lights[2];
  }
  // A light is never chosen twice, so the second also avoids a third already set.
  if (s == -1 && t == -1)
    NearestVisible(this, p, f, -1, &s, &t);
  else if (s == -1)
    NearestVisible(this, p, f, t, &s, nullptr);
  else if (t == -1)
    NearestVisible(this, p, f, s, &t, nullptr);
  if (wo >= 0 && wo < SCENE_OBJECTS && WorldObject(scene, wo)) {
    int* list = scene->WorldLightList[wo];
    list[0] = f, list[1] = s, list[2] = t;
  }
  Put(first, f);
  Put(second, s);
  Put(third, t);
}

void QEL::LightSortExt(CObject3D* obj, CVector, int wo, int* first, int* second, int* third, QEL* scene) {
  if (!scene) scene = this;
  const CObject3D* o = wo >= 0 ? WorldObject(scene, wo) : obj;
  Put(first, o ? ObjectLightSlots(o)[0] : -666);
  Put(second, -1);
  Put(third, -1);
}

bool QEL::TrivialTestAddedLightWO(int n, int light) {
  if (light < 0) return false;
  const int count = nbAdded < SCENE_OBJECTS ? nbAdded : SCENE_OBJECTS;
  if (n < 0 || n >= count || !Added[n]) return false;
  // A light without a shadow tree shadows nothing.
  if (light >= SCENE_LIGHTS || !BSPLights[light]) return true;
  return BSPLights[light]->Lighted(Position(Added[n]));
}

bool QEL::IsNan(float v) {
  unsigned bits;
  memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7FFFFFFFu) > 0x7F800000u;
}

void QEL::QuickSort(sort_value* values, int low, int high) {
  if (!values || low >= high) return;
  for (int i = 0; i <= high; ++i)
    if (IsNan(values[i].key)) values[i].key = 0;
  QuickSortB(values, low < 0 ? 0 : low, high);
}

void QEL::QuickSortB(sort_value* values, int low, int high) {
  while (high - low > 16) {
    // The median of the first, middle and last keys as the pivot, moved to low.
    const int mid = low + (high - low) / 2;
    if (values[mid].key > values[low].key) std::swap(values[mid], values[low]);
    if (values[high].key > values[low].key) std::swap(values[high], values[low]);
    if (values[high].key > values[mid].key) std::swap(values[high], values[mid]);
    std::swap(values[low], values[mid]);
    const float pivot = values[low].key;
    int i = low - 1, j = high + 1;
    for (;;) {
      do --j;
      while (values[j].key < pivot);
      do ++i;
      while (values[i].key > pivot);
      if (i >= j) break;
      std::swap(values[i], values[j]);
    }
    // The smaller part by recursion, the larger by the loop: the depth stays logarithmic.
    if (j - low < high - j) {
      QuickSortB(values, low, j);
      low = j + 1;
    } else {
      QuickSortB(values, j + 1, high);
      high = j;
    }
  }
  // Short runs by insertion.
  for (int i = low + 1; i <= high; ++i) {
    const sort_value v = values[i];
    int j = i - 1;
    while (j >= low && values[j].key < v.key) {
      values[j + 1] = values[j];
      --j;
    }
    values[j + 1] = v;
  }
}
