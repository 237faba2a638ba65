#include "scriptapi/meshes/outline.h"

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/marching2d.h"  // Required for: Marching2D()
#include "modelling/generate/marching.h"  // Required for: PostProcessMarching()
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable, Fonction
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/meshes/current.h"
#include "scriptapi/sceneobjects.h"

float TAG_MARCHING2D_BASEMENT = 0;
int POST_MARCHING = 0;

namespace {

// The outline object of the calling function's bitmap, or null.
CObject3D* Outline(Variable* a) {
  Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(a, 0), VAR_STRING);
  const int w = ArgInt(a, 1), h = ArgInt(a, 2);
  if (!v || !v->text || w <= 0 || h <= 0) return nullptr;
  // The array must hold the w x h pixels of four bytes.
  const long long need = (long long)w * h * 4;
  if (need / 4 / w != h || v->size <= 0 || need > (long long)v->size) return nullptr;
  CObject3D* obj = Marching2D(v->text, w, h, ArgInt(a, 3), ArgInt(a, 4), ArgInt(a, 5));
  if (!obj) return nullptr;
  DoBasement(obj, TAG_MARCHING2D_BASEMENT);
  CObject3D* result = ConvertLinear(obj, SMALLF, SMALLF2);
  DeleteObject(obj);
  if (result && POST_MARCHING > 0) PostProcessMarching(result, v->text, w, h, POST_MARCHING);
  return result;
}

}  // namespace

void DoBasement(CObject3D* obj, float depth) {
  if (!obj || !(depth >= SMALLF) || !AllFaceCornersValid(*obj)) return;
  obj->SetF012();
  std::vector<CVector> push(size_t(obj->nVertices), CVector{0, 0, 0});
  for (int i = 0; i < obj->nFaces; i++) {
    const CFace& f = obj->Faces[i];
    if (f.f01 < 0) push[size_t(f.v2)] = f.Norm;
    if (f.f12 < 0) push[size_t(f.v0)] = f.Norm;
    if (f.f20 < 0) push[size_t(f.v1)] = f.Norm;
  }
  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].Stok = obj->Vertices[i].Stok - push[size_t(i)] * depth;
}

int script_new_marching(Variable* a) {
  const char* name = "newMarching";
  if (!ActualScene || ActualScene->nbAdded >= SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptAddedOverpassed);
    return -1;
  }
  CObject3D* o = Outline(a);
  if (!o) return -1;
  const int n = ScriptAppendObject(ActualScene, SCRIPT_ADDED_TABLE, o, name);
  if (n < 0) DeleteObject(o);
  return n;
}

int script_update_marching(Variable* a) {
  if (!ScriptCurrentObject()) return -1;
  if (added_create < 0) return -666;
  CObject3D* o = Outline(a);
  if (!o) return -1;
  const int slot = added_create;
  ScriptReplaceCurrentObject(o);
  return slot;
}

int script_set_marching(Variable* a) {
  TAG_MARCHING2D_BASEMENT = ArgFloat(a, 0);
  return 0;
}

int script_set_marching_option(Variable* a) {
  POST_MARCHING = ArgInt(a, 0);
  return 0;
}
