// The scene's tables, the selection mode switches, the whole-scene texture
// dialog and an object's marks and placement as the command bodies share them.
#include "editor/commands/scenetables.h"

#include "editor/commands/commands.h"
#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar()
#include "editor/dialogs/bridges.h"         // Required for: TEXModifierC()
#include "editor/dialogs/texturetable.h"    // Required for: TAG_ALL, TAG_GROUND, TAG_WHOLE_SCENE
#include "editor/state/interface.h"         // Required for: RENDER_SELECTED_TEXTURE
#include "editor/state/modes.h"             // Required for: TOGGLE_SELECTSHAPE, TOGGLE_SELECTPATHS
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/editorhooks.h"  // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

int TableSize(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D** SceneTable::slots() const { return added ? Scene.Added : Scene.World; }

int& SceneTable::count() const { return added ? Scene.nbAdded : Scene.nbWorld; }

int SceneTable::size() const { return TableSize(count()); }

CObject3D* SceneTable::at(int i) const { return i >= 0 && i < size() ? slots()[i] : nullptr; }

bool SceneTable::selected(int i) const { return TOGGLE_SELECTION && WorldObjectSelected[i] && at(i); }

bool SceneTable::room() const {
  if (count() >= 0 && count() < SCENE_OBJECTS) return true;
  InformationMessage(added ? "Number of -Additionnals- is overpassed." : "Number of -World Objects- is overpassed.");
  return false;
}

void SceneTable::append(CObject3D* o) const {
  const int k = size();
  slots()[k] = o;
  count() = k + 1;
  o->Modified = 1;
}

void SceneTable::appendCurrent(CObject3D* o) const {
  const int k = size();
  append(o);
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = k;
}

void SceneTable::replace(int i, CObject3D* made) const {
  CObject3D* old = at(i);
  if (!old || !made || made == old) return;
  if (added && !made->child) {
    made->child = old->child;
    old->child = nullptr;
  }
  slots()[i] = made;
  made->Modified = 1;
  DeleteObject(old);
}

SceneTable ActiveTable() { return SceneTable{TOGGLE_ADDED != 0}; }

CObject3D** ActiveSlots() { return ActiveTable().slots(); }

int ActiveSize() { return ActiveTable().size(); }

CObject3D* ActiveAt(int i) { return ActiveTable().at(i); }

CObject3D* CurrentObject() { return ActiveAt(Scene.Focus); }

void SwitchToFaces() {
  Scene.FaceCreationMode = 0;
  Scene.VertexTagsMode = 0;
  Scene.FacesMode = 1;
  TOGGLE_SELECTSHAPE = 0;
  TOGGLE_SELECTPATHS = 0;
  SendMessage(1, 12, 40096, 3);
  SendMessage(1, 12, 40222, 1);
  SendMessage(1, 12, 40202, 1);
  SendMessage(1, 12, 45000, 1);
  SendMessage(1, 12, 45001, 1);
  SetEnablingStateToolBar();
}

void SwitchToVertices() {
  Scene.FacesMode = 0;
  Scene.VertexTagsMode = 1;
  SendMessage(1, 12, 40202, 3);
  SendMessage(1, 12, 40096, 1);
}

void WholeSceneTexture() {
  TAG_ALL = 1;
  TAG_GROUND = 0;
  TAG_WHOLE_SCENE = 1;
  RENDER_SELECTED_TEXTURE = -1;
  TEXModifierC(1);
}

void SelectionToOperation(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = o->Vertices[i].tag;
}

void SelectionFromOperation(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 != 0;
}

void SetFaceMarks(CObject3D* o, int tag, int group) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = (short)tag, o->Faces[f].tag = group;
}

CMatrix Placement(const CObject3D* o) {
  CMatrix M;
  M.Id();
  M.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  M.Translation(o->Coo);
  return M;
}
