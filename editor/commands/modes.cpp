// The toolbar's picking and editing modes: face, vertex and face-creation
// picking, shape and path picking, light, added-object and vegetation editing,
// the two paste tools, multiple selection and the three drawing filters. Each
// flips its mode, drops the modes it excludes, carries the current object's
// tags over to the new mode and shows the modes in force on the toolbar.
#include <string.h>  // Required for: memset()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar()
#include "editor/state/editlog.h"       // Required for: ADDSCRIPT()
#include "editor/menus/menus.h"             // Required for: GetPanelByName()
#include "editor/menus/panelmodes.h"        // Required for: ManagePanelModes()
#include "editor/selection/deletion.h"      // Required for: VegetalCloser()
#include "editor/state/extra_drawing.h"     // Required for: pos_right_window
#include "editor/state/extra_modes.h"
#include "editor/state/extra_viewport.h"    // Required for: ENTERMOVING
#include "editor/state/modes.h"
#include "editor/state/view.h"              // Required for: PREVIOUS_CLICK
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/tools/shrinkwrap.h"         // Required for: FreeSpouzeCache()
#include "editor/toolkit/panel.h"           // Required for: WPanel
#include "foundation/globals.h"             // Required for: FILTER_VOID, FILTER_FULL, Target
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"           // Required for: KEY_LEFT_SHIFT
#include "scene/editorhooks.h"              // Required for: SendMessage()
#include "scene/qel.h"                      // Required for: Scene
#include "scene/savestate.h"                // Required for: TOGGLE_ADDED
#include "scene/selection.h"                // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/nearest.h"                  // Required for: WorldObjectNearest()

namespace {

// The world indexes (current, previous) to restore when added editing ends.
int backup_SWO = 0;
int backup_AWO = 0;

int Pressed(int on) { return on ? 3 : 1; }
void Button(int id, int on) { SendMessage(1, 12, id, Pressed(on)); }

// The buttons of the picking modes follow the modes, then the enabling.
void PickingButtons() {
  Button(40096, Scene.FacesMode);
  Button(40222, Scene.FaceCreationMode);
  Button(40202, Scene.VertexTagsMode);
  Button(45000, TOGGLE_SELECTSHAPE);
  Button(45001, TOGGLE_SELECTPATHS);
  SetEnablingStateToolBar();
}

void ResetPicking() {
  NORMALEXTRUDE = CVector{0, 0, 0};
  SELECTSHAPE = -1;
}

bool Blocked() { return TOGGLE_SELECTION || BIDULE_SELECTED; }

// Faces with at least one tagged corner become the face selection.
void FacesFromVertices(CObject3D* o) {
  if (!o || !o->Faces) return;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag2 = 0;
    if (!FaceCornersValid(*o, f)) continue;
    if (o->Vertices[f.v0].tag || o->Vertices[f.v1].tag || o->Vertices[f.v2].tag) f.tag2 = 1;
  }
}

// Exactly the corners of the selected faces become tagged.
void VerticesFromFaces(CObject3D* o) {
  if (!o || !o->Vertices) return;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (!f.tag2 || !FaceCornersValid(*o, f)) continue;
    o->Vertices[f.v0].tag = o->Vertices[f.v1].tag = o->Vertices[f.v2].tag = 1;
  }
}

// The panel shown open and the panel column scrolled to it.
void ShowPanel(const char* title) {
  if (WPanel* p = GetPanelByName(title)) {
    p->open = true;
    pos_right_window = -p->top;
  }
}

int FacesSelect(int) {
  ResetPicking();
  if (!Blocked()) {
    if (Scene.VertexTagsMode) {
      Scene.VertexTagsMode = 0;
      Scene.FacesMode = 1;
      TOGGLE_SELECTSHAPE = 0;
      TOGGLE_SELECTPATHS = 0;
      FacesFromVertices(CurrentObject());
      CommandTooltip("SELECT FACES");
    } else if (Scene.FacesMode) {
      Scene.FacesMode = 0;
    } else if (!Scene.FaceCreationMode) {
      Scene.FacesMode = 1;
      CommandTooltip("SELECT FACES");
    }
  }
  PickingButtons();
  return COMMON_END;
}

int VerticesSelect(int) {
  ResetPicking();
  if (!Blocked()) {
    TOGGLE_SELECTPATHS = 0;
    if (Scene.FacesMode) {
      Scene.FacesMode = 0;
      TOGGLE_SELECTSHAPE = 0;
      // With Shift the vertex tags stay as they were.
      if (!TabKeys[KEY_LEFT_SHIFT]) VerticesFromFaces(CurrentObject());
      Scene.VertexTagsMode = 1;
      CommandTooltip("SELECT VERTICES");
    } else if (!Scene.FaceCreationMode) {
      Scene.VertexTagsMode = !Scene.VertexTagsMode;
      if (Scene.VertexTagsMode) CommandTooltip("SELECT VERTICES");
    }
  }
  SELECT_VERTICES_COUNT_UNLOAD = 0;
  PickingButtons();
  return COMMON_END;
}

int CreateFaces(int) {
  ResetPicking();
  if (!Blocked()) {
    TOGGLE_SELECTPATHS = 0;
    if (Scene.FaceCreationMode) {
      if (CObject3D* o = CurrentObject())
        for (int i = 0; o->Faces && i < o->nFaces; ++i) o->Faces[i].tag2 = 0, o->Faces[i].tag = 0;
      Scene.FaceCreationMode = 0;
    } else if (!Scene.VertexTagsMode && !Scene.FacesMode) {
      Scene.FaceCreationMode = 1;
      CommandTooltip("CREATE FACES");
    }
    TMP_SELECTED_VERTICES_TO_CREATE_FACE = 0;
  }
  PickingButtons();
  return COMMON_END;
}

int SelectShape(int) {
  NORMALEXTRUDE = CVector{0, 0, 0};
  CommandTooltip("SELECT SHAPE");
  if (!TOGGLE_SELECTION) {
    Scene.VertexTagsMode = Scene.FacesMode = Scene.FaceCreationMode = 0;
    TOGGLE_SELECTPATHS = 0;
    BIDULE_SELECTED = 0;
    TOGGLE_SELECTSHAPE = !TOGGLE_SELECTSHAPE;
    if (TOGGLE_SELECTSHAPE) SELECTSHAPE = 1;
  }
  PickingButtons();
  return COMMON_END;
}

int SelectPaths(int) {
  ResetPicking();
  TOGGLE_SELECTSHAPE = 0;
  Scene.VertexTagsMode = Scene.FacesMode = Scene.FaceCreationMode = 0;
  CommandTooltip("SELECT PATHS");
  if (!TOGGLE_SELECTION) {
    TOGGLE_SELECTPATHS_OBJECT = Scene.Focus;
    TOGGLE_SELECTPATHS = !TOGGLE_SELECTPATHS;
  }
  PickingButtons();
  return COMMON_END;
}

int LightEdit(int) {
  ResetPicking();
  if (!TOGGLE_SELECTION) {
    TOGGLE_AMPOULES = !TOGGLE_AMPOULES;
    BIDULE_SELECTED = TOGGLE_AMPOULES;
    Scene.LightsMode = !Scene.LightsMode;
  }
  if (TOGGLE_AMPOULES) CommandTooltip("MODIFY LIGHTS");
  SetEnablingStateToolBar();
  Button(40154, TOGGLE_AMPOULES);
  return COMMON_END;
}

int AddedEdit(int) {
  ResetPicking();
  CommandTooltip("ADDED SELECTION");
  if (TOGGLE_SELECTION || (BIDULE_SELECTED == 1 && !TOGGLE_ADDED)) return COMMON_END;
  TOGGLE_ADDED = !TOGGLE_ADDED;
  ADDSCRIPT("TOGGLE ADDED");
  if (TOGGLE_ADDED) {
    if (TableSize(Scene.nbAdded) == 0) {
      TOGGLE_ADDED = 0;
      return COMMON_END;
    }
    backup_SWO = Scene.Focus;
    backup_AWO = Scene.FocusOld;
    const int i = Scene.Focus;
    if (i >= 0 && i < TableSize(Scene.nbAdded) && Scene.Added[i])
      Scene.Focus = Scene.FocusOld = WorldObjectNearest(Scene.Added, TableSize(Scene.nbAdded), i, Scene.Added[i]->Coo);
    else
      Scene.Focus = Scene.FocusOld = 0;
  } else {
    TOGGLE_TEMPNOADDED = 1;
    Scene.Focus = backup_SWO;
    Scene.FocusOld = backup_AWO;
  }
  return COMMON_END;
}

int GreenEdit(int) {
  ResetPicking();
  const bool skip = Scene.nbVegetals <= 0 || TOGGLE_SELECTION;
  if (!skip && BIDULE_SELECTED == 1 && !TOGGLE_GREEN) {
    SetEnablingStateToolBar();
    Button(40204, TOGGLE_GREEN);
    return COMMON_END;
  }
  if (!skip) {
    if (!TOGGLE_GREEN) {
      if (CObject3D* o = CurrentObject()) o->Modified = 1;
      if (CObject3D* o = ActiveAt(Scene.FocusOld)) o->Modified = 1;
      TOGGLE_GREEN = 1;
      BIDULE_SELECTED = 1;
      Scene.Focus = VegetalCloser(Target);
    } else {
      TOGGLE_GREEN = 0;
      BIDULE_SELECTED = 0;
      TOGGLE_ADDED = 0;
      Scene.Focus = 0;
    }
  }
  if (TOGGLE_GREEN) CommandTooltip("GREEN SELECTION");
  SetEnablingStateToolBar();
  Button(40204, TOGGLE_GREEN);
  return COMMON_END;
}

int PasteGreen(int) {
  ResetPicking();
  if (VEGETAL_SELECTED < 0) return COMMON_END;
  if (TOGGLE_GREEN) {
    TOGGLE_GREEN = 0;
    BIDULE_SELECTED = 0;
    Button(40204, 0);
  }
  TOGGLE_POZGREEN = !TOGGLE_POZGREEN;
  if (TOGGLE_POZGREEN) CommandTooltip("PASTE GREEN");
  Button(40304, TOGGLE_POZGREEN);
  return COMMON_END;
}

// The paste source takes its rotation and its box centre into its placement,
// then moves onto the current object, its vertices keeping their world places.
void RebaseSource(CObject3D* src) {
  CMatrix M;
  M.Id();
  M.RotationDegre(src->Rot);
  src->Apply(M, M);
  src->Rot = CVector{0, 0, 0};
  const CVector c = src->BoundingCentered();  // the box centre, 0 when it is not a number
  src->Coo = src->Coo + c;
  CObject3D* cur = CurrentObject();
  if (!cur || cur == src) return;
  const CVector d = src->Coo - cur->Coo;
  for (int i = 0; src->Vertices && i < src->nVertices; ++i) src->Vertices[i].Stok = src->Vertices[i].Stok + d;
  src->Coo = cur->Coo;
  src->Modified = 1;
}

int PasteAdded(int) {
  ResetPicking();
  const int s = POZADDED_SINGLE_START;
  if (TOGGLE_POZADDED && s >= 0 && s < TableSize(Scene.nbAdded) && Scene.Added[s]) RebaseSource(Scene.Added[s]);
  TOGGLE_POZADDED = !TOGGLE_POZADDED;
  if (TOGGLE_POZADDED) ShowPanel("Modes");
  ANGLE_IMPOSTORS_PATCH = 0;
  ANGLE_IMPOSTORS_PATCH2 = 0;
  RADIUS_IMPOSTORS_PATCH = 1.0f;
  POZADDED_SINGLE_START = -666;
  FreeSpouzeCache();
  if (TOGGLE_POZADDED) CommandTooltip("PASTE IMPOSTOR/ADDED");
  Button(40305, TOGGLE_POZADDED);
  return COMMON_END;
}

int MultipleSelection(int) {
  if (BIDULE_SELECTED == 1 && !TOGGLE_SELECTION) {
    Button(40179, 0);
    SetEnablingStateToolBar();
    return COMMON_END;
  }
  TOGGLE_SELECTION = !TOGGLE_SELECTION;
  BIDULE_SELECTED = TOGGLE_SELECTION;
  if (TOGGLE_SELECTION) CommandTooltip("MULTIPLE SELECTION");
  SELECTSHAPE = -1;
  ADDSCRIPT("TOGGLE SELECTION");
  if (TOGGLE_SELECTION) {
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Button(40179, 1);
  } else {
    for (int i = 0; i < ActiveSize(); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveAt(i)) o->Modified = 1;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    SELECT_OBJECT = PREVIOUS_CLICK = SELECTION = ENTERMOVING = 0;
    Button(40179, 0);
  }
  SetEnablingStateToolBar();
  return COMMON_END;
}

struct Filter {
  int id;
  int* flag;
  const char* tooltip;
};
const Filter FILTERS[] = {
    {40094, &FILTER_VOID, "STATUS DRAWING EMPTY OBJECT"},
    {40095, &FILTER_FULL, "STATUS DRAWING PLAIN OBJECT"},
    {40233, &FILTER_CULLING, "STATUS DRAWING CULL FACES"},
};

int DrawingFilter(int id) {
  for (const Filter& f : FILTERS) {
    if (f.id != id) continue;
    CommandTooltip(f.tooltip);
    *f.flag = !*f.flag;
    ManagePanelModes();
    Button(id, *f.flag);
  }
  return COMMON_END;
}

}  // namespace

void RegisterModeCommands() {
  AddCommand(40096, FacesSelect);
  AddCommand(40202, VerticesSelect);
  AddCommand(40222, CreateFaces);
  AddCommand(45000, SelectShape);
  AddCommand(45001, SelectPaths);
  AddCommand(40154, LightEdit);
  AddCommand(40164, AddedEdit);
  AddCommand(40204, GreenEdit);
  AddCommand(40304, PasteGreen);
  AddCommand(40305, PasteAdded);
  AddCommand(40179, MultipleSelection);
  for (const Filter& f : FILTERS) AddCommand(f.id, DrawingFilter);
}
