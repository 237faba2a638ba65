// The fractal replication and its dialog.
#include "editor/dialogs/fractal.h"

#include <math.h>   // Required for: cosf(), sinf()
#include <stdio.h>  // Required for: snprintf()

#include "editor/state/editlog.h"    // Required for: ADDSCRIPT()
#include "editor/core/undo/undo.h"       // Required for: DeleteUndo()
#include "editor/dialogs/bridges.h"      // Required for: getIntFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/replication.h"  // Required for: TakeReplicationTemplate(), RegisterReplica()
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "foundation/matrix.h"
#include "foundation/random.h"           // Required for: staticrandom()
#include "mesh/object/object3d.h"

int FRACTAL_DEPTH = 3, FRACTAL_NUMBERS = 10, FRACTAL_PERCENT = 66, FRACTAL_SEED = 0;
int orientationnementfractal = 0;

namespace {

const float kDegree = 0.017453294f;

int Branches() {
  if (FRACTAL_NUMBERS < 0) return 0;
  return FRACTAL_NUMBERS > FRACTAL_MAX_BRANCHES ? FRACTAL_MAX_BRANCHES : FRACTAL_NUMBERS;
}

// One node and its subtree; *room counts the nodes still allowed.
node* Grow(int level, CVector p, float size, float reach, int* room) {
  if (level >= FRACTAL_DEPTH || *room <= 0) return nullptr;
  --*room;
  node* n = new node();
  n->size = size;
  n->position = p;
  const float rx = (float)(staticrandom() % 360);
  const float ry = (float)(staticrandom() % 360);
  const float rz = (float)(staticrandom() % 360);
  n->rotation = CVector{rx, ry, rz};
  const float L = ((float)FRACTAL_PERCENT * reach + 1.0f) * size;
  const int b = Branches();
  for (int c = 0; c < b && *room > 0; ++c) {
    const float a = (float)(staticrandom() % 360) * kDegree;
    const float be = (float)(staticrandom() % 360) * kDegree;
    const CVector at{p.x + L * cosf(a) * sinf(be), p.y + L * sinf(a) * sinf(be), p.z + L * cosf(be)};
    n->children[c] = Grow(level + 1, at, (float)FRACTAL_PERCENT * (0.01f * size), reach, room);
  }
  return n;
}

}  // namespace

node* genere_fractal(int level, CVector position, float size) {
  int room = ReplicationRoom();
  return Grow(level, position, size, 0.01f, &room);
}

node* genere_fractal2(int level, CVector position, float size) {
  int room = ReplicationRoom();
  return Grow(level, position, size, 0.02f, &room);
}

int ObjectsFractal(node* n, CObject3D* model) {
  if (!n || !model || ReplicationRoom() <= 0) return 0;
  CObject3D* o = model->Duplicate2();
  if (!o) return 0;
  const float r = o->CalculateRadius();
  if (r > 0)
    for (int v = 0; o->Vertices && v < o->nVertices; ++v) o->Vertices[v].Stok *= 1.0f / r;
  CMatrix scaling, normals;
  scaling.Id();
  scaling.Scaling(n->size, n->size, n->size);
  normals.Id();
  o->Apply(scaling, normals);
  RegisterReplica(o, "FRACTAL", n->rotation, n->position);
  int made = 1;
  for (node* c : n->children)
    if (c) made += ObjectsFractal(c, model);
  return made;
}

void free_fractal(node* n) {
  if (!n) return;
  for (node* c : n->children) free_fractal(c);
  delete n;
}

int FRACTALIZED(int spread) {
  // Checked before the template is taken: the copies divide by its radius.
  CObject3D* source = ReplicationSource();
  if (FRACTAL_DEPTH < 1 || !source || !(source->CalculateRadius() > 0) || ReplicationRoom() <= 0) return 0;
  // The seed places the random cursor whatever earlier draws did.
  pos_RAND = FRACTAL_SEED > 0 ? FRACTAL_SEED % FILE_RAND_SIZE : 0;
  ReplicationTemplate t = TakeReplicationTemplate();
  if (!t.object) return 0;
  const CVector base = ReplicationBase();
  const float R = t.object->CalculateRadius();
  node* root = spread ? genere_fractal2(0, base, R) : genere_fractal(0, base, R);
  const int made = ObjectsFractal(root, t.object);
  free_fractal(root);
  ReleaseReplicationTemplate(&t);
  return made;
}

// ---- Dialog ----

void AppFractal::awakeFromNib() {
  SetFieldInt(depth, FRACTAL_DEPTH);
  SetFieldInt(numbers, FRACTAL_NUMBERS);
  SetFieldInt(percent, FRACTAL_PERCENT);
  SetFieldInt(seed, FRACTAL_SEED);
  orientationnementfractal = 0;
  if (rayon) rayon->state = 0;
}

void AppFractal::check() {
  orientationnementfractal = orientationnementfractal ? 0 : 1;
  if (rayon) rayon->state = orientationnementfractal;
}

void AppFractal::doOk() {
  getIntFromTextField(depth, &FRACTAL_DEPTH);
  getIntFromTextField(numbers, &FRACTAL_NUMBERS);
  getIntFromTextField(percent, &FRACTAL_PERCENT);
  getIntFromTextField(seed, &FRACTAL_SEED);
  char line[160];
  snprintf(line, sizeof line, "%d %d %d %d %d %d", FRACTAL_DEPTH, FRACTAL_NUMBERS, FRACTAL_PERCENT, FRACTAL_SEED,
           orientationnementfractal, BANK_OBJ_NUMBER);
  ADDSCRIPT("FRACTAL", line);
  FRACTALIZED(orientationnementfractal);
  dialogs::CloseDialog(window);
}

void AppFractal::doForget() {
  DeleteUndo();
  dialogs::CloseDialog(window);
}

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool FractalOutlet(void* p, const char* o, void* object) {
  AppFractal* c = (AppFractal*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "depth", &c->depth, object) ||
         Connect(o, "numbers", &c->numbers, object) || Connect(o, "percent", &c->percent, object) ||
         Connect(o, "seed", &c->seed, object) || Connect(o, "rayon", &c->rayon, object);
}
const NamedAction kFractalActions[] = {
    {"check:", [](void* t, kit::Control*) { ((AppFractal*)t)->check(); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppFractal*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppFractal*)t)->doForget(); }},
};

}  // namespace

void RegisterFractalDialogs() {
  dialogs::Register<AppFractal>(
      "AppFractal", FractalOutlet, [](const char* n) { return dialogs::FindAction(kFractalActions, n); },
      [](void* t) { ((AppFractal*)t)->awakeFromNib(); });
}
