// The accessory and vertex commands: particular face selections, the
// interpolation of two objects, the flattening of tagged vertices, the dirt
// overlay, height smoothing, vertex snapping and the recentring of an object on
// its tagged vertices.
#include <math.h>    // Required for: fabsf()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/dialogs/texturetable.h"    // Required for: TEXTURE_NT
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/state/interface.h"         // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/textcommands/lines.h"      // Required for: ActiveRoom(), AddedRoom()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/borders/fitting.h"    // Required for: FitCloseVertices()
#include "modelling/groups/orient.h"      // Required for: SelectDeeper()
#include "modelling/mapping/dispatch.h"   // Required for: Isolated()
#include "modelling/objecttags.h"         // Required for: resetobjecttags()
#include "modelling/raster/heights.h"     // Required for: SmoothVertical()
#include "modelling/select/doubles.h"     // Required for: SelectDoublonsDiscrim()
#include "modelling/select/exterior.h"    // Required for: BoxCalc()
#include "modelling/weld/weld.h"          // Required for: ConvertLinear()
#include "platform/duzod/bridge.h"        // Required for: SetWaitMouseCursorC()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

bool NoObjects() { return Scene.nbWorld <= 0 && Scene.nbAdded <= 0; }
bool Shift() { return TabKeys[329] != 0; }
float Sign(const CObject3D* o) { return !TOGGLE_ADDED && o->Status != 0 ? -1.0f : 1.0f; }
float Component(const CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
float& Component(CVector& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// ---- Selections ----

int DiscriminateDoubles(int) {
  if (NoObjects() || TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  SetWaitMouseCursorC();
  SelectDoublonsDiscrim(o, Sign(o));
  o->Modified = 1;
  SwitchToFaces();
  return COMMON_END;
}

int DeeperFollowing(int) {
  CObject3D* o = CurrentObject();
  if (!o || !Scene.FacesMode) return NothingToDo();
  SelectDeeper(o);
  o->Modified = 1;
  return COMMON_END;
}

int IsolatedFaces(int id) {
  static const int kSizes[3][2] = {{1, 2}, {4, 8}, {12, 24}};
  const int n = kSizes[id - 16470][Shift() ? 1 : 0];
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return NothingToDo();
  CommandTooltip("ISOLATED FACES SELECTION");
  if (CObject3D* o = CurrentObject()) {
    Isolated(o, n);
    o->Modified = 1;
  }
  return COMMON_END;
}

// ---- Interpolation ----

int Interpolate(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return NothingToDo();
  CommandTooltip("INTERPOLATE");
  CObject3D* a = CurrentObject();
  CObject3D* b = ActiveAt(Scene.FocusOld);
  if (!a || !b || a == b) return InformationMessage("You must select two different objects.");
  if (a->nFaces != b->nFaces || a->nVertices != b->nVertices)
    return InformationMessage("The interpolation can not be applied to such different meshes.");
  if (!ActiveRoom(&Scene)) return COMMON_END;
  CObject3D* c = a->Duplicate2();
  if (!c) return COMMON_END;
  for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Stok = (a->Vertices[i].Stok + b->Vertices[i].Stok) * 0.5f;
  c->CalculateNormals(-1);
  c->Modified = 1;
  c->Coo = (a->Coo + b->Coo) * 0.5f;
  resetobjecttags(c);
  c->Layer = Scene.CurrentGroup;
  int& count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  (TOGGLE_ADDED ? Scene.Added : Scene.World)[count] = c;
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = count;
  ++count;
  return COMMON_END;
}

// ---- Booby flatten ----

int BoobyFlatten(int) {
  if (NoObjects()) return NothingToDo();
  if (!Scene.VertexTagsMode) return InformationMessage("You must select vertices.");
  CObject3D* o = CurrentObject();
  if (!o || !o->Vertices) return COMMON_END;
  o->Calculate();
  CVector lo, hi;
  BoxCalc(o, lo, hi);
  const CVector e = hi - lo;
  const float k = Shift() ? -1.0f : 1.0f;
  for (int a = 0; a < 3; ++a) {
    const float ea = Component(e, a);
    if (!(ea < Component(e, (a + 1) % 3) && ea < Component(e, (a + 2) % 3))) continue;
    float sum = 0;
    int tagged = 0;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) sum += Component(o->Vertices[i].Calc, a), ++tagged;
    if (tagged == 0) continue;
    const float m = sum / (float)tagged;
    const float dmin = k * fabsf(m - Component(lo, a)), dmax = k * fabsf(m - Component(hi, a));
    const float side = dmin >= dmax ? Component(hi, a) : Component(lo, a);
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag) Component(o->Vertices[i].Calc, a) = side;
  }
  CMatrix p;
  p.Id();
  p.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  p.Translation(o->Coo.x, o->Coo.y, o->Coo.z);
  const CMatrix q = p.Inverse4x4();
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) o->Vertices[i].Stok = o->Vertices[i].Calc * q;
  o->CalculateNormals(-1);
  o->Modified = 1;
  return COMMON_END;
}

// ---- Dirt overlay ----

int Dirt(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  CObject3D* o = CurrentObject();
  if (!o || !o->Faces) return COMMON_END;
  if (SELECTED_TEXTURE < 0 || SELECTED_TEXTURE >= STRIP_ENTRIES)
    return InformationMessage("You must Select a Texture.");
  TEXTURE_NT = CORRESPONDACE_TEXTURE[SELECTED_TEXTURE];
  if (TEXTURE_NT < 0) return InformationMessage("You must Select a Texture.");
  bool any = false;
  for (int i = 0; i < o->nFaces && !any; ++i) any = o->Faces[i].tag2 != 0;
  if (!any) return InformationMessage("You must select Faces to Dirt.");
  if (!AddedRoom(&Scene)) return COMMON_END;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 ? 1 : 0;
  CommandTooltip("DIRTY");
  CObject3D* d = o->DuplicateSelected2(1);
  if (!d) return COMMON_END;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 0;
  o->Modified = 1;
  const float push = SMALLF3 * Sign(o);
  for (int i = 0; i < d->nVertices; ++i) d->Vertices[i].Stok += d->Vertices[i].Norm * push;
  for (int i = 0; i < d->nFaces; ++i) {
    d->Faces[i].tag = d->Faces[i].tag2 = 0;
    d->Faces[i].nT = (short)TEXTURE_NT;
  }
  CObject3D* e = ConvertLinear(d, SMALLF, 1000);
  DeleteObject(d);
  if (!e) return COMMON_END;
  e->PlanarMappingBound();
  for (int i = 0; i < e->nFaces; ++i) e->Faces[i].ref = 1;
  static const char kDrawAfter[] = "DRAW AFTER";
  free(e->AnimString);
  e->AnimString = (char*)malloc(sizeof kDrawAfter);
  if (e->AnimString) memcpy(e->AnimString, kDrawAfter, sizeof kDrawAfter);
  snprintf(e->Name, OBJECT_NAME_SIZE, "%s", "DIRT");
  e->Modified = 1;
  Scene.Added[Scene.nbAdded++] = e;
  return COMMON_END;
}

// ---- Smoothing and snapping ----

int VerticalSmooth(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  SmoothVertical(o, Sign(o));
  o->Modified = 1;
  return CommandTooltip("SMOOTH VERTICAL");
}

int FitClose(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  FitCloseVertices(o);
  o->Modified = 1;
  return CommandTooltip("FIT CLOSE VERTICES");
}

int FitPrevious(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* a = CurrentObject();
  CObject3D* b = ActiveAt(Scene.FocusOld);
  if (!a || !b) return COMMON_END;
  if (a == b) return NothingToDo();
  const CVector shift = a->Coo - b->Coo;
  for (int i = 0; a->Vertices && i < a->nVertices; ++i) a->Vertices[i].Stok += shift;
  a->Coo = b->Coo;
  a->Modified = 1;
  return CommandTooltip("FIT OBJECT VERTICES");
}

// ---- Recentring on the tagged vertices ----

int Recenter(int id) {
  static const char kMessage[] = "You can not apply such operation without select vertices.";
  if (!Scene.VertexTagsMode) return InformationMessage(kMessage);
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  CVector c{0, 0, 0};
  int tagged = 0;
  for (int i = 0; o->Vertices && i < o->nVertices; ++i)
    if (o->Vertices[i].tag) c += o->Vertices[i].Stok, ++tagged;
  if (tagged == 0) return InformationMessage(kMessage);
  c /= (float)tagged;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok -= c;
  for (int k = 0; k < o->nKeys && k < MAX_KEYS; ++k)
    if (o->Keys[k])
      for (int i = 0; i < o->nVertices; ++i) o->Keys[k][i].Stok -= c;
  if (id == 15693) {
    CMatrix p;
    p.Id();
    p.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
    o->Coo += c * p;
  }
  o->Modified = 1;
  ADDSCRIPT(id == 15693 ? "RECENTERVERTICESCLOSE" : "RECENTERVERTICES");
  return COMMON_END;
}

}  // namespace

void RegisterAccessoryCommands() {
  AddCommand(16365, DiscriminateDoubles);
  AddCommand(16407, DeeperFollowing);
  AddCommands(16470, 16472, IsolatedFaces);
  AddCommand(16018, Interpolate);
  AddCommand(16035, BoobyFlatten);
  AddCommand(16412, Dirt);
  AddCommand(16447, VerticalSmooth);
  AddCommand(16448, FitClose);
  AddCommand(16449, FitPrevious);
  AddCommand(15116, Recenter);
  AddCommand(15693, Recenter);
}
