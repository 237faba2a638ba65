// One command line run within the meshes' budget and within memory: the scene
// marked before it (its tables, the objects the line may edit copied, the
// objects it releases kept aside), taken back from the mark when the line
// passes the budget or an allocation fails, else the mark let go.
#include "editor/textcommands/linerun.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp()

#include <algorithm>  // Required for: std::sort(), std::binary_search(), std::find()
#include <new>        // Required for: std::bad_alloc
#include <string>
#include <vector>

#include "editor/core/undo/undocopy.h"  // Required for: UndoCopy()
#include "editor/state/messages.h"      // Required for: EditorInfos()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"
#include "mesh/object/deletehook.h"
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"  // Required for: kit::LogLine()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

long long LineMeshCap = 1LL << 30;

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The objects a line may edit in place are copied up to this size.
const long long kLargestCopy = 64LL << 20;

long long ObjectBytes(const CObject3D* o) {
  return (long long)sizeof(CObject3D) + (long long)(o->nVertices > 0 ? o->nVertices : 0) * sizeof(CVertex) +
         (long long)(o->nFaces > 0 ? o->nFaces : 0) * sizeof(CFace);
}

long long TableBytes(CObject3D* const* table, int count) {
  long long bytes = 0;
  for (int i = 0; i < Count(count); ++i)
    if (const CObject3D* o = table[i]) bytes += ObjectBytes(o);
  return bytes;
}

// The first words of lines that only add objects, move or select: their
// targets need no copy, the objects they release are kept aside anyway.
bool EditsNoTarget(const char* word) {
  static const char* const kWords[] = {"ADD",    "IMPORT3D", "LOADBANK", "GETBANK",   "SELECTED", "WOS",
                                       "TOGGLE", "SETSEL",   "ALLWORLD", "ALLADDED",  "MOVETO",   "EULERS",
                                       "DELETE", "DUPLICATE", "TPOSX",   "TNEGX",     "TPOSY",    "TNEGY",
                                       "TPOSZ",  "TNEGZ",    "ROT",      "INVSELECTION"};
  for (const char* w : kWords)
    if (!strcmp(word, w)) return true;
  return false;
}

// The scene as a line found it.
struct Mark {
  QEL* scene = nullptr;
  std::vector<CObject3D*> world, added;
  int focus = -1, focusOld = -1, toggleAdded = 0, toggleSelection = 0, facesMode = 0, vertexMode = 0;
  std::vector<int> flags;
  // The objects the line may edit in place, with their copies.
  std::vector<CObject3D*> edited, copies;
  // The marked objects, sorted (read by any thread that releases an object),
  // and those the line released (on the main thread, as scene objects are).
  std::vector<CObject3D*> sorted;
  std::vector<CObject3D*> kept;
};

Mark* mark = nullptr;

bool Holds(const std::vector<CObject3D*>& v, CObject3D* o) { return std::find(v.begin(), v.end(), o) != v.end(); }

// An object the scene held before the line waits until the line is over.
bool KeepAside(CObject3D* o) {
  if (!mark || !std::binary_search(mark->sorted.begin(), mark->sorted.end(), o)) return false;
  if (!Holds(mark->kept, o)) mark->kept.push_back(o);
  return true;
}

void Take(Mark* m, QEL* scene, const char* word) {
  m->scene = scene;
  m->world.assign(scene->World, scene->World + Count(scene->nbWorld));
  m->added.assign(scene->Added, scene->Added + Count(scene->nbAdded));
  m->sorted = m->world;
  m->sorted.insert(m->sorted.end(), m->added.begin(), m->added.end());
  std::sort(m->sorted.begin(), m->sorted.end());
  m->focus = scene->Focus;
  m->focusOld = scene->FocusOld;
  m->toggleAdded = TOGGLE_ADDED;
  m->toggleSelection = TOGGLE_SELECTION;
  m->facesMode = scene->FacesMode;
  m->vertexMode = scene->VertexTagsMode;
  const int n = Count(scene->nbWorld > scene->nbAdded ? scene->nbWorld : scene->nbAdded);
  m->flags.assign(WorldObjectSelected, WorldObjectSelected + n);
  if (EditsNoTarget(word)) return;
  auto edit = [m](CObject3D* o) {
    // A large object is not copied: a line that replaces it is taken back
    // through the object kept aside, one that edits it in place is not.
    if (!o || Holds(m->edited, o) || ObjectBytes(o) > kLargestCopy) return;
    m->copies.reserve(m->copies.size() + 1);
    m->edited.push_back(o);
    m->copies.push_back(UndoCopy(o));
  };
  ForEachTarget(scene, [&](CObject3D* o, int) { edit(o); });
  edit(ActiveObject(scene, scene->FocusOld));
}

std::vector<CObject3D*> InTables(QEL* scene) {
  std::vector<CObject3D*> all;
  for (int k = 0; k < 2; ++k) {
    CObject3D** table = k ? scene->Added : scene->World;
    for (int i = 0; i < Count(k ? scene->nbAdded : scene->nbWorld); ++i)
      if (table[i]) all.push_back(table[i]);
  }
  return all;
}

// The scene as the mark has it: the objects the line made released, every
// marked slot back (an edited object by its copy, the object itself then
// released; one the line released by itself), the current objects, modes and
// flags as they were.
void PutBack(Mark* m) {
  QEL* scene = m->scene;
  const std::vector<CObject3D*> alive = InTables(scene);
  for (CObject3D* o : alive)
    if (!std::binary_search(m->sorted.begin(), m->sorted.end(), o)) DeleteObject(o);
  std::vector<CObject3D*> replaced;
  for (int k = 0; k < 2; ++k) {
    const std::vector<CObject3D*>& from = k ? m->added : m->world;
    CObject3D** table = k ? scene->Added : scene->World;
    const int had = Count(k ? scene->nbAdded : scene->nbWorld);
    int n = 0;
    for (CObject3D* o : from) {
      const size_t e = (size_t)(std::find(m->edited.begin(), m->edited.end(), o) - m->edited.begin());
      const bool there = o && (Holds(alive, o) || Holds(m->kept, o));
      if (o && e < m->edited.size() && m->copies[e]) {
        table[n++] = m->copies[e];
        m->copies[e] = nullptr;
        if (there) replaced.push_back(o);
      } else if (!o || there) {
        table[n++] = o;
      }  // else released by other means than DeleteObject: nothing to give back
    }
    for (int i = n; i < had; ++i) table[i] = nullptr;
    (k ? scene->nbAdded : scene->nbWorld) = n;
  }
  for (CObject3D* o : replaced) DeleteObject(o);
  m->kept.clear();
  scene->Focus = m->focus;
  scene->FocusOld = m->focusOld;
  TOGGLE_ADDED = m->toggleAdded;
  TOGGLE_SELECTION = m->toggleSelection;
  scene->FacesMode = m->facesMode;
  scene->VertexTagsMode = m->vertexMode;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  std::copy(m->flags.begin(), m->flags.end(), WorldObjectSelected);
}

// What the line released and the copies go.
void LetGo(Mark* m) {
  for (CObject3D* o : m->kept) DeleteObject(o);
  m->kept.clear();
  for (CObject3D* c : m->copies) DeleteObject(c);
  m->copies.clear();
}

void Tell(const char* line, const char* why) {
  char text[512];
  snprintf(text, sizeof text, "%.300s: %s", line, why);
  kit::LogLine("refused", text);
  EditorInfos(text);
}

}  // namespace

long long SceneMeshBytes(const QEL* scene) {
  if (!scene) return 0;
  return TableBytes(scene->World, scene->nbWorld) + TableBytes(scene->Added, scene->nbAdded);
}

unsigned char script_command_guarded(const char* line, QEL* scene) {
  if (!line || !scene || mark) return script_command(line, scene);
  const char* memory = "there is not enough memory for it; the scene is as it was before it";
  LineWords w;
  Mark m;
  try {
    w.Split(line);
    Take(&m, scene, w[0]);
  } catch (const std::bad_alloc&) {
    LetGo(&m);
    Tell(line, memory);
    MarkLineRefused();
    return 0;
  }
  const long long before = SceneMeshBytes(scene);
  bool failed = false;
  unsigned char result = 0;
  mark = &m;
  DeleteObjectHook = KeepAside;
  try {
    result = script_command(line, scene);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  mark = nullptr;
  DeleteObjectHook = nullptr;
  const long long after = SceneMeshBytes(scene);
  const bool over = after > before && after > LineMeshCap;
  if (!failed && !over) {
    LetGo(&m);
    return result;
  }
  PutBack(&m);
  LetGo(&m);
  char why[160];
  snprintf(why, sizeof why, "it would make the scene's meshes larger than %lld MB; the scene is as it was before it",
           LineMeshCap >> 20);
  Tell(line, failed ? memory : why);
  MarkLineRefused();
  return 0;
}

namespace {

thread_local bool g_from_scene_script = false;

}  // namespace

bool CommandLineFromSceneScript() { return g_from_scene_script; }

unsigned char script_command_scene_script(const char* line, QEL* scene) {
  const bool outer = g_from_scene_script;
  g_from_scene_script = true;
  const unsigned char result = script_command_guarded(line, scene);
  g_from_scene_script = outer;
  return result;
}
