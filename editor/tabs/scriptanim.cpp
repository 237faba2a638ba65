// Play mode of the scene script: the run-time state brought up before OPEN, one
// LOOP a frame, CLOSE and the edited scene put back at the stop, the run-time
// error report in the script editor, the play clock and the resting state a
// loaded scene starts from.
#include "editor/tabs/scriptanim.h"

#include <ctype.h>  // Required for: toupper()
#include <math.h>   // Required for: sqrtf()
#include <stdio.h>
#include <string.h>

#include "editor/state/hooks_tabs.h"
#include "editor/state/interface.h"  // Required for: ALPHA_COUNTER_TEXTEDITOR
#include "editor/state/modes.h"   // Required for: TAG_ANIM_EXECUTESCRIPT, TAG_ANIM_CAMERA, ANIM_DT
#include "editor/state/extra_vover.h"  // Required for: NavigationLinksAdded
#include "editor/state/queues.h"  // Required for: FLAG_NEWOBJECT
#include "editor/tabs/animkeys.h"
#include "editor/tabs/scriptedit.h"
#include "editor/tabs/tabsinfo.h"
#include "editor/text/edit.h"          // Required for: TextEditor
#include "editor/text/editinput.h"     // Required for: LEVELEDIT_TIME_DT, RENDERX, RENDERY
#include "editor/text/publicvalues.h"  // Required for: MODE_EDIT_PUBLIC_SHADER_VARIABLES, nShaderVariables
#include "editor/text/shaderhost.h"    // Required for: edscript
#include "foundation/globals.h"        // Required for: ANIM, MVIEW, ROLL, current_path
#include "foundation/random.h"         // Required for: initrandom()
#include "modelling/bonetree.h"        // Required for: CTree::ResetAlteration()
#include "modelling/ops/meshops.h"     // Required for: BoxCalc()
#include "platform/duzod/bridge.h"     // Required for: SetMouseCursor()
#include "platform/duzod/startup.h"    // Required for: TimeInit()
#include "platform/kit/screen.h"       // Required for: kit::SleepMilliseconds(), kit::ClockSeconds()
#include "render/api.h"
#include "scene/anim.h"
#include "scene/fogbolts.h"  // Required for: BanksOfThunderBolts, ThunderBoltsBank
#include "scene/properties.h"  // Required for: FSM_Execute()
#include "scene/qel.h"
#include "script/execute.h"       // Required for: SCRIPT_RUNTIME_ERROR_LINE, function_in_execution
#include "script/expression.h"    // Required for: SCRIPT_RUNTIME_ERROR_BOUNDS
#include "script/program.h"
#include "script/registry.h"      // Required for: SCRIPT_RUNTIME_ERROR, SCRIPT_RUNTIME_ERROR_FN
#include "scriptapi/script_anim.h"  // Required for: WORLD_VIEW and the other view matrices

// Script variables TEST_UP, TEST_DOWN, NBWO and NBWOADDED (the registry's own
// globals; its header's names clash with the rendering interface's).
extern float INTERSECT_UP, INTERSECT_DOWN;
extern int VAR_NB_WORLD, VAR_NB_ADDED;

double PLAY_prevdt = 0;
float nstats = 0;
int stats_sat = 0;
int ScriptAnimSelectedWO = -1;
char backup_current_path[1024] = "";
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

// Runs one of the program's entry points (OPEN with the int executor).
void RunEntry(Fonction* f, bool asInt) {
  if (!f) return;
  function_in_execution = f;
  if (asInt)
    f->intExecute(nullptr, nullptr);
  else
    f->floatExecute(nullptr, nullptr);
}

void Upper(char* s) {
  for (; *s; ++s) *s = (char)toupper((unsigned char)*s);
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

void PrecalcObjCoef1(CObject3D* o) {
  if (!o || !o->Vertices || !o->Faces) return;
  o->Calculate();
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    const int idx[3] = {face.v0, face.v1, face.v2};
    bool inside = true;
    for (int k : idx) inside = inside && k >= 0 && k < o->nVertices;
    if (!inside) continue;
    const CVertex* v[3] = {&o->Vertices[idx[0]], &o->Vertices[idx[1]], &o->Vertices[idx[2]]};
    face.Center = (v[0]->Calc + v[1]->Calc + v[2]->Calc) * 0.33333334f;
    const CVector mean = (v[0]->Stok + v[1]->Stok + v[2]->Stok) * 0.33333334f;
    float largest = 0;
    for (const CVertex* c : v) {
      const float d = (mean - c->Stok).Norme2();
      if (d > largest) largest = d;
    }
    face.coef = largest < 1.1754944e-38f ? 0.0f : sqrtf(largest);
  }
}

bool DeferringProcessing() {
  DEFERRED_PROCESSING = 0;
  const bool left = Scene.ProcessDeferredTextures() != 0;
  if (left) {
    DEFERRED_PROCESSING = 1;
    kit::SleepMilliseconds(1);
  }
  return left;
}

void InitScene() {
  FLAG_NEWOBJECT = 0;
  if (Anim.nbFrames >= 1) AnimStoreStartPose(&Anim);
  memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
  memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i]) RebuildMatrix(Scene.World[i]);
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j]) RebuildMatrix(Scene.Added[j]);
  Scene.SetParams(33);
  Scene.SetParams(31);
  ROLL = 0;
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j]) Scene.Added[j]->Flags = 0;
}

void StartScriptAnim() {
  Render.SetLOD(false);
  Scene.SetupVarsShadowMapping(-1);
  INTERSECT_UP = 1.0f;
  INTERSECT_DOWN = 100.0f;
  Scene.SetParams(31);
  vector_multi_value = VECTOR_MULTI;
  Scene.clean_shaders();
  Anim.loops = 0;
  FOG_set = 0;
  ROLL = 0;
  SHADOW_LENGTH_VALUE = 25;
  ResetAllBankThunders();
  if (Scene.Renderer) Scene.SetFrame();

  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    navMeshWorld[i] = SearchNavigationMesh(i);
    if (!o) continue;
    Scene.WorldVisible[i] = 1;
    o->Radius = o->CalculateRadius();
  }
  for (int j = 0; j < AddedCount(); ++j) {
    CObject3D* o = Scene.Added[j];
    navMeshAdded[j] = SearchNavigationMeshAdded(j);
    if (!o) continue;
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
  Scene.Boxes(-1);
  snprintf(backup_current_path, sizeof backup_current_path, "%s", current_path);

  if (init_anim_prog == 1 && AnimProg) {
    initrandom();
    VAR_NB_WORLD = Scene.nbWorld;
    VAR_NB_ADDED = Scene.nbAdded;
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
    TAG_ANIM_CAMERA = 0;
    TAG_ANIM_DRAWENV = 1;
    for (int& t : toggle_draw_particle) t = 1;
    ZFARGLOW = 10000;
    MUL_ZFAR_REFL = 1.5f;
    AnimProg->call_depth = 0;
    function_in_execution = AnimProg->open;
    nShaderVariables = 0;
    MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
    for (int i = 0; i < WorldCount(); ++i)
      if (Scene.WorldTrees[i]) Scene.WorldTrees[i]->ResetAlteration();
    Scene.StartTreePropsDuplicates();
    for (int i = 0; i < WorldCount(); ++i)
      if (Scene.World[i]) Scene.World[i]->OptimizedOcc();
    for (int j = 0; j < AddedCount(); ++j)
      if (Scene.Added[j]) Scene.Added[j]->OptimizedOcc();
    if (Render.width > 0) RENDERX = Render.width;
    PLAY_prevdt = getPLAYTime();
    ScriptAnimSelectedWO = Scene.Focus;
    while (Scene.ProcessDeferredTextures()) kit::SleepMilliseconds(1);
    Scene.TreesCenters();
    AnimProg->ReInit();

    const int before = Scene.nbAdded;
    if (Render.BEGIN()) {
      RunEntry(AnimProg->open, true);
      Render.END();
      Render.FlipDoubleBuffer();
    }
    for (int j = before < 0 ? 0 : before; j < AddedCount(); ++j)
      if (Scene.Added[j]) {
        Scene.Added[j]->OptimizedOcc();
        BoxFromTransformedVertices(Scene.Added[j]);
      }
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
  if (init_anim_prog == 1 && AnimProg && !SCRIPT_RUNTIME_ERROR) {
    const int before = Scene.nbAdded;
    RunEntry(AnimProg->loop, false);
    if (Scene.nbAdded != before)
      for (int j = before < 0 ? 0 : before; j < AddedCount(); ++j)
        if (Scene.Added[j]) BoxFromTransformedVertices(Scene.Added[j]);
    if (SCRIPT_RUNTIME_ERROR) ScriptManageDebugMode();
  }
  Render.Flush();
  Render.SetOverClassQuadEffect(nullptr);
  Render.SetParams(1, 1);
  if (Render.videoReady && !Render.IsPrimarySurface()) {
    Render.SetParams(9, 13);
    Render.SetViewport(0, 0, RENDERX, RENDERY);
    Render.SetProjection();
    Render.LoadViewMatrix(MVIEW);
  }
}

void StopScriptAnim() { StopScriptAnim(1); }

void StopScriptAnim(int restore) {
  kit::SleepMilliseconds(500);
  if (TAG_ANIM_EXECUTESCRIPT && init_anim_prog && AnimProg) AnimProg->WaitParallels();
  MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
  WaitDeferred();
  if (ANIM && TAG_ANIM_EXECUTESCRIPT && init_anim_prog && AnimProg) {
    if (!SCRIPT_RUNTIME_ERROR) {
      RunEntry(AnimProg->close, false);
      if (SCRIPT_RUNTIME_ERROR) ScriptManageDebugMode();
    }
    SetMouseCursor(1);
  }
  Scene.Focus = ScriptAnimSelectedWO;
  MUL_ZFAR_REFL = 1.5f;
  Scene.ResetTreePropsDuplicates();
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i] && Scene.World[i]->Asleep) Scene.World[i]->awake();
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j] && Scene.Added[j]->Asleep) Scene.Added[j]->awake();
  if (restore) StopScriptAnimBasic();
}

void StopScriptAnimBasic() {
  Render.SetLOD(false);
  VECTOR_MULTI = vector_multi_value;
  Scene.shaders_init();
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
  Scene.SetParams(33);
  Scene.SetParams(31);
  snprintf(current_path, sizeof current_path, "%s", backup_current_path);
  ROLL = 0;
  ResetAllBankThunders();
  Scene.clean_shaders();
  AllVisible();
  Scene.resetClones();
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j]) Scene.Added[j]->Flags = 0;
  Scene.RestoreShaders();
}

void ScriptManageDebugMode() {
  WaitDeferred();
  char text[2054];
  int line = 0;
  auto openEditor = [] {
    if (edscript) return;
    TextEditor.setText(Text_script_anim);
    edscript = 1;
    ALPHA_COUNTER_TEXTEDITOR = NUM_ALPHA_COUNTER_TEXTEDITOR;
  };
  const char* error = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
  const char* running = function_in_execution && function_in_execution->name ? function_in_execution->name : "";
  if (SCRIPT_RUNTIME_ERROR_FN) {
    if (SCRIPT_RUNTIME_ERROR_BOUNDS)
      snprintf(text, sizeof text, "%s In calling function \"%s(...)\".", error, running);
    else
      snprintf(text, sizeof text, "%s In calling function \"%s(...)\".", error, SCRIPT_RUNTIME_ERROR_FN);
    line = SCRIPT_RUNTIME_ERROR_LINE > 0 ? SCRIPT_RUNTIME_ERROR_LINE - 1 : 0;
    openEditor();
    char U[1024], P[1024], row[EDIT_LINE_SIZE];
    snprintf(U, sizeof U, "%s", SCRIPT_RUNTIME_ERROR_FN);
    Upper(U);
    snprintf(P, sizeof P, "%s(", running);
    Upper(P);
    int first = -1;
    for (int l = 0; l < TextEditor.lineCount && first < 0; ++l) {
      snprintf(row, sizeof row, "%s", TextEditor.getLine(l));
      Upper(row);
      if (strstr(row, P)) first = l;
    }
    if (SCRIPT_RUNTIME_ERROR_BOUNDS) {
      line = 1 + (first >= 0 ? first : TextEditor.lineCount);
    } else if (first >= 0) {
      int last = -1;
      for (int l = first; l < TextEditor.lineCount; ++l) {
        snprintf(row, sizeof row, "%s", TextEditor.getLine(l));
        Upper(row);
        const bool holds = strstr(row, U) != nullptr;
        if (holds) last = l;
        else if (last >= 0) break;
      }
      if (last >= 0) line = last;
    }
  } else {
    snprintf(text, sizeof text, "%s.", error);
    openEditor();
  }
  ScriptMessage* m = TextEditor.messages.InsertLast();
  TabsCopy(m->text, sizeof m->text, text);
  m->number = line;
  TextEditor.cursorLine = line < TextEditor.lineCount ? line : (TextEditor.lineCount > 0 ? TextEditor.lineCount - 1 : 0);
  TextEditor.cursorColumn = 0;

  AllVisible();
  if (SCRIPT_RUNTIME_ERROR && TAG_ANIM_EXECUTESCRIPT) StopScriptAnimBasic();
  ANIM_DT = 0;
  ANIM = 0;
  TabsSetPanelItem(kAnimationPanel, 15, 0);
  TabsSetPanelItem(kAnimationPanel, 3, 0);
  TabsSetPanelItem(kAnimationPanel, 4, 0);
  Anim.key = Anim.prev = 0;
  ANIM_GetKey(-1);
  TabsInfo("Runtime Error in Script");
}
