// The editor's object table commands: deletion, conversions between the world
// and added tables, merges, index changes, links and the detaching of a
// vegetal's leaves.
#include <string.h>  // Required for: memcpy(), memset()

#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/creation.h"     // Required for: ResetRefTag()
#include "editor/state/editlog.h"     // Required for: ADDSCRIPT()
#include "editor/core/undo/undo.h"        // Required for: backup_undo()
#include "editor/core/undo/undomoves.h"   // Required for: FinishUndoMoves()
#include "editor/dialogs/commandbridges.h"  // Required for: ChangeIndexC()
#include "editor/selection/deletion.h"    // Required for: DeleteAmpoules(), DeleteVegetal()
#include "editor/selection/objecttables.h"
#include "editor/state/extra_startup.h"  // Required for: TOGGLE_SHOWTEXTURES_DRAW
#include "editor/state/interface.h"      // Required for: CORRESPONDACE_TEXTURE
#include "editor/state/modes.h"          // Required for: TOGGLE_AMPOULES, TOGGLE_GREEN, BIDULE_SELECTED
#include "editor/text/editinput.h"       // Required for: TabKeys, TOGGLE_SHOWTEXTURES
#include "foundation/matrix.h"
#include "mesh/builder/builder.h"  // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CTree
#include "platform/duzod/input.h"  // Required for: KEY_LEFT_SHIFT
#include "render/api.h"            // Required for: Render
#include "render/texturestrip.h"   // Required for: InitTRenderTextures()
#include "scene/anim.h"            // Required for: Anim
#include "scene/editorhooks.h"     // Required for: SendMessage
#include "scene/order.h"           // Required for: MoveWorldTo()
#include "scene/properties.h"      // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION
#include "world/vegetal.h"

namespace {

enum {
  ADDED_BUTTON = 40164,
  MULTIPLE_SELECTION_BUTTON = 40179,
  MERGE_EXTRA_VERTICES = 150000,
  MERGE_EXTRA_FACES = 50000,
  DELETE_LIGHT_UNDO = -2345,
  VEGETAL_UNDO = -1234,
};

const char kWorldFull[] = "Number of -World Objects- is overpassed.";
const char kAddedFull[] = "Number of -Additionnals- is overpassed.";

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }
int WorldCount() { return Clamp(Scene.nbWorld); }
int AddedCount() { return Clamp(Scene.nbAdded); }
bool ShiftHeld() { return TabKeys[KEY_LEFT_SHIFT] != 0; }

void Tooltip(const char* text) { CommandTooltip(text); }

void MarkEverythingChanged() {
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < AddedCount(); ++i)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
}

void ClearSelectionFlags() { memset(WorldObjectSelected, 0, sizeof WorldObjectSelected); }

// The end of every conversion: everything visible, then the undo of the moves.
void TableRefresh() {
  for (int i = 0; i < WorldCount(); ++i) Scene.WorldVisible[i] = 1;
  for (int i = 0; i < AddedCount(); ++i) Scene.AddedVisible[i] = 1;
  FinishUndoMoves();
}

void ReleaseBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

// A slot's buffers belong to the object that was drawn from it: a slot whose
// object changes is rebuilt from its new object.
void ReleaseWorldBuffers(int i) { Scene.SRCleanWO(i); }
void ReleaseAddedBuffers(int i) {
  Scene.KillAddedVB(i);
  ReleaseBuffer(Scene.AddedEditVB[i]);
  ReleaseBuffer(Scene.AddedDiffuseVB[i]);
}

void ReleaseTree(CTree*& t) {
  if (!t) return;
  t->Free();
  delete t;
  t = nullptr;
}

// An object leaving the world table leaves its bone tree and nodes behind:
// they are released rather than lost.
void ReleaseBones(int i) {
  if (Scene.WorldTreesSaved[i]) {
    ReleaseTree(Scene.WorldTreesSaved[i]);
    Scene.WorldTrees[i] = nullptr;
  } else {
    ReleaseTree(Scene.WorldTrees[i]);
  }
  QELFREENODEARRAY(Scene.WorldNodes[i], Scene.WorldNodesCount[i]);
  Scene.WorldNodesCount[i] = 0;
}

// World object i taken out of its table, which the last object closes up with
// its selection flag, smooth flag, bone tree and bone nodes. The vacated slot
// gets selection flag 0 and the smooth flag `vacatedSmooth` (-1: it keeps its own).
CObject3D* TakeWorld(int i, int vacatedSmooth) {
  const int last = WorldCount() - 1;
  CObject3D* o = Scene.World[i];
  ReleaseWorldBuffers(i);
  ReleaseWorldBuffers(last);
  ReleaseBones(i);
  if (last != i) {
    Scene.World[i] = Scene.World[last];
    WorldObjectSelected[i] = WorldObjectSelected[last];
    Scene.WorldAttribute[i] = Scene.WorldAttribute[last];
    Scene.WorldTrees[i] = Scene.WorldTrees[last];
    Scene.WorldTreesSaved[i] = Scene.WorldTreesSaved[last];
    memcpy(Scene.WorldNodes[i], Scene.WorldNodes[last], sizeof Scene.WorldNodes[i]);
    Scene.WorldNodesCount[i] = Scene.WorldNodesCount[last];
    Scene.World[i]->Modified = 1;
  }
  Scene.World[last] = nullptr;
  WorldObjectSelected[last] = 0;
  if (vacatedSmooth >= 0) Scene.WorldAttribute[last] = (unsigned char)vacatedSmooth;
  Scene.WorldTrees[last] = nullptr;
  Scene.WorldTreesSaved[last] = nullptr;
  memset(Scene.WorldNodes[last], 0, sizeof Scene.WorldNodes[last]);
  Scene.WorldNodesCount[last] = 0;
  Scene.nbWorld = last;
  return o;
}

// Added object i taken out; the last one closes up (with its selection flag
// when withFlag; shape codes and animation stay by index).
CObject3D* TakeAdded(int i, bool withFlag) {
  const int last = AddedCount() - 1;
  CObject3D* o = Scene.Added[i];
  ReleaseAddedBuffers(i);
  ReleaseAddedBuffers(last);
  if (last != i) {
    Scene.Added[i] = Scene.Added[last];
    if (withFlag) WorldObjectSelected[i] = WorldObjectSelected[last];
    Scene.Added[i]->Modified = 1;
  }
  Scene.Added[last] = nullptr;
  if (withFlag) WorldObjectSelected[last] = 0;
  Scene.nbAdded = last;
  return o;
}

// O made an added object at slot k (already stored or about to be).
void MakeAdded(CObject3D* o, int k) {
  if (o->Status != 0) o->InverseOrientation();
  Scene.Added[k] = o;
  ResetWO(o);
  o->Env = 0;
  o->Layer = Scene.CurrentGroup;
  Scene.Focus = Scene.FocusOld = k;
}

// Every added object and its shape code one slot up, making room at 0.
void ShiftAddedUp() {
  for (int i = AddedCount(); i >= 1; --i) {
    ReleaseAddedBuffers(i);
    Scene.Added[i] = Scene.Added[i - 1];
    Scene.AddedProps[i] = Scene.AddedProps[i - 1];
  }
  ReleaseAddedBuffers(0);
  Scene.Added[0] = nullptr;
}

bool AnimationKeys() { return Anim.allocated && Anim.nbFrames > 0; }

// The start pose and the keys of added object `from` given to `to`.
void MoveAddedTrack(int from, int to) {
  Anim.startPositionAdded[to] = Anim.startPositionAdded[from];
  Anim.startRotationAdded[to] = Anim.startRotationAdded[from];
  for (int k = 0; k <= Anim.nbFrames; ++k) {
    if (Anim.positionAddedKeys[to] && Anim.positionAddedKeys[from])
      Anim.positionAddedKeys[to][k] = Anim.positionAddedKeys[from][k];
    if (Anim.rotationAddedKeys[to] && Anim.rotationAddedKeys[from])
      Anim.rotationAddedKeys[to][k] = Anim.rotationAddedKeys[from][k];
  }
}

void SetAddedTrack(int k, const CObject3D* o) {
  Anim.startPositionAdded[k] = o->Coo;
  Anim.startRotationAdded[k] = o->Rot;
  for (int f = 0; f <= Anim.nbFrames; ++f) {
    if (Anim.positionAddedKeys[k]) Anim.positionAddedKeys[k][f] = o->Coo;
    if (Anim.rotationAddedKeys[k]) Anim.rotationAddedKeys[k][f] = o->Rot;
  }
}

int SelectedCount(int count) {
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (WorldObjectSelected[i]) ++n;
  return n;
}

// ---- Delete -----------------------------------------------------------------

int DeleteLight() {
  const int count = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
  if (SelectedLight < 0 || SelectedLight >= count) return COMMON_END;
  backup_undo(DELETE_LIGHT_UNDO, 0);
  DeleteAmpoules();
  return COMMON_END;
}

// The strip lists every slot that holds a texture again.
void RebuildStrip() {
  if (!TOGGLE_SHOWTEXTURES) return;
  TOGGLE_SHOWTEXTURES_DRAW = 1;
  InitTRenderTextures();
}

int Delete(int) {
  Tooltip("DELETE");
  if (TOGGLE_AMPOULES) return DeleteLight();
  if (TOGGLE_GREEN) {
    backup_undo(VEGETAL_UNDO, 1);
    DeleteVegetal();
    return COMMON_END;
  }
  const bool shift = ShiftHeld();
  if (shift) ClearTextureSelection();
  if (TOGGLE_ADDED) {
    DeleteAdded();
    if (TOGGLE_ADDED == 1 && AddedCount() == 0 && WorldCount() > 0) {
      TOGGLE_ADDED = 0;
    } else {
      for (int i = 0; i < AddedCount(); ++i) FSM_Execute(&Scene, i);
    }
  } else {
    DeleteWorld();
    if (TOGGLE_ADDED == 0 && WorldCount() == 0 && AddedCount() > 0) TOGGLE_ADDED = 1;
  }
  if (shift) {
    RebuildStrip();
    return InformationMessage("The selected object(s) and texture(s) have been deleted.");
  }
  return COMMON_END;
}

// ---- Conversions ------------------------------------------------------------

// 261 (last) and 378 (first): world objects into added objects.
int ToAdded(int id) {
  const bool first = id == 378;
  const char* line = first ? "CONVERT TO ADDED FIRST" : "CONVERT TO ADDED";
  Scene.ResetWorldObjectsAndTexturesSuperRendu();
  if (!TOGGLE_SELECTION && !TOGGLE_GREEN && !TOGGLE_ADDED) {
    const int c = Scene.Focus;
    if (c < 0 || c >= WorldCount() || !Scene.World[c]) {
      NothingToDo();
    } else if (AddedCount() >= SCENE_OBJECTS) {
      InformationMessage(kAddedFull);
    } else {
      CObject3D* o = TakeWorld(c, -1);
      int k = AddedCount();
      if (first) {
        ShiftAddedUp();
        k = 0;
      }
      MakeAdded(o, k);
      Scene.nbAdded = AddedCount() + 1;
      o->Status = 0;
      Scene.AddedProps[k] = 0;
      TOGGLE_ADDED = 1;
      MarkEverythingChanged();
      ADDSCRIPT(line);
      if (AnimationKeys()) {
        if (first)
          for (int i = AddedCount() - 1; i >= 1; --i) MoveAddedTrack(i - 1, i);
        SetAddedTrack(k, o);
      }
      SendMessage(1, 12, ADDED_BUTTON, 3);
      Tooltip(line);
    }
  } else if (TOGGLE_SELECTION && !TOGGLE_ADDED) {
    if (AddedCount() + SelectedCount(WorldCount()) > SCENE_OBJECTS) {
      InformationMessage(kAddedFull);
      TableRefresh();
      return COMMON_END;
    }
    ADDSCRIPT(line);
    TOGGLE_SELECTION = 0;
    BIDULE_SELECTED = 0;
    std::vector<unsigned char> chosen(2 * SCENE_OBJECTS, 0);
    int converted = 0;
    for (int i = 0; i < WorldCount();) {
      if (!WorldObjectSelected[i]) {
        ++i;
        continue;
      }
      WorldObjectSelected[i] = 0;
      CObject3D* o = TakeWorld(i, 1);  // slot i holds the last object now: look again
      int k = AddedCount();
      if (first) {
        ShiftAddedUp();
        k = 0;
        Scene.AddedProps[0] = 0;
        ++converted;
      } else {
        chosen[k] = 1;
      }
      MakeAdded(o, k);
      Scene.nbAdded = AddedCount() + 1;
      DropKeys(o);
      o->Status = 2;
    }
    if (first) {
      ClearSelectionFlags();
      for (int i = 0; i < converted; ++i) WorldObjectSelected[i] = 1;
      Scene.Focus = Scene.FocusOld = 0;
    } else {
      for (int i = 0; i < AddedCount(); ++i) WorldObjectSelected[i] = chosen[i];
    }
    MarkEverythingChanged();
    TOGGLE_SELECTION = 1;
    TOGGLE_ADDED = 1;
    Tooltip(first ? "CONVERT TO ADDED SELECTION FIRST" : "CONVERT TO ADDED SELECTION");
  }
  TableRefresh();
  return COMMON_END;
}

// O made a world object at slot k.
void MakeWorld(CObject3D* o, int k) {
  o->InverseOrientation();
  Scene.World[k] = o;
  ResetWO(o);
  o->Env = 0;
  o->Status = 2;
  o->Layer = Scene.CurrentGroup;
  Scene.WorldAttribute[k] = 1;
  Scene.Focus = Scene.FocusOld = k;
}

int ToWorld(int) {
  Scene.ResetWorldObjectsAndTexturesSuperRendu();
  if (!TOGGLE_SELECTION && !TOGGLE_GREEN && TOGGLE_ADDED == 1) {
    const int c = Scene.Focus;
    if (c < 0 || c >= AddedCount() || !Scene.Added[c]) {
      NothingToDo();
    } else if (WorldCount() >= SCENE_OBJECTS) {
      InformationMessage(kWorldFull);
    } else {
      CObject3D* o = TakeAdded(c, false);
      const int k = WorldCount();
      MakeWorld(o, k);
      Scene.nbWorld = k + 1;
      TOGGLE_ADDED = 0;
      MarkEverythingChanged();
      ADDSCRIPT("CONVERT TO WORLD");
      Tooltip("CONVERT TO WORLD");
    }
  } else if (TOGGLE_SELECTION == 1 && !TOGGLE_GREEN && TOGGLE_ADDED == 1) {
    if (WorldCount() + SelectedCount(AddedCount()) > SCENE_OBJECTS) {
      InformationMessage(kWorldFull);
    } else {
      TOGGLE_SELECTION = 0;
      BIDULE_SELECTED = 0;
      ADDSCRIPT("CONVERT TO WORLD");
      std::vector<unsigned char> chosen(2 * SCENE_OBJECTS, 0);
      for (int i = 0; i < AddedCount();) {
        if (!WorldObjectSelected[i]) {
          ++i;
          continue;
        }
        WorldObjectSelected[i] = 0;
        CObject3D* o = TakeAdded(i, true);
        const int k = WorldCount();
        MakeWorld(o, k);
        Scene.nbWorld = k + 1;
        chosen[k] = 1;
        DropKeys(o);
      }
      for (int i = 0; i < WorldCount(); ++i) WorldObjectSelected[i] = chosen[i];
      TOGGLE_SELECTION = 1;
      MarkEverythingChanged();
      Tooltip("CONVERT TO WORLD SELECTION");
      TOGGLE_ADDED = 0;
    }
  }
  SendMessage(1, 12, ADDED_BUTTON, TOGGLE_ADDED ? 3 : 1);
  TableRefresh();
  return COMMON_END;
}

// ---- Merges -----------------------------------------------------------------

CGenerator* Generator(int vertices, int faces) {
  return NewGenerator(vertices + MERGE_EXTRA_VERTICES, faces + MERGE_EXTRA_FACES);
}

void MergeFinish() {
  const int n = WorldCount();
  if (Scene.Focus > n - 1) Scene.Focus = n - 1;
  if (Scene.FocusOld > n - 1) Scene.FocusOld = n - 1;
  MarkEverythingChanged();
  ClearSelectionFlags();
  TOGGLE_SELECTION = 0;
  BIDULE_SELECTED = 0;
  SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 1);
}

void ReleaseEveryWorldBuffer() {
  for (int i = 0; i < WorldCount(); ++i) {
    ReleaseBuffer(Scene.WorldVB[i]);
    ReleaseBuffer(Scene.WorldEdgesVB[i]);
  }
}

// Every selected world object merged into one, centred on its vertex mean.
void GeneralMerge() {
  bool any = false;
  for (int i = 0; i < WorldCount() && !any; ++i) any = WorldObjectSelected[i] && Scene.World[i];
  if (!any) {
    NothingToDo();
    return;
  }
  Scene.ResetWorldObjectsAndTexturesSuperRendu();
  int kind = 1, vertices = 0, faces = 0;
  bool empty = false, exterior = false;
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    if (!WorldObjectSelected[i] || !o) continue;
    empty = empty || o->Status == 0;
    exterior = exterior || o->Status == 2;
    vertices += o->nVertices;
    faces += o->nFaces;
  }
  kind = empty ? 0 : exterior ? 2 : 1;
  CGenerator* g = Generator(vertices, faces);
  if (!g) return;
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    if (!WorldObjectSelected[i] || !o) continue;
    o->Set();
    if (o->Status != 0) o->InverseOrientation();
    g->Add(o);
    if (o->Status != 0) o->InverseOrientation();
  }
  ReleaseEveryWorldBuffer();
  for (int i = 0; i < WorldCount();) {
    if (WorldObjectSelected[i])
      DeleteWorldbyNum(i);  // the last object came into slot i: look again
    else
      ++i;
  }
  CObject3D* n = g->pResObjet();
  DeleteGenerator(g);
  CObject3D* stored = kind != 0 ? n->Inverse2() : n->Duplicate2();
  DeleteObject(n);
  if (!stored) return;
  snprintf(stored->Name, OBJECT_NAME_SIZE, "%s", "MERGED");
  const int k = WorldCount();
  Scene.World[k] = stored;
  Scene.nbWorld = k + 1;
  ResetRefTag(stored);
  stored->Status = kind;
  stored->Layer = Scene.CurrentGroup;
  Scene.Focus = k;
  const CVector mean = stored->Centered();
  stored->Modified = 1;
  stored->Coo = mean;
  stored->Rot = CVector{0, 0, 0};
}

// World objects a (with bone nodes) and b merged in a's space; the result
// keeps a's placement, kind and bone nodes.
void SkinnedMerge(int a, int b) {
  CObject3D* A = Scene.World[a];
  CObject3D* B = Scene.World[b];
  const int kind = A->Status;
  const CVector position = A->Coo, rotation = A->Rot;
  CMatrix m, inverse;
  m.Id();
  m.RotationDegre(rotation);
  m.Translation(position);
  inverse.Inverse4x4(m);
  B->Calculate();
  for (int v = 0; B->Vertices && v < B->nVertices; ++v) {
    const CVector& w = B->Vertices[v].Calc;
    const float* r = inverse.m;
    B->Vertices[v].Stok = CVector{w.x * r[0] + w.y * r[4] + w.z * r[8] + r[12],
                                  w.x * r[1] + w.y * r[5] + w.z * r[9] + r[13],
                                  w.x * r[2] + w.y * r[6] + w.z * r[10] + r[14]};
  }
  CGenerator* g = Generator(A->nVertices + B->nVertices, A->nFaces + B->nFaces);
  if (!g) return;
  g->Add(A);
  const bool flip = (A->Status == 0) != (B->Status == 0);
  if (flip) B->InverseOrientation();
  g->Add(B);
  // The bone nodes go to the merged object, not with a.
  CNode* nodes[SCENE_NODES];
  memcpy(nodes, Scene.WorldNodes[a], sizeof nodes);
  const short nodeCount = Scene.WorldNodesCount[a];
  memset(Scene.WorldNodes[a], 0, sizeof Scene.WorldNodes[a]);
  Scene.WorldNodesCount[a] = 0;
  ClearSelectionFlags();
  WorldObjectSelected[a] = WorldObjectSelected[b] = 1;
  for (int i = 0; i < WorldCount();) {
    if (WorldObjectSelected[i])
      DeleteWorldbyNum(i);
    else
      ++i;
  }
  CObject3D* n = g->pResObjet();
  DeleteGenerator(g);
  snprintf(n->Name, OBJECT_NAME_SIZE, "%s", "MERGED");
  const int k = WorldCount();
  Scene.World[k] = n;
  Scene.nbWorld = k + 1;
  n->CalculateNormals(-1);
  n->Coo = position;
  n->Rot = rotation;
  ResetRefTag(n);
  n->Status = kind;
  n->Layer = Scene.CurrentGroup;
  memcpy(Scene.WorldNodes[k], nodes, sizeof nodes);
  Scene.WorldNodesCount[k] = nodeCount;
  n->Modified = 1;
  Scene.Focus = k;
  ClearSelectionFlags();
}

int MergeWorld(int) {
  if (!TOGGLE_SELECTION) {
    const int c = Scene.Focus, p = Scene.FocusOld, n = WorldCount();
    if (c == p || c < 0 || c >= n || p < 0 || p >= n) return COMMON_END;
    for (int i = 0; i < n; ++i) WorldObjectSelected[i] = 0;
    WorldObjectSelected[c] = WorldObjectSelected[p] = 1;
    const bool cNodes = Scene.WorldNodesCount[c] > 0, pNodes = Scene.WorldNodesCount[p] > 0;
    if (cNodes != pNodes) {
      const int a = cNodes ? c : p, b = cNodes ? p : c;
      Scene.Focus = a;
      Scene.FocusOld = b;
      Scene.ResetWorldObjectsAndTexturesSuperRendu();
      SkinnedMerge(a, b);
      MergeFinish();
      return COMMON_END;
    }
  }
  GeneralMerge();
  MergeFinish();
  return COMMON_END;
}

int MergeAdded(int) {
  const int count = AddedCount();
  if (TOGGLE_SELECTION) {
    if (count == 0 || SelectedCount(count) == 0) return NothingToDo();
  } else {
    const int c = Scene.Focus, p = Scene.FocusOld;
    if (c == p || c < 0 || c >= count || p < 0 || p >= count) return COMMON_END;
    for (int i = 0; i < count; ++i) WorldObjectSelected[i] = 0;
    WorldObjectSelected[c] = WorldObjectSelected[p] = 1;
  }
  Scene.ResetWorldObjectsAndTexturesSuperRendu();
  const int mode = TOGGLE_ADDED;  // removing every added object would switch it off
  auto source = [count](CObject3D* o) {
    return o->Impostor >= 0 && o->Impostor < count && Scene.Added[o->Impostor] ? Scene.Added[o->Impostor] : o;
  };
  int vertices = 0, faces = 0;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!WorldObjectSelected[i] || !o) continue;
    vertices += source(o)->nVertices;
    faces += source(o)->nFaces;
  }
  CGenerator* g = Generator(vertices, faces);
  if (!g) return COMMON_END;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!WorldObjectSelected[i] || !o) continue;
    CObject3D* s = source(o);
    if (s != o) {
      CMatrix m, r;
      m.Id();
      m.RotationDegre(o->Rot);
      m.Translation(o->Coo);
      r.Id();
      r.RotationDegre(o->Rot);
      s->Calculate(&m, &r);
    } else {
      o->Calculate();
    }
    g->AddCalc(s);
  }
  for (int i = 0; i < count; ++i) ReleaseAddedBuffers(i);
  for (int i = 0; i < AddedCount();) {
    if (WorldObjectSelected[i])
      DeleteAddedbyNum(i);
    else
      ++i;
  }
  CObject3D* n = g->pResObjet();
  DeleteGenerator(g);
  snprintf(n->Name, OBJECT_NAME_SIZE, "%s", "MERGED");
  CObject3D* stored = n->Duplicate2();
  DeleteObject(n);
  if (stored) {
    const int k = AddedCount();
    Scene.Added[k] = stored;
    Scene.nbAdded = k + 1;
    ResetRefTag(stored);
    stored->Status = 2;
    stored->Layer = Scene.CurrentGroup;
    Scene.Focus = k;
    TOGGLE_ADDED = mode;
    const CVector mean = stored->Centered();
    stored->Modified = 1;
    stored->Coo = mean;
    stored->Rot = CVector{0, 0, 0};
  }
  TOGGLE_SELECTION = 0;
  BIDULE_SELECTED = 0;
  SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 1);
  ClearSelectionFlags();
  MarkEverythingChanged();
  return COMMON_END;
}

// ---- Indexes ----------------------------------------------------------------

int Exchange(int) {
  if (TOGGLE_SELECTION) return InformationMessage("Can not be applied to selection.");
  Scene.ResetWorldObjectsAndTexturesSuperRendu();
  const int c = Scene.Focus, p = Scene.FocusOld;
  const int count = TOGGLE_ADDED ? AddedCount() : WorldCount();
  if (c < 0 || c >= count || p < 0 || p >= count) return COMMON_END;
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  CObject3D* o = table[c];
  table[c] = table[p];
  table[p] = o;
  if (!TOGGLE_ADDED) {
    CTree* t = Scene.WorldTrees[c];
    Scene.WorldTrees[c] = Scene.WorldTrees[p];
    Scene.WorldTrees[p] = t;
    ReleaseWorldBuffers(c);
    ReleaseWorldBuffers(p);
  } else {
    ReleaseAddedBuffers(c);
    ReleaseAddedBuffers(p);
  }
  for (int i = 0; i < count; ++i)
    if (table[i]) table[i]->Modified = 1;
  ADDSCRIPT("XCHG");
  return COMMON_END;
}

int MoveIndex(int id) {
  if (TOGGLE_ADDED || TOGGLE_SELECTION) return NothingToDo();
  const int c = Scene.Focus, n = WorldCount();
  if (id == 384) {
    ChangeIndexC();
    return COMMON_END;
  }
  if (id == 382 && c > 0 && c < n) {
    MoveWorldTo(c, 0);
    return CommandTooltip("CHANGE WORLD OBJECT INDEX");
  }
  if (id == 383 && c >= 0 && c <= n - 2) {
    MoveWorldTo(c, n - 1);
    return CommandTooltip("CHANGE WORLD OBJECT INDEX");
  }
  return COMMON_END;
}

// ---- Links ------------------------------------------------------------------

int Links(int id) {
  const bool link = id == 45100;
  const int c = Scene.Focus, p = Scene.FocusOld, n = AddedCount();
  const char* refusal = "You can not link/unlink those objects.";
  if (c < 0 || c >= n || p < 0 || p >= n || c == p || !TOGGLE_ADDED) return InformationMessage(refusal);
  if (link && (Scene.Ancestor(c) == p || Scene.Ancestor(p) == c)) return InformationMessage(refusal);
  char text[96];
  if (!link) {
    Scene.unlink(p, c);
    snprintf(text, sizeof text, "OBJS %d %d", p, c);
    ADDSCRIPT("UNLINK", text);
    return COMMON_END;
  }
  const char* noVertices = "You can not link/unlink those objects, you must select vertices.";
  if (!Scene.VertexTagsMode) return InformationMessage(noVertices);
  CObject3D* child = Scene.Added[c];
  child->Calculate();
  CVector sum{0, 0, 0};
  int tagged = 0;
  for (int v = 0; child->Vertices && v < child->nVertices; ++v) {
    if (!child->Vertices[v].tag) continue;
    sum = sum + child->Vertices[v].Calc;
    ++tagged;
  }
  if (tagged == 0) return InformationMessage(noVertices);
  const CVector pivot = sum * (1.0f / (float)tagged) - Scene.Added[p]->Coo;
  Scene.setlink(p, c, pivot);
  snprintf(text, sizeof text, "OBJS %d %d VECTOR %.3f %.3f %.3f", p, c, (double)pivot.x, (double)pivot.y,
           (double)pivot.z);
  ADDSCRIPT("LINK", text);
  return COMMON_END;
}

// ---- Vegetals ---------------------------------------------------------------

int DetachLeaves(int) {
  const int v = Scene.Focus;
  if (v < 0 || v >= Clamp(Scene.nbVegetals) || !Scene.Vegetals[v].Near) return NothingToDo();
  CVegetal* near = Scene.Vegetals[v].Near;
  near->shared = 1;  // the deletion below then keeps meshes other vegetals share
  if (Scene.Vegetals[v].Far) Scene.Vegetals[v].Far->shared = 1;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    CObject3D* leaf = near->objects[k];
    if (!leaf || leaf->nFaces < 1) continue;
    if (WorldCount() >= SCENE_OBJECTS) {
      InformationMessage(kWorldFull);
      break;
    }
    CObject3D* o = leaf->Inverse2();
    if (!o) continue;
    o->Rot = CVector{0, 0, 0};
    o->Coo = near->position;
    for (int f = 0; f < o->nFaces; ++f) {
      CFace& face = o->Faces[f];
      face.tag = 0;
      face.tag2 = 0;
      face.ref = 0;
      face.nT = (short)near->tex[k];
      face.nT2 = 0;
    }
    o->Status = 2;
    o->Layer = Scene.CurrentGroup;
    o->Modified = 1;
    const int n = WorldCount();
    Scene.World[n] = o;
    Scene.nbWorld = n + 1;
  }
  DeleteVegetal();
  return COMMON_END;
}

int VegetalToPose(int) {
  VEGETAL_SELECTED = TOGGLE_GREEN ? Scene.Focus : -1;
  return COMMON_END;
}

}  // namespace

void RegisterTableCommands() {
  AddCommand(40110, Delete);
  AddCommand(261, ToAdded);
  AddCommand(378, ToAdded);
  AddCommand(277, ToWorld);
  AddCommand(40119, MergeWorld);
  AddCommand(15669, MergeAdded);
  AddCommand(57278, Exchange);
  AddCommands(382, 384, MoveIndex);
  AddCommand(45100, Links);
  AddCommand(45101, Links);
  AddCommand(327, DetachLeaves);
  AddCommand(478, VegetalToPose);
}
