// The frame's object state: visibility of world and added objects for the current
// view, the world object each added object stands in, every object's three lights,
// whether the exterior is lit, and the world matrices; the nearest-object rule.
#include <math.h>
#include <string.h>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"

namespace {

const int kDaylight = -666;
const float kNoneNearer = 1000000.0f;

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Where the object stands: its matrix's translation once animation owns the matrix.
CVector Place(const CObject3D* o) { return o->Flags == 512 ? o->M.Translation() : o->Coo; }

bool Exterior(const CObject3D* o) { return (o->Status2 & 3) == 2; }

bool Navigation(const CObject3D* o) { return strncmp(o->Name, "NAV", 3) == 0; }

void SetLights(CObject3D* o, int a, int b, int c) {
  int* l = ObjectLightSlots(o);
  l[0] = a, l[1] = b, l[2] = c;
}

void CopyLights(CObject3D* o, const CObject3D* from) {
  const int* l = ObjectLightSlots(from);
  SetLights(o, l[0], l[1], l[2]);
}

// The nearest object of the table whose sphere (1.1 x radius) holds p; -1 none.
int Nearest(CObject3D* const* table, int count, CTree* const* trees, const CVector& p) {
  int best = -1;
  float bestDistance = kNoneNearer;
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = table[i];
    if (!o || (trees && trees[i])) continue;
    const float d = (p - o->Coo).Norme();
    if (d < 1.1f * o->Radius && d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// Rotation and translation of the object, then the scene's placement.
CMatrix ObjectMatrix(const QEL& q, const CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);
  m.RotationDegre(q.placementRotation);
  m.Translation(q.placementTranslation);
  return m * q.placementMatrix;
}

// Whether the current object group's mask shows the group; a group out of range
// hides nothing.
bool GroupShown(const QEL& q, int group) {
  if (group < 0 || group > 3 || q.CurrentGroup < 0 || q.CurrentGroup > 3) return true;
  return (q.GroupMasks[q.CurrentGroup] & (1 << group)) != 0;
}

// A navigation object is only ever lowered: hidden with its group or out of view.
void NavigationVisibility(QEL& q, int k) {
  CObject3D* o = q.Added[k];
  if (!GroupShown(q, o->Layer)) o->Status5 = 0;
  o->Lit = 0;
  if (o->Status5 && !q.OcclusionADDED(k, 1)) o->Status5 = 0;
}

// An object carrying a light stays active while the camera is within its reach.
void OwnLightVisibility(const QEL& q, CObject3D* o) {
  if (o->Lights[0].Att < 0 && o->Lights[1].Att < 0) return;
  if ((o->M.Translation() - q.Camera).Norme() < 1.1f * o->Lights[0].Range) o->Status5 = o->Lit = 1;
}

}  // namespace

int QEL::WO_Close(CVector p) { return Nearest(World, Clamped(nbWorld), WorldTrees, p); }

int QEL::ADD_Close(CVector p) { return Nearest(Added, Clamped(nbAdded), nullptr, p); }

void QEL::SetFrame() {
  // World objects: visibility is only lowered here.
  for (int k = 0; k < Clamped(nbWorld); ++k) {
    CObject3D* o = World[k];
    if (!o) continue;
    if (o->Status5) o->Status5 = WorldVisible[k] && OcclusionWO(k, 1) ? 1 : 0;
    o->Lit = OcclusionWO(k, 0) ? 1 : 0;
  }

  // Added objects.
  for (int k = 0; k < Clamped(nbAdded); ++k) {
    CObject3D* o = Added[k];
    if (!o) continue;
    if (AddedVisible[k] != 1 && !o->OnlyShadow) {
      o->Status5 = o->Lit = 0;
      continue;
    }
    const CVector p = Place(o);
    const float far = ZFar * SC_VR_SCALINGFACTOR + 1.5f * o->Radius;
    const CVector d = p - Camera;
    if (d.x * d.x + d.y * d.y + d.z * d.z > far * far) {
      o->Status5 = o->Lit = 0;
    } else if (Navigation(o)) {
      o->Lit = 1;
      NavigationVisibility(*this, k);
    } else {
      o->Lit = 1;
      if (OcclusionSimple(p, o->Radius)) {
        if (OcclusionADDED(k, 1))
          o->Status5 = 1;
        else
          o->Status5 = o->Lit = 0;
      } else {
        o->Status5 = 0;
      }
      if (!OcclusionSimple(p, 2 * o->Radius)) o->Lit = 0;
    }
    OwnLightVisibility(*this, o);
    if (o->DrawFlat) o->Status5 = o->Lit = 0;
  }

  // Census of the plain world objects.
  exteriorLit = 0;
  int plain = 0;
  bool exterior = false;
  for (int k = 0; k < Clamped(nbWorld); ++k) {
    if (!World[k] || WorldTrees[k]) continue;
    ++plain;
    if (World[k]->Status == 2) exterior = true;
  }

  // Lights of the visible added objects.
  for (int k = 0; k < Clamped(nbAdded); ++k) {
    CObject3D* o = Added[k];
    if (!o || !o->Status5) continue;
    const CVector p = Place(o);
    const int ground = WO_w_added(p);
    AddedGround[k] = o->Status4 = ground;
    if (ground >= 0) {
      CopyLights(o, World[ground]);
    } else {
      int l0, l1, l2;
      LightSort(nullptr, p, ground, &l0, &l1, &l2, nullptr);
      if (Exterior(o)) {
        SetLights(o, l0, l1, l2);
        o->ExtI8 = WO_Close(p);
        if (o->ExtI8 < 0 || World[o->ExtI8]->Status >= 2) exterior = true;
      } else if (l0 == kDaylight) {
        SetLights(o, l1, l2, -1);
      } else {
        SetLights(o, l0, l1, l2);
      }
    }
    if (plain == 0 && Exterior(o)) exteriorLit = 1;
  }

  // Exterior added objects in the open but within an interior world object's sphere
  // lose the daylight while no exterior is present.
  for (int k = 0; k < Clamped(nbAdded); ++k) {
    CObject3D* o = Added[k];
    if (!o || !o->Status5 || !Exterior(o)) continue;
    if (plain == 0) exteriorLit = 1;
    if (AddedGround[k] >= 0 || o->ExtI8 < 0 || o->ExtI8 >= Clamped(nbWorld) || !World[o->ExtI8]) continue;
    int* l = ObjectLightSlots(o);
    const int zoneKind = World[o->ExtI8]->Status;
    if (l[0] == kDaylight && (zoneKind == 0 || zoneKind == 1) && !exterior)
      SetLights(o, l[1], l[2], -1);
    else
      exteriorLit = 1;
  }
  if (plain > 0 && !exterior) exteriorLit = 0;

  // World objects: exterior ones light the exterior; bone trees are placed like
  // added objects.
  for (int k = 0; k < Clamped(nbWorld); ++k) {
    CObject3D* o = World[k];
    if (!o) continue;
    if (!WorldTrees[k]) {
      if (o->Status == 2) exteriorLit = 1;
      continue;
    }
    const CVector p = o->Coo;
    const int ground = WO_w_added(p);
    o->Status4 = ground;
    o->Status5 = WorldVisible[k] && Occlusion(p, o->Radius) ? 1 : 0;
    if (ground >= 0) {
      CopyLights(o, World[ground]);
      continue;
    }
    int l0, l1, l2;
    LightSort(nullptr, p, ground, &l0, &l1, &l2, nullptr);
    bool inside = false;
    const int zone = WO_Close(p);
    if (zone >= 0 && World[zone]->Status <= 1) {
      inside = true;
    } else {
      const int added = ADD_Close(p);
      inside = added >= 0 && !Exterior(Added[added]);
    }
    if (inside && l0 == kDaylight) {
      SetLights(o, l1, l2, -1);
    } else {
      SetLights(o, l0, l1, l2);
      exteriorLit = 1;
    }
  }

  // World matrices.
  for (int k = 0; k < Clamped(nbAdded); ++k) {
    CObject3D* o = Added[k];
    if (!o || o->Flags == 512) continue;
    if (o->Status5 || o->Lights[0].Att > 0 || o->DrawFlat || o->OnlyShadow) o->M = ObjectMatrix(*this, o);
  }
  for (int k = 0; k < Clamped(nbWorld); ++k) {
    CObject3D* o = World[k];
    if (o && o->Status5) o->M = ObjectMatrix(*this, o);
  }
}

void QEL::SetFrame(int n) {
  if (n < 0 || n >= Clamped(nbAdded) || !Added[n]) return;
  CObject3D* o = Added[n];
  if (AddedVisible[n] != 1) {
    o->Status5 = o->Lit = 0;
  } else {
    o->Lit = 1;
    if (Navigation(o)) {
      NavigationVisibility(*this, n);
    } else if (OcclusionSimple(o->M.Translation(), o->Radius) && OcclusionADDED(n, 1)) {
      o->Status5 = 1;
    } else {
      o->Status5 = o->Lit = 0;
    }
    OwnLightVisibility(*this, o);
  }

  if (o->Status5) {
    const int ground = WO_w_added(Place(o));
    AddedGround[n] = o->Status4 = ground;
    if (ground >= 0)
      CopyLights(o, World[ground]);
    else
      SetLights(o, Exterior(o) ? kDaylight : -1, -1, -1);
  }
  if (o->Flags != 512 && (o->Status5 || o->Lights[0].Att > 0)) o->M = ObjectMatrix(*this, o);
}

void QEL::SetupVarsShadowMapping(int) {
  VECTOR_MULTI.x = multiOverride ? multiOverrideX : SHADOW_DEPTH_SCALE;
  VECTOR_MULTI.z = multiOverride ? multiOverrideZ : SHADOW_DEPTH_BIAS;
  MultiShaders();
}
