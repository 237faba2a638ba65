// What the frame brings up to date before it draws, in a fixed order: surface
// resizes, deferred loads, the environment textures, repairs of values that
// must not reach the drawing, the panels' settings, the window size, object
// names, the selection, the camera and view matrix, then the changed buffers.
#include "editor/frame/upkeep.h"

#include <math.h>    // Required for: isnan()
#include <string.h>  // Required for: strcmp()

#include "editor/frame/framekeys.h"      // Required for: the keys served in the upkeep
#include "editor/frame/texteditors.h"    // Required for: ServeShaderEditorKey()
#include "editor/menus/menus.h"          // Required for: ManagePanel*(), GetPanelByName(), RESIZERMENU()
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_menus.h"    // Required for: processing_world_illumination
#include "editor/state/extra_tabs.h"     // Required for: TOGGLE_GRID
#include "editor/state/extra_viewport.h" // Required for: TAG_BUMP_TEXTURE
#include "editor/state/interface.h"      // Required for: SIZE_RIGHT_WINDOW, TABCOMMAND, mappereditmania
#include "editor/state/messages.h"       // Required for: EditorInfos()
#include "editor/state/modes.h"
#include "editor/state/queues.h"         // Required for: ResizeWidthHeightSecondarySurface
#include "editor/state/view.h"           // Required for: velZoom, drawVRICON
#include "editor/tabs/loadqel.h"         // Required for: NameCorrect(), UpdateSecondaryTexture()
#include "editor/tabs/scriptanim.h"      // Required for: DeferringProcessing()
#include "editor/tabs/scriptedit.h"      // Required for: VR_AVAIABLE
#include "editor/tabs/vertexbuffers.h"   // Required for: UpdateVertexBuffers(), DynamicallyTexturesDetails()
#include "editor/text/edit.h"            // Required for: TextEditor
#include "editor/text/editinput.h"       // Required for: TabKeys, RENDERX, LEVELEDIT_TIME_DT
#include "editor/text/publicvalues.h"    // Required for: UPDATE_TOGGLE_SELECTION()
#include "editor/text/shaderhost.h"      // Required for: edscript, DOUBLECLIC, NUM_ALPHA_COUNTER_TEXTEDITOR
#include "editor/toolkit/panel.h"        // Required for: Panels, TAG_RELOAD_ICONS, HEIGHT_PANEL_TITLEBAR
#include "editor/viewport/camera.h"      // Required for: Process(), EditorCameraRules()
#include "foundation/globals.h"          // Required for: ANIM, Camera, Target, MVIEW, ROLL
#include "mesh/object/object3d.h"
#include "physics/steps.h"               // Required for: SKIPFRAMECAUSEPROCESSING
#include "platform/duzod/startup.h"      // Required for: WX, WY, TimeGet()
#include "render/api.h"                  // Required for: Render
#include "scene/editorhooks.h"           // Required for: SendMessage()
#include "scene/envimages.h"             // Required for: ENVUploadStartup()
#include "scene/qel.h"                   // Required for: Scene
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED
#include "scene/selection.h"             // Required for: TOGGLE_SELECTION
#include "script/registryvars.h"         // Required for: LEVEL_HIGHLIGHT

int old_edscript = 0;

namespace {

const char* const kAnimationPanel = "Render Parameters / Animations";

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

WItem* Item(const char* panel, int id) { return GetPanelItem(GetPanelByName(panel), id); }

// Truncation toward zero that never overflows.
int Trunc(float v) {
  if (!(v > -2147483648.0f)) return v != v ? 0 : -2147483647 - 1;
  if (v >= 2147483647.0f) return 2147483647;
  return (int)v;
}

void ServeSurfaceResizes() {
  for (int i = 0; i < RESIZE_SECONDARY_SURFACES; ++i) {
    const int w = ResizeWidthHeightSecondarySurface[i][0], h = ResizeWidthHeightSecondarySurface[i][1];
    if (w >= 1) {
      Render.cleanRenderTexture(i);
      Render.setupRenderTexture(i, w, h);
    }
    ResizeWidthHeightSecondarySurface[i][0] = ResizeWidthHeightSecondarySurface[i][1] = -1;
  }
}

void ReleaseEditorLetters() {
  for (char c : {'t', 'T', 'r', 's', 'R', 'S'}) TabKeys[(unsigned char)c] = 0;
}

bool Idle() {
  return !Scene.FaceCreationMode && !ANIM && !Scene.FacesMode && !SPRAY_MANIA && !SCULPT_MANIA && !MAPPEREDIT_MANIA &&
         !Scene.VertexTagsMode && !TOGGLE_SELECTION && !GEOMETRY_BLENDING && !GEOMETRY_TAPING;
}

void CommandLineFade() {
  if (TABCOMMAND != -1) {
    CommandLineFadeKey();
    return;
  }
  ALPHACOMMAND += INCALPHACOMMAND * 0.75f * LEVELEDIT_TIME_DT / NUM_ALPHA_COUNTER_TEXTEDITOR;
  if (INCALPHACOMMAND <= 0) {
    if (ALPHACOMMAND < 0) {
      ALPHACOMMAND = 0;
      INCALPHACOMMAND = 0;
      TABCOMMAND = 0;
    }
  } else if (ALPHACOMMAND > 1) {
    ALPHACOMMAND = 1;
    INCALPHACOMMAND = 0;
    TABCOMMAND = 1;
  }
}

void FollowWindowSize() {
  if (WX == Render.width && WY == Render.height) return;
  Render.InitVideoWindowed(WX, WY, 3);
  UpdateSecondaryTexture(WX, WY);
  RESIZERMENU();
  Render.focal = WX * 0.40000004f;
  if (WItem* dist = Item(kAnimationPanel, 1)) dist->value = Trunc(Render.focal);
  if (WX != Render.width || WY != Render.height) {
    Render.InitVideoWindowed(WX, WY, 3);
    UpdateSecondaryTexture(WX, WY);
  }
}

void ReadPanelSettings() {
  ManagePanelAnim();
  ManagePanelPatch();
  ManagePanelScriptOptions();
  ManagePanel1();
  ManagePanel2();
  ManagePanel3();
  ManagePanel4();
  ManagePanelAttribs();
  WPanel* mapper = GetPanelByName("Mapper/Painting");
  if (mapper && mapper->open)
    if (WItem* it = GetPanelItem(mapper, 3)) TAG_BUMP_TEXTURE = it->value;
  WPanel* anim = GetPanelByName(kAnimationPanel);
  if (anim && anim->open)
    if (WItem* it = GetPanelItem(anim, 0)) TOGGLE_GRID = it->value == 0 ? 1 : 0;
}

}  // namespace

int GlowValue() { return MEGA_GLOW < 0 ? Scene.GlowLevel : MEGA_GLOW; }

int GlowLevelValue() { return MEGA_GLOW_FOCUS < 0 ? LEVEL_HIGHLIGHT : MEGA_GLOW_FOCUS; }

void CorrectObjectNames() {
  for (int i = 0; i < Count(Scene.nbWorld); ++i) NameCorrect(Scene.World[i]);
  for (int i = 0; i < Count(Scene.nbAdded); ++i) aNameCorrect(Scene.Added[i]);
}

void SelectionRepair() {
  if ((Scene.nbWorld <= 0 && Scene.nbAdded <= 0) || TOGGLE_GREEN) return;
  const int n = Scene.Focus;
  const bool inWorld = n >= 0 && n < Count(Scene.nbWorld);
  const bool inAdded = n >= 0 && n < Count(Scene.nbAdded);
  if (TOGGLE_ADDED && !inAdded) {
    if (inWorld)
      TOGGLE_ADDED = 0;
    else
      Scene.Focus = 0;
  } else if (!TOGGLE_ADDED && !inWorld) {
    if (inAdded)
      TOGGLE_ADDED = 1;
    else
      Scene.Focus = 0;
  }
  const int m = Scene.Focus;
  if (!TOGGLE_ADDED && m >= 0 && m < Count(Scene.nbWorld) && Scene.World[m] && !Scene.WorldTrees[m] &&
      TOGGLE_TREEEDIT) {
    TOGGLE_TREEEDIT = 0;
    SendMessage(1, 12, 40129, 1);
  }
}

void CameraAndViewMatrix() { EditorCameraRules(false); }

void ToolWindowPlaces() {
  const float W = (float)Render.width, H = (float)Render.height, T = HEIGHT_PANEL_TITLEBAR;
  mappereditmania[0] = W * 0.01f;
  mappereditmania[1] = H * 0.18999998f + T * -4.5499997f - 1;
  undoeditmania[0] = (W - T) * 0.65f;
  undoeditmania[1] = H * 0.025f + T * 1.3f;
  sprayeditmania[0] = W * 0.01f;
  sprayeditmania[1] = H * 0.035f;
}

void FrameUpkeep(bool* idle) {
  ServeSurfaceResizes();
  DeferringProcessing();
  ENVUploadStartup(&Render);
  ReplayKey();
  DynamicallyTexturesDetails();
  if (!ANIM && SIZE_RIGHT_WINDOW > 0) saveSIZE_RIGHT_WINDOW = SIZE_RIGHT_WINDOW;
  if (Scene.NotBumpFromHeight != scene_notbumpfromheight) {
    scene_notbumpfromheight = Scene.NotBumpFromHeight;
    Scene.TextureNTplusONEorBump(scene_notbumpfromheight);
  }
  BendTaperKey();
  if (isnan(Scene.CamZoom)) Scene.CamZoom = 15.0f;
  if (Scene.TreeSaveError) {
    Scene.TreeSaveError = 0;
    EditorInfos("Error saving bone trees, too many sons for nodes.");
  }
  UPDATE_TOGGLE_SELECTION();
  CloneFacesKey();
  if (edscript != old_edscript) {
    old_edscript = edscript;
    ReleaseEditorLetters();
  }
  if (ANIM)
    for (int i = 0; i < Count(Scene.nbAdded); ++i)
      if (Scene.Added[i] && strcmp(Scene.Added[i]->Name, "TAG") == 0) Scene.AddedVisible[i] = 0;
  drawVRICON = VR_AVAIABLE;
  if (isnan(Scene.CamZoom) || isnan(velZoom)) {
    Scene.CamZoom = 15.0f;
    velZoom = 0;
  }
  if (isnan(LEVELEDIT_TIME_DT)) LEVELEDIT_TIME_DT = 1.0f;
  Scene.SetRadiusCalc();
  if (counter_scale_translation_rotation >= 0) counter_scale_translation_rotation -= LEVELEDIT_TIME_DT;
  const WItem* continuous = Item("Modes", 2);
  SELECTCONTINUOUSFACES = continuous && continuous->value == 1 ? 1 : 0;
  *idle = Idle();
  if (DOUBLECLIC >= 1) DOUBLECLIC--;
  const float rw = Render.width > 0 ? (float)Render.width : 1.0f;
  const float rh = Render.height > 0 ? (float)Render.height : 1.0f;
  SceneScreenRatio = CVector{RENDERX / rw, RENDERY / rh, TIME_WATER};
  ServeShaderEditorKey();
  MAIN_DISABLE_MOUSE_PANEL = TextEditor.scrollDrag >= 0 ? 1 : 0;
  CommandLineFade();
  ShadowMethodKeys();
  if (SKIPFRAMECAUSEPROCESSING >= 1) {
    for (int k = 0; k < SKIPFRAMECAUSEPROCESSING; ++k) Process();
    TimeGet();
    SKIPFRAMECAUSEPROCESSING = 0;
  }
  FollowWindowSize();
  TAG_RESIZE_TARGET = 0;
  CorrectObjectNames();
  if (TAG_RELOAD_ICONS == 1) {
    TAG_RELOAD_ICONS = 0;
    for (CElement<WPanel>* e = Panels.First; e; e = e->next) e->data.reloadIcons();
  }
  if (!processing_world_illumination) {
    SelectionRepair();
    ReadPanelSettings();
  }
  const int g = GlowValue();
  GLOW_FACTOR = g >= 1 && GLOW_PARAM_VALUE_MISC_K != 0 ? 1.0f / GLOW_PARAM_VALUE_MISC_K / (float)g : 0;
  angle_light += 0.1f * LEVELEDIT_TIME_DT;
  CameraAndViewMatrix();
  UpdateVertexBuffers();
  CopyPasteKeys();
}
