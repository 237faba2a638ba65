// Scene modules: loading a module's scene into a secondary-scene slot of its
// own with its containers and its compiled script, its frame over the edited
// scene, and its stop that gives the editor back its scene, containers and
// camera; and the strip's texture handed to modules.
#include "editor/tabs/modules.h"

#include <math.h>    // Required for: sinf(), cosf()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>

#include <string>

#include "editor/state/extra_drawing.h"  // Required for: module_name, present, color_window, mousevector
#include "editor/state/extra_tabs.h"     // Required for: TAG_ANIM_SHOWGRID
#include "editor/state/extra_vframe.h"   // Required for: SUPERRENDU, TEXTURESHIFT
#include "editor/state/hooks_tabs.h"     // Required for: TranslateTable()
#include "editor/state/interface.h"      // Required for: CORRESPONDACE_TEXTURE, NUM_SCN_ONGLETS
#include "editor/state/queues.h"         // Required for: RELOAD_TEXTUREWINDOW
#include "editor/tabs/builtintextures.h"  // Required for: BuiltinTexturePixels()
#include "editor/tabs/grid.h"             // Required for: DrawGrid()
#include "editor/tabs/loadqel.h"          // Required for: SCENE_CALCULATED
#include "editor/tabs/sceneonglet.h"      // Required for: SCN_ONGLETS
#include "editor/tabs/scriptedit.h"       // Required for: ClassPlayRender, DupScript()
#include "editor/tabs/tabsinfo.h"
#include "editor/text/editinput.h"        // Required for: RENDERX, RENDERY, xMouse, yMouse, LEVELEDIT_TIME_DT,
                                          // SCRIPT_PROG_USE_BYTECODE
#include "editor/toolkit/fonte.h"         // Required for: Rfont
#include "editor/toolkit/toolkit.h"       // Required for: INIT_WINDOWING(), FREE_WINDOWING()
#include "scriptapi/media/messagebox.h"  // Required for: MessageBoxReset()
#include "foundation/globals.h"           // Required for: ANIM, SCENEMODULE, Camera, MVIEW, CameraPosition
#include "foundation/random.h"            // Required for: initrandom()
#include "foundation/runtime.h"           // Required for: INIT_IMAGES(), FREE_IMAGES(), ScriptFilesStartIn()
#include "platform/duzod/startup.h"       // Required for: TimeInit()
#include "render/api.h"                   // Required for: Render, LOGING, LIB3DLog()
#include "render/texture.h"               // Required for: CTextureAPIContainer
#include "render/texturestrip.h"          // Required for: NBRE_TEXTURES_TRENDER
#include "scene/anim.h"
#include "scene/properties.h"             // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene/sceneio.h"                // Required for: SceneClearAnimRecord()
#include "script/execute.h"               // Required for: function_in_execution
#include "script/playmode.h"  // Required for: ScriptPlayCompileMode()
#include "script/program.h"
#include "script/scriptlog.h"             // Required for: CleanDebug()
#include "script/virtualtextfile.h"        // Required for: VirtualTextFile
#include "scriptapi/script_anim.h"        // Required for: anim_container_by_default_secondary
#include "scriptapi/script_scenes.h"      // Required for: LoadInitScene()

int SELECTED_TEXTURE_MODULE = 0;
int scenerendering = 0;
int xxDep = 0, yyDep = 0;
float zzZoom = 0.0f;

namespace {

// Load flags of a module's scene: a secondary scene whose effects are moved in
// from the edited scene; 65536 more when it draws with the tab's textures.
constexpr unsigned kModuleLoadFlags = 0x2404;
constexpr unsigned kSharedTexturesFlag = 0x10000;
// Render states of the banner.
enum { kDepth = 1, kCull = 4, kBlend = 6 };

// What the running module keeps besides its slot, whose scene, program,
// light-map container and light-map list (made by the renderer on first use)
// it owns, and its texture container unless it shares the tab's.
struct ModuleRun {
  int sharedTextures = 0;
  char path[MODULE_PATH_SIZE] = {};
};
ModuleRun run;

SecondaryScene* Slot() { return static_cast<SecondaryScene*>(SCENEMODULE); }

// The renderer's texture and light-map containers and light-map list.
struct Containers {
  CTextureAPIContainer* textures;
  CTextureAPIContainer* lightmaps;
  CList<CLightmap>* list;
};

Containers Current() { return {Render.textureContainer, Render.lightmapContainer, Render.lightmaps}; }

// The containers in force when a module call began, the editor's. A renderer
// without any gets its own, so that a module container never stays current.
Containers EditorContainers(const Containers& entry) {
  Containers c = entry;
  if (!c.textures) c.textures = Render.ownTextures;
  if (!c.lightmaps) c.lightmaps = Render.ownLightmaps;
  return c;
}

void MakeCurrent(const Containers& c) {
  Render.SetTextureContainer(c.textures);
  Render.SetLightmapContainer(c.lightmaps);
  Render.lightmaps = c.list;
}

// While the slot's light maps are current, a list the renderer made for them
// is the slot's.
void KeepSlotList(SecondaryScene* s) {
  if (s->lightmaps && Render.lightmapContainer == s->lightmaps) s->lightmapList = Render.lightmaps;
}

void SlotCurrent(SecondaryScene* s) {
  KeepSlotList(s);
  MakeCurrent({s->textures, s->lightmaps, s->lightmapList});
}

void LeaveSlot(const Containers& editor) {
  KeepSlotList(Slot());
  MakeCurrent(editor);
}

// The current tab's containers; those given when the tab has none. A tab on the
// renderer's own containers draws with the renderer's live light-map list.
Containers TabContainers(const Containers& fallback) {
  const SceneOnglet* tab = NUM_SCN_ONGLETS >= 0 && NUM_SCN_ONGLETS < SCN_ONGLETS_SLOTS ? SCN_ONGLETS[NUM_SCN_ONGLETS]
                                                                                       : nullptr;
  if (!tab || !tab->textures) return fallback;
  const bool own = tab->textures == Render.ownTextures;
  return {tab->textures, tab->lightmaps ? tab->lightmaps : fallback.lightmaps,
          own || !tab->lightmapList ? fallback.list : tab->lightmapList};
}

void SetRenderingMode(int mode) { Scene.SuperRendu = SUPERRENDU = SCENE_CALCULATED = mode; }

// The scene's run-time words at their play values.
void PlayWords(QEL* q) {
  q->PVSOn = 0;
  q->PVSWalkDepth = 2;
}

void Log(const char* text) {
  if (LOGING) LIB3DLog(text);
}

void Execute(Fonction* f) {
  if (!f) return;
  function_in_execution = f;
  f->intExecute(nullptr, nullptr);
}

void MakeTexture(int slot) {
  int w = 0, h = 0;
  unsigned char* p = BuiltinTexturePixels(slot, &w, &h);
  if (!p) return;
  Render.CreateTexture(slot, w, h, (char*)p, w, h, 1);
  free(p);
}

// The module's script wrapped into a buffer of its own size and compiled
// against the full script table; the program is kept with whatever compiled.
Program* CompileModuleScript(const char* text) {
  CleanDebug();
  const size_t n = strlen(text);
  char* wrapped = (char*)malloc(n + 6);
  if (!wrapped) return nullptr;
  DupScript(wrapped, text);
  VirtualTextFile file;
  file.Mem(wrapped);
  Program* p = new Program();
  p->compile_mode = ScriptPlayCompileMode(SCRIPT_PROG_USE_BYTECODE);
  const bool read = p->ReadProgramFromFile(&file);
  p->Log(true);
  if (read) p->Prepare(TranslateTable(), ClassPlayRender);
  p->Log(true);
  file.Free();
  free(wrapped);
  if (!read) {
    delete p;
    return nullptr;
  }
  return p;
}

// Everything of a module that failed to load, and the editor as before it.
void Abandon(SecondaryScene* s, const Containers& editor) {
  LeaveSlot(editor);
  if (s->scene) {
    s->scene->Clean();
    delete s->scene;
  }
  if (!run.sharedTextures && s->textures) {
    s->textures->clean();
    delete s->textures;
  }
  if (s->lightmaps) {
    s->lightmaps->clean();
    delete s->lightmaps;
  }
  FreeSecondaryLightmapList(s->lightmapList);
  if (s->anim && s->anim->allocated) SceneClearAnimRecord(s->anim);
  delete s;
  run = ModuleRun();
  SCENEMODULE = nullptr;
  SetRenderingMode(scenerendering);
  Scene.CamXDep = xxDep;
  Scene.CamYDep = yyDep;
  Scene.CamZoom = zzZoom;
}

}  // namespace

SecondaryScene* RunningModule() { return Slot(); }

void getColorWindow() { color_window[0] = color_window[1] = color_window[2] = 1.0f; }

void LoadQELModule(const char* name, const char* path, int shareTextures) {
  if (SCENEMODULE) {
    TabsInfo("Only one module can be loaded at a time.");
    return;
  }
  if (ANIM == 1) {
    TabsInfo("Modules can not be loaded in this render mode.");
    return;
  }
  if (!path || strlen(path) >= MODULE_PATH_SIZE) {
    TabsInfo("Problem accessing file.");
    return;
  }
  Log("LoadQELMODULE");
  const Containers editor = EditorContainers(Current());

  SecondaryScene* s = new SecondaryScene;
  SCENEMODULE = s;
  run = ModuleRun();
  xxDep = Scene.CamXDep;
  yyDep = Scene.CamYDep;
  zzZoom = Scene.CamZoom;
  snprintf(module_name, sizeof module_name, "%s Module", name ? name : "");
  present = 0;
  scenerendering = Scene.SuperRendu;
  ActualScene = &Scene;
  snprintf(run.path, sizeof run.path, "%s", path);

  // Containers: the tab's textures or a new container; always new light maps.
  run.sharedTextures = shareTextures != 0;
  s->textures = run.sharedTextures ? TabContainers(editor).textures : new CTextureAPIContainer;
  s->lightmaps = new CTextureAPIContainer;
  SlotCurrent(s);

  QEL* q = new QEL;
  s->scene = q;
  TEXTURESHIFT = 0;
  q->Renderer = &Render;
  s->anim = &anim_container_by_default_secondary;
  if (s->anim->allocated) SceneClearAnimRecord(s->anim);
  s->anim->allocated = 0;
  q->anim = s->anim;
  SetUpSecondaryScene(q);

  const unsigned flags = Scene.loadOptions + (run.sharedTextures ? kSharedTexturesFlag : 0) + kModuleLoadFlags;
  // The reader's result tells whether lighting came with the file; LoadFailed
  // tells a file it refused.
  q->Load(run.path, flags);
  if (q->LoadFailed) {
    char message[sizeof q->LoadErrorText];
    snprintf(message, sizeof message, "%s", q->LoadErrorText[0] ? q->LoadErrorText : "Problem accessing file.");
    Abandon(s, editor);
    TabsInfo(message);
    return;
  }
  // Its file built-ins and includes reach the module file's own folder until it stops.
  const char* slash = strrchr(run.path, '/');
  const std::string folder = slash ? std::string(run.path, size_t(slash - run.path + (slash == run.path))) : ".";
  ScriptFilesStartIn(folder.c_str());

  if (!run.sharedTextures) {
    Render.SetParams(7, 15);
    MakeTexture(MODULE_TEXTURE_WHITE);
    MakeTexture(MODULE_TEXTURE_SPOT);
  }

  SetRenderingMode(q->SuperRendu);
  Scene.shaders_init();
  MOVQELSHADERS(q, &Scene);
  q->RegisterShaders();
  q->BaseAddedCount = q->nbAdded;
  PlayWords(q);
  if (!run.sharedTextures) q->FreeRessourcesForRealtimeExceptRawTexture();
  q->CleanUpdates();

  if (s->anim->allocated) SceneClearAnimRecord(s->anim);

  q->Boxes(-1);
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i) FSM_Execute(q, i);

  if (q->ScriptTexts[0]) s->program = CompileModuleScript(q->ScriptTexts[0]);

  q->LoadedAsSecondary = 1;
  LoadInitScene(q);
  TimeInit();
  PlayWords(q);
  popDataClones(s);

  QEL* const saved = ActualScene;
  ActualScene = q;
  initrandom();
  INIT_WINDOWING();
  MessageBoxReset();
  INIT_IMAGES();
  CameraPosition = 0;
  SlotCurrent(s);

  if (Program* p = s->program) {
    p->call_depth = 0;
    p->running = nullptr;
    Execute(p->open);
  }

  ActualScene = saved;
  pushDataClones(s);
  LeaveSlot(editor);
  Target.Init(0, 0, 0);
  q->Target.Init(0, 0, 0);
  Log("LoadQELMODULE ok");
}

void PlayQELModule() {
  SecondaryScene* s = Slot();
  if (!s || !s->scene) return;
  QEL* q = s->scene;
  const Containers editor = EditorContainers(Current());
  const int lights = Render.lightCount;
  Render.lightCount = 0;
  ActualScene = q;

  if (run.sharedTextures) {
    Render.Flush();
    MakeCurrent(TabContainers(editor));
  } else {
    SlotCurrent(s);
  }

  // The orbit camera around the origin.
  if (q->CamZoom < 0.5f) q->CamZoom = 0.5f;
  const float a = (float)q->CamXDep * 2.0f * (float)M_PI / 4096.0f;
  const float b = (float)q->CamYDep * 2.0f * (float)M_PI / 4096.0f;
  q->Camera.Init(sinf(a) * q->CamZoom * cosf(b), sinf(b) * q->CamZoom, cosf(a) * q->CamZoom * cosf(b));
  q->Target.Init(0, 0, 0);
  Camera = q->Camera;
  Target = q->Target;
  MVIEW.View(Camera, Target - Camera, ROLL);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  mousevector = Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY) - Camera;

  if (TAG_ANIM_SHOWGRID) DrawGrid();

  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i)
    if (q->World[i]) q->World[i]->Drawable = 1;
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i)
    if (q->Added[i]) q->Added[i]->Drawable = 1;
  popDataClones(s);

  if (s->program) Execute(s->program->loop);

  ActualScene = &Scene;
  pushDataClones(s);
  if (run.sharedTextures) {
    Render.Flush();
    MakeCurrent(editor);
  } else {
    LeaveSlot(editor);
  }
  Render.lightCount = lights;
}

void StopQELModule() {
  SecondaryScene* s = Slot();
  if (!s) return;
  Log("StopQELMODULE");
  const Containers editor = EditorContainers(Current());
  QEL* const entryScene = ActualScene;
  QEL* const moduleScene = s->scene;

  SetRenderingMode(scenerendering);
  ActualScene = &Scene;
  SlotCurrent(s);
  popDataClones(s);

  if (QEL* q = s->scene) {
    ActualScene = q;
    if (s->program) Execute(s->program->close);
    ScriptFilesStop();
    FREE_IMAGES();
    FREE_WINDOWING();
    MessageBoxReset();
    PlayWords(q);
  }

  SlotCurrent(s);
  pushDataClones(s);
  if (s->scene) {
    s->scene->Clean();
    delete s->scene;
    s->scene = nullptr;
  }
  if (!run.sharedTextures && s->textures && Render.textureContainer == s->textures) {
    // The module's own white and spot go with its container; the editor's stay.
    Render.FreeTexture(MODULE_TEXTURE_SPOT);
    Render.FreeTexture(MODULE_TEXTURE_WHITE);
  }
  LeaveSlot(editor);
  if (!run.sharedTextures && s->textures) {
    s->textures->clean();
    delete s->textures;
  }
  s->textures = nullptr;
  if (s->lightmaps) {
    s->lightmaps->clean();
    delete s->lightmaps;
    s->lightmaps = nullptr;
  }
  FreeSecondaryLightmapList(s->lightmapList);
  s->lightmapList = nullptr;

  ActualScene = entryScene == moduleScene ? &Scene : entryScene;
  delete s->program;
  delete s;
  run = ModuleRun();
  SCENEMODULE = nullptr;

  Scene.CamXDep = xxDep;
  Scene.CamYDep = yyDep;
  Scene.CamZoom = zzZoom;
  if (RELOAD_TEXTUREWINDOW < 0) RELOAD_TEXTUREWINDOW = 1;
  Log("StopQELMODULE ok");
}

void DrawModuleBanner() {
  present += LEVELEDIT_TIME_DT * 0.025f;
  if (present > 1.0f) present = 1.0f;
  const float h = (float)Render.height;
  const float band = h * 24.0f / 1080.0f;
  Render.SetParams(kCull, 5);
  Render.SetParams(kBlend, 0);
  Render.SetParams(kDepth, 0);
  Render.SetTexture(MODULE_TEXTURE_WHITE);
  Render.SetQuadDecals(0, 0);
  Render.Quad(0, RENDERY - band * present, (float)RENDERX, band, 0, 0, 1, 1, color_window[0], color_window[1],
              color_window[2]);
  Render.Flush();
  Render.SetParams(kBlend, 1);
  Rfont.AffString2(10, RENDERY - h * present * 23.0f / 1080.0f, module_name, 1, 1, 1, h / 3600.0f);
  Render.SetParams(kBlend, 0);
}

int TextureFromWindowTexture() {
  const int e = SELECTED_TEXTURE_MODULE;
  if (e < 0 || e >= NBRE_TEXTURES_TRENDER || e >= STRIP_ENTRIES) return 0;
  return CORRESPONDACE_TEXTURE[e];
}
