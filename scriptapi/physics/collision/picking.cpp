// Picking and point queries: the object and face under a screen pixel or
// along a direction from the camera, the screen place of a point, the nearest
// visible added object, the world object holding a point, inclusions, added
// objects no visible light reaches, and navigation-mesh names.
#include <string.h>  // Required for: strncmp()

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: Camera
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"

thread_local int OBJECT_At = -1, FACE_At = -1, WOADD_At = 0;
thread_local CVector Pointer_At = {0, 0, 0};

namespace {

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }

struct Pick {
  float best = 50000.0f;
  int found = 0;
};

// Object n of a table: recomputed from its own placement, then its faces that
// the facing rule shows tested from the camera out to 1000 d when its centre
// lies within its radius of the line.
void PickObject(CObject3D* o, int n, const CVector& d, bool world, Pick* pick) {
  if (!o || !o->Vertices) return;
  const float dd = d.dot(d);
  const CVector foot = Camera + d * ((o->Coo - Camera).dot(d) / dd);
  const float distance = (o->Coo - foot).Norme();
  const float R = o->CalculateRadius();
  o->Calculate();
  if (!(distance < R) || !o->Faces || o->nFaces <= 0) return;
  const CVector far = Camera + d * 1000.0f;
  for (int i = 0; i < o->nFaces; ++i) {
    if (!FaceReadable(o, i)) continue;
    const CFace* f = &o->Faces[i];
    const float w = f->NormCalc.dot(d);
    const bool shown = world && o->Status != 0 ? w > 0.0f : w < 0.0f;
    if (!shown || !ActualScene->IntersectFace(Camera, far, f)) continue;
    const float e = (ActualScene->IntersectionPoint - Camera).Norme();
    if (e < pick->best) {
      pick->best = e;
      pick->found = 1;
      OBJECT_At = n;
      FACE_At = i;
      WOADD_At = world ? 1 : 2;
      Pointer_At = ActualScene->IntersectionPoint;
    }
  }
}

}  // namespace

int GetPointer(const CVector& d) {
  FACE_At = -1;
  WOADD_At = -1;
  if (!ActualScene || !(d.dot(d) > 0.0f)) return 0;
  Pick pick;
  for (int n = 0; n < ActualScene->nbWorld && n < SCENE_OBJECTS; ++n)
    PickObject(ActualScene->World[n], n, d, true, &pick);
  for (int n = 0; n < ActualScene->nbAdded && n < SCENE_OBJECTS; ++n)
    PickObject(ActualScene->Added[n], n, d, false, &pick);
  return pick.found;
}

int GetPointer(int x, int y, int w, int h) {
  return GetPointer(Render.PickVecteur(float(x), float(y), w, h) - Camera);
}

namespace {

// (x, y, z, 1) through the view, projection and viewport matrices, each step
// divided by its w.
CVector4 Projected(Variable* args) {
  CVector4 p = {ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2), 1.0f};
  for (const CMatrix* m : {&Render.view, &Render.proj}) {
    p = p * *m;
    p = CVector4{p.x / p.w, p.y / p.w, p.z / p.w, 1.0f};
  }
  return p * Render.screen;
}

// The inclusion test of object a of one table in object b of another.
int Inside(Variable* args, bool firstWorld, bool secondWorld, const char* name) {
  const int a = ArgInt(args, 0), b = ArgInt(args, 1);
  if (firstWorld ? !WorldIndexOk(ActualScene, a, name) : !AddedIndexOk(ActualScene, a, name)) return 0;
  if (secondWorld ? !WorldIndexOk(ActualScene, b, name) : !AddedIndexOk(ActualScene, b, name)) return 0;
  CObject3D* x = firstWorld ? ActualScene->World[a] : ActualScene->Added[a];
  CObject3D* y = secondWorld ? ActualScene->World[b] : ActualScene->Added[b];
  return ActualScene->ObjectInclusion(x, y, 1.0f) ? 1 : 0;
}

bool Strictly(float v, float lo, float hi) { return lo < v && v < hi; }

}  // namespace

int script_set_pointer(Variable* args) { return GetPointer(ArgInt(args, 0), ArgInt(args, 1), RENDERX, RENDERY); }
int script_set_pointer_wide(Variable* args) {
  return GetPointer(ArgInt(args, 0), ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3));
}
int script_set_pointer_vector(Variable* args) {
  const float* u = ArgVector(args, 0, "setPointerVector");
  return u ? GetPointer(Get(u)) : 0;
}
int script_get_pointer_vector(Variable* args) {
  float* out = ArgVector(args, 0, "getPointerVector");
  if (out) {
    out[0] = Pointer_At.x;
    out[1] = Pointer_At.y;
    out[2] = Pointer_At.z;
  }
  return 0;
}
int script_is_pointer_added(Variable*) { return WOADD_At == 2 ? 1 : 0; }
int script_is_pointer_world(Variable*) { return WOADD_At == 1 ? 1 : 0; }
int script_get_pointer_num(Variable*) { return OBJECT_At; }
int script_get_pointer_num_face(Variable*) { return FACE_At; }

float script_x_proj(Variable* args) {
  const CVector4 p = Projected(args);
  return p.x / p.w;
}
float script_y_proj(Variable* args) {
  const CVector4 p = Projected(args);
  return p.y / p.w;
}

int script_added_closer0(Variable* args) {
  if (!ActualScene || ActualScene->nbAdded <= 0) return -1;
  const CVector p = {ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  float best = 100000.0f;
  int result = -1;
  for (int n = 0; n < ActualScene->nbAdded && n < SCENE_OBJECTS; ++n) {
    const CObject3D* o = ActualScene->Added[n];
    if (!o || ActualScene->AddedVisible[n] != 1) continue;
    const float d = (o->Coo - p).Norme();
    if (d < best) {
      best = d;
      result = n;
    }
  }
  return result;
}

int script_inside_with_wo(Variable* args) {
  if (!ActualScene || ActualScene->nbWorld <= 0) return -1;
  const CVector p = {ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  const int count = ActualScene->nbWorld < SCENE_OBJECTS ? ActualScene->nbWorld : SCENE_OBJECTS;
  int found = -1;
  for (int n = 0; n < count; ++n) {
    const CObject3D* o = ActualScene->World[n];
    if (o && o->Status != 2 && Strictly(p.x, o->Mini.x, o->Maxi.x) && Strictly(p.y, o->Mini.y, o->Maxi.y) &&
        Strictly(p.z, o->Mini.z, o->Maxi.z))
      found = n;
  }
  if (found >= 0) return found;
  for (int n = 0; n < count; ++n) {
    const CObject3D* o = ActualScene->World[n];
    if (o && o->Status == 2 && Strictly(p.x, o->Mini.x, o->Maxi.x) && Strictly(p.z, o->Mini.z, o->Maxi.z)) found = n;
  }
  return found;
}

int script_is_inside_added(Variable* args) { return Inside(args, false, false, "isAddedInsideAdded"); }
int script_is_inside_world(Variable* args) { return Inside(args, false, true, "isAddedInsideWorld"); }
int script_is_wld_inside_added(Variable* args) { return Inside(args, true, false, "isWorldInsideAdded"); }
int script_is_wld_inside_world(Variable* args) { return Inside(args, true, true, "isWorldInsideWorld"); }

int script_disable_unlighted(Variable*) {
  if (!ActualScene) return 0;
  QEL* q = ActualScene;
  const int count = q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS;
  for (int k = 0; k < count; ++k) q->AddedVisible[k] = 0;
  for (int j = 0; j < count; ++j) {
    const CObject3D* o = q->Added[j];
    if (!o || !(o->Lights[0].Att > 0.0f)) continue;
    const CVector L = o->Lights[0].Pos * o->M;
    const float range = o->Lights[0].Range;
    if (!q->Occlusion(L, range) || !((L - Camera).Norme() < q->ZFar)) continue;
    for (int k = 0; k < count; ++k) {
      const CObject3D* x = q->Added[k];
      if (!x) continue;
      const CVector at = {x->M.m[12], x->M.m[13], x->M.m[14]};
      if ((at - L).Norme() < x->Radius + range) q->AddedVisible[k] = 1;
    }
  }
  return 0;
}

int script_is_nav_mesh(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "isNavMesh")) return 0;
  const CObject3D* o = ActualScene->Added[n];
  return o && strncmp(o->Name, "NAVADD", 6) == 0 ? 1 : 0;
}
