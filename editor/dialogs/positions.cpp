// The position and quick property dialogs.
#include "editor/dialogs/positions.h"

#include <stdio.h>   // Required for: snprintf(), sscanf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), memcpy()

#include "editor/dialogs/bridges.h"  // Required for: getFloatFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "foundation/text.h"      // Required for: str_match()
#include "mesh/object/object3d.h"
#include "scene/properties.h"     // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"      // Required for: TOGGLE_ADDED
#include "scene/selection.h"      // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// The current object of the table the editor works on, null when the current
// number names none.
CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS ? Scene.World[i] : nullptr;
}

void Read(kit::TextField* field, float* v) { getFloatFromTextField(field, v); }

}  // namespace

void AppCooRot::awakeFromNib() {
  for (kit::TextField* f : {textX, textY, textZ, textRX, textRY, textRZ})
    if (f) f->SetString("0.0000");
}

void AppCooRot::run() {
  CObject3D* o = CurrentObject();
  if (!o) return;
  SetFieldNumber(textX, "%3.4f", o->Coo.x);
  SetFieldNumber(textY, "%3.4f", o->Coo.y);
  SetFieldNumber(textZ, "%3.4f", o->Coo.z);
  SetFieldNumber(textRX, "%3.4f", o->Rot.x);
  SetFieldNumber(textRY, "%3.4f", o->Rot.y);
  SetFieldNumber(textRZ, "%3.4f", o->Rot.z);
}

void AppCooRot::doOk() {
  if (CObject3D* o = CurrentObject()) {
    Read(textX, &o->Coo.x);
    Read(textY, &o->Coo.y);
    Read(textZ, &o->Coo.z);
    Read(textRX, &o->Rot.x);
    Read(textRY, &o->Rot.y);
    Read(textRZ, &o->Rot.z);
    o->Modified = 1;
  }
  dialogs::CloseDialog(window);
}

void AppCooRot::doForget() { dialogs::CloseDialog(window); }

bool AddPropertyLine(QEL* scene, int i, const char* line) {
  if (!scene || !line || i < 0 || i >= scene->nbAdded || i >= SCENE_OBJECTS || !scene->Added[i]) return false;
  CObject3D* o = scene->Added[i];
  const char* old = o->AnimString;
  if (old && old[0] && str_match(old, line)) return true;
  const size_t a = old ? strlen(old) : 0, b = strlen(line);
  const size_t n = (a ? a + 2 : 0) + b + 2;
  char* text = (char*)malloc(n + 1);
  if (!text) return false;
  size_t at = 0;
  if (a) {
    memcpy(text, old, a);
    at = a;
    text[at++] = '\r';
    text[at++] = '\n';
  }
  memcpy(text + at, line, b);
  at += b;
  text[at++] = '\r';
  text[at++] = '\n';
  text[at] = 0;
  free(o->AnimString);
  o->AnimString = text;
  return true;
}

void AppQuickSet::awakeFromNib() {
  if (nfo) nfo->SetString("");
}

void AppQuickSet::doOk() {
  const char* s = nfo ? nfo->value : "";
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++)
      if (WorldObjectSelected[i]) AddPropertyLine(&Scene, i, s);
  } else {
    AddPropertyLine(&Scene, Scene.Focus, s);
  }
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; i++) FSM_Execute(&Scene, i);
  dialogs::CloseDialog(window);
}

void AppQuickSet::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool CooRotOutlet(void* p, const char* o, void* object) {
  AppCooRot* c = (AppCooRot*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "textX", &c->textX, object) ||
         Connect(o, "textY", &c->textY, object) || Connect(o, "textZ", &c->textZ, object) ||
         Connect(o, "textRX", &c->textRX, object) || Connect(o, "textRY", &c->textRY, object) ||
         Connect(o, "textRZ", &c->textRZ, object);
}
const NamedAction kCooRotActions[] = {
    {"run", [](void* t, kit::Control*) { ((AppCooRot*)t)->run(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppCooRot*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppCooRot*)t)->doForget(); }},
};

bool QuickSetOutlet(void* p, const char* o, void* object) {
  AppQuickSet* c = (AppQuickSet*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "nfo", &c->nfo, object);
}
const NamedAction kQuickSetActions[] = {
    {"doOk:", [](void* t, kit::Control*) { ((AppQuickSet*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppQuickSet*)t)->doForget(); }},
};

}  // namespace

void RegisterPositionDialogs() {
  dialogs::Register<AppCooRot>(
      "AppCooRot", CooRotOutlet, [](const char* n) { return dialogs::FindAction(kCooRotActions, n); },
      [](void* t) { ((AppCooRot*)t)->awakeFromNib(); });
  dialogs::Register<AppQuickSet>(
      "AppQuickSet", QuickSetOutlet, [](const char* n) { return dialogs::FindAction(kQuickSetActions, n); },
      [](void* t) { ((AppQuickSet*)t)->awakeFromNib(); });
}
