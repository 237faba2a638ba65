// The grid and populate replications and their dialogs.
#include "editor/dialogs/replication.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()

#include "editor/selection/deletion.h"   // Required for: DeleteWorldSelected(), DeleteAddedSelected()
#include "editor/state/editlog.h"    // Required for: ADDSCRIPT()
#include "editor/core/undo/undo.h"       // Required for: DeleteUndo()
#include "editor/dialogs/bridges.h"      // Required for: getIntFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "editor/state/banks.h"          // Required for: Bank_Object, BANK_SLOTS
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER, LOCAL_CREATE_OBJECT
#include "editor/state/messages.h"       // Required for: POK_CUBIC()
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "foundation/random.h"           // Required for: staticrandom()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED

int POPULATED_scale = 66, POPULATED_numbers = 8, POPULATED_density = 10, POPULATED_seed = 0;

ReplicationBaseFunction ReplicationBaseHook = nullptr;

namespace {

enum { KEY_LEFT_SHIFT = 329 };

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld; }

// The seed places the shared cursor n values into the table (which repeats
// every FILE_RAND_SIZE values), wherever earlier draws left it: one seed gives
// one result, in the command and in its replayed line.
void SkipRandom(int n) { pos_RAND = n > 0 ? n % FILE_RAND_SIZE : 0; }

}  // namespace

CVector ReplicationBase() { return ReplicationBaseHook ? ReplicationBaseHook() : LOCAL_CREATE_OBJECT; }

CObject3D* ReplicationSource() {
  if (BANK_OBJ_NUMBER >= 0) return BANK_OBJ_NUMBER < BANK_SLOTS ? Bank_Object[BANK_OBJ_NUMBER] : nullptr;
  const int n = Scene.Focus;
  if (n < 0 || n >= SCENE_OBJECTS) return nullptr;
  if (TOGGLE_ADDED == 1) return n < Scene.nbAdded ? Scene.Added[n] : nullptr;
  return n < Scene.nbWorld ? Scene.World[n] : nullptr;
}

ReplicationTemplate TakeReplicationTemplate() {
  ReplicationTemplate t;
  CObject3D* source = ReplicationSource();
  if (!source) return t;
  if (BANK_OBJ_NUMBER >= 0) {
    t.object = source;
    t.bank = true;
    return t;
  }
  t.object = source->Duplicate2();
  if (!t.object) return t;
  if (TOGGLE_ADDED == 1)
    DeleteAddedSelected();
  else
    DeleteWorldSelected();
  return t;
}

void ReleaseReplicationTemplate(ReplicationTemplate* t) {
  if (!t) return;
  if (!t->bank && t->object) DeleteObject(t->object);
  t->object = nullptr;
}

int ReplicationRoom() {
  const int n = REPLICATION_WORLD_MAX - WorldCount();
  return n < 0 ? 0 : n;
}

bool RegisterReplica(CObject3D* copy, const char* name, const CVector& rotation, const CVector& position) {
  if (!copy || ReplicationRoom() <= 0) return false;
  const int n = WorldCount();
  Scene.World[n] = copy;
  if (TabKeys[KEY_LEFT_SHIFT]) copy->SetRefTexture();
  snprintf(copy->Name, sizeof copy->Name, "%s", name);
  copy->Rot = rotation;
  copy->Coo = position;
  copy->Layer = Scene.CurrentGroup;
  copy->Modified = 1;
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = n;
  Scene.CamZoom = 10.0f;
  Scene.nbWorld = n + 1;
  return true;
}

int GRID(int nx, int ny, int nz, int percent) {
  // Checked before the template is taken: a selection would be lost for nothing.
  if (nx < 0 || ny < 0 || nz < 0 || !ReplicationSource() || ReplicationRoom() <= 0) return 0;
  ReplicationTemplate t = TakeReplicationTemplate();
  if (!t.object) return 0;
  CObject3D* o = t.object;
  CVector lo{10000, 10000, 10000}, hi{-10000, -10000, -10000};
  for (int i = 0; o->Vertices && i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
  }
  const CVector base = ReplicationBase();
  const float f = ((float)percent + 100.0f) * 0.01f;
  const CVector step{(hi.x - lo.x) * f, (hi.y - lo.y) * f, (hi.z - lo.z) * f};
  int made = 0;
  bool stop = false;
  for (int i = -nx; i <= nx && !stop; ++i)
    for (int j = -ny; j <= ny && !stop; ++j)
      for (int k = -nz; k <= nz && !stop; ++k) {
        CObject3D* c = ReplicationRoom() > 0 ? o->Duplicate2() : nullptr;
        if (!c) {
          stop = true;
          break;
        }
        if (t.bank && c->Status != 666 && c->Status != 667) c->Status = 0;
        const CVector at{base.x + (float)i * step.x, base.y + (float)j * step.y, base.z + (float)k * step.z};
        RegisterReplica(c, "GRID", CVector{0, 0, 0}, at);
        ++made;
      }
  ReleaseReplicationTemplate(&t);
  return made;
}

int POPULATED() {
  const int N = POPULATED_numbers;
  if (N < 0 || N > POPULATED_MAX_SIDE) return 0;
  const int M = N * N * N;
  int count = (int)((long long)M * POPULATED_density / 100);
  if (count > M) count = M;
  if (count <= 0 || !ReplicationSource() || ReplicationRoom() <= 0) return 0;
  ReplicationTemplate t = TakeReplicationTemplate();
  if (!t.object) return 0;
  SkipRandom(POPULATED_seed);
  const CVector base = ReplicationBase();
  CVector* cells = (CVector*)malloc(sizeof(CVector) * (size_t)M);
  if (!cells) {
    ReleaseReplicationTemplate(&t);
    return 0;
  }
  const float u = t.object->CalculateRadius() * 0.01f;
  const float s = (float)POPULATED_scale + 100.0f;
  const float half = (float)N * 0.5f;
  for (int k = 0; k < N; ++k)
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i)
        cells[i + N * (j + N * k)] = CVector{((float)i - half) * u * s, ((float)j - half) * u * s,
                                             ((float)k - half) * u * s};
  for (int pass = 0; pass < M; ++pass)
    for (int a = 0; a < M; ++a)
      for (int b = a + 1; b < M; ++b)
        if (staticrandom() % 1000 >= 501) {
          const CVector keep = cells[a];
          cells[a] = cells[b];
          cells[b] = keep;
        }
  int made = 0;
  for (int c = 0; c < count && ReplicationRoom() > 0; ++c) {
    CObject3D* o = t.object->Duplicate2();
    if (!o) break;
    const float f = (float)(staticrandom() % 100) * 0.005f + 1.0f;
    for (int v = 0; o->Vertices && v < o->nVertices; ++v) o->Vertices[v].Stok *= f;
    const float rx = (float)(staticrandom() % 360);
    const float ry = (float)(staticrandom() % 360);
    const float rz = (float)(staticrandom() % 360);
    RegisterReplica(o, "POPULATED", CVector{rx, ry, rz}, cells[c] + base);
    ++made;
  }
  free(cells);
  ReleaseReplicationTemplate(&t);
  return made;
}

// ---- Dialogs ----

void AppGrid::awakeFromNib() {
  for (kit::TextField* f : {value_x, value_y, value_z}) SetFieldInt(f, 4);
  SetFieldInt(percent, 50);
}

void AppGrid::doOk() {
  int x = 0, y = 0, z = 0, pc = 0;
  getIntFromTextField(value_x, &x);
  getIntFromTextField(value_y, &y);
  getIntFromTextField(value_z, &z);
  getIntFromTextField(percent, &pc);
  char line[128];
  snprintf(line, sizeof line, "XYZ %d %d %d PC %d %d", x, y, z, pc, BANK_OBJ_NUMBER);
  ADDSCRIPT("GRID", line);
  GRID(x, y, z, pc);
  dialogs::CloseDialog(window);
}

void AppGrid::doForget() {
  DeleteUndo();
  dialogs::CloseDialog(window);
}

void AppPopulated::awakeFromNib() {
  SetFieldInt(scale, POPULATED_scale);
  SetFieldInt(numbers, POPULATED_numbers);
  SetFieldInt(density, POPULATED_density);
  SetFieldInt(seed, POPULATED_seed);
}

void AppPopulated::doOk() {
  getIntFromTextField(scale, &POPULATED_scale);
  getIntFromTextField(numbers, &POPULATED_numbers);
  getIntFromTextField(density, &POPULATED_density);
  getIntFromTextField(seed, &POPULATED_seed);
  if (POPULATED_numbers <= POPULATED_MAX_SIDE) {
    char line[128];
    snprintf(line, sizeof line, "%d %d %d %d %d", POPULATED_scale, POPULATED_numbers, POPULATED_density,
             POPULATED_seed, BANK_OBJ_NUMBER);
    ADDSCRIPT("POPULATED", line);
    POPULATED();
  } else {
    POK_CUBIC();
  }
  dialogs::CloseDialog(window);
}

void AppPopulated::doForget() {
  DeleteUndo();
  dialogs::CloseDialog(window);
}

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool GridOutlet(void* p, const char* o, void* object) {
  AppGrid* c = (AppGrid*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "value_x", &c->value_x, object) ||
         Connect(o, "value_y", &c->value_y, object) || Connect(o, "value_z", &c->value_z, object) ||
         Connect(o, "percent", &c->percent, object);
}
const NamedAction kGridActions[] = {
    {"doOk:", [](void* t, kit::Control*) { ((AppGrid*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppGrid*)t)->doForget(); }},
};

bool PopulatedOutlet(void* p, const char* o, void* object) {
  AppPopulated* c = (AppPopulated*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "scale", &c->scale, object) ||
         Connect(o, "numbers", &c->numbers, object) || Connect(o, "density", &c->density, object) ||
         Connect(o, "seed", &c->seed, object);
}
const NamedAction kPopulatedActions[] = {
    {"doOk:", [](void* t, kit::Control*) { ((AppPopulated*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppPopulated*)t)->doForget(); }},
};

}  // namespace

void RegisterFractalDialogs();
void RegisterShapedDialogs();

void RegisterReplicationDialogs() {
  dialogs::Register<AppGrid>(
      "AppGrid", GridOutlet, [](const char* n) { return dialogs::FindAction(kGridActions, n); },
      [](void* t) { ((AppGrid*)t)->awakeFromNib(); });
  dialogs::Register<AppPopulated>(
      "AppPopulated", PopulatedOutlet, [](const char* n) { return dialogs::FindAction(kPopulatedActions, n); },
      [](void* t) { ((AppPopulated*)t)->awakeFromNib(); });
  RegisterFractalDialogs();
  RegisterShapedDialogs();
}
