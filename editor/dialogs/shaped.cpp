// The replication along the shaping path, the path warp dialog and their logs.
#include "editor/dialogs/shaped.h"

#include "editor/state/editlog.h"    // Required for: ADDSCRIPT()
#include "editor/core/undo/undo.h"       // Required for: DeleteUndo()
#include "editor/dialogs/bridges.h"      // Required for: getIntFromTextField()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/replication.h"  // Required for: TakeReplicationTemplate(), RegisterReplica()
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER, SHAPING
#include "editor/state/messages.h"       // Required for: POK_NOTHING()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/warp.h"  // Required for: TransformWarpObjectX(), TransformWarpObjectY(), TransformWarpObjectZ()
#include "scene/qel.h"

int orientationnement = 0, orientationnementwarp = 0;

namespace {

int Points() { return SHAPING.Count() < 0 ? 0 : SHAPING.Count(); }

CVector Point(int i) {
  const CVector* p = SHAPING[i];
  return p ? *p : CVector{0, 0, 0};
}

float SegmentLength(int i) { return (Point(i + 1) - Point(i)).Norme(); }

float PathLength() {
  float t = 0;
  for (int i = 0; i + 1 < Points(); ++i) t += SegmentLength(i);
  return t;
}

// The segment a distance past every segment (float error) falls to: the last
// one of non-zero length, *start its start distance; -1 when there is none.
int LastSegment(float* start) {
  float s = 0;
  int last = -1;
  float lastStart = 0;
  for (int i = 0; i + 1 < Points(); ++i) {
    const float L = SegmentLength(i);
    if (L > 0) last = i, lastStart = s;
    s += L;
  }
  *start = lastStart;
  return last;
}

// The mesh turn of an orientation code across the path; false for none.
bool Orientation(int code, const CVector& across, CMatrix* m) {
  const CVector origin{0, 0, 0};
  m->Id();
  switch (code) {
    case 1:
      m->RotationDegre(90, 0, 0);
      m->Orientation_y(origin, across);
      return true;
    case 2:
      m->RotationDegre(0, 0, 0);
      m->Orientation_z(origin, across);
      return true;
    case 3:
      m->RotationDegre(180, 0, 0);
      m->RotationDegre(0, 180, 0);
      m->Orientation_x(origin, across);
      return true;
    default:
      return false;
  }
}

}  // namespace

int posShape(float* d, float* start) {
  *start = 0;
  const int n = Points();
  if (n < 2) return -1;
  for (int i = 0; i + 1 < n; ++i) {
    const float L = SegmentLength(i);
    if (*d >= *start && *d < *start + L) return i;
    *start += L;
  }
  return -1;
}

int SHAPED(int code, int percent) {
  const int n = Points();
  CObject3D* source = ReplicationSource();
  if (n < 2 || !source || ReplicationRoom() <= 0) return 0;
  const float T = PathLength();
  const float E = ((float)percent + 100.0f) * 0.01f * source->CalculateRadius();
  // Checked before the template is taken: no spacing, or a path shorter than one.
  if (!(E > 0) || !(T / E >= 1.0f)) return 0;
  const float q = T / E;
  const int count = q >= (float)REPLICATION_WORLD_MAX ? REPLICATION_WORLD_MAX : (int)q;
  ReplicationTemplate t = TakeReplicationTemplate();
  if (!t.object) return 0;
  int made = 0;
  for (int i = 0; i < count && ReplicationRoom() > 0; ++i) {
    float d = (float)i * T * (1.0f / (float)count), S = 0;
    int seg = posShape(&d, &S);
    if (seg < 0) seg = LastSegment(&S);
    if (seg < 0) break;
    const CVector a = Point(seg), s = Point((seg + 1) % n) - a;
    const float L = s.Norme();
    if (!(L > 0)) break;
    const CVector at = a + s * ((d - S) / L);
    const CVector across{s.z, 0, -s.x};
    CObject3D* o = t.object->Duplicate2();
    if (!o) break;
    RegisterReplica(o, "SHAPED", CVector{0, 0, 0}, at);
    CMatrix m;
    if (Orientation(code, across, &m)) o->Apply(m, m);
    ++made;
  }
  ReleaseReplicationTemplate(&t);
  return made;
}

// ---- Dialogs ----

namespace {

// The three boxes as one choice.
void Choose(kit::CheckBox* x, kit::CheckBox* y, kit::CheckBox* z, int axis) {
  if (x) x->state = axis == 0;
  if (y) y->state = axis == 1;
  if (z) z->state = axis == 2;
}

// The path as the replay rebuilds it: kept aside, emptied, point by point.
void LogPath() {
  ADDSCRIPT("BACKUPSHAPE");
  ADDSCRIPT("RESETSHAPE");
  for (int i = 0; i < Points(); ++i) ADDSCRIPTEXACT("SHAPE", Point(i));  // each float whole
}

}  // namespace

void AppShaped::awakeFromNib() {
  if (percent) percent->SetString("50");
  orientationnement = 0;
  Choose(sX, sY, sZ, 0);
}

void AppShaped::check(int axis) {
  orientationnement = axis;
  Choose(sX, sY, sZ, axis);
}

void AppShaped::doOk() {
  int pc = 0;
  getIntFromTextField(percent, &pc);
  LogPath();
  ADDSCRIPT("SHAPED", BANK_OBJ_NUMBER, pc, orientationnement);
  ADDSCRIPT("RESTORESHAPE");
  SHAPED(orientationnement, pc);
  dialogs::CloseDialog(window);
}

void AppShaped::doForget() {
  DeleteUndo();
  dialogs::CloseDialog(window);
}

void AppWarp::awakeFromNib() {
  orientationnementwarp = 1;
  Choose(sX, sY, sZ, 1);
}

void AppWarp::check(int axis) {
  orientationnementwarp = axis;
  Choose(sX, sY, sZ, axis);
}

void WarpAlongPath(QEL* scene, char axis) {
  if (axis == 'X')
    TransformWarpObjectX(scene, &SHAPING);
  else if (axis == 'Y')
    TransformWarpObjectY(scene, &SHAPING);
  else if (axis == 'Z')
    TransformWarpObjectZ(scene, &SHAPING);
}

void AppWarp::doOk() {
  const char axis = orientationnementwarp == 0 ? 'X' : orientationnementwarp == 2 ? 'Z' : 'Y';
  LogPath();
  ADDSCRIPT("WARP", axis == 'X' ? "X" : axis == 'Y' ? "Y" : "Z");
  ADDSCRIPT("RESTORESHAPE");
  WarpAlongPath(&Scene, axis);
  dialogs::CloseDialog(window);
}

void AppWarp::doForget() {
  DeleteUndo();
  dialogs::CloseDialog(window);
}

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool ShapedOutlet(void* p, const char* o, void* object) {
  AppShaped* c = (AppShaped*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "percent", &c->percent, object) ||
         Connect(o, "sX", &c->sX, object) || Connect(o, "sY", &c->sY, object) || Connect(o, "sZ", &c->sZ, object);
}
const NamedAction kShapedActions[] = {
    {"checkX:", [](void* t, kit::Control*) { ((AppShaped*)t)->check(0); }},
    {"checkY:", [](void* t, kit::Control*) { ((AppShaped*)t)->check(1); }},
    {"checkZ:", [](void* t, kit::Control*) { ((AppShaped*)t)->check(2); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppShaped*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppShaped*)t)->doForget(); }},
};

bool WarpOutlet(void* p, const char* o, void* object) {
  AppWarp* c = (AppWarp*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "sX", &c->sX, object) ||
         Connect(o, "sY", &c->sY, object) || Connect(o, "sZ", &c->sZ, object);
}
const NamedAction kWarpActions[] = {
    {"checkX:", [](void* t, kit::Control*) { ((AppWarp*)t)->check(0); }},
    {"checkY:", [](void* t, kit::Control*) { ((AppWarp*)t)->check(1); }},
    {"checkZ:", [](void* t, kit::Control*) { ((AppWarp*)t)->check(2); }},
    {"doOk:", [](void* t, kit::Control*) { ((AppWarp*)t)->doOk(); }},
    {"doForget:", [](void* t, kit::Control*) { ((AppWarp*)t)->doForget(); }},
};

}  // namespace

void RegisterShapedDialogs() {
  dialogs::Register<AppShaped>(
      "AppShaped", ShapedOutlet, [](const char* n) { return dialogs::FindAction(kShapedActions, n); },
      [](void* t) { ((AppShaped*)t)->awakeFromNib(); });
  dialogs::Register<AppWarp>(
      "AppWarp", WarpOutlet, [](const char* n) { return dialogs::FindAction(kWarpActions, n); },
      [](void* t) { ((AppWarp*)t)->awakeFromNib(); });
}
