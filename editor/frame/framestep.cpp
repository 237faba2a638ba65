// The frame step in its fixed order. Every queue is a plain global that menus,
// panels, scripts and dialogs fill and this step empties, so no editor work runs
// inside an interface callback or in the middle of drawing.
#include "editor/frame/framestep.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: realloc()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy(), memset()

#include "editor/core/interface/toolbar.h"     // Required for: SetEnablingStateToolBar()
#include "editor/core/interface/uitextures.h"  // Required for: ReloadTextureColorRightMenus()
#include "editor/core/undo/undo.h"             // Required for: backup_undo()
#include "editor/core/undo/undoframe.h"        // Required for: UndoFrameEnded()
#include "editor/dialogs/bridges.h"            // Required for: the dialogs of the space bar, TEXModifierC()
#include "editor/frame/captures.h"             // Required for: StartMovieCapture()
#include "editor/frame/commandline.h"          // Required for: ManageCommandLine()
#include "editor/frame/contextmenu.h"          // Required for: process_context_menu_id()
#include "editor/frame/deferred.h"             // Required for: RunDeferredAction()
#include "editor/frame/framedraw.h"            // Required for: Rendu()
#include "editor/frame/keyboard.h"             // Required for: InteractKeyboard()
#include "editor/frame/modules.h"              // Required for: ModuleExec()
#include "editor/frame/mouse.h"                // Required for: onInteractions()
#include "editor/frame/objectlist.h"           // Required for: ToggleAmpoules()
#include "editor/frame/startup.h"              // Required for: SetPanelItem()
#include "editor/frame/strip.h"                // Required for: InteractTexturesWindow(), MargeTexturePanel()
#include "editor/menus/menus.h"                // Required for: GetPanelByName(), GetPanelItem()
#include "editor/state/capture.h"              // Required for: SAVE_ANIM_DIRECTX_RENDERING
#include "editor/state/extra_drawing.h"  // Required for: FRONT, BACK, AddedDriver, ScenePlayMarker
#include "editor/state/extra_startup.h"
#include "editor/state/folders.h"    // Required for: RepertoireCAPTURES
#include "editor/state/interface.h"  // Required for: the layout, TABCOMMAND, CORRESPONDACE_TEXTURE, PGActif
#include "editor/state/messages.h"   // Required for: str_Attention, DEFER, WAIT_TOOLTIP, WhereIsItTheMouse()
#include "editor/state/modes.h"      // Required for: the modes
#include "editor/state/queues.h"     // Required for: do_ID, do_EXEC, COMMAND_CREATE_FUNCTION
#include "editor/state/view.h"       // Required for: TA_last, aBouton
#include "editor/tabs/animkeys.h"    // Required for: ANIM_Start(), ANIM_GetKey(), ANIM_PLAY_FIRST
#include "editor/tabs/scriptanim.h"  // Required for: StartScriptAnim(), StopScriptAnim()
#include "editor/tabs/scriptedit.h"  // Required for: Text_script_anim, AnimScript(), CompileEditedScript()
#include "editor/text/edit.h"        // Required for: TextEditor
#include "editor/text/editinput.h"   // Required for: TabKeys, Bouton, xMouse, yMouse, WHEEL, LEVELEDIT_TIME_DT
#include "editor/text/shaderhost.h"  // Required for: edscript, edshaders, ALPHA_COUNTER_SHDEDITOR
#include "editor/toolkit/panel.h"    // Required for: WItem
#include "foundation/globals.h"      // Required for: ANIM, command_act, contextmenuvalue, SCENEMODULE, nModulesApp
#include "platform/duzod/bridge.h"   // Required for: DialogInfos(), KillToolTipC()
#include "platform/duzod/input.h"    // Required for: ReadEvents(), KeyUp, KeyCodeUp
#include "platform/duzod/startup.h"  // Required for: WX, WY, MainFrame, TimeInit(), SIZE_MAINWINDOW_X
#include "render/api.h"              // Required for: Render
#include "render/texturestrip.h"     // Required for: NBRE_TEXTURES_TRENDER
#include "scene/anim.h"              // Required for: Anim
#include "scene/editorhooks.h"       // Required for: SendMessage()
#include "scene/properties.h"        // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: SaveLEVELEDITConfig(), TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION
#include "scriptapi/modelling/meshhost.h"  // Required for: ArtistMesh(), shape_artistmesh

int nbwo = 0, nbwoadd = 0;
int RELOAD_EDITSCRIPT_STOPANIM = 0;
int ACT_SPACE = 0;

namespace {

enum {
  KEY_F1 = 260, KEY_F2 = 261, KEY_F3 = 262, KEY_F5 = 264, KEY_F6 = 265, KEY_F11 = 270,
  KEY_SPACE = 32,
  RUN_COMMAND = 1000000,   // command_act above: a command sent by a side-panel script
  TOOLBAR_REFRESH = -1975,
  STROKE_STEP = 2500,      // squared pixels between two points of a stroke
  STROKE_POINTS = 4,       // fewest points that build a mesh
};

const char kAnimationPanel[] = "Render Parameters / Animations";
const char kTempNodes[] = "You cannot run animation with Temporary Nodes Active.";
const char kScriptErrors[] = "Error(s) in script.";

void Command(int id) { SendMessage(0, 666, id, 0); }

bool ModuleRuns() { return SCENEMODULE != nullptr; }

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld; }
int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded; }

bool TemporaryNodes() {
  for (int i = 0; i < WorldCount() && i < TEMP_NODE_OBJECTS; i++)
    if (TempNodesCount[i] > 0) return true;
  return false;
}

// The scene's first script buffer takes the text, sized to it.
void SetSceneScript(const char* text) {
  const size_t n = strlen(text);
  char* copy = (char*)realloc(Scene.ScriptTexts[0], n + 1);
  if (!copy) return;
  memcpy(copy, text, n + 1);
  Scene.ScriptTexts[0] = copy;
}

// Steps 3 to 6 of the start: the objects shown, the play state, the script's OPEN.
void StartPlaying() {
  for (int i = 0; i < AddedCount(); i++) {
    CObject3D* o = Scene.Added[i];
    Scene.AddedVisible[i] = o && !strcmp(o->Name, "TAG") ? 0 : 1;
    Scene.AddedAnimated[i] = 1;
  }
  for (int i = 0; i < WorldCount(); i++) Scene.WorldVisible[i] = 1;
  SetPanelItem(kAnimationPanel, 15, 1);
  ANIM = 1;
  ANIM_DT = 0;
  LEVELEDIT_TIME_DT = 1.0f;
  for (int& d : AddedDriver) d = -666;
  if (TAG_ANIM_EXECUTESCRIPT) StartScriptAnim();
  TimeInit();
}

void ServeRightPanelKey() {
  if (!TabKeys[KEY_F2]) return;
  TabKeys[KEY_F2] = 0;
  if (ANIM) {
    FORCE_DRAW_RIGHT_WINDOW = !FORCE_DRAW_RIGHT_WINDOW;
    if (!FORCE_DRAW_RIGHT_WINDOW) SIZE_RIGHT_WINDOW = 0;
  } else {
    TOGGLE_SHOWRIGHTWINDOW = !TOGGLE_SHOWRIGHTWINDOW;
  }
  TOGGLE_SHOWTEXTURES_DRAW = 1;
  RebuildStripList();
}

void ServeStripKey() {
  if (!TabKeys[KEY_F1]) return;
  TabKeys[KEY_F1] = 0;
  if (MAPPEREDIT_MANIA) return;
  TOGGLE_SHOWTEXTURES = !TOGGLE_SHOWTEXTURES;
  TOGGLE_SHOWTEXTURES_DRAW = 1;
  if (TOGGLE_SHOWTEXTURES) RebuildStripList();
}

void ServeScriptEditorKey() {
  if (!TabKeys[KEY_F6]) return;
  TabKeys[KEY_F6] = 0;
  KeyDown = 0;
  if (ModuleRuns()) return;
  TABCOMMAND = 0;
  if (edshaders) {
    edshaders = 0;
    ALPHA_COUNTER_TEXTEDITOR = NUM_ALPHA_COUNTER_TEXTEDITOR;
    ALPHA_COUNTER_SHDEDITOR = -NUM_ALPHA_COUNTER_TEXTEDITOR;
    if (edscript)
      EditScriptAnimation();
    else
      EditScriptAnimationClose2();
    return;
  }
  edscript = !edscript;
  if (edscript) {
    ALPHA_COUNTER_TEXTEDITOR = NUM_ALPHA_COUNTER_TEXTEDITOR;
    EditScriptAnimation();
  } else {
    ALPHA_COUNTER_TEXTEDITOR = -NUM_ALPHA_COUNTER_TEXTEDITOR;
    EditScriptAnimationClose2();
  }
}

bool ValidCurrent() {
  const int n = Scene.Focus;
  return TOGGLE_ADDED ? n >= 0 && n < AddedCount() : n >= 0 && n < WorldCount();
}

void ServeSpaceRelease() {
  if (!KeyUp) return;
  const bool selecting = Scene.FacesMode || Scene.VertexTagsMode || Scene.FaceCreationMode;
  if (WhereIsItTheMouse() == ZONE_VIEW && !edscript && !ANIM && !ModuleRuns() && !ACT_SPACE && !TOGGLE_SELECTION &&
      !SCULPT_MANIA && !ACTIVATE_TRANSFORM && KeyCodeUp == KEY_SPACE && TA_last) {
    if (TOGGLE_AMPOULES && SelectedLight >= 0) {
      LightParamC(SelectedLight);
      TA_last = 0;
    }
    const int n = Scene.Focus;
    const bool valid = ValidCurrent();
    if (TA_last && !TOGGLE_ADDED && valid && Scene.WorldTrees[n] && !Scene.FacesMode && !Scene.VertexTagsMode &&
        !TABCOMMAND) {
      FactorParamC();
    } else if (TA_last && valid && !selecting && GEOMETRY_BLENDING == 0 && GEOMETRY_TAPING == 0 && !SPRAY_MANIA &&
               !MAPPEREDIT_MANIA && !TOGGLE_SELECTION && !TABCOMMAND && !TOGGLE_SELECTPATHS &&
               !TOGGLE_SELECTSHAPE && !BRUSH_MANIA && !ModuleRuns()) {
      AttributesC(TOGGLE_ADDED, n);
    }
  }
  TA_last = 1;
  KeyUp = 0;
  KeyCodeUp = -666;
  if (ACTIVATE_TRANSFORM < 0) ACTIVATE_TRANSFORM = 0;
}

void ServeMovieRequest() {
  if (SAVE_ANIM_DIRECTX_RENDERING != -1) return;
  if (ANIM) {
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    return;
  }
  const CaptureTiming t = MovieCaptureTiming(Anim.speed, Anim.nbFrames);
  SAVE_ANIM_DIRECTX_RENDERING_INCDT = t.timeStep;
  SAVE_ANIM_DIRECTX_RENDERING_LEVELEDIT_TIME_DT = t.frameTime;
  // The file first: a capture whose file cannot be made does not start play.
  if (!StartMovieCapture(t.frames)) return;
  StartPlaying();
  SAVE_ANIM_DIRECTX_RENDERING = 1;
  ANIM_PLAY_FIRST = 0;
}

void ServeShadowKey() {
  if (!TabKeys[KEY_F5]) return;
  TabKeys[KEY_F5] = 0;
  STENCILSHADOW_MANIA = (STENCILSHADOW_MANIA + 1) % 3;
  // Every object casts shadows again (bit 8 of its second status word says it does not).
  for (int i = 0; i < Scene.nbWorld; i++)
    if (Scene.World[i]) Scene.World[i]->Status2 &= ~8;
  for (int i = 0; i < Scene.nbAdded; i++)
    if (Scene.Added[i]) Scene.Added[i]->Status2 &= ~8;
}

}  // namespace

void RebuildStripList() {
  int n = 0;
  for (int s = 0; s < SCENE_SLOTS && n < STRIP_ENTRIES; s++)
    if (Scene.Textures[s].Present) CORRESPONDACE_TEXTURE[n++] = s;
  NBRE_TEXTURES_TRENDER = n;
  MargeTexturePanel(n);
}

CaptureTiming MovieCaptureTiming(int speed, int keys) {
  CaptureTiming t;
  float m = 0.001f * (float)speed;
  if (m < 0.1f) m = 0.1f;
  // A hair above the quotient, so that exact steps (2 at 250, 1 at 500) are not
  // lost to rounding; at least one frame a key.
  t.framesPerKey = (int)(0.5f / m + 1e-4f);
  if (t.framesPerKey < 1) t.framesPerKey = 1;
  t.timeStep = 1.0f / (float)t.framesPerKey;
  // A speed of 0 would stop the clock: it times like the slowest speed, 1.
  const float s = speed < 1 ? 1.0f : (float)speed;
  t.frameTime = t.timeStep * 100.0f / (s * 0.1f);
  t.frames = t.framesPerKey * keys - 1;
  return t;
}

void StartPlay() {
  if (edscript) {
    const char* text = TextEditor.getText();
    Text_script_anim.Set(text);  // the whole text, however long
    SetSceneScript(Text_script_anim);
    if (!AnimScript(1)) {
      DialogInfos(kScriptErrors);
      return;
    }
    RELOAD_EDITSCRIPT_STOPANIM = edshaders ? 2 : 1;
    edshaders = 0;
    edscript = 0;
  } else if (!CompileEditedScript()) {
    DialogInfos(kScriptErrors);
    return;
  }
  ANIM_Start();
  StartPlaying();
}

void StopPlay(bool full) {
  if (full) {
    memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
    memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
    memset(Scene.AddedAnimated, 1, sizeof Scene.AddedAnimated);
  }
  if (TAG_ANIM_EXECUTESCRIPT) StopScriptAnim();
  ANIM_DT = 0;
  ANIM = 0;
  ScenePlayMarker = 0;
  SetPanelItem(kAnimationPanel, 15, 0);
  SetPanelItem(kAnimationPanel, 3, 0);
  SetPanelItem(kAnimationPanel, 4, 0);
  Anim.key = 0;
  Anim.prev = 0;
  ANIM_GetKey(-1);
  if (!full) return;
  if (RELOAD_EDITSCRIPT_STOPANIM == 2) {
    RELOAD_EDITSCRIPT_STOPANIM = 0;
    if (!edscript) ALPHA_COUNTER_SHDEDITOR = NUM_ALPHA_COUNTER_TEXTEDITOR;
    edshaders = 1;
    edscript = 1;
  } else if (RELOAD_EDITSCRIPT_STOPANIM == 1) {
    RELOAD_EDITSCRIPT_STOPANIM = 0;
    if (!edscript) ALPHA_COUNTER_TEXTEDITOR = NUM_ALPHA_COUNTER_TEXTEDITOR;
    edscript = 1;
  }
}

void ServePlayKey() {
  if (!TabKeys[KEY_F3]) return;
  if (Scene.FacesMode || Scene.VertexTagsMode || MAPPEREDIT_MANIA || ModuleRuns()) return;
  TabKeys[KEY_F3] = 0;
  ToggleAmpoules();
  if (TemporaryNodes()) {
    DialogInfos(kTempNodes);
    return;
  }
  if (ANIM)
    StopPlay(true);
  else
    StartPlay();
}

bool FreehandStroke() {
  if (TOGGLE_ARTIST_MESH == 1 && Bouton[0]) TOGGLE_ARTIST_MESH = 2;
  if (TOGGLE_ARTIST_MESH != 2) return false;
  const ArtistPoint* last = shape_artistmesh.Last ? &shape_artistmesh.Last->data : nullptr;
  const int dx = last ? xMouse - last->x : 0, dy = last ? yMouse - last->y : 0;
  if (!last || (long long)dx * dx + (long long)dy * dy > STROKE_STEP) shape_artistmesh.Add(ArtistPoint{xMouse, yMouse});
  if (Bouton[0]) return true;
  TOGGLE_ARTIST_MESH = 0;
  if (shape_artistmesh.Count() >= STROKE_POINTS && !(TOGGLE_ADDED && !TOGGLE_TEMPNOADDED)) {
    TOGGLE_TEMPNOADDED = 0;
    backup_undo(6666666, 0);
    ArtistMesh((float)PGActif.dx, 0);
  }
  shape_artistmesh.Free();
  return true;
}

int GAMES_PROGRAMME_PRINCIPAL_PLAY() {
  ReloadTextureColorRightMenus();
  Render.displayScale = VELMORA_FULL_ON_RETINA ? retina : 1.0f;
  if (UpdateStuffs) {
    UpdateStuffs = 0;
    for (int i = 0; i < AddedCount(); i++) FSM_Execute(&Scene, i);
  }
  if (SIZE_MAINWINDOW_X != WX || SIZE_MAINWINDOW_Y != WY) SaveLEVELEDITConfig();
  if (WAIT_TOOLTIP > 0) {
    WAIT_TOOLTIP -= LEVELEDIT_TIME_DT;
    if (WAIT_TOOLTIP < 0) KillToolTipC();
  }
  if (DEFER) {
    DEFER = 0;
    DialogInfos(str_Attention);
  }
  process_context_menu_id();

  if (command_act != 41 && command_act != 42 && command_act != 46) SetEnablingStateToolBar();
  if (command_act == TOOLBAR_REFRESH) {
    command_act = -1;
    SetEnablingStateToolBar();
  }
  if (do_ID >= 0) {
    Command(do_ID);
    do_ID = -1;
  }
  if (do_EXEC >= 0) {
    // The list may have been read again since the bar was built.
    if (do_EXEC < nModulesApp) ModuleExec(do_EXEC);
    do_EXEC = -1;
  }

  InteractKeyboard();
  InteractTexturesWindow();
  ServeRightPanelKey();
  ServeStripKey();
  H_SIZE_RRENDER_X = (int)((float)WX - (float)TOGGLE_SHOWRIGHTWINDOW * SIZE_RIGHT_WINDOW);
  H_SIZE_TRENDER_Y = WY - SIZE_TRENDER_Y * TOGGLE_SHOWTEXTURES;
  RENDERX = H_SIZE_RRENDER_X;
  RENDERY = H_SIZE_TRENDER_Y;
  ServePlayKey();
  ServeScriptEditorKey();
  ServeSpaceRelease();
  if (!TabKeys[KEY_SPACE]) ACT_SPACE = 0;

  ReadEvents(ANIM || contextmenuvalue < 0 ? 0 : 1);
  if (CommandLineTakesKeys()) ManageCommandLine();
  WHEEL_VALUE = (int)WHEEL;
  if (RELOAD_TEXTUREWINDOW == 1) {
    RELOAD_TEXTUREWINDOW = 0;
    TEXModifierC(0);
  }
  if (load_another_qel == 666) {
    load_another_qel = 0;
    StopPlay(false);
  }
  if (temp_str_tooltip_message_drawed > 0) temp_str_tooltip_message_drawed -= LEVELEDIT_TIME_DT;

  // A side-panel script's command runs once, like the other queues.
  if (command_act >= RUN_COMMAND) {
    const int id = command_act - RUN_COMMAND;
    command_act = -1;
    Command(id);
  }
  if (COMMAND_CREATE_FUNCTION >= 0) {
    Command(COMMAND_CREATE_FUNCTION);
    COMMAND_CREATE_FUNCTION = -1;
  }
  if ((unsigned)command_act < (unsigned)RUN_COMMAND) {
    RunDeferredAction(command_act);
    command_act = -1;
  }

  if ((Scene.nbWorld != nbwo || Scene.nbAdded != nbwoadd) && (Scene.nbWorld > 0 || Scene.nbAdded > 0)) {
    nbwo = Scene.nbWorld;
    nbwoadd = Scene.nbAdded;
  }
  if (WhereIsItTheMouse() == ZONE_VIEW && !FreehandStroke()) {
    if (WhereIsItTheMouse() == ZONE_VIEW) onInteractions();
    aBouton[0] = Bouton[0];
    aBouton[1] = Bouton[1];
  }
  ServeMovieRequest();
  if (MainFrame) Rendu();
  if (delay_www) {
    SetPanelItem("Options Viewer", 18, delay_www);
    delay_www = 0;
  }
  if (TabKeys[KEY_F11]) {
    TabKeys[KEY_F11] = 0;
    char path[VELMORA_PATH_SIZE + 16];
    snprintf(path, sizeof path, "%s/screenshot", RepertoireCAPTURES);
    Render.SaveScreenTGA(path);
  }
  ServeShadowKey();
  // A command that changed nothing by its end is judged once this frame has
  // served what it asked for.
  UndoFrameEnded();
  return 0;
}
