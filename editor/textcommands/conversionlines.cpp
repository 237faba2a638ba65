// Conversions between the world and added tables: to the end or the front of
// the added table, or to the end of the world table.
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

// Entry i leaves its table: the last object takes its place with its selection
// flag. The slots' vertex buffers are dropped so that they are built
// again from their new objects.
void RemoveWorld(QEL* scene, int i) {
  const int n = Count(scene->nbWorld);
  scene->SRCleanWO(i);
  scene->World[i] = nullptr;
  scene->nbWorld = n - 1;
  if (n >= 2) {
    scene->SRCleanWO(n - 1);
    scene->World[i] = scene->World[n - 1];
    WorldObjectSelected[i] = WorldObjectSelected[n - 1];
    scene->World[n - 1] = nullptr;
    if (scene->World[i]) scene->World[i]->Modified = 1;
  }
}

void RemoveAdded(QEL* scene, int i) {
  const int n = Count(scene->nbAdded);
  scene->KillAddedVB(i);
  scene->Added[i] = nullptr;
  scene->nbAdded = n - 1;
  if (n >= 2) {
    scene->KillAddedVB(n - 1);
    scene->Added[i] = scene->Added[n - 1];
    WorldObjectSelected[i] = WorldObjectSelected[n - 1];
    scene->Added[n - 1] = nullptr;
    if (scene->Added[i]) scene->Added[i]->Modified = 1;
  }
}

// World object i becomes an added object at the end of the table, or at its
// front (the table and its shape bytes move up by one). False when nothing was
// made (the object left as it was).
bool ToAdded(QEL* scene, int i, bool front, bool single) {
  CObject3D* source = scene->World[i];
  if (!source) return false;
  CObject3D* c = source->Duplicate2();
  if (!c) return false;
  if (single && source->Status != 0) c->InverseOrientation();
  CObject3D* made = c->Status != 0 ? c->Inverse2() : c->Duplicate2();
  DeleteObject(c);
  if (!made) return false;
  DeleteObject(source);
  RemoveWorld(scene, i);

  const int n = Count(scene->nbAdded);
  int k = n;
  if (front) {
    for (int a = n - 1; a >= 0; --a) {
      scene->KillAddedVB(a + 1);
      scene->Added[a + 1] = scene->Added[a];
      scene->AddedProps[a + 1] = scene->AddedProps[a];
      if (scene->Added[a + 1]) scene->Added[a + 1]->Modified = 1;
    }
    scene->KillAddedVB(0);
    k = 0;
  }
  scene->Added[k] = made;
  made->nKeys = 0;
  ResetWO(made);
  made->Status = 0;
  scene->Focus = scene->FocusOld = k;
  TOGGLE_ADDED = 1;
  scene->nbAdded = n + 1;
  return true;
}

// Added object i becomes an exterior world object at the end of the world table.
bool ToWorld(QEL* scene, int i) {
  CObject3D* source = scene->Added[i];
  if (!source) return false;
  CObject3D* c = source->Duplicate2();
  if (!c) return false;
  CObject3D* made = c->Inverse2();
  DeleteObject(c);
  if (!made) return false;
  DeleteObject(source);
  RemoveAdded(scene, i);

  const int k = Count(scene->nbWorld);
  scene->World[k] = made;
  made->nKeys = 0;
  ResetWO(made);
  made->Status = 2;
  scene->Focus = scene->FocusOld = k;
  scene->nbWorld = k + 1;
  return true;
}

bool Full(int n) { return n >= SCENE_OBJECTS; }

int ConvertToAdded(QEL* scene, bool front) {
  if (!TOGGLE_SELECTION) {
    const int i = scene->Focus;
    if (i < 0 || i >= Count(scene->nbWorld) || !scene->World[i]) return 1;
    if (!AddedRoom(scene)) return 1;
    ToAdded(scene, i, front, true);
    return 1;
  }
  const int before = Count(scene->nbAdded);
  int converted = 0;
  for (int i = 0; i < Count(scene->nbWorld);) {
    if (!WorldObjectSelected[i] || !scene->World[i]) {
      ++i;
      continue;
    }
    // A full table stops the walk: the objects not reached stay in the world.
    if (Full(Count(scene->nbAdded))) {
      AddedRoom(scene);
      break;
    }
    if (!ToAdded(scene, i, front, false)) {
      ++i;
      continue;
    }
    ++converted;  // slot i holds the former last object now: look at it again
  }
  const int n = Count(scene->nbAdded);
  for (int a = 0; a < n; ++a) WorldObjectSelected[a] = front ? (a < converted) : (a >= before);
  return 1;
}

int ConvertToWorld(QEL* scene) {
  if (!TOGGLE_SELECTION) {
    const int i = scene->Focus;
    if (i < 0 || i >= Count(scene->nbAdded) || !scene->Added[i]) return 1;
    if (!WorldRoom(scene)) return 1;
    if (ToWorld(scene, i)) TOGGLE_ADDED = 0;
    return 1;
  }
  for (int i = 0; i < Count(scene->nbAdded);) {
    if (!WorldObjectSelected[i] || !scene->Added[i]) {
      ++i;
      continue;
    }
    if (Full(Count(scene->nbWorld))) {
      WorldRoom(scene);
      break;
    }
    if (!ToWorld(scene, i)) ++i;
  }
  TOGGLE_ADDED = 0;
  return 1;
}

bool ToWorldWords(const LineWords& w, const QEL*) { return w.Is(1, "TO") && w.Is(2, "WORLD"); }
bool ToAddedFirstWords(const LineWords& w, const QEL*) {
  return w.Is(1, "TO") && w.Is(2, "ADDED") && w.Is(3, "FIRST");
}
bool ToAddedWords(const LineWords& w, const QEL*) { return w.Is(1, "TO") && w.Is(2, "ADDED"); }

int ToWorldLine(const LineWords&, QEL* scene) { return ConvertToWorld(scene); }
int ToAddedLine(const LineWords&, QEL* scene) { return ConvertToAdded(scene, false); }
int ToAddedFirstLine(const LineWords&, QEL* scene) { return ConvertToAdded(scene, true); }

}  // namespace

const CommandRow kConversionRows[] = {
    {"CONVERT_TO_WORLD", nullptr, ToWorldLine},
    {"CONVERT", ToWorldWords, ToWorldLine},
    {"CONVERT", ToAddedFirstWords, ToAddedFirstLine},
    {"CONVERT", ToAddedWords, ToAddedLine},
    {"CONVERT_TO_ADDED", nullptr, ToAddedLine},
    {"CONVERT_TO_ADDED_FIRST", nullptr, ToAddedFirstLine},
    {nullptr, nullptr, nullptr},
};
