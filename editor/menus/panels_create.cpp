// The "Create Objects", "Modes" and "Object Functions" panels: their rows,
// handlers, the per-frame settings of "Modes" with the replicate model's
// history, and the batch linearisation and mapping dispatch of objects.
#include "editor/menus/panels_create.h"

#include "editor/menus/menus.h"
#include "editor/menus/panelmodes.h"
#include "editor/menus/panelrows.h"

#include <string.h>  // Required for: strncmp()

#include "editor/state/banks.h"          // Required for: ReplicateAdded ... ReplicateAdded4
#include "editor/state/extra_create.h"   // Required for: MODE1 ... MODE6, MODECUT
#include "editor/state/extra_input.h"    // Required for: POZADDED_SELECTMODE
#include "editor/state/extra_modes.h"    // Required for: FILTER_CULLING
#include "editor/state/extra_viewport.h" // Required for: ADD_PET_ON_FACE, ADD_REP_SEGMENT
#include "editor/state/interface.h"      // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/state/messages.h"       // Required for: POK_NOTHING(), TooltipMessage()
#include "editor/state/queues.h"         // Required for: COMMAND_CREATE_FUNCTION
#include "editor/text/editinput.h"       // Required for: Bouton, TabKeys
#include "editor/toolkit/panel.h"
#include "editor/tools/autopatch.h"
#include "foundation/globals.h"          // Required for: command_act, FILTER_VOID, FILTER_FULL
#include "foundation/matrix.h"
#include "foundation/vector.h"           // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/borders/flatten.h"        // Required for: FlattenEdges(), FlattenEdgesShort()
#include "modelling/weld/compare.h"           // Required for: OBJ_Compare()
#include "modelling/scene/alphatest.h"
#include "modelling/scene/edgeflatten.h"
#include "modelling/mapping/dispatch.h"  // Required for: DispatchMapCoord()
#include "modelling/select/growth.h"     // Required for: CloseSelectionWithSelectedFaces()
#include "modelling/weld/weld.h"
#include "platform/duzod/bridge.h"       // Required for: InitProgressBar(), SetValueProgressBar()
#include "platform/duzod/input.h"        // Required for: KEY_LEFT_SHIFT
#include "render/texturestrip.h"         // Required for: NBRE_TEXTURES_TRENDER
#include "scene/editorhooks.h"           // Required for: SendMessage()
#include "scene/qel.h"                   // Required for: Scene
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED

namespace {

const unsigned int EMPTY_OR_OBJECT = PANEL_OBJNULL | PANEL_WORLD | PANEL_ADDED;

const PanelRow CREATE_OBJECTS[] = {
    {PROP_CSTEXT, "Primitives", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 512},
    {PROP_3BUTTONS, "Cube;Cylindre;Tunnel", {"cube.png", "cylindre.png", "tunnel.png"}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 1},
    {PROP_3BUTTONS, "Cone;Prism;Arc", {"cone.png", "prism.png", "arc.png"}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 2},
    {PROP_3BUTTONS, "Sphere;Triangle;Tore", {"sphere.png", "sphere.png", "tore.png"}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 3},
    {PROP_3BUTTONS, "Stairs;Turning;Halfpipe", {"stairs.png", "turningstairs.png", "half.png"}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 4},
    {PROP_BUTTON, "Exterior Grid", {"grid.png", nullptr, nullptr}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 5},
    {PROP_CSTEXT, "Create from Bank Objects", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 518},
    {PROP_2BUTTONS, "Bank 1;Bank 2", {"one.png", "two.png", nullptr}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 7},
    {PROP_2BUTTONS, "Bank 3;Bank 4", {"three.png", "four.png", nullptr}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 8},
    {PROP_CSTEXT, "Store to Bank Objects", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 521},
    {PROP_2BUTTONS, "Bank 1;Bank 2", {"one.png", "two.png", nullptr}, PANEL_OBJ, 0, 0, 0, 0, 10},
    {PROP_2BUTTONS, "Bank 3;Bank 4", {"three.png", "four.png", nullptr}, PANEL_OBJ, 0, 0, 0, 0, 11},
    {PROP_CSTEXT, "Import/Load Bank Objects", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 524},
    {PROP_2BUTTONS, "Bank 1;Bank 2", {"one.png", "two.png", nullptr}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 13},
    {PROP_2BUTTONS, "Bank 3;Bank 4", {"three.png", "four.png", nullptr}, EMPTY_OR_OBJECT, 0, 0, 0, 0, 14},
    {PROP_CSTEXT, "Basic Operations", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 527},
    {PROP_BUTTON, "Delete", {nullptr, nullptr, nullptr}, PANEL_OBJ, 0, 0, 0, 0, 16},
    {PROP_BUTTON, "Convert to Added", {nullptr, nullptr, nullptr}, PANEL_WORLD, 0, 0, 0, 0, 17},
    {PROP_BUTTON, "Convert to World", {nullptr, nullptr, nullptr}, PANEL_ADDED, 0, 0, 0, 0, 18},
};

// Checks start as `first`, `second`, `third` = -10 ("Interior", "Exterior" and
// "Replicates" checked).
const PanelRow MODES[] = {
    {PROP_CSTEXT, "Visibility", {nullptr, nullptr, nullptr}, PANEL_ANCHOR, 0, 0, 0, 0, 512},
    {PROP_3BUTTONS_CHECK, "Interior;Exterior;In Selection", {"cube_i.png", "cube.png", "cube_s.png"}, PANEL_ALWAYS, 0, -10, -10, 0, 1},
    {PROP_SWITCH, "Normal Selecting Faces;Only Continuous Selecting Faces", {"detach.png", "detach.png", nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 2},
    {PROP_CSTEXT, "Impostors and Textures", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 515},
    {PROP_3BUTTONS_CHECK, "Sponge Texture;Flat Texture;Inflate", {"tex.png", "tex.png", "cube.png"}, PANEL_ALWAYS, 0, 0, 0, 0, 4},
    {PROP_SLIDER, "NT", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 448, 0, 5},
    {PROP_3BUTTONS_CHECK, "Replicates;No Added Warp;Silly Impostors", {"apply.png", "apply.png", "round.png"}, PANEL_ALWAYS, 0, -10, 0, 0, 6},
    {PROP_3BUTTONS_CHECK, "Cut Silly Replicate;Cut Flatten;Short Flatten", {"apply.png", "apply.png", "apply.png"}, PANEL_ALWAYS, 0, 0, 0, 0, 7},
    {PROP_2BUTTONS_CHECK, "Spouze Form;Group to Single", {"round.png", "cube.png", nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 8},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 521},
    {PROP_BUTTON, "Change to Impostor", {"apply.png", nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 10},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 523},
    {PROP_2BUTTONS_CHECK, "Pigne;Bosse", {"apply.png", "apply.png", nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 12},
    {PROP_CSTEXT, "Silly Replicate Relative", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 525},
    {PROP_2BUTTONS, "Flatten Edges;Short Flatten Edges", {"apply.png", "apply.png", nullptr}, PANEL_POSEADDED, 0, 0, 0, 0, 14},
    {PROP_CSTEXT, "Scale", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 527},
    {PROP_3BUTTONS, "Scale 3/4;Scale 4/3;Negate", {nullptr, nullptr, nullptr}, PANEL_POSEADDED, 0, 0, 0, 0, 16},
    {PROP_CSTEXT, "Rotate", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 529},
    {PROP_3BUTTONS, "+90 /X;+90 /Y;+90 /Z", {"rxyz.png", "rxyz.png", "rxyz.png"}, PANEL_POSEADDED, 0, 0, 0, 0, 18},
    {PROP_3BUTTONS, "-90 /X;-90 /Y;-90 /Z", {"rxyz.png", "rxyz.png", "rxyz.png"}, PANEL_POSEADDED, 0, 0, 0, 0, 19},
    {PROP_CSTEXT, "Flip", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 532},
    {PROP_2BUTTONS, "Flip /X;Flip /Z", {nullptr, nullptr, nullptr}, PANEL_POSEADDED, 0, 0, 0, 0, 21},
    {PROP_CSTEXT, "Auto", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 534},
    {PROP_2BUTTONS, "Auto Patch Selected;Auto Patch Compose", {"apply.png", "apply.png", nullptr}, PANEL_OBJ, 0, 0, 0, 0, 23},
    {PROP_3BUTTONS, "Auto Patch Compose Rotate;Auto x2;Auto x3", {"apply.png", "apply.png", "apply.png"}, PANEL_OBJ, 0, 0, 0, 0, 24},
    {PROP_CSTEXT, "Segment", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 537},
    {PROP_BUTTON_CHECK, "Segment Pose", {"xyz.png", nullptr, nullptr}, PANEL_POSEADDED, 0, 0, 0, 0, 26},
    {PROP_CSTEXT, "Finalize", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 539},
    {PROP_BUTTON, "Flatten Vertical", {"apply.png", nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 28},
};

const PanelRow OBJECT_FUNCTIONS[] = {
    {PROP_CSTEXT, "Single Object", {nullptr, nullptr, nullptr}, PANEL_ANCHOR, 0, 0, 0, 0, 512},
    {PROP_3BUTTONS, "Smooth;Invert;Bevel", {"linearmesh.png", "invert.png", "round.png"}, PANEL_OBJ, 0, 0, 0, 0, 1},
    {PROP_3BUTTONS, "Tesselate;Rounded;Length", {"tesselate.png", "round.png", "round.png"}, PANEL_OBJ, 0, 0, 0, 0, 2},
    {PROP_3BUTTONS, "Linear;Approx;Full", {"linear.png", "linear.png", "linearmesh.png"}, PANEL_OBJ, 0, 0, 0, 0, 3},
    {PROP_3BUTTONS, "Duplicate;Detach;Optimize", {"dup.png", "detach.png", "optim.png"}, PANEL_OBJ, 0, 0, 0, 0, 4},
    {PROP_3BUTTONS, "Center;Bound;Apply", {"center.png", "center.png", "apply.png"}, PANEL_OBJ, 0, 0, 0, 0, 5},
    {PROP_3BUTTONS, "RTPatch;Nurbs;Nurbs Low", {"round.png", "round.png", "round.png"}, PANEL_OBJ, 0, 0, 0, 0, 6},
    {PROP_2BUTTONS, "Reduce;Reduce More", {"round.png", "round.png", nullptr}, PANEL_OBJ, 0, 0, 0, 0, 7},
    {PROP_CSTEXT, "Object specific", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 520},
    {PROP_BUTTON, "Set Texture", {"tex.png", nullptr, nullptr}, PANEL_OBJ, 0, 0, 0, 0, 9},
    {PROP_CSTEXT, "Between Two Objects", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 522},
    {PROP_2BUTTONS, "Merge;Flatten", {"merge.png", "flatten.png", nullptr}, PANEL_SELPREV, 0, 0, 0, 0, 11},
    {PROP_2BUTTONS, "Boolean Add;Boolean Sub", {"add.png", "sub.png", nullptr}, PANEL_SELPREV, 0, 0, 0, 0, 12},
    {PROP_BUTTON, "Boolean Split", {"split.png", nullptr, nullptr}, PANEL_SELPREV, 0, 0, 0, 0, 13},
    {PROP_CSTEXT, "Faces", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 526},
    {PROP_BUTTON, "Delete", {nullptr, nullptr, nullptr}, PANEL_SELECTFACES, 0, 0, 0, 0, 15},
    {PROP_CSTEXT, "Vertices", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 528},
    {PROP_2BUTTONS, "Duplicate;Merge", {nullptr, nullptr, nullptr}, PANEL_SELECTVERTEX, 0, 0, 0, 0, 17},
    {PROP_CSTEXT, "Selection", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 530},
    {PROP_BUTTON, "Close Faces Selected", {nullptr, nullptr, nullptr}, PANEL_OBJ, 0, 0, 0, 0, 19},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 532},
    {PROP_CTEXT, "Options for optimizations", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 533},
    {PROP_BUTTON, "Linearize Additionnals", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 21},
    {PROP_BUTTON, "Linearize Additionnals (no alpha)", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 22},
    {PROP_BUTTON, "Linearize Additionnals (no double)", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 23},
    {PROP_SEPARATOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 537},
    {PROP_BUTTON, "Dispatch Alpha Texture MapCoord", {nullptr, nullptr, nullptr}, PANEL_WORLD | PANEL_ADDED, 0, 0, 0, 0, 27},
    {PROP_BUTTON, "Dispatch Alpha Texture MapCoord 1/3", {nullptr, nullptr, nullptr}, PANEL_WORLD | PANEL_ADDED, 0, 0, 0, 0, 28},
};

// A check state: negative while checked.
const int CHECKED = -10;
bool Checked(int state) { return state < 0; }

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool NavigationMesh(const CObject3D* o) { return strncmp(o->Name, "NAV", 3) == 0; }

// An added object of its own: no pose replicate, no navigation mesh, no morph.
bool PlainAdded(const CObject3D* o) { return o && o->Impostor < 0 && !NavigationMesh(o) && KeyCount(o) == 0; }

// The selected object of the current mode and the side its replicates go on.
CObject3D* Selected(float* sign) {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) {
    if (i < 0 || i >= Clamp(Scene.nbAdded) || !Scene.Added[i]) return nullptr;
    *sign = 1.0f;
    return Scene.Added[i];
  }
  if (i < 0 || i >= Clamp(Scene.nbWorld) || !Scene.World[i]) return nullptr;
  *sign = Scene.World[i]->Status == 0 ? 1.0f : -1.0f;
  return Scene.World[i];
}

void RunCommand(int id) { SendMessage(0, 666, id, 0); }

// ---- Replicate model ----------------------------------------------------

bool InHistory(const CObject3D* o) {
  return o == ReplicateAdded || o == ReplicateAdded2 || o == ReplicateAdded3 || o == ReplicateAdded4;
}

// A version no slot refers to any more is released with its physics data.
void ReleaseUnlessHeld(CObject3D* o) {
  if (o && !InHistory(o)) DeleteObject(o);
}

// Before each operation on the model: with left Shift the model becomes a copy
// of itself; without, the history moves down and the model is a new copy.
// False (nothing changed) without a model or when it cannot be copied.
bool ReplicateStep() {
  if (!ReplicateAdded) return false;
  CObject3D* copy = ReplicateAdded->Duplicate2();
  if (!copy) return false;
  CObject3D* old = ReplicateAdded;
  if (TabKeys[KEY_LEFT_SHIFT]) {
    ReplicateAdded = copy;
    ReleaseUnlessHeld(old);
    return true;
  }
  CObject3D* leaving = ReplicateAdded4;
  ReplicateAdded4 = ReplicateAdded3;
  ReplicateAdded3 = ReplicateAdded2;
  ReplicateAdded2 = old;
  ReplicateAdded = copy;
  ReleaseUnlessHeld(leaving);
  return true;
}

int VertexCount(const CObject3D* o) { return o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }

void ScaleHeights(CObject3D* o, float f) {
  for (int i = 0; i < VertexCount(o); i++) o->Vertices[i].Stok.y *= f;
}

void NegateHeights(CObject3D* o) {
  CVector mn, mx;
  Box(o, mn, mx);
  for (int i = 0; i < VertexCount(o); i++) o->Vertices[i].Stok.y = mx.y - o->Vertices[i].Stok.y;
}

void Turn(CObject3D* o, float x, float y, float z) {
  CMatrix m;
  m.Id();  // RotationDegre multiplies into the matrix
  m.RotationDegre(x, y, z);
  for (int i = 0; i < VertexCount(o); i++) o->Vertices[i].Stok = o->Vertices[i].Stok * m;
}

void Flip(CObject3D* o, bool alongX) {
  for (int i = 0; i < VertexCount(o); i++) {
    CVector& p = o->Vertices[i].Stok;
    if (alongX)
      p.x = -p.x;
    else
      p.z = -p.z;
  }
  o->InverseOrientation();
}

// The vertex operations on the model, by code; false for other codes.
bool ModelVertexOperation(unsigned int code) {
  switch (code) {
    case 4097: case 4098: case 4099:
    case 4609: case 4610: case 4611:
    case 4865: case 4866: case 4867:
    case 5377: case 5378:
      break;
    default:
      return false;
  }
  if (!ReplicateStep()) return true;
  CObject3D* m = ReplicateAdded;
  switch (code) {
    case 4097: ScaleHeights(m, 0.75f); break;
    case 4098: ScaleHeights(m, 1.3333334f); break;
    case 4099: NegateHeights(m); break;
    case 4609: Turn(m, 90, 0, 0); break;
    case 4610: Turn(m, 0, 90, 0); break;
    case 4611: Turn(m, 0, 0, 90); break;
    case 4865: Turn(m, -90, 0, 0); break;
    case 4866: Turn(m, 0, -90, 0); break;
    case 4867: Turn(m, 0, 0, -90); break;
    case 5377: Flip(m, true); break;
    case 5378: Flip(m, false); break;
  }
  if (AllFaceCornersValid(*m)) m->CalculateNormals(-1);
  return true;
}

void ChangeToImpostor() {
  if (!ReplicateAdded) return;
  const int n = Clamp(Scene.nbAdded);
  for (int i = 0; i < n; i++)
    if (Scene.Added[i] && Scene.Added[i] != ReplicateAdded && OBJ_Compare(Scene.Added[i], ReplicateAdded)) {
      ReplicateAdded->Impostor = i;
      TooltipMessage("ADDED POSE TO IMPOSTOR FOUND !");
      return;
    }
}

// ---- Batches ------------------------------------------------------------

enum Linearise { LINEAR_ALL, LINEAR_NO_ALPHA, LINEAR_NO_DOUBLE };

int FaceCount(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

// A linearised copy of o, of its flagged faces only when the marking found
// some; null when the operation gives none.
CObject3D* Linearised(CObject3D* o, Linearise kind, float tol2) {
  bool some = false;
  if (FaceCount(o) > 0) {
    if (kind == LINEAR_NO_ALPHA) some = SetObjectAlpha(o);
    if (kind == LINEAR_NO_DOUBLE) some = SetObjectDouble(o);
  }
  if (!some) return ConvertLinear(o, SMALLF, tol2);
  // The weld of the selection reads the marks as the face selection.
  for (int i = 0; i < FaceCount(o); i++) o->Faces[i].tag2 = o->Faces[i].flags;
  return ConvertLinearSel(o, SMALLF, tol2);
}

// What replaces o (and owns o's place): made when an operation gave an object,
// o otherwise (also when the operation gave o itself). o is released when replaced.
CObject3D* Replace(CObject3D* o, CObject3D* made) {
  if (!made || made == o) return o;
  DeleteObject(o);
  return made;
}

void LinearizeAdded(Linearise kind, const char* title) {
  const int n = Clamp(Scene.nbAdded);
  InitProgressBar(title);
  for (int i = 0; i < n; i++) {
    CObject3D* o = Scene.Added[i];
    if (PlainAdded(o)) {
      CObject3D* child = o->child;
      o->child = nullptr;
      CObject3D* made = Linearised(o, kind, 0.1f * SMALLF2);
      CObject3D* madeChild = child ? Linearised(child, kind, SMALLF2) : nullptr;
      CObject3D* kept = Replace(o, made);
      kept->child = child ? Replace(child, madeChild) : nullptr;
      kept->Modified = 1;
      Scene.Added[i] = kept;
    }
    SetValueProgressBar((float)i / (float)n);
  }
  EndProgressBar();
}

// o or its dispatched copy when some face shows alpha; the dispatch takes the
// faces the alpha marking flagged as its selection.
CObject3D* Dispatched(CObject3D* o, int parameter) {
  if (!SetObjectWithAlpha(o)) return o;
  for (int i = 0; i < FaceCount(o); i++) o->Faces[i].tag2 = o->Faces[i].flags;
  return Replace(o, DispatchMapCoord(o, parameter));
}

void DispatchAlpha(int parameter) {
  const bool added = TOGGLE_ADDED != 0;
  CObject3D** table = added ? Scene.Added : Scene.World;
  const int n = Clamp(added ? Scene.nbAdded : Scene.nbWorld);
  InitProgressBar("Dispatch MapCoord with alpha...");
  for (int i = 0; i < n; i++) {
    CObject3D* o = table[i];
    const bool visit = added ? PlainAdded(o) : o && !NavigationMesh(o) && KeyCount(o) == 0;
    if (visit) {
      CObject3D* child = nullptr;
      if (added) {
        child = o->child;
        o->child = nullptr;
      }
      CObject3D* kept = Dispatched(o, parameter);
      if (added) kept->child = child ? Dispatched(child, parameter) : nullptr;
      kept->Modified = 1;
      table[i] = kept;
    }
    SetValueProgressBar((float)i / (float)n);
  }
  EndProgressBar();
}

bool HasSelectedFaces(const CObject3D* o) {
  for (int i = 0; i < FaceCount(o); i++)
    if (o->Faces[i].tag2) return true;
  return false;
}

void CloseFacesSelected() {
  float sign;
  CObject3D* o = Selected(&sign);
  if (o && HasSelectedFaces(o))
    CloseSelectionWithSelectedFaces(o);
  else
    POK_NOTHING();
}

// ---- "Modes" checks -----------------------------------------------------

// One choice among the buttons of a check row (0 none, 1 to count): a newly
// checked button becomes the choice and unchecks the others; unchecking the
// chosen one leaves none.
void Choice(WItem* it, int count, int& choice) {
  int* states[3] = {&it->first, &it->second, &it->third};
  for (int k = 0; k < count; k++)
    if (Checked(*states[k]) && choice != k + 1) {
      choice = k + 1;
      for (int j = 0; j < count; j++)
        if (j != k) *states[j] = 0;
      return;
    }
  if (choice >= 1 && choice <= count && !Checked(*states[choice - 1])) choice = 0;
}

struct ModeButton {
  int row;     // 4 or 6
  int button;  // 0 to 2
  int* mode;
};

// In the order the checks are read.
const ModeButton MODE_BUTTONS[] = {
    {4, 0, &MODE1}, {4, 1, &MODE4}, {4, 2, &MODE6}, {6, 0, &MODE2}, {6, 2, &MODE3}, {6, 1, &MODE5},
};

int* ButtonState(WItem* it, int button) { return button == 0 ? &it->first : button == 1 ? &it->second : &it->third; }

void CheckOnly(WItem* textures, WItem* replicates, int which) {
  for (int k = 0; k < 6; k++) {
    WItem* it = MODE_BUTTONS[k].row == 4 ? textures : replicates;
    if (it) *ButtonState(it, MODE_BUTTONS[k].button) = k == which ? CHECKED : 0;
  }
}

void SetOnlyMode(int which) {
  for (int k = 0; k < 6; k++) *MODE_BUTTONS[k].mode = k == which ? 1 : 0;
}

void PoseModes(WItem* textures, WItem* replicates) {
  for (int k = 0; k < 6; k++) {
    WItem* it = MODE_BUTTONS[k].row == 4 ? textures : replicates;
    if (it && Checked(*ButtonState(it, MODE_BUTTONS[k].button)) && *MODE_BUTTONS[k].mode != 1) {
      SetOnlyMode(k);
      CheckOnly(textures, replicates, k);
      break;
    }
  }
  POZADDED_SELECTMODE = MODE6 ? 5 : MODE3 ? 1 : MODE2 ? 0 : MODE5 ? 4 : MODE4 ? 3 : MODE1 ? 2 : -1;
  // Replicates and silly impostors need a model; without one, sponge texture.
  const bool needsModel = POZADDED_SELECTMODE == 0 || POZADDED_SELECTMODE == 1;
  if (POZADDED_SELECTMODE < 0 || (needsModel && !ReplicateAdded)) {
    POZADDED_SELECTMODE = 2;
    SetOnlyMode(0);
    CheckOnly(textures, replicates, 0);
  }
}

}  // namespace

PanelTable CreateObjectsPanel() { return PANEL_TABLE("Create Objects", CREATE_OBJECTS); }
PanelTable ModesPanel() { return PANEL_TABLE("Modes", MODES); }
PanelTable ObjectFunctionsPanel() { return PANEL_TABLE("Object Functions", OBJECT_FUNCTIONS); }

void command_create(unsigned int code) {
  struct Action {
    unsigned int code;
    int create;  // COMMAND_CREATE_FUNCTION, or -1
    int send;    // SendMessage id, or -1
    int act;     // command_act, or -1
  };
  static const Action ACTIONS[] = {
      {257, 40069, -1, -1}, {258, 40070, -1, -1}, {259, 40071, -1, -1},
      {513, 626, -1, -1},   {514, 40170, -1, -1}, {515, 40212, -1, -1},
      {769, 40074, -1, -1}, {770, 342, -1, -1},   {771, 592, -1, -1},
      {1025, 40072, -1, -1}, {1026, 40073, -1, -1}, {1027, 593, -1, -1},
      {1280, 40203, -1, -1},
      {1793, -1, 40100, -1}, {1794, -1, 40101, -1}, {2049, -1, 40102, -1}, {2050, -1, 40103, -1},
      {2561, -1, 254, -1},  {2562, -1, 258, -1},  {2817, -1, 259, -1},  {2818, -1, 260, -1},
      {3329, -1, -1, 0},    {3330, -1, -1, 1},    {3585, -1, -1, 2},    {3586, -1, -1, 3},
      {4096, -1, 40110, -1}, {4352, -1, 261, -1}, {4608, -1, 277, -1},
  };
  for (const Action& a : ACTIONS) {
    if (a.code != code) continue;
    if (a.create >= 0) COMMAND_CREATE_FUNCTION = a.create;
    if (a.send >= 0) RunCommand(a.send);
    if (a.act >= 0) command_act = a.act;
    Bouton[0] = 0;
    return;
  }
}

void command_modes(unsigned int code) {
  float sign = 1.0f;
  switch (code) {
    case 257: RunCommand(40094); break;
    case 258: RunCommand(40095); break;
    case 259: RunCommand(40233); break;
    case 2560:
      ChangeToImpostor();
      return;
    case 3585:
      if (ReplicateStep()) FlattenEdges(ReplicateAdded, 0);
      break;
    case 3586:
      if (ReplicateStep()) FlattenEdgesShort(ReplicateAdded, 0);
      break;
    case 5889: case 5890: case 6145: case 6146: case 6147: {
      Bouton[0] = 0;
      CObject3D* o = Selected(&sign);
      if (!o) return;
      if (code == 5889) AutoPatchSillyReplicate(ReplicateAdded, o, sign);
      if (code == 5890) AutoPatchSillyReplicateCompose(ReplicateAdded, o, sign);
      if (code >= 6145) AutoPatchSillyReplicateComposeRotate(ReplicateAdded, o, sign, code == 6145 ? 10 : code == 6146 ? 25 : 40);
      return;
    }
    case 7168:
      if (CObject3D* o = Selected(&sign)) FlattenVerticalPose(o);
      return;
    default:
      if (!ModelVertexOperation(code)) return;
  }
  Bouton[0] = 0;
}

void command_objectfunctions(unsigned int code) {
  struct Act {
    unsigned int code;
    int act;
  };
  static const Act ACTS[] = {
      {257, 25},  {258, 15},  {259, 32},  {513, 26},  {514, 27},  {515, 28},  {769, 22},  {770, 23},
      {771, 24},  {1025, 13}, {1026, 14}, {1027, 16}, {1281, 11}, {1282, 12}, {1283, 17}, {1537, 29},
      {1538, 30}, {1539, 31}, {1793, 33}, {1794, 34}, {2304, 4},  {2817, 20}, {2818, 43}, {3073, 18},
      {3074, 19}, {3328, 21},
  };
  for (const Act& a : ACTS)
    if (a.code == code) {
      command_act = a.act;
      Bouton[0] = 0;
      return;
    }
  switch (code) {
    case 3840: RunCommand(40152); break;
    case 4353: RunCommand(268); break;
    case 4354: RunCommand(40208); break;
    case 4864: CloseFacesSelected(); break;
    case 5376: LinearizeAdded(LINEAR_ALL, "Linerarize additionnals..."); break;
    case 5632: LinearizeAdded(LINEAR_NO_ALPHA, "Linerarize additionnals with no alpha..."); break;
    case 5888: LinearizeAdded(LINEAR_NO_DOUBLE, "Linerarize additionnals with no double faces..."); break;
    case 6912: DispatchAlpha(500); break;
    case 7168: DispatchAlpha(750); break;
    default: return;
  }
  Bouton[0] = 0;
}

void ManagePanelPatch() {
  WPanel* modes = GetPanelByName("Modes");
  if (!modes) return;
  if (WItem* nt = GetPanelItem(modes, 5)) {
    if (nt->value != old_act_texture_selection) {
      old_act_texture_selection = nt->value;
      SELECTED_TEXTURE = -1;
      const int n = NBRE_TEXTURES_TRENDER < STRIP_ENTRIES ? NBRE_TEXTURES_TRENDER : STRIP_ENTRIES;
      for (int i = 0; i < n; i++)
        if (CORRESPONDACE_TEXTURE[i] == nt->value) {
          SELECTED_TEXTURE = i;
          break;
        }
    }
  }
  if (WItem* segment = GetPanelItem(modes, 26)) ADD_REP_SEGMENT = Checked(segment->value) ? 1 : 0;
  if (WItem* pet = GetPanelItem(modes, 12)) Choice(pet, 2, ADD_PET_ON_FACE);
  if (WItem* forms = GetPanelItem(modes, 8)) {
    SPOUZE_FORMS = Checked(forms->first) ? 1 : 0;
    POZADDED_SINGLE = Checked(forms->second) ? 1 : 0;
  }
  if (WItem* cut = GetPanelItem(modes, 7)) Choice(cut, 3, MODECUT);
  PoseModes(GetPanelItem(modes, 4), GetPanelItem(modes, 6));
}

void ManagePanelModes() {
  WItem* it = GetPanelItem(GetPanelByName("Modes"), 1);
  if (!it) return;
  it->first = FILTER_VOID ? CHECKED : 0;
  it->second = FILTER_FULL ? CHECKED : 0;
  it->third = FILTER_CULLING ? CHECKED : 0;
}

// ---- Face markings ------------------------------------------------------

namespace {

// Faces whose texture shows alpha get `alpha`, the others 1 - alpha.
bool MarkAlpha(CObject3D* o, short alpha) {
  if (!o || !AllFaceCornersValid(*o)) return false;
  bool any = false;
  for (int i = 0; i < FaceCount(o); i++) {
    CFace& f = o->Faces[i];
    CVertex* v = o->Vertices;
    const bool shows = AlphaTest(f.nT, v[f.v0].Map, v[f.v1].Map, v[f.v2].Map);
    f.flags = shows ? alpha : (short)(1 - alpha);
    any = any || shows;
  }
  return any;
}

bool Same(const CVector& a, const CVector& b) { return (a - b).Norme2() < SMALLF; }

}  // namespace

bool SetObjectAlpha(CObject3D* obj) { return MarkAlpha(obj, 0); }
bool SetObjectWithAlpha(CObject3D* obj) { return MarkAlpha(obj, 1); }

bool SetObjectDouble(CObject3D* obj) {
  if (!obj || FaceCount(obj) == 0 || !AllFaceCornersValid(*obj)) return false;
  const int w = obj->ReorderYFaces();
  const int n = FaceCount(obj);
  const CVertex* V = obj->Vertices;
  for (int i = 0; i < n; i++) obj->Faces[i].flags = 1;
  bool found = false;
  const long long span = 2LL * (w > 0 ? w : 0);
  for (int k = 0; k < n; k++) {
    CFace& fk = obj->Faces[k];
    const CVector& k0 = V[fk.v0].Stok;
    const CVector& k1 = V[fk.v1].Stok;
    const CVector& k2 = V[fk.v2].Stok;
    const long long from = k - span > 0 ? k - span : 0;
    const long long to = from + span < n ? from + span : n;
    for (long long l = from; l < to; l++) {
      CFace& fl = obj->Faces[l];
      if (l == k || fl.flags != 1) continue;
      const CVector& l0 = V[fl.v0].Stok;
      const CVector& l1 = V[fl.v1].Stok;
      const CVector& l2 = V[fl.v2].Stok;
      const bool reversed = (Same(l0, k0) && Same(l1, k2) && Same(l2, k1)) ||
                            (Same(l0, k1) && Same(l1, k0) && Same(l2, k2)) ||
                            (Same(l0, k2) && Same(l1, k1) && Same(l2, k0));
      if (reversed) {
        fk.flags = fl.flags = 0;
        found = true;
        break;
      }
    }
  }
  return found;
}
