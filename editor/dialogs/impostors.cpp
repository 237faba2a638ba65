// The bank impostor dialogs: their fields, the ground switch, the edit-log
// line of a scattering and the lowered copy of the bank object it scatters.
#include "editor/dialogs/impostors.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/dialogs/bridges.h"  // Required for: CG_BANK, getIntFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/core/undo/undo.h"  // Required for: backup_undo()
#include "editor/state/banks.h"     // Required for: Bank_Object, BANK_SLOTS
#include "editor/state/editlog.h"   // Required for: ADDSCRIPT()
#include "editor/state/messages.h"  // Required for: POK_NOTHING(), POK_CANNOT()
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "world/scene/grass.h"  // Required for: CreateImpostors()

int impostors_vertical = 0;
int CG_pc = 100, CG_pc2 = 100, CG_dens = 100, CG_iter = 3, CG_RANDOM = 0;
int CG_X = 1, CG_Z = 1;
int ground_impostor = 0;

namespace {

void ShowGround(kit::CheckBox* ground) {
  if (ground) ground->state = ground_impostor ? 1 : 0;
}

// What both dialogs share of their OK: the fields read into the globals (a
// field that does not start with a number keeps its global), the split count
// from its field or 1 for the single vertical form.
void ReadScattering(kit::TextField* pc, kit::TextField* pc2, kit::TextField* dens, kit::TextField* split,
                    kit::TextField* force) {
  getIntFromTextField(pc, &CG_pc);
  getIntFromTextField(pc2, &CG_pc2);
  getIntFromTextField(dens, &CG_dens);
  if (split)
    getIntFromTextField(split, &CG_iter);
  else
    CG_iter = 1;
  getIntFromTextField(force, &CG_RANDOM);
}

// The scattering of the bank object: an undo record for the added objects to
// come, the line that replays it, then the copies (over a lowered copy of the
// object when the ground switch is on).
void Scatter() {
  const int g = Scene.Focus;
  if (CG_BANK < 0 || CG_BANK >= BANK_SLOTS || !Bank_Object[CG_BANK] || g < 0 || g >= Scene.nbWorld ||
      g >= SCENE_OBJECTS || !Scene.World[g]) {
    POK_NOTHING();
    return;
  }
  backup_undo(57150, 0);
  char line[160];
  ImpostorBankLine(line, sizeof line);
  ADDSCRIPT(line);
  CObject3D* lowered = ground_impostor == 1 ? GroundedImpostorSource(Bank_Object[CG_BANK]) : nullptr;
  CObject3D* model = lowered ? lowered : Bank_Object[CG_BANK];
  ScatterMessage(
      CreateImpostors(model, CG_pc, CG_pc2, CG_dens, CG_iter, CG_X, CG_Z, CG_RANDOM, 0, impostors_vertical));
  DeleteObject(lowered);
}

}  // namespace

void ScatterMessage(int result) {
  if (result == SCATTER_NOTHING) POK_NOTHING();
  if (result == SCATTER_LIMIT) POK_CANNOT();
  if (result == SCATTER_FULL) POK_INFO("Number of -Additionnals- is overpassed.");
}

int ImpostorBankLine(char* out, int size) {
  const char* keyword;
  if (ground_impostor == 1)
    keyword = impostors_vertical == 0     ? "IMPOSTORS BANK"
              : impostors_vertical == 666 ? "VERTICALSINGLEIMPOSTORS BANK"
                                          : "VERTICALIMPOSTORS BANK";
  else
    keyword = impostors_vertical == 0     ? "IMPOSTORSNOUNDER BANK"
              : impostors_vertical == 666 ? "VERTICALSINGLEIMPOSTORSNOUNDER BANK"
                                          : "VERTICALIMPOSTORSNOUNDER BANK";
  return snprintf(out, size > 0 ? (size_t)size : 0, "%s %d %d %d %d %d %d", keyword, CG_BANK, CG_pc, CG_pc2,
                  CG_dens, CG_iter, CG_RANDOM);
}

CObject3D* GroundedImpostorSource(CObject3D* o) {
  if (!o) return nullptr;
  CObject3D* d = o->Duplicate2();
  if (!d) return nullptr;
  float top = -100000.0f;
  for (int i = 0; i < d->nVertices; i++)
    if (d->Vertices[i].Stok.y > top) top = d->Vertices[i].Stok.y;
  for (int i = 0; i < d->nVertices; i++) d->Vertices[i].Stok.y -= top;
  return d;
}

void AppMeshImpBank::awakeFromNib() {
  SetFieldText(pc, "100");
  SetFieldText(pc2, "100");
  SetFieldText(dens, "100");
  SetFieldText(split, "3");
  SetFieldText(force, "0");
  if (ground) ground->state = 0;
}

void AppMeshImpBank::checkground() {
  ground_impostor = !ground_impostor;
  ShowGround(ground);
}

void AppMeshImpBank::doOk() {
  ReadScattering(pc, pc2, dens, split, force);
  dialogs::CloseDialog(window);
  Scatter();
}

void AppMeshImpBank::doForget() { dialogs::CloseDialog(window); }

void AppMeshImpBankS::awakeFromNib() {
  SetFieldText(pc, "100");
  SetFieldText(pc2, "100");
  SetFieldText(dens, "100");
  SetFieldText(force, "0");
  if (ground) ground->state = 0;
}

void AppMeshImpBankS::checkground() {
  ground_impostor = !ground_impostor;
  ShowGround(ground);
}

void AppMeshImpBankS::doOk() {
  ReadScattering(pc, pc2, dens, nullptr, force);
  dialogs::CloseDialog(window);
  Scatter();
}

void AppMeshImpBankS::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool BankOutlet(void* p, const char* o, void* object) {
  AppMeshImpBank* c = (AppMeshImpBank*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "pc", &c->pc, object) ||
         Connect(o, "pc2", &c->pc2, object) || Connect(o, "dens", &c->dens, object) ||
         Connect(o, "split", &c->split, object) || Connect(o, "force", &c->force, object) ||
         Connect(o, "ground", &c->ground, object);
}
const NamedAction kBankActions[] = {
    {"checkground:", [](void* t, kit::Control*) { ((AppMeshImpBank*)t)->checkground(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppMeshImpBank*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppMeshImpBank*)t)->doForget(); }},
};

bool BankSOutlet(void* p, const char* o, void* object) {
  AppMeshImpBankS* c = (AppMeshImpBankS*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "pc", &c->pc, object) ||
         Connect(o, "pc2", &c->pc2, object) || Connect(o, "dens", &c->dens, object) ||
         Connect(o, "force", &c->force, object) || Connect(o, "ground", &c->ground, object);
}
const NamedAction kBankSActions[] = {
    {"checkground:", [](void* t, kit::Control*) { ((AppMeshImpBankS*)t)->checkground(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppMeshImpBankS*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppMeshImpBankS*)t)->doForget(); }},
};

}  // namespace

void RegisterImpostorDialogs() {
  dialogs::Register<AppMeshImpBank>(
      "AppMeshImpBank", BankOutlet, [](const char* n) { return dialogs::FindAction(kBankActions, n); },
      [](void* t) { ((AppMeshImpBank*)t)->awakeFromNib(); });
  dialogs::Register<AppMeshImpBankS>(
      "AppMeshImpBankS", BankSOutlet, [](const char* n) { return dialogs::FindAction(kBankSActions, n); },
      [](void* t) { ((AppMeshImpBankS*)t)->awakeFromNib(); });
}
