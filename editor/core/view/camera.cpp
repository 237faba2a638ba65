// The orbit camera's laws: placement, drag step, damped wheel zoom and focus on
// the current object; Euler angles as a quaternion and the NaN test.
#include "editor/core/view/camera.h"

#include <math.h>    // Required for: sinf(), cosf(), exp2f()
#include <string.h>  // Required for: memcpy()

#include "editor/state/banks.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "world/vegetal.h"

namespace {

// log2 of the zoom's damping 0.8 per time step.
const float kLog2Damping = -0.32192808f;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* WorldAt(int i) { return i >= 0 && i < Count(Scene.nbWorld) ? Scene.World[i] : nullptr; }
CObject3D* AddedAt(int i) { return i >= 0 && i < Count(Scene.nbAdded) ? Scene.Added[i] : nullptr; }

// The stored radius; one that was never computed is measured without storing it.
float StoredRadius(CObject3D* o) { return o->Radius >= 0 ? o->Radius : o->CalculateRadius(); }

// The wheel's speed scale: half the current object's radius near it, five radii
// far from it, 4 without a current world or added object.
float ZoomScale() {
  CObject3D* o = nullptr;
  if (!TOGGLE_GREEN) {
    if (!TOGGLE_ADDED) {
      o = WorldAt(Scene.Focus);
    } else {
      o = AddedAt(Scene.Focus);
      // A linked added object is measured through the object that stands for it.
      if (o && o->Impostor >= 0 && AddedAt(o->Impostor)) o = AddedAt(o->Impostor);
    }
  }
  if (!o) return 4.0f;
  const float r = StoredRadius(o);
  const CVector d = o->Coo - Camera;
  return d.Norme() < 5.0f * r ? 0.5f * r : 5.0f * r;
}

// Target on the current object, as the current table says.
void TargetCurrent() {
  const int nw = Count(Scene.nbWorld), na = Count(Scene.nbAdded);
  if (TOGGLE_GREEN) {
    const int i = Scene.Focus;
    const int nv = Count(Scene.nbVegetals);
    if (i >= 0 && i < nv && Scene.Vegetals[i].Near) Target = Scene.Vegetals[i].Near->position;
    return;
  }
  if (!TOGGLE_ADDED && nw > 0) {
    if (Scene.Focus < 0 || Scene.Focus >= nw) Scene.Focus = 0;
    if (CObject3D* o = Scene.World[Scene.Focus]) Target = o->Coo;
    return;
  }
  if (na == 0) return;
  if (Scene.Focus < 0 || Scene.Focus > na) {
    Scene.Focus = 0;
    CObject3D* w = WorldAt(0);
    Target = w ? w->Coo : CVector{0, 0, 0};
  } else if (Scene.Focus == na) {
    Target.Init(0, 0, 0);
  } else if (CObject3D* o = Scene.Added[Scene.Focus]) {
    Target = o->Coo;
  }
}

}  // namespace

void CameraPlacement() {
  if (!(Scene.CamZoom >= 0.5f)) Scene.CamZoom = 0.5f;
  float a, b, d;
  if (CameraPosition) {
    a = XCameraPosition * CAMERA_ANGLE_UNIT;
    b = YCameraPosition * CAMERA_ANGLE_UNIT;
    d = ZoomCameraPosition;
  } else {
    a = (float)Scene.CamXDep * CAMERA_ANGLE_UNIT;
    b = (float)Scene.CamYDep * CAMERA_ANGLE_UNIT;
    d = Scene.CamZoom;
  }
  Camera.Init(sinf(a) * cosf(b) * d, sinf(b) * d, cosf(a) * cosf(b) * d);
}

bool CameraDragStep(int c) {
  const int dx = xMouse - axMouse, dy = yMouse - ayMouse;
  const bool moved = dx != 0 || dy != 0;
  if (moved || c == 1 || c == 5) {
    // Unsigned sums: the angles are never wrapped, and a long drag must not
    // overflow into undefined behaviour.
    Scene.CamXDep = (int)((unsigned)Scene.CamXDep + 4u * (unsigned)dx);
    Scene.CamYDep = (int)((unsigned)Scene.CamYDep + 4u * (unsigned)dy);
    MegaBoutonGaucheReleased = -20;
    POS_XDEPYDEP = c;
  }
  return moved;
}

void SetFocus() {
  const float dt = LEVELEDIT_TIME_DT;
  const float damping = exp2f(dt * kLog2Damping);
  if (dt > 0.5f) velZoom *= damping;

  if (WhereIsItTheMouse() == ZONE_VIEW && !edscript) {
    const float f = ZoomScale();
    if (!toggle_bank_select) {
      const float v = WHEEL * dt * 0.01f * f + velZoom;
      Scene.CamZoom += v * dt;
      velZoom = damping * v;
      WHEEL = 0;
    }
  }

  if (ANIM && TAG_ANIM_CAMERA) return;

  TargetCurrent();
  Target += Decalage;
  Camera += Target;
}

bool nanishouille(float f) {
  unsigned int bits;
  memcpy(&bits, &f, 4);
  return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

CQuaternion Euler(float x, float y, float z) {
  CQuaternion q, rx, ry, rz;
  q.Id();
  rx.AxisAngle(CVector{1, 0, 0}, x);
  ry.AxisAngle(CVector{0, 1, 0}, y);
  rz.AxisAngle(CVector{0, 0, 1}, z);
  return HamiltonProduct(HamiltonProduct(HamiltonProduct(q, rx), ry), rz);
}
