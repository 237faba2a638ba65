// One drawn editor frame, in its fixed order: the upkeep, the 3D view with its
// layers (scene, overlays, gizmos, glow, play, text editors, tool windows,
// panels, strip), then the command line, lists, tab bar, requests and the
// presentation, the captures, the pacing and the next time step. A running
// scene module draws only itself, the panels and the strip.
#include "editor/frame/framedraw.h"

#include <math.h>    // Required for: isnan()
#include <stdlib.h>  // Required for: free()

#include "editor/frame/animprompt.h"       // Required for: DrawAnimationPrompt()
#include "editor/frame/bankoverlays.h"     // Required for: ViewReplicatesAdded(), ViewBankObjects()
#include "editor/frame/captures.h"         // Required for: ServeSnapshotRequests(), CapturePresentedFrame()
#include "editor/frame/commandline.h"      // Required for: DrawCommandLine()
#include "editor/frame/framekeys.h"
#include "editor/frame/gizmo.h"            // Required for: DrawDecalage(), DrawRotation(), ProcessQuickEdit()
#include "editor/frame/grouptabs.h"        // Required for: Onglets()
#include "editor/frame/objectlist.h"       // Required for: WorldAddedListSelect()
#include "editor/frame/overlays.h"
#include "editor/frame/strip.h"            // Required for: RenderTextureMenu()
#include "editor/frame/texteditors.h"      // Required for: DrawTextEditors()
#include "editor/frame/upkeep.h"           // Required for: FrameUpkeep(), ToolWindowPlaces()
#include "editor/menus/menus.h"            // Required for: RenderRightMenus(), ActForTexturesWindow()
#include "editor/selection/handlers.h"     // Required for: SelectFacesByMappingCoord()
#include "editor/selection/toolwindows.h"  // Required for: the tool windows and their stack
#include "editor/state/banks.h"            // Required for: VIEW_BANK_OBJECTS, VIEW_REPLICATE_ADDED
#include "editor/state/capture.h"          // Required for: SAVE_ANIM_DIRECTX_RENDERING
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_input.h"      // Required for: SELECTION_MAPPEREDIT
#include "editor/state/extra_menus.h"      // Required for: processing_world_illumination
#include "editor/state/extra_tabs.h"       // Required for: TOGGLE_GRID
#include "editor/state/extra_viewport.h"   // Required for: Window_tag, FRONT_WINDOW
#include "editor/state/interface.h"        // Required for: SIZE_RIGHT_WINDOW, TABCOMMAND, toggle_list
#include "editor/state/messages.h"         // Required for: WhereIsItTheMouse()
#include "editor/state/modes.h"
#include "editor/state/queues.h"           // Required for: load_position, load_another_qel
#include "editor/state/view.h"             // Required for: SelX, SelY, drawVRICON
#include "editor/tabs/animkeys.h"          // Required for: ANIM_Play()
#include "editor/tabs/filesbar.h"          // Required for: BackupFilesBarContext(), FilesBarDraw()
#include "editor/tabs/grid.h"              // Required for: DrawGrid()
#include "editor/tabs/loadqel.h"           // Required for: TEXTURESHIFT, SECONDARY7_W
#include "editor/tabs/modules.h"           // Required for: PlayQELModule(), StopQELModule(), DrawModuleBanner()
#include "editor/tabs/vertexbuffers.h"     // Required for: lodie
#include "editor/text/edit.h"              // Required for: TextEditor
#include "editor/text/editinput.h"         // Required for: TabKeys, Bouton, RENDERX, LEVELEDIT_TIME_DT
#include "editor/text/publicvalues.h"      // Required for: DrawPublicVariables()
#include "editor/text/shaderhost.h"        // Required for: edscript
#include "editor/toolkit/fonte.h"          // Required for: Rfont
#include "editor/toolkit/panel.h"          // Required for: WItem
#include "editor/tools/shaping.h"          // Required for: DrawShapingShape()
#include "editor/tools/tools.h"            // Required for: Brushmania(), DoSculpt()
#include "editor/viewport/viewport.h"      // Required for: UpdateFrame(), DrawBack()
#include "foundation/globals.h"            // Required for: ANIM, MVIEW, Camera, SCENEMODULE
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"        // Required for: TimeGet()
#include "platform/kit/screen.h"           // Required for: SleepMilliseconds()
#include "render/api.h"                    // Required for: Render
#include "render/texturestrip.h"           // Required for: InitTRenderTextures()
#include "scene/qel.h"                     // Required for: Scene
#include "scene/savestate.h"               // Required for: TOGGLE_ADDED
#include "scene/selection.h"               // Required for: TOGGLE_SELECTION
#include "script/program.h"                // Required for: Fonction
#include "scriptapi/script_textures.h"     // Required for: UPDATEMEGAZOB()
#include "scriptapi/world/scenedata.h"     // Required for: TIME_MACHINE

int RendringInProgress = 0;

namespace {

// Render states (SetParams kinds).
enum { DEPTH = 1, CULL = 4, BLEND = 6, ASPECT = 8, TARGET = 9, ALPHA_TEST = 21 };
enum { SCREEN = 13, GLOW_SURFACE = 50039, GLOW_BLUR = 50040, MAPPER_SURFACE = 50044 };
enum { KEY_F7 = 266, KEY_LSHIFT = 329, KEY_RSHIFT = 330, KEY_ROPTION = 336 };

// How the view section ended.
enum ViewEnd { VIEW_DONE, VIEW_MODULE, VIEW_SCRIPT_ENDED };

// Mouse buttons the mapper window takes back when it is drawn.
bool mapperHolds = false;
int mapperButtons[2] = {0, 0};

int RenderWidth() { return Render.width; }
int RenderHeight() { return Render.height; }
bool Playing() { return ANIM != 0; }
bool Capturing() { return SAVE_ANIM_DIRECTX_RENDERING >= 1; }

int Trunc(float v) {
  if (!(v > -2147483648.0f)) return v != v ? 0 : -2147483647 - 1;
  if (v >= 2147483647.0f) return 2147483647;
  return (int)v;
}

// Viewport, projection and view matrix of the 3D view.
void View() {
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
}
void ViewPort() {
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
}
void FullViewport() { Render.SetViewport(0, 0, RenderWidth(), RenderHeight()); }

void RebuildStrip() { NBRE_TEXTURES_TRENDER = InitTRenderTextures(); }

void MarkAllChanged() {
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
}

CObject3D* AddedAt(int n) { return n >= 0 && n < Scene.nbAdded && n < SCENE_OBJECTS ? Scene.Added[n] : nullptr; }

void TextureShift(int shift) {
  Render.SetTextureTranslate(shift);
  Scene.decalTextureBase = shift;
}

// The mapper window keeps the clicks made inside its square.
void HoldMapperClicks() {
  mapperHolds = false;
  if (Window_tag[0] != 0) return;
  const int side = Trunc(RenderHeight() * 0.96000004f);
  const float x0 = mappereditmania[0], y0 = mappereditmania[1];
  if (xMouse > x0 && xMouse < x0 + side && yMouse > y0 && yMouse < y0 + side) {
    mapperButtons[0] = Bouton[0];
    mapperButtons[1] = Bouton[1];
    Bouton[0] = Bouton[1] = 0;
    mapperHolds = true;
  }
}

void RightColumn() {
  if (!Playing() && FORCE_DRAW_RIGHT_WINDOW) {
    FORCE_DRAW_RIGHT_WINDOW = 0;
    SIZE_RIGHT_WINDOW = saveSIZE_RIGHT_WINDOW;
    RebuildStrip();
  }
  if (FORCE_DRAW_RIGHT_WINDOW != PREV_FORCE_DRAW_RIGHT_WINDOW) {
    PREV_FORCE_DRAW_RIGHT_WINDOW = FORCE_DRAW_RIGHT_WINDOW;
    pos_right_window = 20.0f;
    RebuildStrip();
  }
}

void ChooseTarget() {
  if (MAPPEREDIT_MANIA) {
    Render.primaryMargin = SIZE_RIGHT_WINDOW;
    PRIMARY_RENDER = MAPPER_SURFACE;
    RENDERX = SECONDARY7_W;
    Render.SetParams(TARGET, MAPPER_SURFACE);
    Render.ClearVideoAndZBuffer();
    ViewPort();
    Render.SetParams(DEPTH, 0);
    DrawBack();
    Render.SetParams(DEPTH, 1);
    return;
  }
  PRIMARY_RENDER = SCREEN;
  if (Playing() && !FORCE_DRAW_RIGHT_WINDOW) {
    // The panel column slides shut while playing.
    SIZE_RIGHT_WINDOW -= 31 * LEVELEDIT_TIME_DT;
    if (SIZE_RIGHT_WINDOW < 0) {
      SIZE_RIGHT_WINDOW = 0;
      RebuildStrip();
    }
    RENDERX = RenderWidth();
  }
  if (!Playing()) {
    Render.primaryMargin = SIZE_RIGHT_WINDOW;
    if (SIZE_RIGHT_WINDOW < 1) {
      SIZE_RIGHT_WINDOW = saveSIZE_RIGHT_WINDOW;
      FORCE_DRAW_RIGHT_WINDOW = 0;
      RebuildStrip();
    }
  }
  ViewPort();
}

void ChildMeshPreview() {
  const bool preview = TabKeys[KEY_ROPTION] && !MAPPEREDIT_MANIA && !Scene.FacesMode && !Scene.VertexTagsMode &&
                       !Scene.FaceCreationMode && !TOGGLE_SELECTION && !edscript && !TABCOMMAND && !BRUSH_MANIA &&
                       !Scene.SuperRendu && TOGGLE_ADDED;
  if (preview) {
    if (CObject3D* o = AddedAt(Scene.Focus)) {
      o->Modified = 1;
      lodie = Scene.Focus;
    } else {
      lodie = -1;
    }
    return;
  }
  if (lodie >= 0) {
    if (CObject3D* o = AddedAt(lodie)) o->Modified = 1;
    lodie = -1;
  }
}

void MapperComposite(int keptX, int keptY) {
  RENDERX = keptX;
  RENDERY = keptY;
  Render.SetParams(TARGET, SCREEN);
  PRIMARY_RENDER = SCREEN;
  View();
  Render.SetTexture(-7);
  Render.SetParams(BLEND, 0);
  Render.SetParams(DEPTH, 0);
  const float w = RENDERX + Render.primaryMargin;
  Render.Quad(0, 0, w, (float)RENDERY, 0, 0, w / SECONDARY7_W, (float)RENDERY / SECONDARY7_H, 1, 1, 1, 1);
  Render.SetParams(DEPTH, 1);
  RENDERY = RenderHeight();
}

void Gizmos() {
  View();
  if (TOGGLE_GRID && !Playing()) {
    DrawDecalage();
    if (!BRUSH_MANIA && TabKeys[KEY_RSHIFT] && !edscript) DrawRotation();
  }
  if (!edscript && !Playing() && !MAPPEREDIT_MANIA && !Scene.FacesMode && !Scene.FaceCreationMode)
    ProcessQuickEdit();
  BankKeys();
}

void ViewTools() {
  View();
  if (SCULPT_MANIA) DoSculpt();
  if (Scene.DayLightSpot) Scene.DrawDayLight();
  // With both asked for, the replicates wait for the bank overlay (their own rule).
  if (VIEW_REPLICATE_ADDED && ViewReplicatesAdded()) VIEW_REPLICATE_ADDED = 0;
  if (VIEW_BANK_OBJECTS && ViewBankObjects()) VIEW_BANK_OBJECTS = 0;
}

// The glow surface: scene drawn again into SECONDARY2 with the view's matrices.
void GlowSurfaceStart() {
  TextureShift(TEXTURESHIFT);
  Render.SetParams(TARGET, GLOW_SURFACE);
  Render.SetParams(ASPECT, 36);
  Render.SetParams(DEPTH, 1);
  Render.ClearVideoAndZBuffer();
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  scale_rendertarget = 1;
  secondary_rendertarget = GLOW_SURFACE;
}

float GlowAspect() { return RENDERY != 0 ? (float)RENDERX / (float)RENDERY : 1.0f; }

void Blur() {
  Render.Glow(0, 0, (float)RenderWidth(), (float)RenderHeight(), GLOW_FACTOR, GlowLevelValue(),
              GLOW_PARAM_VALUE_MISC, GlowAspect());
}

void EditorGlowPass() {
  if (GlowValue() == 0 || function_glow_draw || PRIMARY_RENDER != SCREEN) return;
  GlowSurfaceStart();
  CARTOONTAG = 0;
  UpdateFrame(SHADOWS_GLOW_ACTIVATED != 0);
  CARTOONTAG = 1;
  Render.SetParams(CULL, 5);
  Render.SetParams(ALPHA_TEST, 265);
  Render.SetParams(DEPTH, 0);
  Render.SetParams(BLEND, TIME_MACHINE ? 71 : 1);
  Render.SetTexture(1022);
  Render.Quad(0, 0, (float)RenderWidth(), (float)RenderHeight(), 0, 0, 1, 1, 0, 0, 0, 1);
  Render.Flush();
  if (Scene.DayLightSpot) Scene.DrawDayLight();
  Render.SetParams(DEPTH, 1);
  Render.SetParams(TARGET, GLOW_BLUR);
  Render.SetParams(ASPECT, 37);
  Render.SetParams(BLEND, 0);
  Render.SetParams(ALPHA_TEST, 265);
  Render.SetTexture(-2);
  Render.SetParams(DEPTH, 0);
  Blur();
  Render.SetParams(BLEND, 0);
  scale_rendertarget = 0;
  secondary_rendertarget = SCREEN;
  Render.SetParams(TARGET, SCREEN);
  Render.SetParams(BLEND, 18);
  Render.SetTexture(-3);
  ViewPort();
  Render.SetParams(DEPTH, 0);
  Render.Quad(0, 0, (float)RENDERX, (float)RENDERY, 0, 0, 1, 1, 1, 1, 1, 1);
  Render.SetParams(BLEND, 0);
  Render.Flush();
  Render.SetParams(DEPTH, 1);
}

void ScriptGlowPass() {
  if (Scene.SuperRendu != 1 || GlowValue() == 0 || !function_glow_draw || PRIMARY_RENDER != SCREEN) return;
  GlowSurfaceStart();
  const int shadows = STENCILSHADOW_MANIA;
  STENCILSHADOW_MANIA = 0;
  static_cast<Fonction*>(function_glow_draw)->intExecute(nullptr, nullptr);
  Render.Flush();
  Render.SetParams(DEPTH, 1);
  Render.SetParams(ASPECT, 37);
  Render.SetParams(TARGET, GLOW_BLUR);
  Render.SetParams(BLEND, 0);
  Render.SetParams(ALPHA_TEST, 265);
  Render.SetTexture(-2);
  Render.SetParams(CULL, 5);
  Render.SetParams(DEPTH, 0);
  Blur();
  Render.SetParams(BLEND, 0);
  Render.SetParams(DEPTH, 0);
  Render.SetParams(TARGET, SCREEN);
  Render.SetParams(BLEND, 18);
  Render.SetTexture(-3);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.Quad(0, 0, (float)RENDERX, (float)RENDERY, 0, 0, 1, 1, 1, 1, 1, 1);
  Render.SetParams(BLEND, 0);
  Render.Flush();
  scale_rendertarget = 0;
  secondary_rendertarget = SCREEN;
  STENCILSHADOW_MANIA = shadows;
}

bool ShapingShapeShown() {
  const bool bendInView = (GEOMETRY_BLENDING || GEOMETRY_TAPING) && WhereIsItTheMouse() == ZONE_VIEW;
  return !Scene.SuperRendu && !Playing() && !SCULPT_MANIA && !BRUSH_MANIA && !Capturing() && !Scene.FacesMode &&
         !Scene.VertexTagsMode && !Scene.FaceCreationMode && !SPRAY_MANIA && !MAPPEREDIT_MANIA && !TOGGLE_SELECTION &&
         !bendInView;
}

void ToolWindows() {
  Render.Flush();
  BindInterface();
  View();
  if (BRUSH_MANIA) Brushmania();
  if (PREV_BRUSH_MANIA == 1 && !BRUSH_MANIA) {
    free(LengthBrushMania);
    LengthBrushMania = nullptr;
  }
  PREV_BRUSH_MANIA = BRUSH_MANIA;
  Render.primaryMargin = 0;
  FRONT_WINDOW = 0;
  for (int k = TOOL_WINDOWS - 1; k >= 0; --k) {
    const int window = Window_tag[k];
    if (window < 0 || window >= TOOL_WINDOWS) continue;
    Render.SetViewport(0, 0, RENDERX, H_SIZE_TRENDER_Y);
    Render.SetProjection(RENDERX, H_SIZE_TRENDER_Y);
    Render.LoadViewMatrix(MVIEW);
    FRONT_WINDOW = k == 0 ? 1 : 0;
    if (window == 1) {
      Window_UndoMania();
    } else if (window == 2) {
      Window_SprayMania();
    } else {
      if (mapperHolds) {
        Bouton[0] = mapperButtons[0];
        Bouton[1] = mapperButtons[1];
        mapperHolds = false;
      }
      FullViewport();
      Render.SetProjection();
      Render.LoadViewMatrix(MVIEW);
      Window_MapperMania();
      if (SELECTION_MAPPEREDIT && !MOVING_SUBWINDOWS && FRONT_WINDOW) {
        if (TabKeys[KEY_LSHIFT])
          DrawSelectedVerticesLassoMappermania(0, 0, xMouse, yMouse);
        else
          DrawSelectedVerticesQuadMappermania(SelX, SelY, xMouse, yMouse);
      }
    }
    drawVRICON = 0;
  }
  Render.Flush();
  BindTab();
}

void ToolWindowStack() {
  const int modes[TOOL_WINDOWS] = {MAPPEREDIT_MANIA, UNDO_MANIA, SPRAY_MANIA};
  for (int w = 0; w < TOOL_WINDOWS; ++w) {
    if (!modes[w])
      DeleteWindow(w);
    else if (Window_tag[0] != w)
      AddWindow(w);
  }
  ProceedFrontWindow();
}

// Steps 6 to 30: the 3D view and every layer drawn over it.
ViewEnd ViewSection(bool* idle) {
  const int keptX = RENDERX, keptY = RENDERY;
  RENDERY = RenderHeight();
  if (TabKeys[KEY_F7]) MarkAllChanged();
  HoldMapperClicks();
  if (load_position) {
    ToolWindowPlaces();
    load_position = 0;
  }
  TextureShift(0);

  Render.SetParams(TARGET, PRIMARY_RENDER);
  Render.primaryMargin = 0;
  Render.SetViewport(0, 0, RenderWidth(), RENDERY);
  Render.SetParams(DEPTH, 1);
  Render.ClearVideoAndZBuffer();
  Render.zNear = FRONT;
  Render.zFar = BACK;
  Render.SetParams(DEPTH, 0);
  DrawBack();
  Render.SetParams(DEPTH, 1);

  if (SCENEMODULE) return VIEW_MODULE;

  RightColumn();
  ChooseTarget();
  Render.LoadViewMatrix(MVIEW);
  mousevector = Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY) - Camera;
  DrawGrid();
  ChildMeshPreview();
  const int shadows = STENCILSHADOW_MANIA;
  if (edscript) STENCILSHADOW_MANIA = 0;
  UpdateFrame(true);
  STENCILSHADOW_MANIA = shadows;
  DrawMeasureLine();
  ActForTexturesWindow();
  if (SPRAY_MANIA && !MOVING_SUBWINDOWS) DrawSprayCursor();
  if (MAPPEREDIT_MANIA) MapperComposite(keptX, keptY);
  if ((GEOMETRY_BLENDING || GEOMETRY_TAPING) && WhereIsItTheMouse() == ZONE_VIEW) DrawBendTaperHints();
  Gizmos();
  ViewTools();
  SelectionModeKeys();
  if (SELECT_FACES_MAPPING_COO) SelectFacesByMappingCoord();

  Render.Flush();
  BindInterface();
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  DrawAnimationPrompt();
  Render.Flush();
  BindTab();
  Render.LoadViewMatrix(MVIEW);

  EditorGlowPass();
  TextureShift(0);

  PublicShaderVariablesKeys();
  if (Playing()) {
    ANIM_Play();
    ScenePlayMarker = 15;
    if (RenderingClosed) {
      RenderingClosed = 0;
      return VIEW_SCRIPT_ENDED;
    }
    *idle = false;
    View();
  }
  ScriptGlowPass();

  Render.SetParams(DEPTH, 1);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  DrawTextEditors(idle);
  View();
  Render.LoadWorldMatrixId();
  if (Playing() && MODE_EDIT_PUBLIC_SHADER_VARIABLES) DrawPublicVariables(20, 50);
  DrawVertexHover();
  if (ShapingShapeShown()) {
    DrawShapingShape(false);
    Render.Flush();
  }
  View();
  if (!Playing()) {
    DrawSelectionShapes();
    ToolWindows();
  }
  FullViewport();
  Render.SetProjection();
  Render.LoadViewMatrix(MVIEW);
  Render.Flush();
  Render.SetProjection();
  Render.LoadViewMatrix(MVIEW);
  Render.Flush();
  BindInterface();
  Render.primaryMargin = 0;
  RenderRightMenus();
  if (!Playing() && !processing_world_illumination && !edscript) Onglets();
  Render.Flush();
  BindTab();
  Render.Flush();
  FullViewport();
  Render.SetParams(DEPTH, 0);
  RenderTextureMenu();
  Render.Flush();
  Render.SetParams(DEPTH, 1);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  if (!Playing()) {
    Render.Flush();
    BindInterface();
    ToolWindowStack();
    Render.Flush();
    BindTab();
  }
  View();
  return VIEW_DONE;
}

// A running scene module: its frame, its title strip, the panels and the strip.
void ModuleFrame() {
  Render.Flush();
  BindInterface();
  if (load_another_qel == 777) {
    load_another_qel = 0;
    StopQELModule();
  } else {
    PlayQELModule();
    DrawModuleBanner();
  }
  View();
  FullViewport();
  RenderRightMenus();
  Render.Flush();
  FullViewport();
  Render.SetParams(DEPTH, 0);
  Render.Flush();
  BindTab();
  RenderTextureMenu();
  Render.Flush();
  BindInterface();
  WHEEL_VALUE = 0;
  Render.Flush();
  Render.END();
  UPDATEMEGAZOB();
  Render.FlipDoubleBuffer();
}

void CommandLineLayer() {
  if (!TABCOMMAND || MAPPEREDIT_MANIA) return;
  const float h =
      TextEditor.editorFont.bitmapHeight * 0.5f * TextEditor.zoom * Render.displayScale + 5;
  DrawCommandLine(0, Trunc(RENDERY - h), RENDERX, Trunc(h));
  drawVRICON = 0;
}

void ListsAndBankBrowser() {
  if (!Playing()) ListAndBankKeys();
  if (toggle_list) {
    if (Playing() || edscript || SCULPT_MANIA) scroll_toggle_list = -10;
    WorldAddedListSelect();
  }
  BankOverlay();
  if (!(Scene.SuperRendu && !Scene.FaceCreationMode && !Scene.FacesMode && !Scene.VertexTagsMode)) drawVRICON = 0;
}

void Pacing(bool idle) {
  if (idle && !Playing()) {
    const float fps = Render.fps;
    if (fps > 29 || isnan(fps))
      kit::SleepMilliseconds(8);
    else if (fps > 15)
      kit::SleepMilliseconds(6);
  }
  if (const WItem* ms = GetPanelItem(GetPanelByName("Options Viewer"), 18))
    if (ms->value >= 1) kit::SleepMilliseconds(ms->value);
  FrameDelayKey();
  cligno += LEVELEDIT_TIME_DT;
  while (cligno > 100) cligno -= 100;
}

// Steps 31 to 43, run also when the frame had no drawable.
void AfterView(bool idle, int leftButton, bool opened) {
  Render.Flush();
  BindInterface();
  CommandLineLayer();
  Render.Flush();
  ListsAndBankBrowser();
  DrawDebugMode();
  SelectionCycling();
  RunAllOtherFilesInBar();
  Render.Flush();
  BindTab();
  UPDATEMEGAZOB();
  Render.Flush();
  BindInterface();
  BindInterface();
  if (!Capturing()) {
    // Without a drawable the bar keeps its state but draws nothing.
    const unsigned char drawOn = Render.drawOn;
    if (!opened) Render.drawOn = 0;
    FilesBarDraw(leftButton);
    Render.drawOn = drawOn;
  }
  Render.Flush();
  BindTab();
  if (!Playing()) ServeSnapshotRequests();
  DrawUndoHint();
  Render.END();
  Render.FlipDoubleBuffer();
  CapturePresentedFrame();
  Pacing(idle);
}

void EndOfFrame() {
  RendringInProgress = 0;
  WHEEL_VALUE = 0;
  LEVELEDIT_TIME_DT = TimeGet();
  if (LEVELEDIT_TIME_DT > 100) LEVELEDIT_TIME_DT = 1.0f;
  TIME_WATER += LEVELEDIT_TIME_DT * 0.1f;
  while (TIME_WATER > 301.5929f) TIME_WATER -= 301.5929f;
}

}  // namespace

void BindInterface() { ContextFilesbarOFF(); }

void BindTab() { ContextFilesbarON(); }

void Rendu() {
  if (RendringInProgress) return;
  RendringInProgress = 1;
  const int leftButton = Bouton[0];
  bool idle = false;
  FrameUpkeep(&idle);
  BackupFilesBarContext();
  const bool draws = !((processing_world_illumination || execute_module_tag) && TOGGLE_SHOWTEXTURES == 0);
  if (draws) {
    Render.Flush();
    BindTab();
    if (Capturing()) LEVELEDIT_TIME_DT = SAVE_ANIM_DIRECTX_RENDERING_LEVELEDIT_TIME_DT;
    const bool opened = Render.BEGIN();
    if (opened) {
      switch (ViewSection(&idle)) {
        case VIEW_MODULE:
          ModuleFrame();
          RendringInProgress = 0;
          return;
        case VIEW_SCRIPT_ENDED:
          RendringInProgress = 0;
          return;
        case VIEW_DONE:
          break;
      }
    }
    AfterView(idle, leftButton, opened);
  }
  EndOfFrame();
}
