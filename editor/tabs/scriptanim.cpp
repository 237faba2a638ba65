// Play mode of the scene script: the run-time state brought up before OPEN, one
// LOOP a frame, CLOSE and the edited scene put back at the stop, the run-time
// error report in the script editor, the play clock and the resting state a
// loaded scene starts from.
#include "editor/tabs/scriptanim.h"

#include <ctype.h>  // Required for: toupper()
#include <math.h>   // Required for: sqrtf()
#include <stdio.h>
#include <string.h>

#include "editor/state/extra_drawing.h"  // Required for: FRONT, BACK, MEGA_GLOW, ZOBIOS, TAG_CAMERA
#include "editor/state/extra_input.h"
#include "editor/state/extra_vguides.h"  // Required for: SETBACKGROUND
#include "editor/state/extra_vframe.h"   // Required for: SKIP_RENDERSCENE
#include "editor/state/hooks_tabs.h"
#include "editor/state/interface.h"  // Required for: ALPHA_COUNTER_TEXTEDITOR
#include "editor/state/modes.h"   // Required for: TAG_ANIM_EXECUTESCRIPT, TAG_ANIM_CAMERA, ANIM_DT
#include "editor/state/extra_vover.h"  // Required for: NavigationLinksAdded
#include "editor/state/queues.h"  // Required for: FLAG_NEWOBJECT
#include "editor/tabs/animkeys.h"
#include "editor/tabs/animplay.h"  // Required for: frozen
#include "editor/tabs/loadqel.h"   // Required for: NameOfQEL
#include "editor/tabs/scriptedit.h"
#include "editor/tabs/tabsinfo.h"
#include "editor/text/edit.h"          // Required for: TextEditor
#include "editor/text/editinput.h"     // Required for: LEVELEDIT_TIME_DT, RENDERX, RENDERY
#include "editor/text/publicvalues.h"  // Required for: MODE_EDIT_PUBLIC_SHADER_VARIABLES, nShaderVariables
#include "editor/text/shaderhost.h"    // Required for: edscript
#include "foundation/globals.h"        // Required for: ANIM, MVIEW, ROLL, current_path, CameraPosition
#include "foundation/random.h"         // Required for: initrandom()
#include "foundation/runtime.h"        // Required for: the play-time settings of physics, sound, images
#include "mesh/object/objectblock.h"   // Required for: InitTemporaryFilesProtocol()
#include "modelling/bones/bonetree.h"        // Required for: CTree::ResetAlteration()
#include "modelling/select/exterior.h"  // Required for: BoxCalc()
#include "sound/effects.h"    // Required for: DeInitSound()
#include "sound/mixer.h"      // Required for: FreeModPlayer()
#include "sound/oggplayer.h"  // Required for: OGG_Stop()
#include "sound/playstate.h"  // Required for: SONG
#include "platform/duzod/bridge.h"     // Required for: SetMouseCursor()
#include "platform/duzod/startup.h"    // Required for: TimeInit()
#include "platform/kit/log.h"          // Required for: kit::LogLine()
#include "platform/kit/screen.h"       // Required for: kit::SleepMilliseconds(), kit::ClockSeconds()
#include "render/api.h"
#include "scene/anim.h"
#include "scene/fogbolts.h"  // Required for: BanksOfThunderBolts, ThunderBoltsBank
#include "scene/particlebanks.h"  // Required for: ParticlesBanks
#include "scene/properties.h"  // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES, SecondaryScene
#include "script/execute.h"       // Required for: SCRIPT_RUNTIME_ERROR_LINE, function_in_execution
#include "script/expression.h"    // Required for: SCRIPT_RUNTIME_ERROR_BOUNDS
#include "script/program.h"
#include "script/registry.h"      // Required for: SCRIPT_RUNTIME_ERROR, SCRIPT_RUNTIME_ERROR_FN
#include "scriptapi/script_anim.h"  // Required for: WORLD_VIEW and the other view matrices
#include "scriptapi/script_jobs.h"      // Required for: WaitWorkTerminated()
#include "scriptapi/script_scenes.h"    // Required for: SECONDARIES_RUNTIME_FLAG, freeSecondaryScene()
#include "scriptapi/script_textures.h"  // Required for: UPDATEMEGAZOB()
#include "editor/toolkit/toolkit.h"     // Required for: INIT_WINDOWING(), FREE_WINDOWING()
#include "scriptapi/media/messagebox.h"  // Required for: MessageBoxReset()
#include "scriptapi/media/music.h"       // Required for: nstats, stats_sat
#include "scriptapi/physics/deformables.h"  // Required for: ScriptDeformablesStop()
#include "scriptapi/media/progress.h"    // Required for: customfn
#include "scriptapi/world/cloneshaders.h"  // Required for: ForgetAllSceneHooks()
#include "scriptapi/world/drawcallbacks.h"  // Required for: ForgetDrawFunctions()
#include "scriptapi/world/program.h"  // Required for: ScriptUnlockBuffers()
#include "scriptapi/world/scenedata.h"  // Required for: ScriptCleanSceneData()
#include "scriptapi/world/input.h"    // Required for: TOGGLE_ONINTERAC
#include "scriptapi/world/shaderparams.h"  // Required for: PUBLIC_VARIABLES
#include "scriptapi/world/water.h"    // Required for: WaterPlayValues()

// Script variables TEST_UP, TEST_DOWN, NBWO and NBWOADDED (the registry's own
// globals; its header's names clash with the rendering interface's).
extern float INTERSECT_UP, INTERSECT_DOWN;
extern int VAR_NB_WORLD, VAR_NB_ADDED;

double PLAY_prevdt = 0;
int ScriptAnimSelectedWO = -1;
char backup_current_path[1024] = "";
float SAVE_FRONT_VALUE = 0.01f, SAVE_BACK_VALUE = 6666.0f;
int DEFERRED_PROCESSING = 0;
int navMeshWorld[8192], navMeshAdded[8192];
// The view reads the added objects' links through the shared slot.
static const bool kNavigationLinksShared = (NavigationLinksAdded = navMeshAdded, true);

namespace {

// The multiplier of the shadow passes at play start, put back at the stop.
CVector vector_multi_value = {0, 0, 0};

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld; }
int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded; }

void RebuildMatrix(CObject3D* o) {
  o->M.Id();
  o->M.RotationDegre(o->Rot);
  o->M.Translation(o->Coo);
}

// Visible unless named exactly "TAG" or holding "NAV".
bool ShownAtPlay(const CObject3D* o) { return strcmp(o->Name, "TAG") != 0 && !strstr(o->Name, "NAV"); }

}  // namespace

void BoxFromTransformedVertices(CObject3D* o) {
  if (!o) return;
  CVector lo, hi;
  BoxCalc(o, lo, hi);
  o->Mini = lo - o->Coo;
  o->Maxi = hi - o->Coo;
}

namespace {

void AllVisible() {
  memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
  memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  memset(Scene.AddedAnimated, 1, sizeof Scene.AddedAnimated);
  memset(Scene.WorldAnimated, 1, sizeof Scene.WorldAnimated);
}

void WaitDeferred() {
  while (DeferringProcessing()) kit::SleepMilliseconds(1);
}

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The marks a script leaves on the objects it placed.
void ResetPlayFields(QEL* scene) {
  for (int j = 0; j < Count(scene->nbAdded); ++j)
    if (CObject3D* o = scene->Added[j]) o->Flags = 0;
}

// The marks reset and the objects a script put to sleep or packed woken.
void ResetObjectsAfterScript(QEL* scene) {
  WaitWorkTerminated();  // the workers' sleeps and wakes end before the objects are touched
  ResetPlayFields(scene);
  for (int i = 0; i < Count(scene->nbWorld); ++i)
    if (CObject3D* o = scene->World[i]; o && o->Asleep) o->awake();
  for (int j = 0; j < Count(scene->nbAdded); ++j)
    if (CObject3D* o = scene->Added[j]; o && o->Asleep) o->awake();
}

// Each object scripts made: its physics shape, sphere tree and data, then the object.
void FreeScriptObjects() {
  for (CObject3D*& o : ScriptObjects) {
    DeleteObject(o);
    o = nullptr;
  }
}

void StartPosesBack() {
  for (int i = 0; i < WorldCount(); ++i)
    if (CObject3D* o = Scene.World[i]) {
      o->Coo = Anim.startPosition[i];
      o->Rot = Anim.startRotation[i];
    }
  for (int j = 0; j < AddedCount(); ++j)
    if (CObject3D* o = Scene.Added[j]) {
      o->Coo = Anim.startPositionAdded[j];
      o->Rot = Anim.startRotationAdded[j];
      RebuildMatrix(o);
    }
}

// The key-frame player moves every world object again: none is held by the
// table or driven by physics.
void ThawWorldObjects() {
  memset(frozen, 0, sizeof frozen);
  for (int i = 0; i < WorldCount(); ++i)
    if (CObject3D* o = Scene.World[i]) o->EnvPhysic = 0;
}

// The program's entry point run, the error a previous run left cleared first.
void RunEntry(Fonction* f, bool asInt) {
  if (!f) return;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  function_in_execution = f;
  if (asInt)
    f->intExecute(nullptr, nullptr);
  else
    f->floatExecute(nullptr, nullptr);
}

void Upper(char* s) {
  for (; *s; ++s) *s = (char)toupper((unsigned char)*s);
}

// The editor's line l in upper case, cut to the buffer.
void UpperLine(int l, char* row, size_t size) {
  snprintf(row, size, "%s", TextEditor.getLine(l));
  Upper(row);
}

// The first editor line from `from` holding what, -1 when none.
int FirstLineHolding(const char* what, int from) {
  char row[EDIT_LINE_SIZE];
  for (int l = from; l < TextEditor.lineCount; ++l) {
    UpperLine(l, row, sizeof row);
    if (strstr(row, what)) return l;
  }
  return -1;
}

// What the stop and the error report both give back: the selected object, the
// near and far planes, and the clones the script made.
void RestoreEditingView() {
  Scene.Focus = ScriptAnimSelectedWO;
  FreeAllLinkedList();
  FRONT = SAVE_FRONT_VALUE;
  BACK = SAVE_BACK_VALUE;
  Render.zNear = FRONT;
  Render.zFar = BACK;
  MUL_ZFAR_REFL = 1.5f;
  Scene.ResetTreePropsDuplicates();
  CleanBanksClones();
}

}  // namespace

void ResetAllBankThunders() {
  for (ThunderBoltBank& b : BanksOfThunderBolts) b.count = 0;
  ThunderBoltsBank = 0;
}

int SearchNavigationMesh(int i) {
  char name[128];
  snprintf(name, sizeof name, "NAV%d", i);
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j] && strcmp(Scene.Added[j]->Name, name) == 0) return j;
  return -1;
}

int SearchNavigationMeshAdded(int i) {
  char name[128];
  snprintf(name, sizeof name, "NAVADD%d", i);
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j] && strcmp(Scene.Added[j]->Name, name) == 0) return j;
  return -1;
}

double getPLAYTime() { return kit::ClockSeconds(); }

void TimeInitPLAY() { PLAY_prevdt = getPLAYTime(); }

float TimeGetPLAY() {
  const double now = getPLAYTime();
  const float ms = (float)((now - PLAY_prevdt) * 1000.0);
  PLAY_prevdt = now;
  return ms;
}

bool DeferringProcessing() {
  DEFERRED_PROCESSING = 0;
  bool left = Scene.ProcessDeferredTextures() != 0;
  if (left) {
    DEFERRED_PROCESSING = 1;
    kit::SleepMilliseconds(1);
  }
  // Each secondary scene with its own containers current; a scene with nothing
  // left drops what play does not need, unless it is a tab's, lent.
  CTextureAPIContainer* textures = Render.textureContainer;
  CTextureAPIContainer* lightmaps = Render.lightmapContainer;
  for (SecondaryScene* s : SCENES) {
    if (!s || !s->scene || s->scene == &Scene) continue;
    if (s->textures) Render.SetTextureContainer(s->textures);
    if (s->lightmaps) Render.SetLightmapContainer(s->lightmaps);
    if (s->scene->ProcessDeferredTextures())
      left = true;
    else if (!s->lentByTab)
      s->scene->FreeRessourcesForRealtime();
    Render.SetTextureContainer(textures);
    Render.SetLightmapContainer(lightmaps);
  }
  return left;
}

void InitScene() {
  FLAG_NEWOBJECT = 0;
  if (Anim.nbFrames >= 1) AnimStoreStartPose(&Anim);
  for (int& e : Scene.AddedEnvironments) e = -666;
  memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
  memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  SETBACKGROUND = -1;
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i]) RebuildMatrix(Scene.World[i]);
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j]) RebuildMatrix(Scene.Added[j]);
  Scene.SetParams(33);
  Scene.SetParams(31);
  ROLL = 0;
  ForgetDrawFunctions();
  executeqelfunc = nullptr;
  TOGGLE_ONINTERAC = 1;
  ThawWorldObjects();
  TAG_ATTACH_TARGET = TAG_ATTACH_CAMERA = -1;
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j]) Scene.Added[j]->Flags = 0;
  MEGA_GLOW = MEGA_GLOW_FOCUS = -1;
  TAG_CAMERA = 0;
}

void StartScriptAnim() {
  // 1. Level of detail, sounds, shadow set-up.
  Render.SetLOD(false);
  Reset3DSounds();
  INIT_QUICKBALLS();
  // The editor's multiplier, which the stop gives back: taken before the
  // shadow set-up of play replaces it.
  vector_multi_value = VECTOR_MULTI;
  Scene.SetupVarsShadowMapping(-1);
  Scene.savedMultiplier = VECTOR_MULTI;
  // 2. The settings scripts change, at their play-start values.
  INTERSECT_UP = 1.0f;
  INTERSECT_DOWN = 100.0f;
  QUADS_R = QUADS_G = QUADS_B = QUADS_A = 1.0f;
  PHYSIC_ITERATIONS = 10;
  CONSTANT_STATIC_VELOCITY = 0.03f;
  CONSTANT_STATIC_TORQUE = 0.03f;
  PhysicMultithreadToggle = 1;
  ENV_FRICTION = 0.3f;
  ENV_RESPONSE = 0.3f;
  OBJ_RESPONSE = 0.5f;
  OBJ_FRICTION = 0.3f;
  STATIC_METHOD_VALUE = 1;
  SCALE_DEFORM = 1.0f;
  // 3.
  Scene.SetParams(31);
  WaterPlayValues(&Scene, 1);
  INITBRUSHMANIASCRIPTS();
  IblissReset();
  snprintf(loadanotherqel, sizeof loadanotherqel, "%s", NameOfQEL);
  INCALPHACOMMAND = TABCOMMAND = -1;
  Scene.clean_shaders();
  MEGA_GLOW = MEGA_GLOW_FOCUS = SETBACKGROUND = -1;
  Anim.loops = 0;
  FOG_set = 0;
  // 4.
  ThawWorldObjects();
  for (int& e : Scene.AddedEnvironments) e = -666;
  ClearAllSounds();  // the slots' sounds released, not only forgotten
  memset(Sound, 0, sizeof Sound);
  ROLL = 0;
  SHADOW_LENGTH_VALUE = 25;
  NUMBASICLIGHT_RENDER = Render.lightCount;
  ResetAllBankThunders();
  if (Scene.Renderer) Scene.SetFrame();

  // 5. Navigation links, visibility and boxes.
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    navMeshWorld[i] = SearchNavigationMesh(i);
    if (!o) continue;
    o->NavLink = navMeshWorld[i];  // what the collision queries test in its place
    Scene.WorldVisible[i] = 1;
    o->Radius = o->CalculateRadius();
  }
  for (int j = 0; j < AddedCount(); ++j) {
    CObject3D* o = Scene.Added[j];
    navMeshAdded[j] = SearchNavigationMeshAdded(j);
    if (!o) continue;
    o->NavLink = navMeshAdded[j];
    FSM_Execute(&Scene, j);
    Scene.AddedVisible[j] = 1;
    o->Radius = o->CalculateRadius();
  }
  for (int j = 0; j < AddedCount(); ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o) continue;
    Scene.AddedVisible[j] = ShownAtPlay(o) ? 1 : 0;
    BoxFromTransformedVertices(o);
  }
  // 6.
  Scene.Boxes(-1);
  ResetPlayFields(&Scene);
  ZOBIOS = TAG_CAMERA = 0;
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
  Scene.SetEnviroPrecalc(Scene.environmentTexture);
  ForgetDrawFunctions();
  executeqelfunc = nullptr;
  GLOW_PARAM_VALUE_MISC = 0.1f;
  GLOW_PARAM_VALUE_MISC_K = 48;
  INITTHREADSQEL();
  ScriptFilesStart();
  snprintf(backup_current_path, sizeof backup_current_path, "%s", current_path);

  // 7. The script's own run-time state, then OPEN.
  if (init_anim_prog == 1 && AnimProg) {
    initrandom();
    INIT_WINDOWING();
    MessageBoxReset();
    INIT_IMAGES();
    VAR_NB_WORLD = Scene.nbWorld;
    VAR_NB_ADDED = Scene.nbAdded;
    VALUE_PARTICULES_SCALE = 1.0f;
    for (int i = 0; i < WorldCount(); ++i) {
      CObject3D* o = Scene.World[i];
      if (!o) continue;
      PrecalcObjCoef1(o);
      if (o->Radius < 0) o->Radius = o->CalculateRadius();
    }
    for (int j = 0; j < AddedCount(); ++j) {
      CObject3D* o = Scene.Added[j];
      if (!o) continue;
      if (o->Radius < 0) o->Radius = o->CalculateRadius();
      if (navMeshAdded[j] < 0) PrecalcObjCoef1(o);
    }
    Scene.init_shaders();
    FreeScriptObjects();
    SHADOWS_GLOW_ACTIVATED = 0;
    TAG_ANIM_CAMERA = 0;
    TAG_ANIM_DRAWENV = 1;
    ANGLE_FOURTY = STARTING_ANGLE_FOURTY;
    for (int& t : toggle_draw_particle) t = 1;
    ZFARGLOW = 10000;
    MUL_MASS_SECONDARY = 1.0f;
    K_MUL_MASS = 10.0f;
    Scene.BaseAddedCount = Scene.nbAdded;  // what restoreBaseAdded brings the table back to
    SCALE_DEFORM = 1.0f;
    DEFORMABLE_FRICTION_FIXED = 0.1f;
    DEFORMABLE_FRICTION = 0.9f;
    MESH_STYLE_DEFORMABLE = 0;
    BOOLEAN_LINKED_COLLISION = false;
    MUL_ZFAR_REFL = 1.5f;
    AnimProg->call_depth = 0;
    function_in_execution = AnimProg->open;
    ResetAddedMethods();
    ResetNbTexsScene();
    Scene.animDisabled = 0;
    SCRIPT_RUNTIME_ERROR_DEBUG[0] = 0;
    SCRIPT_RUNTIME_ERROR_LINE = 0;  // no line of an earlier run
    nShaderVariables = 0;
    PUBLIC_VARIABLES = 0;
    MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
    for (int i = 0; i < WorldCount(); ++i)
      if (Scene.WorldTrees[i]) Scene.WorldTrees[i]->ResetAlteration();
    Scene.StartTreePropsDuplicates();
    SECONDARIES_RUNTIME_FLAG = nullptr;
    for (int i = 0; i < WorldCount(); ++i)
      if (Scene.World[i]) Scene.World[i]->OptimizedOcc();
    for (int j = 0; j < AddedCount(); ++j)
      if (Scene.Added[j]) Scene.Added[j]->OptimizedOcc();
    FreeAllLinkedList();
    InitTemporaryFilesProtocol();
    if (Render.width > 0) RENDERX = Render.width;
    initbufferstackptr();
    PLAY_prevdt = getPLAYTime();
    SceneDeferredActive = 1;
    ScriptAnimSelectedWO = Scene.Focus;
    FSRActivated = 0;
    while (Scene.ProcessDeferredTextures()) kit::SleepMilliseconds(1);
    Scene.TreesCenters();
    QUICKBALLS_f = 0.15f;
    QUICKBALLS_a = 1.0f;
    ZFARPARTICLECALC = -1.0f;
    AnimProg->ReInit();

    const int before = AddedCount();
    if (customfn) {
      RunEntry(AnimProg->open, true);
      customfn = nullptr;
    } else if (Render.BEGIN()) {
      RunEntry(AnimProg->open, true);
      Render.END();
      Render.FlipDoubleBuffer();
    }
    if (AddedCount() > before) {
      for (int j = before; j < AddedCount(); ++j)
        if (Scene.Added[j]) Scene.Added[j]->OptimizedOcc();
      Scene.BoxesAdded(before);
    }
    UPDATEMEGAZOB();
    if (SCRIPT_RUNTIME_ERROR) {
      ScriptManageDebugMode();
    } else if (Scene.CheckIfVariableNameShadersAreOk()) {
      SCRIPT_RUNTIME_ERROR = "Shader parameters 'COLOR' or 'AMBIENT' in upcase are now invalid.";
      SCRIPT_RUNTIME_ERROR_FN = "OPEN";
      SCRIPT_RUNTIME_ERROR_LINE = -1;
      ScriptManageDebugMode();
    } else {
      LEVELEDIT_TIME_DT = 1;
      TimeInit();
    }
  }
  // 8.
  nstats = 0;
  stats_sat = 0;
  PLAY_prevdt = getPLAYTime();
}

void PlayScriptAnim() {
  nstats += LEVELEDIT_TIME_DT;
  CMatrix viewport = Render.screen;
  WORLD_VIEW = Render.world * Render.view;
  WORLD_VIEW_PROJ = WORLD_VIEW * Render.proj;
  WORLD_VIEW_PROJ_VIEWPORT = WORLD_VIEW_PROJ * viewport;
  VIEW_PROJ = Render.view * Render.proj;
  VIEW_PROJ_VIEWPORT = VIEW_PROJ * viewport;
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  ScriptAttachFinishedJobs();  // the objects whose sleep or wake has ended come back
  if (init_anim_prog == 1 && AnimProg && !SCRIPT_RUNTIME_ERROR) {
    const int before = AddedCount();
    RunEntry(AnimProg->loop, false);
    if (AddedCount() != before) Scene.BoxesAdded(before < AddedCount() ? before : AddedCount());
    ProcessAddedMethods();
    if (SCRIPT_RUNTIME_ERROR) ScriptManageDebugMode();
  }
  Process3DSounds();
  Render.Flush();
  Render.SetOverClassQuadEffect(nullptr);
  Render.SetParams(1, 1);
  if (Render.videoReady && !Render.IsPrimarySurface()) {
    Render.SetParams(9, 13);
    Render.zNear = FRONT;
    Render.zFar = BACK;
    Render.SetViewport(0, 0, RENDERX, RENDERY);
    Render.SetProjection();
    Render.LoadViewMatrix(MVIEW);
  }
}

void StopScriptAnim() { StopScriptAnim(1); }

void StopScriptAnim(int restore) {
  // 1. The script's work finishes: a pause while a script plays or a program is
  // there to have started work (none at the editor's start).
  if (ANIM || AnimProg) kit::SleepMilliseconds(500);
  if (TAG_ANIM_EXECUTESCRIPT && init_anim_prog && AnimProg) AnimProg->WaitParallels();
  // 2. to 4.
  Reset3DSounds();
  KILLTHREADSQEL();
  MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
  WaitDeferred();
  FONT = -1;
  SETBACKGROUND = -1;
  // 5. CLOSE.
  if (ANIM && TAG_ANIM_EXECUTESCRIPT && init_anim_prog && AnimProg) {
    ResetAddedMethods();
    if (!SCRIPT_RUNTIME_ERROR) {
      RunEntry(AnimProg->close, false);
      if (SCRIPT_RUNTIME_ERROR) ScriptManageDebugMode();
    }
    SetMouseCursor(1);
  }
  // The scenes' pass hooks and the draw functions point into the program, which
  // the next compile frees.
  ForgetAllSceneHooks();
  ForgetDrawFunctions();
  // 7. The secondary scenes the script used leave the scene (a lent tab is
  // given back by the tab bar afterwards).
  for (SecondaryScene* s : SCENES)
    if (s) {
      if (s->scene) s->scene->resetClones();
      Scene.deleteSecondaryScene(s);
    }
  // 8.
  RestoreEditingView();
  SHADOWS_GLOW_ACTIVATED = 0;
  // 9. and 10.
  FreeScriptObjects();
  DeleteObject(ScriptObject);
  ScriptObject = nullptr;
  ZOBIOS = 0;
  FREE_IMAGES();
  FREE_WINDOWING();
  MessageBoxReset();
  ScriptFilesStop();
  ActualTextureScene = &Scene;
  CameraPosition = 0;
  GLOW_PARAM_VALUE_MISC = 0.1f;
  GLOW_PARAM_VALUE_MISC_K = 48;
  // 11. Objects a script put to sleep or packed come back.
  ResetObjectsAfterScript(&Scene);
  FreeTemporaryFilesProtocol();
  if (restore) StopScriptAnimBasic();
}

void StopScriptAnimBasic() {
  SHADOWS_GLOW_ACTIVATED = 0;
  // A buffer lock a script held names objects the stop may free.
  ScriptUnlockBuffers();
  // A scene backup taken by the script does not outlive the play.
  ScriptCleanSceneData();
  KILLTHREADSQEL();
  Render.SetLOD(false);
  ResetPlayFields(&Scene);
  FreeScriptObjects();
  VECTOR_MULTI = vector_multi_value;
  Scene.shaders_init();
  SETBACKGROUND = -1;
  StartPosesBack();
  Scene.SetParams(33);
  Scene.SetParams(31);
  WaterPlayValues(&Scene, 0);
  snprintf(current_path, sizeof current_path, "%s", backup_current_path);
  ROLL = 0;
  for (BaseParticles& bank : ParticlesBanks) bank.free();
  // Sound goes when no other tab still holds some and a script started it.
  if (SOUND_STARTED && !(SoundUsedByOtherTabsHook && SoundUsedByOtherTabsHook())) {
    // The streams' threads play on the context that closes.
    if (SONG.load() || ModPlayerRunning()) FreeModPlayer();
    if (OGG_Playing.load()) OGG_Stop();
    DeInitSound();
    SOUND_STARTED = 0;
  }
  ResetAllBankThunders();
  Scene.clean_shaders();
  // Every slot too: the next run must not step a callback or follower of this one.
  Scene.FreePhysicEnvironments();
  ScriptDeformablesStop(&Scene);
  AllVisible();
  Scene.resetClones();
  ForgetAllSceneHooks();
  ForgetDrawFunctions();
  executeqelfunc = nullptr;
  TOGGLE_ONINTERAC = 1;
  ThawWorldObjects();
  for (int& e : Scene.AddedEnvironments) e = -666;
  TAG_ATTACH_TARGET = TAG_ATTACH_CAMERA = -1;
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j]) Scene.Added[j]->Flags = 0;
  MEGA_GLOW = MEGA_GLOW_FOCUS = -1;
  TAG_CAMERA = 0;
  Scene.RestoreShaders();
}

void ScriptManageDebugMode() {
  // 1. to 6. What the scripts made is torn down before anything is shown.
  const char* secondary = SECONDARIES_RUNTIME_FLAG ? SECONDARIES_RUNTIME_FLAG : "Secondary unknown.";
  SKIP_RENDERSCENE = ZOBIOS = TAG_CAMERA = 0;
  TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
  WaitDeferred();
  for (SecondaryScene* s : SCENES)
    if (s && s->scene) ResetObjectsAfterScript(s->scene);
  ResetObjectsAfterScript(&Scene);
  // The scenes a script loaded are freed; lent tabs stay for the tab bar.
  for (int slot = 0; slot < SECONDARY_SCENES; ++slot) {
    SecondaryScene* s = SCENES[slot];
    if (!s) continue;
    if (s->scene) s->scene->resetClones();
    Scene.deleteSecondaryScene(s);
    if (s->scriptLoaded && !s->lentByTab) freeSecondaryScene(slot);
  }
  RestoreEditingView();
  MultiThreadCompileScript = 0;
  Scene.clean_shaders();
  FreeScriptObjects();
  ClearAllSounds();

  // 7. The report and the line to show.
  char text[2054];
  int line = 0;
  auto openEditor = [] {
    if (edscript) return;
    TextEditor.setText(Text_script_anim);
    edscript = 1;
    ALPHA_COUNTER_TEXTEDITOR = NUM_ALPHA_COUNTER_TEXTEDITOR;
  };
  // The line the interpreter was on is the failing statement's (inside an if
  // block, a loop or a called function); the searches by name stand in only
  // when it names no line of the text.
  auto interpreterLine = [] {
    const int l = SCRIPT_RUNTIME_ERROR_LINE - 1;
    return l >= 0 && l < TextEditor.lineCount ? l : -1;
  };
  const char* error = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
  const char* running = function_in_execution && function_in_execution->name ? function_in_execution->name : "";
  if (SCRIPT_RUNTIME_ERROR_FN) {
    snprintf(text, sizeof text, "%s In calling function \"%s(...)\".", error,
             SCRIPT_RUNTIME_ERROR_BOUNDS ? running : SCRIPT_RUNTIME_ERROR_FN);
    line = SCRIPT_RUNTIME_ERROR_LINE > 0 ? SCRIPT_RUNTIME_ERROR_LINE - 1 : 0;
    openEditor();
    const int known = interpreterLine();
    char U[1024], P[1024], row[EDIT_LINE_SIZE];
    snprintf(U, sizeof U, "%s", SCRIPT_RUNTIME_ERROR_FN);
    Upper(U);
    snprintf(P, sizeof P, "%s(", running);
    Upper(P);
    const int first = FirstLineHolding(P, 0);
    if (known >= 0) {
      line = known;
    } else if (SCRIPT_RUNTIME_ERROR_BOUNDS) {
      line = 1 + (first >= 0 ? first : TextEditor.lineCount);
    } else if (first >= 0) {
      // The last line of the first run of lines holding U, from the running function on.
      const int runStart = FirstLineHolding(U, first);
      if (runStart >= 0) {
        int last = runStart;
        for (int l = runStart + 1; l < TextEditor.lineCount; ++l) {
          UpperLine(l, row, sizeof row);
          if (!strstr(row, U)) break;
          last = l;
        }
        line = last;
      }
    }
  } else {
    snprintf(text, sizeof text, "%s.", strlen(SCRIPT_RUNTIME_ERROR_DEBUG) > 1 ? SCRIPT_RUNTIME_ERROR_DEBUG : error);
    openEditor();
    line = interpreterLine() >= 0 ? interpreterLine() : 0;
  }
  SCRIPT_RUNTIME_ERROR_DEBUG[0] = 0;
  if (SECONDARIES_RUNTIME_FLAG) {
    snprintf(text, sizeof text, "%s (%s) SECONDARY FILE [%s]", error,
             SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : running, secondary);
    SECONDARIES_RUNTIME_FLAG = nullptr;
    line = 0;
  }
  // 8.
  ScriptMessage* m = TextEditor.messages.InsertLast();
  TabsCopy(m->text, sizeof m->text, text);
  m->number = line;
  // The message and its line in the run's log too, for runs nobody watches.
  char logged[sizeof text + 32];
  snprintf(logged, sizeof logged, "line %d: %s", line + 1, text);
  kit::LogLine("script", logged);
  TextEditor.cursorLine = line < TextEditor.lineCount ? line : (TextEditor.lineCount > 0 ? TextEditor.lineCount - 1 : 0);
  TextEditor.cursorColumn = 0;

  // 9. to 11. Back to editing.
  AllVisible();
  if (SCRIPT_RUNTIME_ERROR && TAG_ANIM_EXECUTESCRIPT) StopScriptAnimBasic();
  ANIM_DT = 0;
  ANIM = 0;
  ScenePlayMarker = 0;
  TabsSetPanelItem(kAnimationPanel, 15, 0);
  TabsSetPanelItem(kAnimationPanel, 3, 0);
  TabsSetPanelItem(kAnimationPanel, 4, 0);
  Anim.key = Anim.prev = 0;
  ANIM_GetKey(-1);
  TABCOMMAND = 0;
  TabsInfo("Runtime Error in Script");
}
