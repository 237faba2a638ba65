// Keys the drawn frame serves itself: replay, bend curve, clone count, shadow
// method, command-line fade, copy and paste, the object banks, the selection
// modes and the mapping key, the object list, the bank browser, selection
// cycling and the frame delay.
#include "editor/frame/framekeys.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memset()

#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar(), ToolbarBank()
#include "editor/core/view/bendtaper.h"     // Required for: BlendingandTaping()
#include "editor/frame/animprompt.h"        // Required for: Replay()
#include "editor/frame/framedraw.h"         // Required for: BindTab(), BindInterface()
#include "editor/commands/placement.h"         // Required for: ProcessGenerateParameters()
#include "editor/menus/menus.h"             // Required for: GetPanelByName(), GetPanelItem()
#include "editor/selection/handlers.h"      // Required for: SwitchSelectFacesByMapping()
#include "editor/state/banks.h"             // Required for: Bank_Object, toggle_bank_select
#include "editor/state/extra_drawing.h"     // Required for: BANK_OBJ_NUMBER, pos_right_window
#include "editor/state/interface.h"         // Required for: TABCOMMAND, CommandLineTakesKeys(), toggle_list
#include "editor/state/messages.h"          // Required for: POK_NOTHING(), EditorInfos(), TooltipMessage()
#include "editor/state/modes.h"
#include "editor/tabs/banks.h"              // Required for: drawBankAdded()
#include "editor/tabs/clipboard.h"          // Required for: Copy(), PasteAction()
#include "editor/tabs/loadqel.h"            // Required for: str_comment_velmora
#include "editor/text/clipboard.h"          // Required for: GetClipBoard()
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/text/publicvalues.h"       // Required for: PublicPanelKeys()
#include "editor/text/shaderhost.h"         // Required for: edscript
#include "editor/toolkit/panel.h"           // Required for: WPanel
#include "editor/tools/duplicate.h"         // Required for: ActDuplcate()
#include "foundation/globals.h"             // Required for: ANIM
#include "mesh/object/object3d.h"
#include "modelling/scene/meshops.h"          // Required for: CleanObj()
#include "platform/duzod/startup.h"         // Required for: TimeInit()
#include "render/api.h"                     // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/editorhooks.h"              // Required for: SendMessage()
#include "scene/qel.h"                      // Required for: Scene
#include "scene/savestate.h"                // Required for: TOGGLE_ADDED
#include "scene/secondaryscene.h"
#include "scene/selection.h"                // Required for: TOGGLE_SELECTION

namespace {

// Entries of TabKeys.
enum {
  KEY_TAB = 9,
  KEY_SPACE = 32,
  KEY_F7 = 266,
  KEY_F8 = 267,
  KEY_F9 = 268,
  KEY_F11 = 270,
  KEY_LSHIFT = 329,
  KEY_RSHIFT = 330,
  KEY_LCONTROL = 332,
  KEY_LCOMMAND = 338,
};

bool Held(int key) { return TabKeys[key] != 0; }
bool Either(char a, char b) { return Held((unsigned char)a) || Held((unsigned char)b); }
void Release(char a, char b) { TabKeys[(unsigned char)a] = TabKeys[(unsigned char)b] = 0; }

bool Playing() { return ANIM != 0; }
bool BendOrTaper() { return GEOMETRY_BLENDING != 0 || GEOMETRY_TAPING != 0; }

// The current object of the active table, null when the index names none.
CObject3D* Current() {
  const int n = Scene.Focus;
  if (n < 0 || n >= SCENE_OBJECTS) return nullptr;
  if (TOGGLE_ADDED) return n < Scene.nbAdded ? Scene.Added[n] : nullptr;
  return n < Scene.nbWorld ? Scene.World[n] : nullptr;
}

// The bank slot of the highest digit 1 to 4 held, -1 when none is.
int DigitSlot() {
  for (int d = 4; d >= 1; --d)
    if (Held('0' + d)) return d - 1;
  return -1;
}

// Bank keys and the object keys share this condition.
bool BankKeysAllowed() {
  return !edscript && !Playing() && !MAPPEREDIT_MANIA && !Scene.FacesMode && !Scene.FaceCreationMode &&
         !TOGGLE_SELECTSHAPE && !TOGGLE_SELECTPATHS;
}

// The Shift + Command chords act only outside these modes.
bool ChordsAllowed() {
  return !BendOrTaper() && !Scene.SuperRendu && !Playing() && !SCULPT_MANIA && !SPRAY_MANIA && !MAPPEREDIT_MANIA &&
         !Scene.FaceCreationMode && !BRUSH_MANIA && !edscript;
}

// The toolbar rows of the selection modes: 3 pressed, 1 released.
void SelectionButtons() {
  SendMessage(1, 12, 40179, TOGGLE_SELECTION ? 3 : 1);
  SendMessage(1, 12, 40096, Scene.FacesMode ? 3 : 1);
  SendMessage(1, 12, 40222, Scene.FaceCreationMode ? 3 : 1);
  SendMessage(1, 12, 40202, Scene.VertexTagsMode ? 3 : 1);
  SetEnablingStateToolBar();
}

// Copies the scene's effect table into every other scene that draws with it.
void ShareEffects() {
  for (CElement<SecondaryScene*>* e = Scene.SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* s = e->data;
    if (s && s->scene && s->scene != &Scene) MOVQELSHADERS(s->scene, &Scene);
  }
}

int BuiltSum() {
  int sum = 0;
  for (unsigned char b : Scene.effectsBuiltFor) sum += b;
  return sum;
}

// The frame clock restarts unless a method other than 0 now runs and every
// method's effects were already built (no long build stalled the frame).
void AfterMethodChange(int sumBefore) {
  if (Scene.shadowsMethod != 0 && sumBefore == 4) return;
  TimeInit();
}

}  // namespace

void ReplayKey() {
  if (ANIM != 1 || !Held(KEY_LSHIFT) || !Held(KEY_TAB)) return;
  TabKeys[KEY_LSHIFT] = TabKeys[KEY_TAB] = 0;
  Replay();
}

void BendTaperKey() {
  if (!Either('x', 'X') || !BendOrTaper()) return;
  if (WhereIsItTheMouse() != ZONE_VIEW || !Current()) return;
  Release('x', 'X');
  BENDTAP = (BENDTAP + 1) % 3;
  BlendingandTaping(1);
}

void CloneFacesKey() {
  if (!Either('a', 'A') || !Either('w', 'W') || !Either('p', 'P')) return;
  long long faces = 0;
  for (const Clone& c : Scene.Clones) {
    if (c.Source < 0 || c.CloneKind != 2 || c.Source >= Scene.nbAdded) continue;
    if (const CObject3D* o = Scene.Added[c.Source]) faces += o->nFaces;
  }
  snprintf(str_comment_velmora, sizeof str_comment_velmora, "Total clones faces: %lld", faces);
}

void CommandLineFadeKey() {
  if (TabKeys[KEY_F8] != 1 || edscript || TABCOMMAND == -1) return;
  TabKeys[KEY_F8] = 0;
  memset(fondu_commands, 0, sizeof fondu_commands);
  if (TABCOMMAND == 0) INCALPHACOMMAND = 1;
  if (TABCOMMAND == 1) INCALPHACOMMAND = -1;
  TABCOMMAND = -1;
  sc_cligno = 0;
  LASTISABUG = 0;
}

void NextShadowMethod() {
  POK_WAIT();
  const int sum = BuiltSum();
  if (Scene.shadowsMethod < 3) Scene.UpdateVertexBufferInChangeOfShadowsMethod(Scene.shadowsMethod + 1);
  // The other scenes take the table even when the method stayed.
  ShareEffects();
  AfterMethodChange(sum);
}

void PreviousShadowMethod() {
  POK_WAIT();
  const int sum = BuiltSum();
  if (Scene.shadowsMethod > 0) Scene.UpdateVertexBufferInChangeOfShadowsMethod(Scene.shadowsMethod - 1);
  AfterMethodChange(sum);
}

void ShadowMethodKeys() {
  if (edscript || TabKeys[KEY_F7] != 1) return;
  const bool shift = TabKeys[KEY_LSHIFT] == 1;
  if (!shift && Held(KEY_LSHIFT)) return;
  TabKeys[KEY_F7] = 0;
  if (shift)
    PreviousShadowMethod();
  else
    NextShadowMethod();
}

void CopyPasteKeys() {
  if (!Held(KEY_LCOMMAND) || Held(KEY_LSHIFT) || CommandLineTakesKeys() || edscript || Scene.SuperRendu) return;
  if (TabKeys['c'] == 1 || TabKeys['C'] == 1) {
    Release('c', 'C');
    TabKeys[KEY_LCOMMAND] = 0;
    POK_WAIT();
    Copy();
    TooltipMessageAct("COPY");
    return;
  }
  if (TabKeys['v'] == 1 || TabKeys['V'] == 1) {
    Release('v', 'V');
    TabKeys[KEY_LCOMMAND] = 0;
    POK_WAIT();
    Render.Flush();
    BindTab();
    char* text = GetClipBoard();
    PasteAction(text ? text : "");
    free(text);
    if (Scene.Focus < 0) Scene.Focus = selectedwo;
    Render.Flush();
    BindInterface();
    TooltipMessageAct("PASTE");
  }
}

bool CreateFromBank(int n) {
  if (n < 0 || n >= BANK_SLOTS) return false;
  CObject3D* bank = Bank_Object[n];
  if (!bank || Scene.nbWorld < 0 || Scene.nbWorld >= SCENE_OBJECTS) {
    POK_NOTHING();
    return false;
  }
  TabKeys[KEY_RSHIFT] = 0;
  TOGGLE_TEMPNOADDED = 0;
  char tip[32];
  snprintf(tip, sizeof tip, "CREATE FROM BANK %d", n + 1);
  TooltipMessage(tip);

  const CVector p = ProcessGenerateParameters();
  CObject3D* o = bank->Inverse2();
  if (!o) return false;
  o->Status = 2;
  o->Rot = CVector{0, 0, 0};
  o->Coo = p;
  if (PGEdit.style == 1) {
    CObject3D* bevelled = o->ApplyBevel2(0.4f);
    DeleteObject(o);
    CObject3D* welded = bevelled ? _ConvertLinear(bevelled) : nullptr;
    DeleteObject(bevelled);
    o = welded ? welded->OptimizeMeshBoolean() : nullptr;
    DeleteObject(welded);
    if (!o) return false;
    o->Status = 2;
    o->Rot = CVector{0, 0, 0};
    o->Coo = p;
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
  }
  o->Modified = 1;

  const int index = Scene.nbWorld;
  TOGGLE_ADDED = 0;
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = index;
  Scene.CamZoom = 10.0f;
  o->Layer = Scene.CurrentGroup;
  Scene.World[index] = o;
  Scene.nbWorld++;
  CleanObj(index);
  return true;
}

bool StoreIntoBank(int n) {
  if (n < 0 || n >= BANK_SLOTS) return false;
  CObject3D* current = Current();
  if (!current) return false;
  TabKeys[KEY_LSHIFT] = 0;
  char tip[32];
  snprintf(tip, sizeof tip, "GET FOR BANK %d", n + 1);
  TooltipMessage(tip);
  DeleteObject(Bank_Object[n]);
  Bank_Object[n] = nullptr;
  CObject3D* copy;
  if (!TOGGLE_ADDED && current->Status != 0) {
    copy = current->Inverse2();
    if (copy) copy->Status = 0;
  } else {
    copy = current->Duplicate2();
  }
  if (!copy) return false;
  copy->Coo = CVector{0, 0, 0};
  copy->Rot = CVector{0, 0, 0};
  Bank_Object[n] = copy;
  return true;
}

void BankKeys() {
  if (!BankKeysAllowed()) return;
  if (Held(KEY_RSHIFT)) {
    BANK_OBJ_NUMBER = DigitSlot();
    if (BANK_OBJ_NUMBER >= 0) CreateFromBank(BANK_OBJ_NUMBER);
    return;
  }
  if (Held(KEY_LSHIFT)) {
    const int n = DigitSlot();
    if (n >= 0) StoreIntoBank(n);
  }
}

void VertexSelectionMode() {
  NORMALEXTRUDE = CVector{0, 0, 0};
  SELECTSHAPE = -1;
  if (!TOGGLE_SELECTION && !BIDULE_SELECTED) {
    TOGGLE_SELECTPATHS = 0;
    if (Scene.FacesMode) {
      Scene.FacesMode = 0;
      TOGGLE_SELECTSHAPE = 0;
      // The selected faces become tagged vertices.
      if (CObject3D* o = Current()) {
        for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
        for (int f = 0; f < o->nFaces; ++f) {
          const CFace& face = o->Faces[f];
          if (!face.tag2 || !FaceCornersValid(*o, face)) continue;
          o->Vertices[face.v0].tag = o->Vertices[face.v1].tag = o->Vertices[face.v2].tag = 1;
        }
      }
      Scene.VertexTagsMode = 1;
      TooltipMessage("SELECT VERTICES");
    } else if (!Scene.FaceCreationMode) {
      Scene.VertexTagsMode = !Scene.VertexTagsMode;
      if (Scene.VertexTagsMode) TooltipMessage("SELECT VERTICES");
    }
  }
  SELECT_VERTICES_COUNT_UNLOAD = 0;
  SelectionButtons();
}

void FaceSelectionMode() {
  NORMALEXTRUDE = CVector{0, 0, 0};
  SELECTSHAPE = -1;
  if (!TOGGLE_SELECTION && !BIDULE_SELECTED) {
    if (Scene.VertexTagsMode) {
      Scene.VertexTagsMode = 0;
      Scene.FacesMode = 1;
      TOGGLE_SELECTSHAPE = 0;
      TOGGLE_SELECTPATHS = 0;
      // Faces with a tagged corner become selected.
      if (CObject3D* o = Current()) {
        for (int f = 0; f < o->nFaces; ++f) {
          CFace& face = o->Faces[f];
          face.tag2 = 0;
          if (!FaceCornersValid(*o, face)) continue;
          if (o->Vertices[face.v0].tag || o->Vertices[face.v1].tag || o->Vertices[face.v2].tag) face.tag2 = 1;
        }
      }
      if (Scene.FacesMode) TooltipMessage("SELECT FACES");
    } else if (Scene.FacesMode == 1) {
      Scene.FacesMode = 0;
    } else if (!Scene.FaceCreationMode) {
      Scene.FacesMode = 1;
      TooltipMessage("SELECT FACES");
    } else if (Scene.FacesMode != 0) {
      TooltipMessage("SELECT FACES");
    }
  }
  SelectionButtons();
}

void ClearAllTags() {
  PROCESS_QUICK_EDIT = 0;
  if (!Scene.FacesMode && !Scene.VertexTagsMode) return;
  auto clear = [](CObject3D* o) {
    if (!o) return;
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2 = 0;
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  };
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i) clear(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i) clear(Scene.Added[i]);
}

void SelectionModeKeys() {
  if (ChordsAllowed() && Held(KEY_LSHIFT) && Held(KEY_LCOMMAND)) {
    if (Either('d', 'D')) {
      Release('d', 'D');
      ActDuplcate();
    }
    if (Either('v', 'V')) {
      Release('v', 'V');
      VertexSelectionMode();
    }
    if (Either('f', 'F')) {
      Release('f', 'F');
      FaceSelectionMode();
    }
    if (Either('r', 'R')) {
      Release('r', 'R');
      ClearAllTags();
    }
  }
  if (Either('m', 'M') && !BendOrTaper() && !Scene.FaceCreationMode && !Scene.SuperRendu && !Scene.VertexTagsMode &&
      !MAPPEREDIT_MANIA && !SPRAY_MANIA && !TOGGLE_SELECTION && !Playing() && !SCULPT_MANIA && !BRUSH_MANIA &&
      !edscript && !CommandLineTakesKeys()) {
    Release('m', 'M');
    SwitchSelectFacesByMapping();
  }
}

void PublicShaderVariablesKeys() {
  const bool shift = Held(KEY_LSHIFT);
  if (!PublicPanelKeys()) return;
  TabKeys[KEY_LCONTROL] = 0;
  if (shift) TabKeys[KEY_LSHIFT] = 0;
}

void ListAndBankKeys() {
  if (Playing()) return;
  if (Either('i', 'I') && !edscript && !SCULPT_MANIA && !CommandLineTakesKeys()) {
    Release('i', 'I');
    if (!toggle_list) {
      toggle_list = 1;
      scroll_toggle_list = 10;
    } else {
      scroll_toggle_list = -10;
    }
  }
  if (Held(KEY_F9) && !edscript) {
    TabKeys[KEY_F9] = 0;
    toggle_bank_select = !toggle_bank_select;
    ToolbarBank();
  }
  if (Held('@') && !edscript && !Scene.SuperRendu && !BRUSH_MANIA) {
    TabKeys['@'] = 0;
    Scene.SetParams(Scene.ImpostorsOn ? 34 : 35);
  }
}

void BankOverlay() {
  if (!toggle_bank_select || Playing()) return;
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  if (drawBankAdded()) return;
  if (ReplicateAdded) {
    if (WPanel* modes = GetPanelByName("Modes")) {
      modes->open = true;
      pos_right_window = -modes->top;
    }
  }
  toggle_bank_select = 0;
  ToolbarBank();
}

void SelectionCycling() {
  if (!Held(KEY_TAB)) return;
  if (MAPPEREDIT_MANIA || Scene.FaceCreationMode || TOGGLE_SELECTION || edscript || CommandLineTakesKeys() ||
      BRUSH_MANIA || BendOrTaper() || Playing())
    return;
  TabKeys[KEY_TAB] = 0;
  if (Held(KEY_LCONTROL)) {
    const int n = Scene.Focus;
    Scene.Focus = Scene.FocusOld;
    Scene.FocusOld = n;
    return;
  }
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (count <= 0) return;
  Scene.FocusOld = Scene.Focus;
  int n = Scene.Focus + (Held(KEY_LSHIFT) ? -1 : 1);
  if (n >= count) n = 0;
  if (n < 0) n = count - 1;
  Scene.Focus = n;
}

void FrameDelayKey() {
  if (!Held(KEY_LSHIFT) || !Held(KEY_F11)) return;
  TabKeys[KEY_F11] = 0;
  if (WItem* ms = GetPanelItem(GetPanelByName("Options Viewer"), 18)) ms->value = ms->value == 10 ? 0 : 10;
}
