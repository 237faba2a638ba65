// The head-mounted play built-ins answered from the camera and the mouse, and
// the box test of added objects.
#include "scriptapi/world/vr.h"

#include <math.h>

#include "editor/text/editinput.h"  // Required for: Bouton
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"

namespace {

QEL* Acting() { return ActualScene ? ActualScene : &Scene; }

// The view direction of the acting scene, of unit length (0 when the eye is on
// its target).
CVector ViewDirection() {
  const QEL* q = Acting();
  CVector d = q->Target - q->Camera;
  return d * _M_invsqrtf(d.Norme2());
}

// The hand's matrix: one unit ahead of the eye, turned along the view.
int HandMatrix(Variable* args, const char* name, bool orientation) {
  float* out = ArgMatrix(args, 1, name);
  if (!out) return 0;
  const CVector d = ViewDirection();
  CMatrix m;
  m.Id();
  m.Orientation_z(Acting()->Camera + d, d);
  ScriptMatrixFromCMatrix(out, m);
  if (orientation) out[12] = out[13] = out[14] = 0, out[15] = 1;
  return 0;
}

int Zero(Variable*) { return 0; }

CVector Vector(const float* v) { return CVector{v[0], v[1], v[2]}; }

}  // namespace

float VRHeading(const CVector& d) {
  if (d.x == 0 && d.z == 0) return 0;
  const float a = d.z > 0 ? atanf(d.z / d.x) : 6.2831855f - atanf(-d.z / d.x);
  return a * 57.295776f;
}

int InABox(const CObject3D* o, const CVector& rot, const CVector& pos, const CVector& mini, const CVector& maxi,
           float pc) {
  if (!o || !o->Vertices || o->nVertices <= 0) return 0;
  CMatrix B;
  B.Id();
  B.RotationDegre(rot);
  B.Translation(pos);
  const int n = o->nVertices;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const CVector p = o->Vertices[i].Stok * B;
    if (mini.x < p.x && p.x < maxi.x && mini.y < p.y && p.y < maxi.y && mini.z < p.z && p.z < maxi.z) ++k;
    if ((float)k > pc * (float)n) return 1;
  }
  return 0;
}

int script_is_vr(Variable* args) { return Zero(args); }
int script_is_googlevr(Variable* args) { return Zero(args); }
int script_is_googlevronly(Variable* args) { return Zero(args); }
int script_toggle_hands(Variable* args) { return Zero(args); }
int script_set_vr_scaling(Variable* args) { return Zero(args); }
int script_set_vr_hands_scaling(Variable* args) { return Zero(args); }

int script_get_vr_hand_matrix(Variable* args) { return HandMatrix(args, "getVRHandMatrix", false); }

int script_get_vr_hand_matrix_orientation(Variable* args) {
  return HandMatrix(args, "getVRHandMatrixOrientation", true);
}

int script_get_vr_hand_eulers(Variable* args) {
  float* out = ArgVector(args, 1, "getVRHandEulers");
  if (!out) return 0;
  out[0] = 0, out[1] = VRHeading(ViewDirection()), out[2] = 0;
  return 0;
}

int script_get_vr_hands_position(Variable* args) {
  float* out = ArgVector(args, 2, "getVRHandsPosition");
  if (!out) return 0;
  QEL* q = Acting();
  const CVector C = q->Camera;
  CVector p{0, 0, 0};
  if (ArgInt(args, 1) == 3) {
    p = C;
  } else {
    float nearest = 10000;
    for (int n = 0; n < q->nbAdded && n < SCENE_OBJECTS; ++n) {
      if (!q->Added[n]) continue;
      const float d = (C - q->Added[n]->M.Translation()).Norme();
      if (d < nearest) nearest = d;
    }
    if (nearest < 2) p = C + ViewDirection();
  }
  out[0] = p.x, out[1] = p.y, out[2] = p.z;
  return 0;
}

int script_get_vr_hands_infos(Variable* args) { return Bouton[ArgInt(args, 1) == 2 ? 1 : 0] ? 1 : 0; }

int script_is_in_a_box(Variable* args) {
  const char* name = "isInABox";
  const int wo = ArgInt(args, 0);
  QEL* q = Acting();
  if (wo < 0 || wo >= q->nbAdded || wo >= SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptAddedOverpassed);
    return 0;
  }
  const float* v[4];
  for (int i = 0; i < 4; ++i)
    if (!(v[i] = ArgVector(args, 1 + i, name))) return 0;
  return InABox(q->Added[wo], Vector(v[0]), Vector(v[1]), Vector(v[2]), Vector(v[3]), ArgFloat(args, 5));
}
