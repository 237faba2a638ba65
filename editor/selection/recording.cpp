// Selection lines for the edit log: the element lists of the current object's
// vertex and face selection, split so that no line passes its bound, and the
// single-element lines of the face clicks, lights and objects.
#include "editor/selection/recording.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy(), strlen()

#include "editor/state/editlog.h"  // Required for: ADDSCRIPT(), ScriptEditLogAdd()
#include "mesh/object/object3d.h"
#include "scene/qel.h"        // Required for: Scene, SCENE_OBJECTS
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

// The line being assembled before its copy goes into the log.
char SelectLine[SELECT_LINE_MAX + 1];

// Room kept after the keyword: a blank and the longest non-negative int.
const int kIndexRoom = 1 + 10;

CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  const int count = TOGGLE_ADDED == 1 ? Scene.nbAdded : Scene.nbWorld;
  if (i < 0 || i >= count || i >= SCENE_OBJECTS) return nullptr;
  return TOGGLE_ADDED == 1 ? Scene.Added[i] : Scene.World[i];
}

bool Counts(const CObject3D& o, int kind, int i) {
  if (kind == 0) return o.Vertices[i].tag != 0;
  if (kind == 1) return o.Faces[i].tag2 != 0;
  return o.Faces[i].tag != 0;
}

}  // namespace

void SaveCommandSelect(int kind, const char* keyword) {
  if (kind < 0 || kind > 2 || !keyword) return;
  const size_t k = strlen(keyword);
  if (k + kIndexRoom > SELECT_LINE_MAX) return;
  const CObject3D* o = CurrentObject();
  if (!o) return;
  int count = 0;
  if (kind == 0 && o->Vertices) count = o->nVertices;
  if (kind != 0 && o->Faces) count = o->nFaces;

  memcpy(SelectLine, keyword, k + 1);
  int length = (int)k;
  for (int i = 0; i < count; ++i) {
    if (!Counts(*o, kind, i)) continue;
    char number[16];
    const int n = snprintf(number, sizeof number, "%d", i);
    if (length + n + 1 > SELECT_LINE_MAX) {
      ScriptEditLogAdd(SelectLine);
      length = (int)k;
    }
    SelectLine[length] = ' ';
    memcpy(SelectLine + length + 1, number, (size_t)n + 1);
    length += n + 1;
  }
  ScriptEditLogAdd(SelectLine);
}

void SaveCommandTagsReset() { ADDSCRIPT("TAGS RESET"); }

void SaveCommandFace(int face, bool selected) {
  if (face >= 0) ADDSCRIPT(selected ? "TAG" : "UNTAG", face);
}

void SaveCommandTagClose(int face) {
  if (face >= 0) ADDSCRIPT("TAGCLOSE", face);
}

bool SaveCommandSelectLight(int previous, int light) {
  if (light == previous) return false;
  ADDSCRIPT("SELECTLIGHT", light);
  return true;
}

bool SaveCommandSelected(int previous, int current) {
  if (current == previous) return false;
  ADDSCRIPT("SELECTED", current);
  return true;
}

void ClearTagsAsReset(CObject3D* current) {
  auto clear = [current](CObject3D* o) {
    if (!o) return;
    if (o->Vertices)
      for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
    if (o == current || !o->Faces) return;
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 0;
  };
  const int world = Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld;
  const int added = Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded;
  for (int i = 0; i < world; ++i) clear(Scene.World[i]);
  for (int i = 0; i < added; ++i) clear(Scene.Added[i]);
}

void RecordFaceSelection(CObject3D* current) {
  ClearTagsAsReset(current);
  SaveCommandTagsReset();
  SaveCommandSelect(1, "TAG");
}
