// The toolbar's tools: bend and stretch along an axis, play, the computed
// lighting view, spray painting, the mapper editor, brushing, sculpting and
// the bank picker. Each switches its tool, refuses while another tool holds
// the mouse, readies the current object for it and shows its button pressed
// while it is on.
#include <string.h>  // Required for: memset(), strcmp()

#include "editor/commands/commands.h"
#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar()
#include "editor/state/sprayundo.h"     // Required for: FreeSprayUndo()
#include "editor/core/undo/undo.h"          // Required for: backup_undo()
#include "editor/core/view/bendtaper.h"     // Required for: PrepareBendTaper()
#include "editor/dialogs/commandbridges.h"  // Required for: CalculateC(), SprayC(), SculptValidateC()
#include "editor/menus/menus.h"             // Required for: GetPanelByName(), GetPanelItem()
#include "editor/selection/mapperedit.h"     // Required for: MapperEditOpen()
#include "editor/state/banks.h"             // Required for: toggle_bank_select
#include "editor/state/extra_drawing.h"     // Required for: pos_right_window, AddedDriver, ScenePlayMarker
#include "editor/state/extra_modes.h"
#include "editor/state/extra_startup.h"     // Required for: TOGGLE_SHOWTEXTURES_DRAW
#include "editor/state/modes.h"
#include "editor/tabs/animkeys.h"           // Required for: ANIM_Start(), ANIM_GetKey()
#include "editor/tabs/scriptanim.h"         // Required for: StartScriptAnim(), StopScriptAnim()
#include "editor/tabs/vertexbuffers.h"      // Required for: UpdateVertexBuffers()
#include "editor/text/editinput.h"          // Required for: LEVELEDIT_TIME_DT, TOGGLE_SHOWTEXTURES
#include "editor/toolkit/panel.h"           // Required for: WPanel, WItem
#include "editor/tools/sculpt.h"            // Required for: InitSculpt()
#include "foundation/globals.h"             // Required for: ANIM
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"           // Required for: resetobjecttags()
#include "platform/duzod/bridge.h"          // Required for: SetArrowMouseCursorC()
#include "platform/duzod/startup.h"         // Required for: TimeInit()
#include "render/api.h"                     // Required for: Render
#include "render/textureslot.h"             // Required for: UpdateTextureAfterPaintingOrPaste()
#include "scene/anim.h"                     // Required for: Anim
#include "scene/editorhooks.h"              // Required for: SendMessage()
#include "scene/qel.h"                      // Required for: Scene
#include "scene/savestate.h"                // Required for: TOGGLE_ADDED

namespace {

int Clamp(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* Current() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Clamp(Scene.nbAdded) ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Clamp(Scene.nbWorld) ? Scene.World[i] : nullptr;
}

void Button(int id, int on) { SendMessage(1, 12, id, on ? 3 : 1); }

void ShowPanel(const char* title) {
  if (WPanel* p = GetPanelByName(title)) {
    p->open = true;
    pos_right_window = -p->top;
  }
}

struct AxisTool {
  int ids[3];  // the X, Y and Z buttons
  int* mode;
  const char* tooltips[3];
};
const AxisTool BEND = {{40234, 40236, 40239}, &GEOMETRY_BLENDING, {"BEND /X", "BEND /Y", "BEND /Z"}};
const AxisTool STRETCH = {{40240, 40241, 40242}, &GEOMETRY_TAPING, {"STRECH /X", "STRECH /Y", "STRECH /Z"}};

// Bend or stretch along axis k (1 to 3): the family's mode becomes k, or 0
// when it already was k (either sign), and the current object gets its rest
// copy and axis weights. The frame takes no snapshot for these: the undo
// record and its line come last.
int BendStretch(int id) {
  const AxisTool& t = id == 40234 || id == 40236 || id == 40239 ? BEND : STRETCH;
  const int k = id == t.ids[0] ? 1 : id == t.ids[1] ? 2 : 3;
  int& mode = *t.mode;
  BENDTAP = 0;
  if (BIDULE_SELECTED == 1 && mode == 0) {
    for (int b : t.ids) Button(b, 0);
    SetEnablingStateToolBar();
  } else {
    const int now = mode == k || mode == -k ? 0 : k;
    for (int a = 0; a < 3; ++a) Button(t.ids[a], now && a == k - 1);
    mode = now;
    BIDULE_SELECTED = now;
    SetEnablingStateToolBar();
    if (CObject3D* o = Current()) {
      if (now) CommandTooltip(t.tooltips[k - 1]);
      PrepareBendTaper(o, k, Scene.VertexTagsMode);
    }
  }
  backup_undo(id, 0);
  return COMMON_END;
}

bool TemporaryNodes() {
  for (int i = 0; i < Clamp(Scene.nbWorld); ++i)
    if (Scene.WorldNodesCount[i] > 0) return true;
  return false;
}

void PanelValue(WPanel* p, int id, int value) {
  if (WItem* it = GetPanelItem(p, id)) it->value = value;
}

int Play(int) {
  NORMALEXTRUDE = CVector{0, 0, 0};
  WPanel* anim = GetPanelByName("Render Parameters / Animations");
  if (TemporaryNodes()) {
    InformationMessage("You cannot run animation with Temporary Nodes active.");
  } else if (Scene.FacesMode || MAPPEREDIT_MANIA || Scene.VertexTagsMode || TOGGLE_AMPOULES) {
    // Play does not start over a picking mode, the mapper or the lights.
  } else if (ANIM) {
    memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
    memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
    memset(Scene.AddedAnimated, 1, sizeof Scene.AddedAnimated);
    if (TAG_ANIM_EXECUTESCRIPT) StopScriptAnim();
    ANIM_DT = 0;
    ANIM = 0;
    ScenePlayMarker = 0;
    PanelValue(anim, 15, 0);
    PanelValue(anim, 3, 0);
    PanelValue(anim, 4, 0);
    Anim.key = 0;
    ANIM_GetKey(-1);
  } else {
    ANIM_Start();
    for (int i = 0; i < Clamp(Scene.nbAdded); ++i) {
      const CObject3D* o = Scene.Added[i];
      Scene.AddedVisible[i] = o && !strcmp(o->Name, "TAG") ? 0 : 1;
      Scene.AddedAnimated[i] = 1;
    }
    for (int i = 0; i < Clamp(Scene.nbWorld); ++i) Scene.WorldVisible[i] = 1;
    PanelValue(anim, 15, 1);
    ANIM = 1;
    ANIM_DT = 0;
    LEVELEDIT_TIME_DT = 1.0f;
    for (int& d : AddedDriver) d = -666;
    if (TAG_ANIM_EXECUTESCRIPT) StartScriptAnim();
    TimeInit();
  }
  SetEnablingStateToolBar();
  Button(57175, 0);
  return COMMON_END;
}

// A world object the lighting calculation would take whole: no keys, no bone
// tree and 4097 faces or more.
bool HugeWorldObject() {
  for (int i = 0; i < Clamp(Scene.nbWorld); ++i) {
    const CObject3D* o = Scene.World[i];
    if (o && o->nKeys == 0 && !Scene.WorldTrees[i] && o->nFaces >= 4097) return true;
  }
  return false;
}

int Rendering(int) {
  CommandTooltip("RENDERING");
  if (Scene.SuperRendu) {
    Scene.SuperRendu = 0;
    for (int i = 0; i < Clamp(Scene.nbWorld); ++i)
      if (CObject3D* o = Scene.World[i]) resetobjecttags(o), o->Modified = 1;
    for (int i = 0; i < Clamp(Scene.nbAdded); ++i)
      if (CObject3D* o = Scene.Added[i]) resetobjecttags(o), o->Modified = 1;
  } else if (HugeWorldObject()) {
    InformationMessage("Huge processing, please, convert big meshes into Added.");
  } else {
    // The calculation started from its window switches the view on.
    CalculateC();
  }
  BRUSH_MANIA = 0;
  Button(57275, 0);
  Button(40115, Scene.SuperRendu);
  return COMMON_END;
}

// Every painted slot reaches the GPU and the scene, in painting order.
void FlushPaintedSlots() {
  for (CElement<int>* e = ListUpdateTextures.First; e; e = e->next) UpdateTextureAfterPaintingOrPaste(e->data);
  ListUpdateTextures.Free();
}

// With a painting layout the object is painted as it is; without one the
// spray window prepares it and switches the tool on again itself.
void ReadyForPainting(CObject3D* o) {
  o->Calculate();
  bool tagged = false;
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    o->Faces[i].tag3 = o->Faces[i].tag2;
    tagged = tagged || o->Faces[i].tag2;
  }
  // Nothing selected: the whole object is paintable.
  if (!tagged)
    for (int i = 0; o->Faces && i < o->nFaces; ++i) o->Faces[i].tag2 = o->Faces[i].tag3 = 1;
  if (o->PaintingLayout) {
    o->Modified = 1;
    UpdateVertexBuffers();
  } else {
    SPRAY_MANIA = 0;
    BIDULE_SELECTED = 0;
    SprayC();
    if (SPRAY_MANIA) BIDULE_SELECTED = 1;
    o->SetF012Near();
  }
}

int Spray(int) {
  if (!(BIDULE_SELECTED == 1 && !SPRAY_MANIA)) {
    NT_NUM_BUMPMAP = -1;
    if (SPRAY_MANIA) {
      SPRAY_MANIA = 0;
      BIDULE_SELECTED = 0;
      FlushPaintedSlots();
      FreeSprayUndo();
    } else {
      BIDULE_SELECTED = 1;
      SPRAY_MANIA = 1;
      ShowPanel("Mapper/Painting");
      CommandTooltip("SPRAY FUNCTION");
      SPRAY_POS[0] = (float)Render.width * 0.111f;
      SPRAY_POS[1] = (float)Render.height * 0.2f;
      SPRAY_POSGRADIANTX = (float)Render.width * 0.091f;
      if (CObject3D* o = Current()) ReadyForPainting(o);
      ListUpdateTextures.Free();
    }
  }
  SetEnablingStateToolBar();
  Button(40230, SPRAY_MANIA);
  SetArrowMouseCursorC();
  return COMMON_END;
}

int Mapper(int) {
  if (!(BIDULE_SELECTED == 1 && !MAPPEREDIT_MANIA)) {
    if (MAPPEREDIT_MANIA) {
      BIDULE_SELECTED = 0;
      MAPPEREDIT_MANIA = 0;
    } else {
      CommandTooltip("MAPPER EDIT");
      BIDULE_SELECTED = 1;
      MAPPEREDIT_MANIA = 1;
      if (CObject3D* o = Current()) {
        MapperEditOpen(o);
        UpdateVertexBuffers();
      }
    }
  }
  SetEnablingStateToolBar();
  Button(40232, MAPPEREDIT_MANIA);
  if (MAPPEREDIT_MANIA) TOGGLE_SHOWTEXTURES = TOGGLE_SHOWTEXTURES_DRAW = 0;
  SetArrowMouseCursorC();
  return COMMON_END;
}

int Brushing(int) {
  const int i = Scene.Focus;
  if (!TOGGLE_ADDED && i >= 0 && i < Clamp(Scene.nbWorld) && Scene.World[i] && Scene.WorldTrees[i] &&
      Scene.WorldNodesCount[i] == 0)
    return NothingToDo();
  BRUSH_MANIA = !BRUSH_MANIA;
  if (BRUSH_MANIA) {
    ShowPanel("Mapper/Painting");
    count_undo_brushmania = 1;
    CommandTooltip("BRUSHING");
  }
  SetEnablingStateToolBar();
  if (CObject3D* o = Current())
    for (int f = 0; o->Faces && f < o->nFaces; ++f) o->Faces[f].coef = -1.0f;
  Button(57275, BRUSH_MANIA);
  return COMMON_END;
}

// The sculpted mesh, centred, goes into world slot SCULPT_OBJECT_WO (a new
// one at the end when -1), replacing the object it was taken from.
void KeepSculpt() {
  if (!SCULPT_OBJECT || SCULPT_OBJECT->nFaces <= 0) return;
  int slot = SCULPT_OBJECT_WO;
  int attribute = 0;
  if (slot >= 0 && slot < Clamp(Scene.nbWorld) && Scene.World[slot]) {
    attribute = Scene.World[slot]->Status;
    DeleteObject(Scene.World[slot]);
    Scene.World[slot] = nullptr;
  } else {
    if (Clamp(Scene.nbWorld) >= SCENE_OBJECTS) {
      InformationMessage("Number of -World Objects- is overpassed.");
      return;
    }
    backup_undo(3666777, 0);
    slot = SCULPT_OBJECT_WO = Clamp(Scene.nbWorld);
    Scene.nbWorld = slot + 1;
  }
  CObject3D* copy = SCULPT_OBJECT->Duplicate2();
  copy->Coo = copy->Centered();
  copy->Status = attribute;
  copy->Modified = 1;
  Scene.World[slot] = copy;
}

int Sculpt(int) {
  if (TOGGLE_ADDED) {
    NothingToDo();
  } else if (SCULPT_MANIA) {
    SCULPT_MANIA = 0;
    KeepSculpt();
  } else {
    CommandTooltip("SCULPT");
    SetEnablingStateToolBar();
    if (Scene.Focus < 0)
      InitSculpt(-1);
    else
      ChoiceDialog("", SculptValidateC);  // the dialog decides whether and how
  }
  Button(15563, SCULPT_MANIA);
  return COMMON_END;
}

int BankSelect(int) {
  toggle_bank_select = !toggle_bank_select;
  Button(15566, toggle_bank_select == 1);
  return COMMON_END;
}

}  // namespace

void RegisterToolModeCommands() {
  for (int id : BEND.ids) AddCommand(id, BendStretch);
  for (int id : STRETCH.ids) AddCommand(id, BendStretch);
  AddCommand(57175, Play);
  AddCommand(40115, Rendering);
  AddCommand(40230, Spray);
  AddCommand(40232, Mapper);
  AddCommand(57275, Brushing);
  AddCommand(15563, Sculpt);
  AddCommand(15566, BankSelect);
}
