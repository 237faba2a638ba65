// The vegetation tree dialog: the fields become a vegetation record, its
// generation parameters and a pair of vegetals at the current selection.
#include "editor/dialogs/trees.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: calloc(), free()

#include "editor/core/undo/undo.h"  // Required for: backup_undo(), DeleteUndo()
#include "editor/dialogs/bridges.h"  // Required for: getIntFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/state/editlog.h"   // Required for: ADDSCRIPT()
#include "editor/state/messages.h"  // Required for: POK_NOTHING()
#include "editor/state/modes.h"     // Required for: TOGGLE_GREEN
#include "render/api.h"             // Required for: Render
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: SceneVegetalParams(), SetVegetalRecordInt()
#include "world/vegetal.h"

namespace {

const char* const kShapeDefaults[TREE_SHAPE_FIELDS] = {"3", "100", "50", "5", "70", "150",
                                                       "12", "50", "60", "50", "3", "0"};

// The vegetation's undo id; with value 0 its record takes back a tree added.
const int kVegetalUndo = -1234;

int AtMost4(int v) { return v > 4 ? 4 : v; }

}  // namespace

CVector TreePlace(const QEL* q) {
  const int i = q->Focus;
  CVector at;
  at.Init(0, 0, 0);
  if (TOGGLE_GREEN) {
    if (i >= 0 && i < q->nbVegetals && i < SCENE_OBJECTS && q->Vegetals[i].Near) at = q->Vegetals[i].Near->position;
  } else if (TOGGLE_ADDED) {
    if (i >= 0 && i < q->nbAdded && i < SCENE_OBJECTS && q->Added[i]) at = q->Added[i]->Coo;
  } else if (i >= 0 && i < q->nbWorld && i < SCENE_OBJECTS && q->World[i]) {
    at = q->World[i]->Coo;
  }
  return at;
}

bool TreeLine(const TreeFields& d, char* line, size_t size) {
  int n = snprintf(line, size, "ADD VEGETAL");
  const int* groups[] = {d.f, d.tex, d.bmp};
  const int counts[] = {TREE_SHAPE_FIELDS, TREE_SLOT_FIELDS, TREE_SLOT_FIELDS};
  for (int g = 0; g < 3; g++)
    for (int k = 0; k < counts[g] && n >= 0 && (size_t)n < size; k++)
      n += snprintf(line + n, size - (size_t)n, " %d", groups[g][k]);
  return n >= 0 && (size_t)n < size;
}

void FillTreeRecord(const TreeFields& d, unsigned char* r) {
  for (int k = 0; k < TREE_RECORD_WORDS; k++) SetVegetalRecordInt(r, k, 0);
  SetVegetalRecordInt(r, 0, AtMost4(d.f[0]));
  for (int k = 1; k <= 5; k++) SetVegetalRecordFloat(r, k, (float)d.f[k] * 0.01f);
  SetVegetalRecordFloat(r, 6, (float)d.f[6]);
  SetVegetalRecordFloat(r, 7, (float)d.f[7]);
  SetVegetalRecordFloat(r, 8, (float)d.f[8] * 0.01f);
  SetVegetalRecordFloat(r, 9, (float)d.f[9] * 0.1f);
  SetVegetalRecordInt(r, 10, AtMost4(d.f[10]));
  SetVegetalRecordFloat(r, 11, (float)d.f[11] * 0.1f);
  for (int k = 0; k < TREE_SLOT_FIELDS; k++) {
    SetVegetalRecordInt(r, 18 + k, d.tex[k]);
    SetVegetalRecordInt(r, 23 + k, d.bmp[k]);
  }
}

bool AddTree(QEL* q, const TreeFields& fields, const CVector& at) {
  const int n = q->nbVegetals;
  if (n < 0 || n >= SCENE_OBJECTS) return false;
  unsigned char* record = (unsigned char*)calloc(TREE_RECORD_WORDS, 4);
  if (!record) return false;
  FillTreeRecord(fields, record);
  CVegetalParams* params = SceneVegetalParams(record);
  // Trees that share another's geometry do not count: each generated one
  // takes three values of the random table.
  int generated = 0;
  for (int j = 0; j < n; j++)
    if (q->Vegetals[j].Near && q->Vegetals[j].Near->shared != 1) generated++;
  const int seed = 3 * generated;
  q->VegetalData[n] = record;
  q->Vegetals[n].Near = new CVegetal;
  q->Vegetals[n].Far = new CVegetal;
  q->nbVegetals = n + 1;
  const float trunk = VegetalRecordFloat(record, 9);
  CVegetal* const pair[2] = {q->Vegetals[n].Near, q->Vegetals[n].Far};
  for (int k = 0; k < 2; k++) {
    CVegetal* v = pair[k];
    if (q->MetaVegetation == 0) v->useMetaballs = 0;
    v->api = &Render;
    v->gen(params, trunk, seed, k);
    v->setTex(fields.tex[0], fields.tex[1], fields.tex[2], fields.tex[3], fields.tex[4]);
    v->setBump(fields.bmp[0], fields.bmp[1], fields.bmp[2], fields.bmp[3], fields.bmp[4]);
    v->position = at;
  }
  return true;
}

void AppGreen::awakeFromNib() {
  for (int k = 0; k < TREE_SHAPE_FIELDS; k++)
    if (f[k]) f[k]->SetString(kShapeDefaults[k]);
  for (int k = 0; k < TREE_SLOT_FIELDS; k++) {
    if (tex[k]) tex[k]->SetString("0");
    if (bmp[k]) bmp[k]->SetString("0");
  }
}

// A field that is not a number reads 0, as an empty one would.
void AppGreen::doOk() {
  TreeFields d = {};
  for (int k = 0; k < TREE_SHAPE_FIELDS; k++) getIntFromTextField(f[k], &d.f[k]);
  for (int k = 0; k < TREE_SLOT_FIELDS; k++) {
    getIntFromTextField(tex[k], &d.tex[k]);
    getIntFromTextField(bmp[k], &d.bmp[k]);
  }
  // The tree is the dialog's work: its undo record and its line come with it.
  backup_undo(kVegetalUndo, 0);
  if (!AddTree(&Scene, d, TreePlace(&Scene))) {
    DeleteUndo();
    POK_NOTHING();
  } else {
    char line[16 + 12 * (TREE_SHAPE_FIELDS + 2 * TREE_SLOT_FIELDS)];  // " %d" of any int is at most 12
    if (TreeLine(d, line, sizeof line)) ADDSCRIPT(line);
  }
  dialogs::CloseDialog(window);
}

void AppGreen::doForget() { dialogs::CloseDialog(window); }

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

// "<prefix><k + 1>" of an array of n fields.
bool ConnectNumbered(const char* name, const char* prefix, kit::TextField** fields, int n, void* object) {
  char outlet[16];
  for (int k = 0; k < n; k++) {
    snprintf(outlet, sizeof outlet, "%s%d", prefix, k + 1);
    if (Connect(name, outlet, &fields[k], object)) return true;
  }
  return false;
}

bool GreenOutlet(void* p, const char* o, void* object) {
  AppGreen* c = (AppGreen*)p;
  return Connect(o, "window", &c->window, object) || ConnectNumbered(o, "f", c->f, TREE_SHAPE_FIELDS, object) ||
         ConnectNumbered(o, "tex", c->tex, TREE_SLOT_FIELDS, object) ||
         ConnectNumbered(o, "bmp", c->bmp, TREE_SLOT_FIELDS, object);
}
const NamedAction kGreenActions[] = {
    {"doOk:", [](void* t, kit::Control*) { ((AppGreen*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppGreen*)t)->doForget(); }},
};

}  // namespace

void RegisterTreeDialogs() {
  dialogs::Register<AppGreen>(
      "AppGreen", GreenOutlet, [](const char* n) { return dialogs::FindAction(kGreenActions, n); },
      [](void* t) { ((AppGreen*)t)->awakeFromNib(); });
}
