// The value prompts and object setting dialogs.
#include "editor/dialogs/prompts.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/dialogs/bridges.h"  // Required for: getFloatFromTextField(), RETURNOFTHEREVENANT, choice_value
#include "editor/dialogs/controller.h"
#include "editor/state/messages.h"  // Required for: POK_NOTHING()
#include "editor/tools/sculpt.h"    // Required for: InitSculpt()
#include "mesh/object/object3d.h"
#include "modelling/scene/scaling.h"  // Required for: AddHighlightObject()
#include "scene/qel.h"                // Required for: Scene, VECTOR_MULTI

namespace {

// The selected world object, null for none.
CObject3D* SelectedWorld() {
  const int i = Scene.Focus;
  const int n = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
  return i >= 0 && i < n ? Scene.World[i] : nullptr;
}

void ShowValue(kit::TextField* label, double v) {
  if (!label) return;
  char text[64];
  snprintf(text, sizeof text, "Value: %4.3f", v);
  label->SetString(text);
}

}  // namespace

void AppScale::awakeFromNib() {
  if (nfo) nfo->SetString("1.000");
}

void AppScale::doOk() {
  getFloatFromTextField(nfo, &choice_value);
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 1;
}

void AppScale::doForget() {
  choice_value = -1;
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 2;
}

void AppHigh::awakeFromNib() {
  if (nfo) nfo->SetString("2.000");
}

// The outline of the current added object, by the light the opening command
// chose, joins the added table.
void AppHigh::doOk() {
  float size = 2;
  getFloatFromTextField(nfo, &size);
  if (AddHighlightObject(&Scene, CHOOSE_LIGHT_FOR_HIGHLIGHT, size) < 0) POK_NOTHING();
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 1;
}

void AppHigh::doForget() {
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 2;
}

// OK sculpts a new object; Cancel sculpts the selected world object.
void AppSculpt::doOk() {
  InitSculpt(-1);
  RETURNOFTHEREVENANT = 1;
  dialogs::CloseDialog(window);
}

void AppSculpt::doForget() {
  InitSculpt(Scene.Focus);
  RETURNOFTHEREVENANT = 1;
  dialogs::CloseDialog(window);
}

void AppFactor::awakeFromNib() {
  if (!slider) return;
  slider->minValue = 0;
  slider->maxValue = 255;
}

void AppFactor::set() {
  CObject3D* o = SelectedWorld();
  if (!o) return;
  if (slider) slider->value = o->Factor;
  if (smooth) smooth->state = o->Smooth ? 1 : 0;
}

void AppFactor::doSmooth() {
  CObject3D* o = SelectedWorld();
  if (!o) return;
  o->Smooth = o->Smooth ? 0 : 1;
  if (smooth) smooth->state = o->Smooth;
}

void AppFactor::doOk() {
  if (CObject3D* o = SelectedWorld())
    if (slider) {
      const int v = (int)slider->value;
      o->Factor = v < 0 ? 0 : v > 255 ? 255 : v;
    }
  dialogs::CloseDialog(window);
}

void AppFactor::doForget() { dialogs::CloseDialog(window); }

void AppFallOff::awakeFromNib() {
  if (value) value->SetString("Value: 0.000");
  if (!slider) return;
  slider->minValue = 0;
  slider->maxValue = 5000;
  slider->value = VECTOR_MULTI.y * 100;
}

void AppFallOff::run() {
  if (slider) slider->value = VECTOR_MULTI.y * 100;
  ShowValue(value, VECTOR_MULTI.y * 0.1);
}

void AppFallOff::change() { ShowValue(value, (slider ? slider->value : 0) * 0.001); }

void AppFallOff::doOk() {
  if (slider) VECTOR_MULTI.y = (float)(slider->value * 0.01);
  Scene.shaders_init();
  dialogs::CloseDialog(window);
  ParamsValueDialog = 0;
}

void AppFallOff::doForget() {
  dialogs::CloseDialog(window);
  ParamsValueDialog = 0;
}

namespace {

using dialogs::Connect;
using dialogs::NamedAction;


template <class T>
bool FieldOutlet(void* p, const char* o, void* object) {
  T* c = (T*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "nfo", &c->nfo, object);
}
const NamedAction kScaleActions[] = {
    DIALOG_ACTION(AppScale, "doOk:", doOk),
    DIALOG_ACTION(AppScale, "doForget:", doForget),
};
const NamedAction kHighActions[] = {
    DIALOG_ACTION(AppHigh, "doOk:", doOk),
    DIALOG_ACTION(AppHigh, "doForget:", doForget),
};

bool SculptOutlet(void* p, const char* o, void* object) {
  return Connect(o, "window", &((AppSculpt*)p)->window, object);
}
const NamedAction kSculptActions[] = {
    DIALOG_ACTION(AppSculpt, "doOk:", doOk),
    DIALOG_ACTION(AppSculpt, "doForget:", doForget),
};

bool FactorOutlet(void* p, const char* o, void* object) {
  AppFactor* c = (AppFactor*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "slider", &c->slider, object) ||
         Connect(o, "smooth", &c->smooth, object);
}
const NamedAction kFactorActions[] = {
    DIALOG_ACTION(AppFactor, "set", set),
    DIALOG_ACTION(AppFactor, "doSmooth:", doSmooth),
    DIALOG_ACTION(AppFactor, "doOk:", doOk),
    DIALOG_ACTION(AppFactor, "doForget:", doForget),
};

bool FallOffOutlet(void* p, const char* o, void* object) {
  AppFallOff* c = (AppFallOff*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "value", &c->value, object) ||
         Connect(o, "slider", &c->slider, object);
}
const NamedAction kFallOffActions[] = {
    DIALOG_ACTION(AppFallOff, "run", run),
    DIALOG_ACTION(AppFallOff, "change", change),
    DIALOG_ACTION(AppFallOff, "doOk:", doOk),
    DIALOG_ACTION(AppFallOff, "doForget:", doForget),
};


}  // namespace

void RegisterValuePromptDialogs() {
  auto scale = [](const char* n) { return dialogs::FindAction(kScaleActions, n); };
  dialogs::Register<AppScale>("AppScale", FieldOutlet<AppScale>, scale,
                              [](void* t) { ((AppScale*)t)->awakeFromNib(); });
  dialogs::Register<AppLen>("AppLen", FieldOutlet<AppLen>, scale, [](void* t) { ((AppLen*)t)->awakeFromNib(); });
  dialogs::Register<AppHigh>(
      "AppHigh", FieldOutlet<AppHigh>, [](const char* n) { return dialogs::FindAction(kHighActions, n); },
      [](void* t) { ((AppHigh*)t)->awakeFromNib(); });
  dialogs::Register<AppSculpt>("AppSculpt", SculptOutlet,
                               [](const char* n) { return dialogs::FindAction(kSculptActions, n); });
  dialogs::Register<AppFactor>(
      "AppFactor", FactorOutlet, [](const char* n) { return dialogs::FindAction(kFactorActions, n); },
      [](void* t) { ((AppFactor*)t)->awakeFromNib(); });
  dialogs::Register<AppFallOff>(
      "AppFallOff", FallOffOutlet, [](const char* n) { return dialogs::FindAction(kFallOffActions, n); },
      [](void* t) { ((AppFallOff*)t)->awakeFromNib(); });
}
