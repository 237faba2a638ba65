// The face-creation mode: click bookkeeping and the camera drag as in the other
// mode handlers, the hover mark, and the rebuild of the current object's arrays
// with the new triangle.
#include "editor/selection/facecreation.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/state/editlog.h"     // Required for: GetMemoryStr, ADDSCRIPT
#include "editor/state/hooks_undo.h"  // Required for: BackupUndoThroughHook()
#include "editor/selection/shapes.h"      // Required for: SelectVertices2
#include "editor/state/extra_faces.h"     // Required for: COMPTEUR_VERTEX, SELECTED_VERTICES_TO_CREATE_FACE
#include "editor/state/extra_modes.h"     // Required for: TMP_SELECTED_VERTICES_TO_CREATE_FACE
#include "editor/state/extra_viewport.h"  // Required for: ENTERMOVING
#include "editor/state/interface.h"       // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/state/messages.h"        // Required for: TooltipMessage
#include "editor/state/modes.h"           // Required for: SELECTION, MOVING_SUBWINDOWS
#include "editor/state/view.h"            // Required for: axMouse, ayMouse, PREVIOUS_CLICK, POS_XDEPYDEP
#include "editor/text/editinput.h"        // Required for: Bouton, xMouse, yMouse, MAINSEL
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kUndoId = 40222;
const int kPickHalf = 10;
const int kDragCode = 3;

CObject3D* Slot(int index) {
  if (TOGGLE_ADDED) {
    const int n = Scene.nbAdded < SCENE_OBJECTS ? Scene.nbAdded : SCENE_OBJECTS;
    return index >= 0 && index < n ? Scene.Added[index] : nullptr;
  }
  const int n = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
  return index >= 0 && index < n ? Scene.World[index] : nullptr;
}

CObject3D* Current() { return Slot(Scene.Focus); }
CObject3D* Second() { return Scene.FocusOld == Scene.Focus ? nullptr : Slot(Scene.FocusOld); }

bool Usable(const CObject3D* o) {
  return o && !o->Packed && o->nVertices >= 0 && (o->nVertices == 0 || o->Vertices);
}

// Drops what describes the old mesh: its vertex buffers (made again on the next
// draw), the cloth state sized to the old vertices, and the collision data.
void DropMeshState(CObject3D* o) {
  CVertexBuffer** const buffers[4] = {&o->VB, &o->VB2, &o->BoneColours, &o->EdgeLines};
  for (CVertexBuffer** slot : buffers) {
    if (*slot) FreeVB(*slot);
    *slot = nullptr;
  }
  delete[] o->Cloth1;
  delete[] o->Cloth2;
  o->Cloth1 = o->Cloth2 = nullptr;
  o->Physic.Release();
}

void ClearTags(CObject3D* o) {
  if (!Usable(o)) return;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
}

int HighestTagged(const CObject3D* o) {
  if (!Usable(o)) return -1;
  for (int i = o->nVertices - 1; i >= 0; --i)
    if (o->Vertices[i].tag) return i;
  return -1;
}

// Calculates both objects, clears their tags and runs the nearest-vertex pick;
// *tagged tells whether anything was tagged, *found whether a vertex was taken.
int Pick(int x, int y, bool* tagged, bool* found) {
  CObject3D* current = Current();
  CObject3D* second = Second();
  if (Usable(current)) current->Calculate();
  if (Usable(second)) second->Calculate();
  ClearTags(current);
  ClearTags(second);
  *tagged = SelectVertices2(x - kPickHalf, y - kPickHalf, x + kPickHalf, y + kPickHalf);
  const int own = HighestTagged(current);
  const int other = own >= 0 ? -1 : HighestTagged(second);
  *found = own >= 0 || other >= 0;
  if (own >= 0) return own;
  return other >= 0 ? ~other : -1;
}

bool PickValid(int pick, const CObject3D* current, const CObject3D* second) {
  if (pick >= 0) return pick < current->nVertices;
  return Usable(second) && ~pick < second->nVertices;
}

}  // namespace

int CreateFacePick(int x, int y) {
  bool tagged = false, found = false;
  return Pick(x, y, &tagged, &found);
}

bool AddFaceFromPicks(CObject3D* A, CObject3D* B, const int picks[3], bool reversed) {
  if (!Usable(A) || !AllFaceCornersValid(*A)) return false;  // the normals read every corner
  if (B == A) B = nullptr;
  for (int k = 0; k < 3; ++k)
    if (!PickValid(picks[k], A, B)) return false;

  CMatrix M;
  M.Id();
  M.RotationDegre(A->Rot.x, A->Rot.y, A->Rot.z);
  M.Translation(A->Coo.x, A->Coo.y, A->Coo.z);
  const CMatrix Minv = M.Inverse4x4();
  if (Usable(B)) B->Calculate();

  int corner[3] = {picks[0], picks[1], picks[2]};
  int extra = 0;
  for (int c : corner) extra += c < 0;
  const int nv = A->nVertices, nf = A->nFaces;

  // Fresh records as initialisation gives them, then the object's own.
  CObject3D* made = new CObject3D;
  made->Init(nv + extra, nf + 1);
  for (int i = 0; i < nv; ++i) made->Vertices[i] = A->Vertices[i];
  for (int i = 0; i < nf; ++i) made->Faces[i] = A->Faces[i];
  int next = nv;
  for (int& c : corner) {
    if (c >= 0) continue;
    made->Vertices[next].Stok = B->Vertices[~c].Calc * Minv;
    c = next++;
  }
  CFace& f = made->Faces[nf];
  if (reversed)
    f.Init(corner[2], corner[1], corner[0]);
  else
    f.Init(corner[0], corner[1], corner[2]);
  f.tag = 0;
  f.ref = 0;
  if (SELECTED_TEXTURE >= 0 && SELECTED_TEXTURE < STRIP_ENTRIES)
    f.nT = (short)CORRESPONDACE_TEXTURE[SELECTED_TEXTURE];
  else
    f.nT = nf > 0 ? made->Faces[nf - 1].nT : 0;  // no face before: slot 0

  // The object keeps every other field; its key frames gain the new vertices at rest.
  ReplaceArrays(A, made->Vertices, nv + extra, made->Faces, nf + 1);
  made->Vertices = nullptr;
  made->Faces = nullptr;
  made->nVertices = made->nFaces = 0;
  DeleteObject(made);
  int* same = new int[nv + extra];
  for (int i = 0; i < nv + extra; ++i) same[i] = i < nv ? i : -1;
  RemapKeys(A, nv, same);
  delete[] same;
  A->SetFaces();
  A->CalculateNormals(-1);
  DropMeshState(A);
  A->Modified = 1;
  return true;
}

bool CreateFaceFromPicks(const int picks[3]) {
  CObject3D* A = Current();
  CObject3D* B = Second();
  if (!Usable(A) || !AllFaceCornersValid(*A)) return false;
  for (int k = 0; k < 3; ++k)
    if (!PickValid(picks[k], A, B)) return false;

  BackupUndoThroughHook(kUndoId, 0);
  TooltipMessage("CREATE A FACE");
  char* line = GetMemoryStr(256);
  if (line) {
    snprintf(line, 256, "CREATEFACE %d %d %d", picks[0], picks[1], picks[2]);
    ADDSCRIPT(line);
  }
  return AddFaceFromPicks(A, B, picks, !TOGGLE_ADDED && A->Status != 0);
}

void CreateFace() {
  if (!Scene.FaceCreationMode) return;

  if (Bouton[0] && !SELECTION && !ENTERMOVING) {
    PREVIOUS_CLICK = 10;
    SELECTION = 0;
    if (!MOVING_SUBWINDOWS) ENTERMOVING = 1;
    axMouse = xMouse;
    ayMouse = yMouse;
  }
  if (!Bouton[0] && ENTERMOVING == 1) {
    ENTERMOVING = 0;
    SELECTION = 1;
  }

  if (ENTERMOVING == 1 && Bouton[0] && !MAINSEL && (xMouse != axMouse || yMouse != ayMouse)) {
    Scene.CamXDep += 4 * (xMouse - axMouse);
    Scene.CamYDep += 4 * (yMouse - ayMouse);
    MegaBoutonGaucheReleased = -20;
    if (PREVIOUS_CLICK > 0) --PREVIOUS_CLICK;
    POS_XDEPYDEP = kDragCode;
    axMouse = xMouse;
    ayMouse = yMouse;
  }

  if (Bouton[1]) COMPTEUR_VERTEX = 0;

  if (!Bouton[0] && !SELECTION && !ENTERMOVING) {
    activated = 1;
    TMP_SELECTED_VERTICES_TO_CREATE_FACE = CreateFacePick(xMouse, yMouse);
  }

  if (ENTERMOVING == 0 && SELECTION == 1 && PREVIOUS_CLICK > 0) {
    axMouse = xMouse;
    ayMouse = yMouse;
    PREVIOUS_CLICK = 0;
    activated = 1;
    Bouton[0] = 0;
    bool tagged = false, found = false;
    const int pick = Pick(xMouse, yMouse, &tagged, &found);
    if (COMPTEUR_VERTEX < 0 || COMPTEUR_VERTEX > 2) COMPTEUR_VERTEX = 0;
    // Picks only count while the current object exists (a second-object vertex
    // is found only when that object exists).
    if (tagged && found && Current()) SELECTED_VERTICES_TO_CREATE_FACE[COMPTEUR_VERTEX++] = pick;
  }

  if (COMPTEUR_VERTEX >= 3) {
    COMPTEUR_VERTEX = 0;
    CreateFaceFromPicks(SELECTED_VERTICES_TO_CREATE_FACE);
  }
}
