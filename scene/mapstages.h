// Stages the depth maps of one light share: the four-part maps of the scene passes,
// of the dynamic and of the script lights, and the spot map. The surface set and
// the surface made current, the view from a light or from the sun, the light's
// matrices on the effects, the secondary scenes' casters and the world objects
// drawn into a map. Defined in fourpartmaps.cpp.
#pragma once

#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace mapstages {

constexpr int kSun = -666;
constexpr int kNoCastTag = 8;  // addedKind: never drawn into shadow maps

inline int Count(int n) { return n < 0 ? 0 : (n < SCENE_OBJECTS ? n : SCENE_OBJECTS); }
inline CObject3D* WorldAt(QEL* q, int n) { return n >= 0 && n < Count(q->nbWorld) ? q->World[n] : nullptr; }
inline bool Casts(const CObject3D* o) { return o->Lights[0].Shadow && !(o->Status2 & kNoCastTag); }

// Its source (the added object its Impostor names, else itself) has keys.
bool Morphs(QEL* q, const CObject3D* o);

// Set 0, 1 or 2: the four targets from secondary surface 9, 13 or 17.
void UseSurfaceSet(QEL* q, int set);

// Where the viewport goes among the surface's states.
enum ViewportAt { VIEWPORT_AFTER_BIAS, VIEWPORT_AFTER_MODE, VIEWPORT_NONE };
// Target made current for depth drawing, cleared to white first when clear.
void OpenSurface(QEL* q, int target, ViewportAt at, bool clear);

// The view from table light `light` along direction (fourtyFov and fourtyAspect, or
// for a spot ANGLE_FOURTY at the renderer's aspect), or from the sun with the
// orthographic extent given; the shadow view record written, the view loaded.
// Both return the eye.
CVector LookFromLight(QEL* q, int light, const CVector& direction, bool spot);
CVector LookFromSun(QEL* q, float extent);

// The binding of the light's matrices once its view is loaded.
enum Receivers { RECEIVERS_FOURTY, RECEIVERS_SPOT, RECEIVERS_NONE };
struct Binding {
  const char* ref;     // the receivers' matrix under method 1
  CMatrix* refMatrix;  // null, or gets the static receiver's matrix under method 1
  int vbzKind;         // the objects' own effects' map under method 1
  Receivers other;     // the receivers' binding under the other methods
  int part;
};
void BindLight(QEL* q, CVector eye, const Binding& b);

// Added object i of owner at its world matrix, drawn into the map by drawer.
void DrawAddedIntoMap(QEL* drawer, QEL* owner, int i, CObject3D* o, int light);
// (DrawWorldIntoMap: scene/qel.h.)

// Near the map's eye: d < r + a or d < b.
struct Reach {
  float a, b;
  bool Near(float d, float r) const { return d < r + a || d < b; }
};

// How a map takes the secondary scenes' casters. zone: what the world object an
// added object stands in must be (visible; dynamically visible; marked, then
// visible). Without reach, an added object must be lit by the light through slot.
enum ZoneRule { ZONE_VISIBLE, ZONE_LIT, ZONE_MARKED_VISIBLE };
struct SecondaryRules {
  const Reach* reach;
  int slot;
  ZoneRule zone;
  bool treesAnyLight;  // a bone tree casts whatever its lights
};
// 1 when one of them was drawn; the renderer's containers at the call are given
// back after each scene.
int SecondaryCasters(QEL* q, int light, const CMatrix& view, const SecondaryRules& rules);

}  // namespace mapstages
