// The procedural mesh dialog and the operation its OK runs.
#include "editor/dialogs/pmeshes.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/dialogs/bridges.h"  // Required for: SetFieldText(), SetFieldNumber(), SetFieldInt()
#include "editor/dialogs/controller.h"
#include "editor/state/banks.h"          // Required for: Bank_Object, BANK_SLOTS
#include "editor/state/editlog.h"        // Required for: ADDSCRIPT()
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "editor/state/messages.h"       // Required for: TooltipMessage()
#include "mesh/object/object3d.h"
#include "modelling/refine/relief.h"      // Required for: ProceduralMesh()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

bool ApplyProceduralMesh(QEL* scene, int n) {
  if (!scene) return false;
  const int i = scene->Focus;
  const bool valid = TOGGLE_ADDED ? i >= 0 && i < scene->nbAdded && i < SCENE_OBJECTS && scene->Added[i]
                                  : i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS && scene->World[i];
  if (!valid || n < 0 || n >= BANK_SLOTS || !Bank_Object[n]) return false;
  char text[64];
  snprintf(text, sizeof text, "PROCEDURAL MESH WITH BANK %d", n + 1);
  TooltipMessage(text);
  CObject3D*& target = TOGGLE_ADDED ? scene->Added[i] : scene->World[i];
  CObject3D* result = ProceduralMesh(target, Bank_Object[n]);
  // A target of more than 2000 faces among others, or a relief with no face
  // left: the target stays as it was.
  if (!result || result->nFaces <= 0) {
    DeleteObject(result);
    return false;
  }
  DeleteObject(target);
  result->Modified = 1;
  target = result;
  return true;
}

namespace {

void SetSlider(kit::Slider* s, double hi, double v) {
  if (!s) return;
  s->minValue = 0;
  s->maxValue = hi;
  s->value = v;
}

}  // namespace

void AppPMeshes::awakeFromNib() {
  SetSlider(slider1, 1000, 550);
  SetSlider(slider2, 600, 150);
  SetSlider(slider3, 1000, 0);
  change();
}

void AppPMeshes::change() {
  if (slider1) SetFieldNumber(text1, "%3.3f", slider1->value * 0.02 - 10);
  if (slider2) SetFieldNumber(text2, "%3.3f", slider2->value * 0.01);
  if (slider3) SetFieldNumber(text3, "%3.3f", slider3->value * 0.002);
}

void AppPMeshes::doKeep() { pmesh_var_keepmapping = pmesh_var_keepmapping ? 0 : 1; }

void AppPMeshes::doOk() {
  if (slider1) pmesh_var_scale = (int)slider1->value;
  if (slider2) pmesh_var_grid = (int)slider2->value;
  if (slider3) pmesh_var_decal = (int)slider3->value;
  // The line carries the settings the run uses, so that its replay makes the same mesh.
  if (BANK_OBJ_NUMBER >= 0 && BANK_OBJ_NUMBER < BANK_SLOTS) {
    char keyword[32], values[64];
    snprintf(keyword, sizeof keyword, "PROCEDURALBANK%d", BANK_OBJ_NUMBER + 1);
    snprintf(values, sizeof values, "%d %d %d %d", pmesh_var_keepmapping, pmesh_var_scale, pmesh_var_grid,
             pmesh_var_decal);
    ADDSCRIPT(keyword, values);
  }
  ApplyProceduralMesh(&Scene, BANK_OBJ_NUMBER);
  dialogs::CloseDialog(window);
}

void AppPMeshes::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool PMeshesOutlet(void* p, const char* o, void* x) {
  AppPMeshes* c = (AppPMeshes*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "slider1", &c->slider1, x) ||
         Connect(o, "slider2", &c->slider2, x) || Connect(o, "slider3", &c->slider3, x) ||
         Connect(o, "text1", &c->text1, x) || Connect(o, "text2", &c->text2, x) ||
         Connect(o, "text3", &c->text3, x) || Connect(o, "keep", &c->keep, x);
}
const NamedAction kPMeshesActions[] = {
    {"change", [](void* t, kit::Control*) { ((AppPMeshes*)t)->change(); }},
    {"doKeep:", [](void* t, kit::Control*) { ((AppPMeshes*)t)->doKeep(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppPMeshes*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppPMeshes*)t)->doForget(); }},
};

}  // namespace

void RegisterProceduralMeshDialog() {
  dialogs::Register<AppPMeshes>(
      "AppPMeshes", PMeshesOutlet, [](const char* n) { return dialogs::FindAction(kPMeshesActions, n); },
      [](void* t) { ((AppPMeshes*)t)->awakeFromNib(); });
}
