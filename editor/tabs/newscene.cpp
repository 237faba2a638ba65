// A new scene: the globals turned into an empty scene with the editor's
// defaults, and the toolbar, panel, path and effect helpers that go with it.
#include "editor/tabs/newscene.h"

#include <stdlib.h>  // Required for: malloc
#include <string.h>  // Required for: memset, strlen

#include "editor/state/alphacopies.h"  // Required for: FreeAlphaLassoCopies()
#include "editor/state/editlog.h"    // Required for: ScriptEditLogReset()
#include "editor/state/sprayundo.h"  // Required for: undo_manager
#include "editor/core/undo/undo.h"       // Required for: InitUndo()
#include "editor/state/extra_drawing.h"  // Required for: TAG_CAMERA, TAG_ATTACH_*, ZOBIOS
#include "editor/state/extra_modes.h"    // Required for: FILTER_CULLING
#include "editor/state/extra_tabs.h"     // Required for: TAG_ANIM_SHOWGRID
#include "scene/secondaryscene.h"        // Required for: SCENES
#include "editor/state/extra_vframe.h"   // Required for: START_KEY_MINIPLAY, END_KEY_MINIPLAY, TAG_ANIM_OBJINFOS
#include "editor/state/extra_vguides.h"  // Required for: SETBACKGROUND, NameOfBackGroundImagePrev
#include "editor/state/hooks_tabs.h"     // Required for: ResetScriptAnimationHook, TabsSetPanelItem()
#include "editor/state/interface.h"      // Required for: SELECTED_TEXTURE, TRENDER_POSX, toggle_list
#include "editor/state/modes.h"          // Required for: the tool modes
#include "editor/state/view.h"           // Required for: Decalage
#include "editor/tabs/animkeys.h"        // Required for: ANIM_Null(), ANIM_SetNbFrames(), TAG_ANIM_SINGLE
#include "editor/tabs/loadqel.h"         // Required for: SCENE_CALCULATED, METABALLS_ITER, SELECTED_TEMP_NODE
#include "editor/tabs/sceneonglet.h"     // Required for: ShowScriptSlot(), ShowAnimation(), RebuildTextureCorrespondence()
#include "editor/tabs/scriptanim.h"      // Required for: StopScriptAnim()
#include "editor/tabs/scriptedit.h"      // Required for: the script texts, programs and AnimScript()
#include "editor/tabs/vertexbuffers.h"   // Required for: lastWO, lastsWO
#include "editor/menus/menus.h"          // Required for: ValidateAnim()
#include "editor/text/edit.h"            // Required for: TextEditor
#include "editor/text/shaderhost.h"      // Required for: edscript, edshaders
#include "editor/tools/shaping.h"        // Required for: InitShaping()
#include "editor/viewport/overlaytexts.h"  // Required for: TAG_ANIM_SHOWINFOS
#include "foundation/globals.h"          // Required for: ANIM, STENCILSHADOW_MANIA, SHADOW_LENGTH_VALUE, filters
#include "render/api.h"                  // Required for: Render
#include "scene/anim.h"                  // Required for: Anim
#include "scene/editorhooks.h"           // Required for: SendMessage()
#include "scene/qel.h"                   // Required for: Scene, ActualScene, VECTOR_MULTI
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED, METABALLS_*, SetNameFile()
#include "scene/selection.h"             // Required for: TOGGLE_SELECTION

namespace {

const char kAnimationPanel[] = "Render Parameters / Animations";

// The script editor's per-slot undo lists emptied. The tab that was current
// before took its own with it, so what is left is this scene's.
void FreeSlotLists() {
  for (int k = 0; k < SCRIPT_SLOTS; ++k) {
    for (CElement<char*>* e = TextEditor.undoTexts[k].First; e; e = e->next) free(e->data);
    TextEditor.undoTexts[k].Free();
    TextEditor.undoOffsets[k].Free();
  }
}

}  // namespace

QEL* InitProg() {
  Scene.nbWorld = Scene.nbAdded = 0;
  Scene.Focus = Scene.FocusOld = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = Scene.BumpMaps[s].Present = 0;
  return &Scene;
}

void NewScene() {
  // 1. and 2.
  Scene.Renderer = &Render;
  for (char*& t : Scene.ScriptTexts) {
    if (!t) t = static_cast<char*>(malloc(SCRIPT_TEXT_SIZE));
    if (t) t[0] = 0;
  }
  STENCILSHADOW_MANIA = 0;
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.SetToNull();

  // 3. Camera and play switches.
  TAG_CAMERA = 0;
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
  TAG_ANIM_DRAWENV = 1;
  TAG_ANIM_CAMERA = 0;
  TAG_ANIM_SHOWINFOS = TAG_ANIM_SHOWGRID = TAG_ANIM_EXECUTESCRIPT = TAG_ANIM_SINGLE = 1;
  TAG_ANIM_LIGHTS = TAG_ANIM_OBJINFOS = 1;
  ANIM = 0;
  ANIM_DT = 0;
  Scene.anim = &Anim;

  // 4. and 5. The empty scene and its settings.
  InitProg();
  Scene.Renderer = &Render;
  Scene.InitBackupTextures();
  Scene.Focus = Scene.FocusOld = -1;
  Scene.InitLightmaps();
  Scene.SetEnviroPrecalc(Scene.EnviroSurface);
  Scene.init_shaders();
  Scene.RenderPass = 0;
  Scene.SetParams(18);
  Scene.SetParams(16);
  Scene.BSPHighPrecision();
  Scene.CamZoom = 10;
  Scene.SetParams(3);
  Scene.SetParams(6);
  Scene.SetShadowVolumeLength(SHADOW_LENGTH_VALUE);

  // 6. Lists, script and animation at rest.
  toggle_list = 0;
  edscript = edshaders = 0;
  StopScriptAnim(0);
  AnimScript(0);
  ANIM_Null();
  memset(toggle_draw_particle, 0, sizeof toggle_draw_particle);  // as the editor starts
  Scene.RenderPass = 0;
  Scene.SetParams(18);

  // 7. The animation panel.
  ANIM = 0;
  Anim.nbFrames = 0;
  Anim.key = Anim.prev = 0;
  Anim.speed = 10;

  // 8. Strip, undo, name and edit log.
  SELECTED_TEXTURE = -1;
  TRENDER_POSX = 0;
  ANIM_DT = 0;
  FreeUndo();  // what is left is this scene's: the tab before took its own ring
  SetNameFile(nullptr);
  ScriptEditLogReset();
  SCENE_CALCULATED = 0;
  Decalage.Init(0, 0, 0);

  // 9. The scene emptied.
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.Clean();
  Render.ReleaseLightmaps();
  Scene.Focus = Scene.FocusOld = -1;
  lastWO = lastsWO = -1;
  Scene.SuperRendu = 0;
  ANIM_SetNbFrames(0);
  VECTOR_MULTI.y = 10;

  // 10. Editor defaults.
  SELECTED_PIVOT = -1;
  GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
  TOGGLE_ADDED = 0;
  TOGGLE_SELECTION = 0;
  METABALLS_POTENTIEL = 7;
  METABALLS_PERCENT = 25;
  METABALLS_ITER = 4;
  SELECTED_TEMP_NODE = -1;
  Scene.CamXDep = 512;
  Scene.CamYDep = -128;
  Scene.CamZoom = 15;
  SETBACKGROUND = -1;
  SKIP_RENDERSCENE = 0;
  ZOBIOS = 0;
  init_anim_prog = 0;
  InitShaping();

  // 11. The renderer's lights and the secondary scenes.
  memset(Render.lightUsed, 0, sizeof Render.lightUsed);
  Render.lightCount = 0;
  memset(static_cast<void*>(SCENES), 0, sizeof SCENES);

  // 12. The script editor's lists and the compile state.
  FreeSlotLists();
  TextEditor.messages.Free();
  ActualScene = &Scene;
  NameOfBackGroundImagePrev[0] = 0;
  SPRAY_MANIA = 0;
  init_anim_prog = 0;
  AnimProg = nullptr;
  for (int k = 0; k < SCRIPT_SLOTS; ++k) {
    init_anim_prog_check[k] = 0;
    AnimProgCheck[k] = nullptr;
  }

  // 13. Scripts: the default script in the editor and in every slot.
  SCRIPT_CHECK = 0;
  TextEditor.slot = 0;
  TabsRun(ResetScriptAnimationHook);
  TextEditor.zero();
  TextEditor.setText(Text_script_anim);
  for (int k = 0; k < SCRIPT_SLOTS; ++k) memcpy(Text_script_anim_stack[k], Text_script_anim, strlen(Text_script_anim) + 1);
  ShowScriptSlot(0);

  // 7. (shown once the values above are final) and 14.
  ShowAnimation();
  ValidateAnim();
  RebuildTextureCorrespondence();
  FreeSprayUndo();
  FreeAlphaLassoCopies();
}

void UpdateBonesEdit() {
  TabsSetPanelItem("Bones Edit", 32, (float)KEYFRAMER_KEYNUM);
  TabsSetPanelItem("Bones Edit", 62, (float)START_KEY_MINIPLAY);
  TabsSetPanelItem("Bones Edit", 63, (float)END_KEY_MINIPLAY);
}

void ConvertSlashs(char* s) {
  if (!s) return;
  for (; *s; ++s)
    if (*s == '\\') *s = '/';
}

bool checkfilename(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    const char x = *a == '\\' ? '/' : *a;
    const char y = *b == '\\' ? '/' : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

void UpdatingToolbar() {
  auto button = [](int id, bool pressed) { SendMessage(1, 12, id, pressed ? 3 : 1); };
  button(40232, MAPPEREDIT_MANIA);
  button(40230, SPRAY_MANIA);
  button(40094, FILTER_VOID);
  button(40233, FILTER_CULLING);
  button(40095, FILTER_FULL);
  button(40304, TOGGLE_POZGREEN);
  button(40305, TOGGLE_POZADDED);
  button(40204, TOGGLE_GREEN);
  button(40179, TOGGLE_SELECTION);
  button(40096, Scene.FacesMode);
  button(40222, Scene.FaceCreationMode);
  button(40202, Scene.VertexTagsMode);
  button(45000, TOGGLE_SELECTSHAPE);
  button(45001, TOGGLE_SELECTPATHS);
  button(40154, TOGGLE_AMPOULES);
  button(40115, Scene.SuperRendu);
  button(40182, Scene.BumpMapsOn);
  button(15563, SCULPT_MANIA);
  const int blending[3] = {40234, 40236, 40239};
  const int taping[3] = {40240, 40241, 40242};
  for (int id : blending) button(id, false);
  const int b = GEOMETRY_BLENDING < 0 ? -GEOMETRY_BLENDING : GEOMETRY_BLENDING;
  if (b >= 1 && b <= 3) button(blending[b - 1], true);
  for (int id : taping) button(id, false);
  const int t = GEOMETRY_TAPING < 0 ? -GEOMETRY_TAPING : GEOMETRY_TAPING;
  if (t >= 1 && t <= 3) button(taping[t - 1], true);
}

void MOVQELSHADERSIFNOTNULL(QEL* dst, QEL* src) {
  if (!dst || !src || dst == src) return;
  for (int k = 0; k < 168 && k < SCENE_EFFECTS; ++k)
    if (k != 160 && src->SceneEffects[k]) dst->SceneEffects[k] = src->SceneEffects[k];
}
