// The edit view's object passes: the bookkeeping of the frame (added-object
// count changes, the object under the mouse, the draw flags, the distance
// order), the world and the added objects farthest first with their selection
// glows, outlines and tints, and the selection colours of the frame.
#include "editor/viewport/editpass.h"

#include <math.h>    // Required for: sqrtf()
#include <string.h>  // Required for: memcmp(), memchr()

#include "editor/viewport/seleffects.h"  // Required for: eff_dof2
#include "editor/state/banks.h"                // Required for: toggle_bank_select
#include "editor/state/extra_editpass.h"       // Required for: prevsceneadded, AddedPlay*
#include "editor/state/extra_vframe.h"         // Required for: count_tempwo, TMPSELWO
#include "editor/state/messages.h"             // Required for: str_context_help_warning
#include "editor/state/modes.h"                // Required for: the tool modes
#include "editor/state/view.h"                 // Required for: MegaBoutonGaucheReleased
#include "editor/text/shaderhost.h"            // Required for: edscript
#include "editor/viewport/faceoverlays.h"
#include "editor/viewport/highlights.h"
#include "editor/viewport/hoverpick.h"  // Required for: TempGetObjectMouseCloser()
#include "editor/viewport/objectdraw.h"
#include "editor/viewport/objtree.h"
#include "editor/viewport/passes.h"
#include "foundation/globals.h"  // Required for: ANIM, Camera, FILTER_FULL, FILTER_VOID
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CTree
#include "render/api.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/scenehooks.h"  // Required for: Tag2SetDownDrawArtefact()
#include "scene/selection.h"   // Required for: TOGGLE_SELECTION, WorldObjectSelected

QEL::sort_value values[SCENE_OBJECTS];
QEL::sort_value valuesadd[SCENE_OBJECTS];
int nvalues = 0, nvaluesadd = 0;

namespace {

enum { SECONDARY8 = 50045, WHITE_TEXTURE = 1023 };

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
void State(int kind, int value) { Render.SetParams(kind, value); }

// Names come from scene files: read at most the name field.
size_t NameLength(const CObject3D* o) {
  const void* end = memchr(o->Name, 0, sizeof o->Name);
  return end ? (size_t)((const char*)end - o->Name) : sizeof o->Name;
}
bool NameIs(const CObject3D* o, const char* s) {
  const size_t n = strlen(s);
  return NameLength(o) == n && memcmp(o->Name, s, n) == 0;
}
bool NameHas(const CObject3D* o, const char* s) {
  const size_t n = strlen(s), len = NameLength(o);
  for (size_t i = 0; i + n <= len; ++i)
    if (memcmp(o->Name + i, s, n) == 0) return true;
  return false;
}

// j when the name is exactly "NAVADD" and j in decimal (0 <= j < limit), else -1.
int NavAddIndex(const CObject3D* o, int limit) {
  const size_t len = NameLength(o);
  if (len < 7 || len > 11 || memcmp(o->Name, "NAVADD", 6) != 0) return -1;
  if (o->Name[6] == '0' && len > 7) return -1;  // "NAVADD07" names no object
  long j = 0;
  for (size_t i = 6; i < len; ++i) {
    if (o->Name[i] < '0' || o->Name[i] > '9') return -1;
    j = j * 10 + (o->Name[i] - '0');
  }
  return j < limit ? (int)j : -1;
}

void AddedCountChange() {
  if (Scene.nbAdded == prevsceneadded) return;
  prevsceneadded = Scene.nbAdded;
  const int n = Count(Scene.nbAdded);
  for (int j = 0; j < n; ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o) continue;
    Scene.AddedVisible[j] = 1;
    if (!NameIs(o, "TAG") && !NameHas(o, "NAV")) continue;
    for (int f = 0; o->Faces && f < o->nFaces; ++f) o->Faces[f].nT = o->Faces[f].nT2 = WHITE_TEXTURE;
    o->Modified = 1;
  }
  for (int j = 0; j < n; ++j)
    if (Scene.Added[j]) {
      Scene.Added[j]->NavLink = -1;
      Scene.Added[j]->Flags = 0;
    }
  // The first "NAVADD<j>" is j's navigation mesh.
  for (int k = 0; k < n; ++k) {
    const CObject3D* o = Scene.Added[k];
    const int j = o ? NavAddIndex(o, n) : -1;
    if (j >= 0 && Scene.Added[j] && Scene.Added[j]->NavLink < 0) Scene.Added[j]->NavLink = k;
  }
  for (int j = 0; j < ADDED_PLAY_SLOTS; ++j) {
    AddedPlayFirst[j] = 0;
    AddedPlaySecond[j] = -666;
    AddedPlayThird[j] = -1;
  }
}

// One frame in four, unless a tool, a drag, play or a text editor holds the mouse.
void HoverSearch() {
  if (count_tempwo != 0) return;
  TMPSELWO = -1;
  if (toggle_bank_select || MegaBoutonGaucheReleased || ANIM || GEOMETRY_BLENDING || GEOMETRY_TAPING ||
      MAPPEREDIT_MANIA || Scene.FacesMode || Scene.VertexTagsMode || edscript)
    return;
  TMPSELWO = TempGetObjectMouseCloser();
}

void DrawFlags() {
  const int nw = Count(Scene.nbWorld), na = Count(Scene.nbAdded);
  for (int i = 0; i < nw; ++i)
    if (CObject3D* o = Scene.World[i])
      o->Drawn = !ANIM || (Scene.WorldNodesCount[i] == 0 && !Scene.WorldTrees[i] && o->nKeys == 0 &&
                              Scene.WorldVisible[i]);
  for (int j = 0; j < na; ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o) continue;
    if (ANIM) o->Status4 = Scene.WO_w_added(o->Coo);
    o->Drawn = !(Scene.ImpostorsOn == 0 && o->Impostor >= 0);
    // While playing an added object shows with the world object it stands on.
    if (ANIM && o->Status4 >= 0 && o->Status4 < nw && Scene.World[o->Status4])
      o->Drawn = Scene.World[o->Status4]->Drawn;
  }
}

int SortByDistance(CObject3D* const* table, int count, QEL::sort_value* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = table[i];
    if (!o) continue;
    const CVector d = o->Coo - Camera;
    out[n].key = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) + o->Radius;
    out[n].index = i;
    ++n;
  }
  if (n >= 2) QEL::QuickSort(out, 0, n - 1);
  return n;
}

bool Selected(int n, int family) {
  return TOGGLE_ADDED == family && (n == Scene.Focus || n == Scene.FocusOld || WorldObjectSelected[n]);
}

bool FacesShown(int n, int family) {
  return TOGGLE_ADDED == family && !TOGGLE_GREEN && !SPRAY_MANIA && !MAPPEREDIT_MANIA && n == Scene.Focus;
}

// The steps every world object goes through: the draw flag, its placement, the
// kind 3 and the interior / exterior filters. The object stays placed.
bool WorldObjectShown(const CObject3D* o) {
  if (!o || !o->Drawn) return false;
  CMatrix w;
  w.Id();
  w.RotationDegre(o->Rot);
  w.Translation(o->Coo);
  Render.LoadWorldMatrix(w);
  if (o->Status == 3) return false;
  State(4, o->Status == 0 ? 5 : 4);
  return o->Status == 2 ? FILTER_FULL != 0 : FILTER_VOID != 0;
}

void ClearSecondary8() {
  State(9, SECONDARY8);
  State(8, 36);
  Render.ClearVideoAndZBuffer(0, 0, 0, 0);
}

// One world object of the drawing loop; outlined: the selection outline was
// composited for all selected objects, so no glow and no tree faces.
void DrawWorldObject(int i, CObject3D* o, bool outlined) {
  if (SCULPT_MANIA == 1 && i == Scene.Focus) return;  // the sculpt tool draws it
  if (CTree* tree = Scene.WorldTrees[i]) {
    const int skinning = tree->Applied;
    do_aff_objtree(i);
    if (!outlined) drawSelectedFacesTree(o);
    if (skinning == 1) return;
  }
  const bool highlight = Selected(i, 0) && !ANIM;
  if (highlight && !outlined) do_aff_sel_wo(i);
  do_aff_wo(i);
  if (highlight) do_aff_sel_wo2(i);
  if (FacesShown(i, 0)) drawSelectedFaces(o);
}

bool AddedObjectShown(int n) {
  const CObject3D* o = Scene.Added[n];
  return o && o->Drawn && Scene.AddedVisible[n];
}

void DrawAddedObject(int n) {
  do_aff_woadded(n);
  if (!ANIM) do_aff_sel_woadded2(n);
  if (FacesShown(n, 1)) drawSelectedFaces(Scene.Added[n]);
}

}  // namespace

void EditViewBookkeeping() {
  str_context_help_warning[0] = 0;
  AddedCountChange();
  HoverSearch();
  DrawFlags();
  Tag2SetDownDrawArtefact(&Scene);
  nvaluesadd = SortByDistance(Scene.Added, Count(Scene.nbAdded), valuesadd);
  nvalues = SortByDistance(Scene.World, Count(Scene.nbWorld), values);
}

void DrawEditWorldObjects() {
  const int nw = Count(Scene.nbWorld);
  const bool outline = TOGGLE_SELECTION && !TOGGLE_ADDED;
  if (outline) {
    ClearSecondary8();
    for (int k = 0; k < nvalues; ++k) {
      const int i = values[k].index;
      if (i < 0 || i >= nw) continue;
      CObject3D* o = Scene.World[i];
      if (!WorldObjectShown(o)) continue;
      if (!Scene.WorldTrees[i] && Selected(i, 0) && !ANIM) do_aff_sel_wo_select(i);
    }
    State(4, 5);
    SelectionHaloComposite(eff_dof2, false);
  }
  for (int k = 0; k < nvalues; ++k) {
    const int i = values[k].index;
    if (i < 0 || i >= nw) continue;
    CObject3D* o = Scene.World[i];
    if (WorldObjectShown(o)) DrawWorldObject(i, o, outline);
  }
  Render.LoadWorldMatrixId();
}

void DrawEditAddedObjects() {
  const int na = Count(Scene.nbAdded);
  const bool outline = TOGGLE_SELECTION && TOGGLE_ADDED;
  if (outline) {
    ClearSecondary8();
    for (int k = 0; k < nvaluesadd; ++k) {
      const int n = valuesadd[k].index;
      if (n >= 0 && n < na && AddedObjectShown(n) && Selected(n, 1) && !ANIM) do_aff_sel_woadded_select(n);
    }
    State(4, 5);
    SelectionHaloComposite(eff_dof2, true);
  }
  for (int k = 0; k < nvaluesadd; ++k) {
    const int n = valuesadd[k].index;
    if (n < 0 || n >= na || !AddedObjectShown(n)) continue;
    if (!outline && Selected(n, 1) && !ANIM) do_aff_sel_woadded(n);
    DrawAddedObject(n);
  }
  Render.LoadWorldMatrixId();
}

void SelectionEffectColours() { ANIM_SELECTION(); }
