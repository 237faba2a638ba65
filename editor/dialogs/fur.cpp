// The fur dialog: its fields read into the fur parameters, the direction
// taken from the view at each opening.
#include "editor/dialogs/fur.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/core/undo/undo.h"  // Required for: backup_undo()
#include "editor/dialogs/bridges.h"  // Required for: getIntFromTextField(), getFloatFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/texturetable.h"  // Required for: TEXTURE_NT
#include "editor/state/extra_creation.h"  // Required for: furdir, furdens ... furseed
#include "editor/state/editlog.h"         // Required for: ADDSCRIPT()
#include "editor/state/messages.h"        // Required for: POK_NOTHING()
#include "foundation/globals.h"           // Required for: Camera, Target
#include "foundation/hostwindows.h"       // Required for: POK_INFO()
#include "foundation/matrix.h"
#include "foundation/random.h"            // Required for: initrandom()
#include "mesh/object/object3d.h"
#include "modelling/generate/fur.h"       // Required for: Plume()
#include "modelling/scene/populate.h"     // Required for: CreatePlumes()
#include "scene/qel.h"


int axes4 = 0;

void FurStrandSize(float r, float* length, float* width) {
  *length = 0.001f * r * (float)furhazard;
  *width = r * 0.0007142857f * (float)furseed;
}

void AppFur::awakeFromNib() {
  for (kit::TextField* f : {pc, pc2, dens, sizex, sizey})
    if (f) f->SetString("100");
  if (texture) texture->SetString("0");
  if (dirx) dirx->SetString("0.0");
  if (diry) diry->SetString("1.0");
  if (dirz) dirz->SetString("0.0");
  if (fouraxes) fouraxes->state = 0;
}

void AppFur::set() {
  furdir.Init(Target.x - Camera.x, Target.y - Camera.y, Target.z - Camera.z);
  furdir.Normalise();
  SetFieldNumber(dirx, "%1.4f", furdir.x);
  SetFieldNumber(diry, "%1.4f", furdir.y);
  SetFieldNumber(dirz, "%1.4f", furdir.z);
  if (texture) {
    char text[16];
    snprintf(text, sizeof text, "%d", TEXTURE_NT);
    texture->SetString(text);
  }
}

void AppFur::checkAxes() {
  axes4 = !axes4;
  if (fouraxes) fouraxes->state = axes4 ? 1 : 0;
}

bool GrowFur(QEL* scene, const CVector& dir, int texture, bool fourAxes, bool undoEach) {
  const int i = scene ? scene->Focus : -1;
  CObject3D* base = i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS ? scene->World[i] : nullptr;
  if (!base) return false;
  float length = 0, width = 0;
  FurStrandSize(base->CalculateRadius(), &length, &width);
  CObject3D* strand = Plume(length, width);
  if (!strand) return false;
  // The strands' places start from the table's first value: the dialog and its
  // replayed line grow the same fur whatever was drawn before.
  initrandom();
  bool grown = false;
  auto plant = [&](const CVector& d, bool record) {
    if (record && undoEach) backup_undo(57133, 0);
    grown = CreatePlumes(scene, strand, d, furdens, furdens2, furdensity, 0, texture) || grown;
  };
  if (!fourAxes) {
    plant(dir, false);
  } else {
    CVector across;
    across.Base(dir, 1);
    CMatrix turn;
    turn.Id();
    turn.RotationDegre(90, 0, 0);
    strand->Apply(turn, turn);
    plant(across, false);
    plant(across * -1.0f, true);
    turn.Id();
    turn.RotationDegre(0, 90, 0);
    strand->Apply(turn, turn);
    plant(dir, true);
    plant(dir * -1.0f, true);
  }
  DeleteObject(strand);
  return grown;
}

void AppFur::doOk() {
  int slot = 0;
  getIntFromTextField(pc, &furdens);
  getIntFromTextField(pc2, &furdens2);
  getIntFromTextField(dens, &furdensity);
  getIntFromTextField(sizex, &furhazard);
  getIntFromTextField(sizey, &furseed);
  getIntFromTextField(texture, &slot);
  getFloatFromTextField(dirx, &furdir.x);
  getFloatFromTextField(diry, &furdir.y);
  getFloatFromTextField(dirz, &furdir.z);
  const int i = Scene.Focus;
  if (i < 0 || i >= Scene.nbWorld || i >= SCENE_OBJECTS || !Scene.World[i]) {
    POK_NOTHING();
    dialogs::CloseDialog(window);
    return;
  }
  backup_undo(57133, 0);
  if (!GrowFur(&Scene, furdir, slot, axes4 != 0, true)) POK_INFO("No fur could be grown on this object.");
  char line[256];
  snprintf(line, sizeof line, "%s %.9g %.9g %.9g %d %d %d %d %d %d", axes4 ? "PLUME4" : "PLUME", furdir.x, furdir.y,
           furdir.z, slot, furdens, furdens2, furdensity, furhazard, furseed);
  ADDSCRIPT(line);
  TEXTURE_NT = slot;
  dialogs::CloseDialog(window);
}

void AppFur::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool FurOutlet(void* p, const char* o, void* object) {
  AppFur* c = (AppFur*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "pc", &c->pc, object) ||
         Connect(o, "pc2", &c->pc2, object) || Connect(o, "dens", &c->dens, object) ||
         Connect(o, "sizex", &c->sizex, object) || Connect(o, "sizey", &c->sizey, object) ||
         Connect(o, "texture", &c->texture, object) || Connect(o, "dirx", &c->dirx, object) ||
         Connect(o, "diry", &c->diry, object) || Connect(o, "dirz", &c->dirz, object) ||
         Connect(o, "fouraxes", &c->fouraxes, object);
}
const NamedAction kFurActions[] = {
    {"set", [](void* t, kit::Control*) { ((AppFur*)t)->set(); }},
    {"checkAxes:", [](void* t, kit::Control*) { ((AppFur*)t)->checkAxes(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppFur*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppFur*)t)->doForget(); }},
};

}  // namespace

void RegisterFurDialogs() {
  dialogs::Register<AppFur>(
      "AppFur", FurOutlet, [](const char* n) { return dialogs::FindAction(kFurActions, n); },
      [](void* t) { ((AppFur*)t)->awakeFromNib(); });
}
