// The 3D view's frame: the head that advances the view's clocks and sets the
// states every pass starts from, then the scene passes (the calculated scene or
// the edit view) and the passes of every frame, in their fixed order, each noted
// in the pass list when one is installed.
#include "editor/viewport/viewport.h"

#include "editor/state/capture.h"       // Required for: SAVE_ANIM_DIRECTX_RENDERING
#include "editor/state/extra_input.h"   // Required for: TOGGLE_INFOS_USER_FRIENDLY, TAG_DRAW_TOOLTIP
#include "editor/state/extra_tabs.h"    // Required for: TOGGLE_GRID
#include "editor/state/extra_vframe.h"  // Required for: the frame's clocks and switches
#include "editor/state/extra_viewport.h"
#include "editor/state/messages.h"  // Required for: CreateToolTipDynamicInfoProcess
#include "editor/state/modes.h"     // Required for: MAPPEREDIT_MANIA, SELECTION_ALPHA_QUADSELECT
#include "editor/text/editinput.h"  // Required for: TabKeys, Bouton, LEVELEDIT_TIME_DT
#include "editor/text/shaderhost.h"  // Required for: edscript
#include "editor/viewport/lightmarkers.h"  // Required for: DrawLightMarkers()
#include "editor/viewport/links.h"         // Required for: DrawLinks()
#include "editor/viewport/overlaytexts.h"  // Required for: DrawOverlayTexts(), DrawObjectInfoTooltip()
#include "editor/viewport/paths.h"         // Required for: DrawPaths()
#include "editor/viewport/vegetation.h"    // Required for: DrawVegetauxShadowMapsandLightmaps()
#include "editor/viewport/voidselection.h"  // Required for: DrawSelectionFromVoid()
#include "foundation/globals.h"      // Required for: ANIM, MVIEW, FOG_*, INITCERCLE, TAG_ANIM_DRAWENV
#include "modelling/bones/bonetree.h"      // Required for: CTree::NbEntriesCache
#include "modelling/scene/bonenodes.h"     // Required for: SelectionTempNode()
#include "platform/duzod/input.h"    // Required for: KEY_RIGHT_OPTION
#include "render/api.h"
#include "scene/fogbolts.h"    // Required for: DrawBrouillard
#include "scene/qel.h"
#include "scene/renderscene.h"  // Required for: vbEnv
#include "scene/savestate.h"    // Required for: TOGGLE_ADDED
#include "scene/scenehooks.h"   // Required for: MappingWOTree, GenereCercles

FramePassTrace* PassTrace = nullptr;

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Notes a pass or step and whether it ran; returns ran so a condition reads
// `if (Noted("X", cond)) X();`.
bool Noted(const char* name, bool ran) {
  if (!PassTrace) return ran;
  if (PassTrace->count < FramePassTrace::CAPACITY)
    PassTrace->lines[PassTrace->count++] = {name, ran};
  else
    ++PassTrace->dropped;
  return ran;
}

void State(int kind, int value) { Render.SetParams(kind, value); }

bool CurrentWorldIndex() { return Scene.Focus >= 0 && Scene.Focus < Count(Scene.nbWorld); }

// Frame size kept by the head for the passes that size their layers to it.
int frameWidth = 0, frameHeight = 0;

void FrameHead(bool mainView) {
  CMatrix id;  // the frame's world matrices start as the identity
  id.Id();
  FRAME_CLIGNO += LEVELEDIT_TIME_DT;
  count_tempwo = (count_tempwo + 1) % 4;
  if (count_tempwo == 0) TMPSELWO = -1;
  if (!ANIM)
    for (int i = 0; i < Count(Scene.nbWorld); ++i)
      if (Scene.WorldTrees[i]) Scene.WorldTrees[i]->NbEntriesCache = -1;

  DONOTAFFECTTEMPNODE = 0;
  if (Bouton[0]) {
    if (ScenexDep != Scene.CamXDep || SceneyDep != Scene.CamYDep) DONOTAFFECTTEMPNODE = 1;
  } else {
    ScenexDep = Scene.CamXDep;
    SceneyDep = Scene.CamYDep;
  }
  if (Noted("SelectionTempNode", !TOGGLE_ADDED && CurrentWorldIndex() && Scene.WorldNodesCount[Scene.Focus] > 0))
    SelectionTempNode();

  KT += LEVELEDIT_TIME_DT * 0.05f;
  while (KT > 2) KT -= 2;

  if (Scene.decalTextureBase > 0 && !TEXTURESHIFT) {
    Scene.decalTextureBase = 0;
    Render.SetTextureTranslate(0);
  }

  Scene.lodHighlight = -1;
  if (TabKeys[KEY_RIGHT_OPTION] && TOGGLE_ADDED && Scene.SuperRendu == 1 && !ANIM && !edscript)
    Scene.lodHighlight = Scene.Focus;

  State(4, 1);
  Scene.DrawClones[2] = 0;
  frameWidth = Render.width;
  frameHeight = Render.height;
  if (!ANIM) Scene.ZFar = Scene.ZFarShadows = 10000;

  // The bone panel's preview player: the current tree posed between the keys
  // of its clock, which wraps at the key count.
  if (MINIPLAY && START_KEY_MINIPLAY < END_KEY_MINIPLAY && CurrentWorldIndex() && Scene.WorldTrees[Scene.Focus]) {
    const int keys = END_KEY_MINIPLAY - START_KEY_MINIPLAY;
    const float n = (float)keys;
    const int k = (int)T_MINIPLAY;
    Scene.WorldTrees[Scene.Focus]->InterpolateKeys(START_KEY_MINIPLAY + k, START_KEY_MINIPLAY + (k + 1) % keys,
                                                   T_MINIPLAY - (float)k);
    T_MINIPLAY += LEVELEDIT_TIME_DT * 0.1f;
    while (T_MINIPLAY > n) T_MINIPLAY -= n;
  }

  State(11, 0);
  State(4, 5);
  if (Noted("FogBeforeScene", FOG_set && ANIM == 1 && !SKIP_RENDERSCENE)) {
    State(1, 1);
    if (FOG_set == 2) State(1, 17);
    State(6, 1);
    State(4, 5);
    DrawBrouillard((float)frameWidth, (float)frameHeight, FOG_zfar2 * 1.9f, 0);
    State(6, 0);
  }

  State(4, 1);
  State(4, 5);
  Noted("do_check_key_wotree", true);
  do_check_key_wotree();
  State(1, 1);
  if (Noted("GenereCercles", INITCERCLE == 0)) {
    INITCERCLE = 1;
    GenereCercles();
  }

  angle += 0.2f;
  State(4, 5);
  Render.LoadViewMatrix(MVIEW);
  Render.SetAmbient(0.1f, 0.1f, 0.3f);

  if (Noted("EnvironmentSphere", ANIM && TAG_ANIM_DRAWENV && !SKIP_RENDERSCENE) && vbEnv) {
    CMatrix turn = id;
    turn.RotationDegre(0, 0, 180);
    Render.LoadWorldMatrix(turn);
    State(1, 0);
    Render.SetTexture(mainView ? 1100 : 1101);
    Render.SetVertexBuffer(vbEnv);
    Render.DrawVertexBuffer();
  }
  Render.LoadWorldMatrix(id);
  State(10, 0);
}

void BoneTreeMapping() {
  for (int i = 0; i < Count(Scene.nbWorld); ++i)
    if (Scene.WorldTrees[i] && Scene.WorldTrees[i]->Mapping >= 0) MappingWOTree(i);
}

// The wireframe view draws the objects' faces as lines; the markers, previews
// and interface drawn after them are filled again.
void FilledAgain() {
  if (TAG_VIEW_WIREFRAME == 1) State(37, 334);
}

// Passes 1 to 12: the scene itself and what marks it.
void SceneBlock(bool mainView) {
  Noted("MappingWOTree", true);
  BoneTreeMapping();
  if (Noted("DrawCalculatedScene", Scene.SuperRendu == 1)) {
    DrawCalculatedScene(mainView);
    for (const char* p : {"EditViewBookkeeping", "DrawEditWorldObjects", "DrawNodeFacesAndFaceMarkers",
                          "DrawEditAddedObjects", "SelectionEffectColours", "DrawBoxPreviewsAndAnchors"})
      Noted(p, false);
  } else {
    Noted("EditViewBookkeeping", true);
    EditViewBookkeeping();
    Noted("DrawEditWorldObjects", true);
    DrawEditWorldObjects();
    FilledAgain();
    State(4, 5);
    Noted("DrawNodeFacesAndFaceMarkers", true);
    DrawNodeFacesAndFaceMarkers();
    State(4, 5);
    Noted("DrawEditAddedObjects", true);
    DrawEditAddedObjects();
    FilledAgain();
    Noted("SelectionEffectColours", true);
    SelectionEffectColours();
    Noted("DrawBoxPreviewsAndAnchors", true);
    DrawBoxPreviewsAndAnchors();
  }
  if (Noted("DrawMarkerObjectIcons", !ANIM && TOGGLE_INFOS_USER_FRIENDLY)) {
    Render.Flush();
    DrawMarkerObjectIcons();
  }
  if (Noted("MapperFacePicking", MAPPEREDIT_MANIA != 0)) MapperFacePicking();
  Noted("DrawPlacingPreviews", true);
  DrawPlacingPreviews();
  if (Noted("DrawSelectionAxes", mainView && (!ANIM || TAG_ANIM_OBJINFOS == 1) && TOGGLE_GRID == 1))
    DrawSelectionAxes();
}

// Pass 15 without its paths: lights, maps, fog, hook, view reset, particles and
// bolts, only while the scene is drawn; the closing states always.
void EffectsBlock(bool mainView) {
  if (Noted("LightsAndEffects", !SKIP_RENDERSCENE)) {
    Noted("DrawLightMarkers", true);
    DrawLightMarkers();
    if (Noted("DrawVegetauxShadowMapsandLightmaps", Scene.SuperRendu != 1)) DrawVegetauxShadowMapsandLightmaps();
    if (Noted("DrawFogAfterScene", mainView && FOG_set && ANIM == 1)) DrawFogAfterScene();
    Render.LoadWorldMatrixId();
    State(1, 1);
    State(11, 0);
    State(6, 0);
    if (Noted("RunAfterDrawHook", Scene.SuperRendu != 0)) RunAfterDrawHook();
    Noted("ResetView", true);
    // A projection never set leaves no size: the frame's size stands in.
    const int* last = Render.projSize;
    const bool sized = last[0] > 0 && last[1] > 0;
    const bool primary = Render.IsPrimarySurface() && sized;
    Render.SetViewport(0, 0, primary ? last[0] : frameWidth, primary ? last[1] : frameHeight);
    if (sized) Render.SetProjection(last[0], last[1]);
    Render.LoadViewMatrix(MVIEW);
    Render.LoadWorldMatrixId();
    State(6, 1);
    State(1, 1);
    State(1, 17);
    State(4, 5);
    Noted("DrawParticles", true);
    DrawParticles();
    Noted("DrawThunderbolts", true);
    DrawThunderbolts();
  }
  State(6, 0);
  State(4, 1);
  State(4, 5);
  State(1, 1);
  State(5, 0);
  State(5, 1);
}

}  // namespace

bool GroupShown(const QEL& scene, int group) {
  if (group < 0 || group > 3 || scene.CurrentGroup < 0 || scene.CurrentGroup > 3) return true;
  return (scene.GroupMasks[scene.CurrentGroup] & (1 << group)) != 0;
}

void UpdateFrame(bool mainView) {
  FrameHead(mainView);

  const bool anything = Scene.nbWorld > 0 || Scene.nbAdded > 0 || Scene.SecondaryScenes.Count() > 0;
  if (Noted("SceneBlock", anything && !SKIP_RENDERSCENE)) SceneBlock(mainView);

  State(10, 0);
  State(4, 5);
  if (Noted("DrawPlayClones", Scene.SuperRendu == 0)) DrawPlayClones();
  if (Noted("DrawPaths", !ANIM)) DrawPaths();
  EffectsBlock(mainView);
  State(6, 0);
  State(4, 1);
  State(4, 5);
  State(1, 1);
  if (Noted("DrawSelectionFromVoid", SELECTION_ALPHA_QUADSELECT < 0)) DrawSelectionFromVoid();
  if (Noted("DrawMetaballPreview", Scene.nbWorld > 0)) DrawMetaballPreview();
  State(1, 0);
  State(21, 265);
  State(4, 1);
  State(4, 5);
  Render.LoadWorldMatrixId();
  if (Noted("DrawOverlayTexts", !SAVE_ANIM_DIRECTX_RENDERING)) DrawOverlayTexts(mainView);
  State(1, 1);
  if (Noted("DrawLinks", Scene.SuperRendu == 0)) DrawLinks();
  if (Noted("DrawObjectInfoTooltip", TAG_DRAW_TOOLTIP && !SAVE_ANIM_DIRECTX_RENDERING)) DrawObjectInfoTooltip();
  CreateToolTipDynamicInfoProcess();
}
