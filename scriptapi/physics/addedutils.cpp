#include "scriptapi/physics/addedutils.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"
#include "scriptapi/view.h"  // Required for: lights_save, n_lights_save

namespace {

const short kNoTexture = 1023;  // the slot the scene gives objects named TAG and NAV
const float kImpostorSide = 0.5f;
const float kNoBound = 10000.0f;

QEL* S() { return ActualScene; }

// Sets light i of the renderer from its own record, then switches it off.
void SetOff(int i, const CVector& pos, const float* colour, float attenuation, float range) {
  Render.SetLightPoint(i, pos, colour[0], colour[1], colour[2], attenuation, range);
  Render.DisableLight(i);
}

// Appends o as a new added object of kind prop: shown, not animated, its
// buffers made when the scene is built, its boxes computed. Its number, or -1
// with the table's message (o released) when the table is full.
int Append(QEL* q, CObject3D* o, int prop, const char* name) {
  const int k = ScriptAppendObject(q, SCRIPT_ADDED_TABLE, o, name);
  if (k < 0) {
    DeleteObject(o);
    return -1;
  }
  q->AddedVisible[k] = 1;
  q->AddedAnimated[k] = 0;
  q->AddedProps[k] = (unsigned char)prop;
  if (q->Built) q->CreateVertexBufferAdded(k);
  ScriptAddedBoxes(q, k);
  return k;
}

}  // namespace

void ScriptAddedBoxes(QEL* q, int k) {
  const bool swap = q != &Scene;
  if (swap) {
    n_lights_save = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
    memcpy(lights_save, Render.lights, sizeof(CLight3D) * size_t(n_lights_save));
    int count = q->nbLights < 0 ? 0 : q->nbLights;
    if (count > SCENE_PENUMBRAS) count = SCENE_PENUMBRAS;
    if (count > RENDER_LIGHTS) count = RENDER_LIGHTS;
    for (int i = 0; i < count; ++i) {
      const SceneLight& l = q->LightCopies[i];
      SetOff(i, l.Position, l.Color, l.Attenuation, l.Range);
    }
    Render.lightCount = count;
  }
  q->BoxesAdded(k);
  if (swap) {
    Render.lightCount = n_lights_save;
    memcpy(Render.lights, lights_save, sizeof(CLight3D) * size_t(n_lights_save));
    for (int i = 0; i < n_lights_save; ++i) {
      const CLight3D& l = Render.lights[i];
      SetOff(i, CVector{l.pos[0], l.pos[1], l.pos[2]}, l.color, l.attenuation, l.range);
    }
  }
}


int script_duplicate_added_to_scene(Variable* args) {
  const char* name = "duplicateAdded";
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  if (!o) return 0;
  CObject3D* copy = o->Duplicate2();
  if (!copy) return -1;
  return Append(S(), copy, ArgInt(args, 1), name);
}

int script_add_impostor_added(Variable* args) {
  const char* name = "impostorAdded";
  const int add = ArgInt(args, 0);
  if (!ScriptAddedObject(add, name)) return 0;
  const float* pos = ArgVector(args, 1, name);
  const float* rot = pos ? ArgVector(args, 2, name) : nullptr;
  if (!rot) return -1;
  CObject3D* o = new CObject3D;
  o->Cube(kImpostorSide, kImpostorSide, kImpostorSide);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = kNoTexture;
  snprintf(o->Name, sizeof o->Name, "TAG");
  o->nKeys = 0;
  o->SceneID = S()->SceneID;
  o->Rot.Init(rot[0], rot[1], rot[2]);
  o->Coo.Init(pos[0], pos[1], pos[2]);
  o->Status = 0;
  o->Impostor = add;
  return Append(S(), o, 0, name);
}

int script_get_added_bounds(Variable* args) {
  const char* name = "getAddedBounds";
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  if (!o) return 0;
  float* mini = ArgVector(args, 1, name);
  float* maxi = mini ? ArgVector(args, 2, name) : nullptr;
  if (!maxi) return 0;
  CVector lo{kNoBound, kNoBound, kNoBound}, hi{-kNoBound, -kNoBound, -kNoBound};
  for (int i = 0; o->Vertices && i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
  }
  mini[0] = lo.x, mini[1] = lo.y, mini[2] = lo.z;
  maxi[0] = hi.x, maxi[1] = hi.y, maxi[2] = hi.z;
  return 0;
}

int script_set_added_prop(Variable* args) {
  const int add = ArgInt(args, 0);
  if (!AddedIndexOk(S(), add, "setAddedTag")) return 0;
  S()->AddedProps[add] = (unsigned char)(ArgInt(args, 1) & 0xFF);
  return 0;
}

int script_reset_tags(Variable*) {
  if (S())
    for (int& e : S()->AddedEnvironments) e = -666;
  return 0;
}
