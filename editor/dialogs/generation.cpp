// The generation dialogs: the generator parameters edited in PGEdit and put in
// force in PGActif, the landscape's texture slots and raw height map, the
// grass impostors' fields and planes, and the metaball surface's dialog.
#include "editor/dialogs/generation.h"

#include <stdlib.h>  // Required for: free()

#include "editor/core/interface/dialogedits.h"  // Required for: InitPG()
#include "editor/dialogs/bridges.h"  // Required for: RETURNOFTHEREVENANT, RAW_LOAD, InfosRaw_raw, LoadRAWC()
#include "editor/dialogs/commandbridges.h"  // Required for: LandDialog
#include "editor/dialogs/controller.h"
#include "editor/dialogs/fur.h"        // Required for: RegisterFurDialogs()
#include "editor/dialogs/impostors.h"  // Required for: CG_pc ... CG_Z, RegisterImpostorDialogs()
#include "editor/dialogs/registry.h"
#include "editor/dialogs/texparams.h"  // Required for: FinishCreatedWorldObject()
#include "editor/dialogs/trees.h"  // Required for: RegisterTreeDialogs()
#include "editor/state/interface.h"  // Required for: PGEdit, PGActif
#include "editor/state/messages.h"   // Required for: POK_NOTHING()
#include "editor/selection/deletion.h"  // Required for: DeleteWorldSelected()
#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"    // Required for: METABALLS
#include "scene/qel.h"
#include "scene/savestate.h"         // Required for: TOGGLE_ADDED
#include "scene/selection.h"         // Required for: TOGGLE_SELECTION

int NT_GROUND = 0, NT_GRASS = 0, NT_ROCKS = 0;
int GENTEX = 0;
int CG_ntex = 0;
int CG_Under = 1;

// ---- Generator parameters ----

void AppGenerated::awakeFromNib() {
  SetFieldText(num, "8");
  SetFieldText(dx, "4");
  SetFieldText(dy, "4");
  SetFieldText(dz, "4");
  SetFieldText(p, "8");
  SetFieldText(dq, "2");
  SetButtonState(st1, true);
  SetButtonState(st2, false);
  SetButtonState(ap1, true);
  SetButtonState(ap2, false);
  SetButtonState(ap3, false);
  SetButtonState(ask, false);
}

void AppGenerated::doDefault() {
  awakeFromNib();
  InitPG(&PGEdit);
}

void AppGenerated::style(int s) {
  PGEdit.style = s;
  SetButtonState(st1, s == 0);
  SetButtonState(st2, s == 1);
}

void AppGenerated::application(int a) {
  PGEdit.application = a;
  SetButtonState(ap1, a == 0);
  SetButtonState(ap2, a == 1);
  SetButtonState(ap3, a == 2);
}

void AppGenerated::asking() {
  PGEdit.ask = !PGEdit.ask;
  SetButtonState(ask, PGEdit.ask != 0);
}

void AppGenerated::doOk() {
  getIntFromTextField(num, &PGEdit.num);
  getIntFromTextField(dx, &PGEdit.dx);
  getIntFromTextField(dy, &PGEdit.dy);
  getIntFromTextField(dz, &PGEdit.dz);
  getIntFromTextField(p, &PGEdit.p);
  getIntFromTextField(dq, &PGEdit.dq);
  PGActif = PGEdit;
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 1;
}

// PGEdit keeps the choices made; the next opening takes PGActif again.
void AppGenerated::doForget() {
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 1;
}

// ---- Landscape ----

void AppLand::awakeFromNib() {
  SetFieldText(ground, "0");
  SetFieldText(grass, "0");
  SetFieldText(rocks, "0");
  SetButtonState(tex, false);
}

void AppLand::checkTex() {
  GENTEX = !GENTEX;
  SetButtonState(tex, GENTEX != 0);
}

// The raw browser over this dialog; its answer is awaited here (a quit ends
// the wait as a cancel would).
void AppLand::doLoad() {
  LoadRAWC();
  while (RAW_LOAD && DialogWaitPass()) {
  }
  RAW_LOAD = 0;
}

void AppLand::doOk() {
  if (GENTEX) {
    NT_GROUND = NT_GRASS = NT_ROCKS = -1;
  } else {
    getIntFromTextField(ground, &NT_GROUND);
    getIntFromTextField(grass, &NT_GRASS);
    getIntFromTextField(rocks, &NT_ROCKS);
  }
  dialogs::CloseDialog(window);
  LandDialog = 0;
}

// The command then builds nothing: the height map it would read goes.
void AppLand::doForget() {
  free(InfosRaw_raw);
  InfosRaw_raw = nullptr;
  dialogs::CloseDialog(window);
  LandDialog = 0;
}

// ---- Grass impostors ----

void AppMeshImp::awakeFromNib() {
  SetFieldText(ntex, "0");
  SetFieldText(pc, "100");
  SetFieldText(pc2, "100");
  SetFieldText(dens, "100");
  SetFieldText(split, "3");
  SetFieldText(force, "0");
  SetButtonState(chX, true);
  SetButtonState(chZ, true);
  SetButtonState(chUnder, true);
}

// At least one of the two blade planes stays on.
void AppMeshImp::checkX() {
  CG_X = CG_X && CG_Z ? 0 : 1;
  SetButtonState(chX, CG_X != 0);
}

void AppMeshImp::checkZ() {
  CG_Z = CG_Z && CG_X ? 0 : 1;
  SetButtonState(chZ, CG_Z != 0);
}

void AppMeshImp::checkUnder() {
  CG_Under = !CG_Under;
  SetButtonState(chUnder, CG_Under != 0);
}

// The blades come with world generation: until then the OK keeps the values
// read, logs nothing, takes no undo record and says that the grass comes later.
void AppMeshImp::doOk() {
  getIntFromTextField(ntex, &CG_ntex);
  getIntFromTextField(pc, &CG_pc);
  getIntFromTextField(pc2, &CG_pc2);
  getIntFromTextField(dens, &CG_dens);
  getIntFromTextField(split, &CG_iter);
  getIntFromTextField(force, &CG_RANDOM);
  POK_GRASS_LATER();
  dialogs::CloseDialog(window);
}

void AppMeshImp::doForget() { dialogs::CloseDialog(window); }

// ---- Metaball surface ----

bool MetaballsToWorldObject(QEL* scene) {
  // The markers go first, each from the selected slot as a deletion by hand.
  for (int i = 0; i < scene->nbWorld && i < SCENE_OBJECTS;) {
    CObject3D* o = scene->World[i];
    if (!o || o->Status < 666) {
      i++;
      continue;
    }
    scene->Focus = i;
    TOGGLE_SELECTION = 0;
    DeleteWorldSelected();
  }
  const int k = scene->nbWorld;
  if (k < 0 || k >= SCENE_OBJECTS || METABALLS.Result.nVertices <= 0) {
    POK_NOTHING();
    return false;
  }
  CObject3D* surface = METABALLS.Result.Regroupe2();
  if (!surface) {
    POK_NOTHING();
    return false;
  }
  surface->CalculateNormals(-1);
  surface->SetRefTexture();
  return FinishCreatedWorldObject(scene, surface);
}

// Over added objects OK only closes.
void AppMeta::doOk() {
  if (!TOGGLE_ADDED) MetaballsToWorldObject(&Scene);
  dialogs::CloseDialog(window);
}

void AppMeta::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool GeneratedOutlet(void* q, const char* o, void* object) {
  AppGenerated* c = (AppGenerated*)q;
  return Connect(o, "window", &c->window, object) || Connect(o, "num", &c->num, object) ||
         Connect(o, "dx", &c->dx, object) || Connect(o, "dy", &c->dy, object) || Connect(o, "dz", &c->dz, object) ||
         Connect(o, "p", &c->p, object) || Connect(o, "dq", &c->dq, object) || Connect(o, "st1", &c->st1, object) ||
         Connect(o, "st2", &c->st2, object) || Connect(o, "ap1", &c->ap1, object) ||
         Connect(o, "ap2", &c->ap2, object) || Connect(o, "ap3", &c->ap3, object) ||
         Connect(o, "ask", &c->ask, object);
}
const NamedAction kGeneratedActions[] = {
    {"doDefault:", [](void* t, kit::Control*) { ((AppGenerated*)t)->doDefault(); }},
    {"style1:", [](void* t, kit::Control*) { ((AppGenerated*)t)->style(0); }},
    {"style2:", [](void* t, kit::Control*) { ((AppGenerated*)t)->style(1); }},
    {"application1:", [](void* t, kit::Control*) { ((AppGenerated*)t)->application(0); }},
    {"application2:", [](void* t, kit::Control*) { ((AppGenerated*)t)->application(1); }},
    {"application3:", [](void* t, kit::Control*) { ((AppGenerated*)t)->application(2); }},
    {"asking:", [](void* t, kit::Control*) { ((AppGenerated*)t)->asking(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppGenerated*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppGenerated*)t)->doForget(); }},
};

bool LandOutlet(void* q, const char* o, void* object) {
  AppLand* c = (AppLand*)q;
  return Connect(o, "window", &c->window, object) || Connect(o, "ground", &c->ground, object) ||
         Connect(o, "grass", &c->grass, object) || Connect(o, "rocks", &c->rocks, object) ||
         Connect(o, "tex", &c->tex, object);
}
const NamedAction kLandActions[] = {
    {"checkTex:", [](void* t, kit::Control*) { ((AppLand*)t)->checkTex(); }},
    {"doLoad:", [](void* t, kit::Control*) { ((AppLand*)t)->doLoad(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppLand*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppLand*)t)->doForget(); }},
};

bool MeshImpOutlet(void* q, const char* o, void* object) {
  AppMeshImp* c = (AppMeshImp*)q;
  return Connect(o, "window", &c->window, object) || Connect(o, "ntex", &c->ntex, object) ||
         Connect(o, "pc", &c->pc, object) || Connect(o, "pc2", &c->pc2, object) ||
         Connect(o, "dens", &c->dens, object) || Connect(o, "split", &c->split, object) ||
         Connect(o, "force", &c->force, object) || Connect(o, "chX", &c->chX, object) ||
         Connect(o, "chZ", &c->chZ, object) || Connect(o, "chUnder", &c->chUnder, object);
}
const NamedAction kMeshImpActions[] = {
    {"checkX:", [](void* t, kit::Control*) { ((AppMeshImp*)t)->checkX(); }},
    {"checkZ:", [](void* t, kit::Control*) { ((AppMeshImp*)t)->checkZ(); }},
    {"checkUnder:", [](void* t, kit::Control*) { ((AppMeshImp*)t)->checkUnder(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppMeshImp*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppMeshImp*)t)->doForget(); }},
};

bool MetaOutlet(void* q, const char* o, void* object) {
  return Connect(o, "window", &((AppMeta*)q)->window, object);
}
const NamedAction kMetaActions[] = {
    {"doOk:", [](void* t, kit::Control*) { ((AppMeta*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppMeta*)t)->doForget(); }},
};

}  // namespace

void RegisterGenerationDialogs() {
  RegisterImpostorDialogs();
  dialogs::Register<AppGenerated>(
      "AppGenerated", GeneratedOutlet, [](const char* n) { return dialogs::FindAction(kGeneratedActions, n); },
      [](void* t) { ((AppGenerated*)t)->awakeFromNib(); });
  dialogs::Register<AppLand>(
      "AppLand", LandOutlet, [](const char* n) { return dialogs::FindAction(kLandActions, n); },
      [](void* t) { ((AppLand*)t)->awakeFromNib(); });
  dialogs::Register<AppMeshImp>(
      "AppMeshImp", MeshImpOutlet, [](const char* n) { return dialogs::FindAction(kMeshImpActions, n); },
      [](void* t) { ((AppMeshImp*)t)->awakeFromNib(); });
  dialogs::Register<AppMeta>(
      "AppMeta", MetaOutlet, [](const char* n) { return dialogs::FindAction(kMetaActions, n); },
      [](void* t) { ((AppMeta*)t)->awakeFromNib(); });
  RegisterTreeDialogs();
  RegisterFurDialogs();
}
