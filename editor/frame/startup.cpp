// The editor's start-up in its fixed order (folders, settings, modules, the
// rendering half with its off-screen surfaces, effects, fonts and script
// editor, the undo ring and the banks), the shutdown in reverse, and the resets
// of the animation values and of the default scene script.
#include "editor/frame/startup.h"

#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: malloc(), free(), srand()
#include <string.h>    // Required for: memset(), memcpy()
#include <sys/stat.h>  // Required for: mkdir()
#include <time.h>      // Required for: time()

#include "foundation/runtime.h"  // Required for: DEFAULTFLAGSLOADQEL, ENDTHREADSQEL()
#include "editor/core/interface/dialogedits.h"  // Required for: InitPG()
#include "editor/viewport/seleffects.h"  // Required for: InitShadersSelection(), KillShadersSelection()
#include "editor/core/interface/settings.h"    // Required for: LoadLEVELEDITConfig()
#include "editor/core/interface/toolbar.h"     // Required for: ResetToolBarAndFunctions()
#include "editor/core/interface/uitextures.h"  // Required for: InitRenderUserOptions()
#include "editor/state/editlog.h"          // Required for: MemoryStrReset(), ScriptEditLogReset()
#include "editor/core/undo/undo.h"             // Required for: InitUndo(), FreeUndo()
#include "editor/core/view/camera.h"           // Required for: SetFocus()
#include "editor/frame/modules.h"              // Required for: InitModules(), LoadElementsFolder()
#include "editor/frame/strip.h"
#include "editor/menus/menus.h"            // Required for: InitUserOptions(), GetPanelByName()
#include "editor/selection/handlers.h"     // Required for: LoadGfxMapperMania()
#include "editor/state/banks.h"            // Required for: Bank_Object, ReplicateAdded
#include "editor/state/extra_drawing.h"  // Required for: FRONT, BACK, AddedDriver, ScenePlayMarker
#include "editor/state/painting.h"       // Required for: SPRAY_COLOR
#include "editor/state/extra_startup.h"
#include "editor/state/folders.h"          // Required for: QEL_FILENAME, OBJECTS_DIRECTORY, RepertoireCAPTURES
#include "editor/state/hooks_tabs.h"       // Required for: TranslateTable()
#include "editor/state/interface.h"        // Required for: PGEdit, PGDefault, PGActif, NUM_SCN_ONGLETS
#include "editor/state/modes.h"            // Required for: ANIM_DT, GEOMETRY_*, VEGETAL_SELECTED
#include "editor/state/queues.h"           // Required for: do_ID
#include "editor/state/view.h"             // Required for: Decalage
#include "editor/state/extra_tabs.h"  // Required for: SCENE_CALCULATED
#include "editor/tabs/animkeys.h"          // Required for: ANIM_*
#include "editor/tabs/banks.h"             // Required for: LoadBank(), SaveBank(), freeBankFolder()
#include "editor/tabs/builtintextures.h"   // Required for: MAIN_INIT_SCENE_TEXTURES()
#include "editor/tabs/filesbar.h"          // Required for: InitSceneOnglet(), SaveSceneOnglet()
#include "editor/tabs/loadqel.h"           // Required for: script_base_folder, NameOfQEL, SECONDARY7_W
#include "editor/tabs/scriptanim.h"        // Required for: StopScriptAnim(), backup_current_path
#include "editor/tabs/vertexbuffers.h"     // Required for: lastWO, lastsWO
#include "editor/tabs/scriptedit.h"        // Required for: Text_script_anim, AnimScript(), EditScriptAnimationClose()
#include "editor/text/edit.h"              // Required for: TextEditor
#include "editor/text/editinput.h"         // Required for: LEVELEDIT_TIME_DT, SIZE_RIGHT_WINDOW's copy
#include "editor/text/shaderhost.h"        // Required for: InitFileNameShader()
#include "editor/text/publicvalues.h"      // Required for: PRESET, DEFAULTCOLOR, LOADCOLOR
#include "editor/text/variant.h"           // Required for: EDIT_HOOKS
#include "editor/toolkit/builtin_images.h" // Required for: FILE_font_png
#include "editor/toolkit/fonte.h"          // Required for: Rfont2
#include "editor/toolkit/panel.h"          // Required for: WPanel, WItem
#include "editor/tools/shaping.h"          // Required for: InitShaping()
#include "editor/viewport/date.h"          // Required for: convertStringDate()
#include "image/png.h"                     // Required for: READ_PNG_FROM_MEM()
#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"      // Required for: METABALLS
#include "modelling/scene/texturetools.h"  // Required for: RandomTexture()
#include "platform/duzod/bridge.h"       // Required for: UpdateMainMenuC(), SetLoadURLC(), UpdateToolbarC()
#include "platform/duzod/startup.h"      // Required for: WX, WY, UnSplash(), TimeInit(), WindowNameC()
#include "render/api.h"                  // Required for: Render
#include "render/texturestrip.h"         // Required for: InitTRenderTextures(), NBRE_TEXTURES_TRENDER
#include "render/textureslot.h"          // Required for: InitTextureZero()
#include "render/vertexbuffer.h"
#include "scene/anim.h"         // Required for: Anim
#include "scene/envimages.h"    // Required for: ENVRelease()
#include "scene/fogbolts.h"     // Required for: GenereThunderBolt()
#include "scene/qel.h"          // Required for: Scene, ANGLE_FOURTY, VECTOR_MULTI
#include "scene/renderscene.h"  // Required for: vbEnv
#include "scene/savestate.h"    // Required for: SetNameFile(), str_directory_qel, TOGGLE_ADDED
#include "scene/selection.h"    // Required for: TOGGLE_SELECTION
#include "sound/playstate.h"   // Required for: GET_EQUALIZER
#include "scriptapi/modelling/meshhost.h"  // Required for: LoadMeshScripts(), prev_mesh_script
#include "scriptapi/world/particles.h"  // Required for: setParticulesEngine(), killParticulesEngine()
#include "scriptapi/world/ibliss.h"      // Required for: InstallIbliss()
#include "scriptapi/world/quickballs.h"  // Required for: InstallQuickBalls()

char string_function[FORMULA_SIZE];
char string_miscfunction[FORMULA_SIZE];
int WPRIMARY = 0, HPRIMARY = 0;
int tag_loaded = 0, CREATED = 0;
// SAVE_FRONT_VALUE, SAVE_BACK_VALUE and STARTING_ANGLE_FOURTY live with play mode (editor/tabs/scriptanim.cpp).
float SPRAY_GRADIANT = 0;

namespace {

const char kAnimationPanel[] = "Render Parameters / Animations";

// The surface sizes by which the temporary surface follows the window.
const int kSurfaceSteps[] = {1024, 1536, 2048, 2560, 3072, 3584, 4096, 4608, 5120, 5632, 6144};

int FirstStepAbove(float v) {
  for (int s : kSurfaceSteps)
    if ((float)s > v) return s;
  return 1024;
}

void ReleaseBuffer(CVertexBuffer** vb) {
  if (!*vb) return;
  (*vb)->Release();
  delete *vb;
  *vb = nullptr;
}

void ReleaseObject(CObject3D** o) {
  if (!*o) return;
  (*o)->Free();
  delete *o;
  *o = nullptr;
}

// The scene's four script buffers, each SCENE_SCRIPT_BUFFER bytes and empty (a
// buffer a load left at another size is replaced).
void EmptySceneScripts() {
  for (char*& text : Scene.ScriptTexts) {
    free(text);
    text = (char*)calloc(SCENE_SCRIPT_BUFFER, 1);
  }
}

// Folder "<ExecutablePath>/name" into out, made 0700 when missing.
void DataFolder(char* out, size_t size, const char* name) {
  snprintf(out, size, "%s/%s", ExecutablePath, name);
  mkdir(out, 0700);  // an existing folder stays as it is
}

// The new-scene state, as a new scene sets it.
void NewSceneState() {
  SetPanelItem(kAnimationPanel, 15, 0);
  ANIM = 0;
  ScenePlayMarker = 0;
  ANIM_DT = 0;
  ANIM_KillReset();
  FreeUndo();
  InitUndo();
  SetNameFile(nullptr);
  ScriptEditLogReset();
  MemoryStrReset();
  SCENE_CALCULATED = 0;
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = 1;
  Scene.Clean();
  ReleaseObject(&ReplicateAdded);
  ReplicateAdded = new CObject3D;
  ReplicateAdded->Cube2(2, 2, 2);
  ReplicateAdded->SetRefTexture();
  Render.ReleaseLightmaps();
  InitTextureZero(0, 128);
  Scene.Focus = -1;
  lastWO = lastsWO = -1;
  if (TOGGLE_SHOWTEXTURES) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  Scene.SuperRendu = 0;
  RESETANIM();
  VEGETAL_SELECTED = -1;
  GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
  TOGGLE_ADDED = 0;
  TOGGLE_SELECTION = 0;
  ResetToolBarAndFunctions();
  setParticulesEngine();
  InstallQuickBalls();
  InstallIbliss();
  VECTOR_MULTI.y = 10.0f;
  Scene.shaders_init();
}

void AllObjectsShown() {
  memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
  memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  memset(Scene.AddedAnimated, 1, sizeof Scene.AddedAnimated);
}

}  // namespace

int TemporarySurfaceWidth(int windowWidth) { return FirstStepAbove(1.2222222f * (float)windowWidth); }
int TemporarySurfaceHeight(int windowHeight) { return FirstStepAbove((float)windowHeight); }
int Surface50045Size(int windowWidth) { return windowWidth <= 2048 ? 512 : 1024; }

int DefaultSceneScript(char* out, int size) {
  if (!out || size <= 0) return 0;
  int n = snprintf(out, size, "%c%c", 13, 10);
  const char* const names[3] = {"OPEN", "LOOP", "CLOSE"};
  for (const char* name : names) {
    if (n < 0 || n >= size) break;
    n += snprintf(out + n, size - n, "################################################\n%c%cvoid %s()%c%c{%c%c}%c%c%c%c",
                  13, 10, name, 13, 10, 13, 10, 13, 10, 13, 10);
  }
  if (n >= 0 && n < size) n += snprintf(out + n, size - n, "################################################\n%c%c", 13, 10);
  return n < 0 ? 0 : n >= size ? size - 1 : n;
}

void ResetScriptAnimation() { DefaultSceneScript(Text_script_anim, sizeof Text_script_anim); }

void RESETANIM() {
  WPanel* panel = GetPanelByName(kAnimationPanel);
  if (WItem* it = GetPanelItem(panel, 10)) it->value = 0;
  Anim.nbFrames = 0;
  ANIM_SetNbFrames(0);
  if (WItem* it = GetPanelItem(panel, 3)) it->second = it->value = 0;
  Anim.key = 0;
  if (WItem* it = GetPanelItem(panel, 4)) it->value = 0;
  Anim.prev = 0;
  if (WItem* it = GetPanelItem(panel, 8)) it->value = 0;
  Anim.speed = 0;
  ANIM_Reset();
}

unsigned char* CreateFontPanelsEtcBitmap(int, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!FILE_font_png || FILE_font_png_size <= 0) return nullptr;
  IMAGE_DATAS im;
  memset(&im, 0, sizeof im);
  READ_PNG_FROM_MEM((const char*)FILE_font_png, FILE_font_png_size, &im, 0);
  if (!im.data || im.grayscale) {
    free(im.data);
    return nullptr;
  }
  if (width) *width = im.width;
  if (height) *height = im.height;
  return im.data;
}

unsigned char* CreateFontPanelsEtcBitmapz(int unused, int* width, int* height) {
  return CreateFontPanelsEtcBitmap(unused, width, height);
}

unsigned char* CreateFontPanelsEtcBitmapzg(int unused, int* width, int* height) {
  int w = 0, h = 0;
  unsigned char* rgba = CreateFontPanelsEtcBitmap(unused, &w, &h);
  for (size_t i = 0; rgba && i < (size_t)w * h; i++) {
    unsigned char* p = rgba + 4 * i;
    const unsigned char grey = (unsigned char)((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
    p[0] = p[1] = p[2] = grey;
  }
  if (width) *width = w;
  if (height) *height = h;
  return rgba;
}

void SetPanelItem(const char* panel, int item, float value) {
  if (WItem* it = GetPanelItem(GetPanelByName(panel), item)) it->value = (int)value;
}

void ReleasePanelItemButtons(const char* panel, int item) {
  if (WItem* it = GetPanelItem(GetPanelByName(panel), item)) it->first = it->second = it->third = 0;
}

void GAMES_ACTIVATE_PROC(bool, bool) {}

bool MAIN_INIT() {
  // 1. Remembered values.
  SAVE_FRONT_VALUE = FRONT;
  SAVE_BACK_VALUE = BACK;
  saveSIZE_RIGHT_WINDOW = SIZE_RIGHT_WINDOW;
  InitPresets();
  STARTING_ANGLE_FOURTY = ANGLE_FOURTY;

  // 2. Scene defaults.
  Scene.shadowsMethod = 2;
  Scene.interiorShadowsMethod = 2;
  Scene.dynamicShadowsMethod = 2;
  DEFAULTFLAGSLOADQEL = Scene.loadOptions;
  Scene.SecondaryBaseMatrix.Id();
  base_qel_variable = 1;

  // 3. Script buffers.
  EmptySceneScripts();
  for (char* text : Text_script_anim_stack) text[0] = 0;

  // 4. Names and folders.
  snprintf(backup_current_path, sizeof backup_current_path, "%s", current_path);
  PreviousNameOfQEL[0] = NameOfQEL[0] = 0;
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", ExecutablePath);
  GET_EQUALIZER = 1;

  // 5. Default formulas.
  snprintf(string_function, sizeof string_function, "x*x + y*y + z*z");
  snprintf(string_miscfunction, sizeof string_miscfunction, "float func(float x,float y,float z)%c%c{%c%c\treturn 1.0;%c%c}%c%c",
           13, 10, 13, 10, 13, 10, 13, 10);

  // 6.
  Scene.resetClones();
  Render.SetParams(22, 1);

  // 7. Spray and mapping defaults.
  const float w = (float)Render.width;
  MAPPEREDIT_XY1[0] = MAPPEREDIT_XY1[1] = 0;
  MAPPEREDIT_XY2[0] = MAPPEREDIT_XY2[1] = 1;
  SPRAY_POSGRADIANTX = 0.1f * w;
  SPRAY_COLOR.Init(1, 0, 0, 1);
  SPRAY_GRADIANT = 0.5f;
  SPRAY_POS[0] = 0, SPRAY_POS[1] = 0.8f * w;

  // 8.
  convertStringDate();
  DataFolder(RepertoireBACKUP, sizeof RepertoireBACKUP, "bak");
  DataFolder(RepertoireCAPTURES, sizeof RepertoireCAPTURES, "captures");
  snprintf(RepertoireQELTemporaire, sizeof RepertoireQELTemporaire, "%s", ExecutablePath);

  // 9. to 11. The right-hand panels, the view distance, the camera offset.
  InitUserOptions();
  Render.SetParams(7, 11);
  Render.focal = 0.4f * (float)WX;
  SetPanelItem(kAnimationPanel, 1, (int)Render.focal);
  Decalage.Init(0, 0, 0);
  Render.SetParams(8, 50058);

  // 12. Off-screen surfaces 50038 to 50058 (k = id - 50038).
  const int sizes[SURFACES_AT_START] = {128, 256, 128, 1024, 1024, 1024, 0, Surface50045Size(WX), 2048,
                                        1024, 1024, 1024, 1024, 512, 512, 512, 512, 128, 128, 128, 128};
  for (int k = 0; k < SURFACES_AT_START; k++) {
    if (k == 6)
      Render.SetTileSecondary(6, TemporarySurfaceWidth(WX), TemporarySurfaceHeight(WY));
    else
      Render.SetTileSecondary(k, sizes[k]);
  }
  Render.SetSecondaryAsTemporary(6);

  // 13. and 14.
  Render.SetParams(20, 448);
  Render.SetParams(25, 2496);
  Render.SetParams(26, 1120);
  Render.SetParams(27, 1);
  Render.SetParams(28, 81);
  if (Render.InitVideoWindowed(WX, WY, 3) != 1) return false;

  // 15.
  Render.SetParams(7, 80);
  Render.SetParams(16, 64);
  Render.SetParams(19, 69);
  Render.SetParams(24, 88);
  Render.SetParams(24, 95);
  Render.InitViewport();

  // 16. Scene tables: the objects a previous run left are released before the
  // counts go to 0.
  Scene.Renderer = &Render;
  // The texture loaders of the renderer write into the scene's slots.
  SceneSlotsBind(&Scene);
  Scene.Focus = 0;
  Scene.ResetWorldObjectsAndTextures();
  Scene.nbWorld = Scene.nbAdded = 0;
  Scene.Focus = -1;

  // 17. and 18.
  Scene.InitLightmaps();
  Scene.SetEnviroPrecalc(Scene.environmentTexture);
  Scene.init_shaders();
  Scene.SetParams(18);
  Scene.SetParams(16);
  Scene.BSPHighPrecision();
  InitShadersSelection();

  // 19.
  Scene.CamZoom = 10;
  Scene.SetParams(3);
  Scene.SetParams(6);
  Scene.SetShadowVolumeLength(SHADOW_LENGTH_VALUE);
  MAIN_INIT_SCENE_TEXTURES();

  // 20. Panel font.
  Rfont2.SetAPI(&Render);
  int fw = 0, fh = 0;
  unsigned char* strip = CreateFontPanelsEtcBitmap(0, &fw, &fh);
  Render.SetParams(7, 16);
  if (strip) Rfont2.MemLoad(strip, fw, fh, nullptr, 1010);  // MemLoad frees the strip
  Render.SetParams(7, 15);
  Rfont2.SetEspace(4.0f);
  Rfont2.SetEspacement(0);
  Render.SetParams(7, 15);
  Render.SetTextureGroup(nullptr);

  // 21. Environment sphere.
  {
    CObject3D sphere;
    sphere.OpenSphere2(500, 32, 0);
    for (int i = 0; i < sphere.nVertices; i++) sphere.Vertices[i].Diffuse.Init(1, 1, 1, 1);
    ReleaseBuffer(&vbEnv);
    vbEnv = new CVertexBuffer;
    vbEnv->SetAPI(&Render);
    vbEnv->CreateFrom2(&sphere, 0x200087);
    sphere.Free();
  }

  // 22.
  Scene.CamXDep = 512;
  Scene.CamYDep = -128;

  // 23. Arrow.
  ReleaseObject(&objArrow);
  ReleaseBuffer(&vbArrow);
  objArrow = new CObject3D;
  objArrow->Arrow(1.5f, 0.025f, 8);
  for (int i = 0; i < objArrow->nVertices; i++) objArrow->Vertices[i].Diffuse.Init(1, 1, 1, 1);
  vbArrow = new CVertexBuffer;
  vbArrow->SetAPI(&Render);
  vbArrow->CreateFrom2(objArrow, 0x20008D);

  // 24.
  InitShaping();
  METABALLS.nBalls = METABALLS.nTubes = 0;
  LoadGfxMapperMania();

  // 25. Script editor.
  TextEditor.Init("Tahoma.ttf", TranslateTable());
  TextEditor.setFunc(EditScriptAnimationClose);
  ResetScriptsEditor(0);
  TextEditor.zero();
  TextEditor.setText(Text_script_anim);
  TextEditor.clearUndo();
  CREATED = 1;

  // 26. and 27.
  GenereThunderBolt();
  Scene.SetParams(18);
  StopScriptAnim(1);
  AnimScript(0);

  // 28.
  NewSceneState();

  // 29. to 31.
  SECONDARY7_W = Render.secondaryWidth[6];
  SECONDARY7_H = Render.secondaryHeight[6];
  InitSceneOnglet(0);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = 0;
  RenderDefaultTextureContainer = Render.ownTextures;
  RenderDefaultLightmapContainer = Render.ownLightmaps;
  RenderDefaultLightmaps = Render.lightmaps;
  InitFileNameShader(current_path);

  // 32. and 33.
  DEFAULTCOLOR = *EDIT_HOOKS.SceneLighting();
  LOADCOLOR = *EDIT_HOOKS.SceneLighting();
  for (int k = 0; k < START_SURFACES; k++) {
    ResizeWidthHeightSecondarySurfaceBase[k][0] = Render.secondaryWidth[k];
    ResizeWidthHeightSecondarySurfaceBase[k][1] = Render.secondaryHeight[k];
  }
  return true;
}

void GAMES_PROGRAMME_PRINCIPAL_INIT() {
  // The drawing filters of the toolbar start on: plain and empty objects are drawn and picked.
  FILTER_FULL = FILTER_VOID = 1;
  RandomTexture();
  QEL_FILENAME[0] = 0;
  srand((unsigned)time(nullptr));
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", parentdir);
  LoadElementsFolder();
  InitModules();
  LoadLEVELEDITConfig();
  UpdateMainMenuC();
  ResetScriptAnimation();
  do_ID = -1;  // command_act keeps an open-file event the launch queued
  Scene.resetClones();

  snprintf(qel_file_directory, sizeof qel_file_directory, "%s", ExecutablePath);
  snprintf(current_path, sizeof current_path, "%s", OBJECTS_DIRECTORY);
  snprintf(current_path_textures, sizeof current_path_textures, "%s", TEXTURES_DIRECTORY);
  SetLoadURLC(current_path);
  snprintf(script_base_folder, sizeof script_base_folder, "%s/", current_path);
  Scene.anim = &Anim;
  snprintf(path_at_launch, sizeof path_at_launch, "%s", current_path);
  if (!Text_script) Text_script = (char*)calloc(TEXT_SCRIPT_SIZE, 1);

  if (!MAIN_INIT()) return;

  LoadMeshScriptsFolder();
  snprintf(prev_mesh_script, sizeof prev_mesh_script, "basic.mesh");
  LoadMeshScripts(prev_mesh_script);
  WPRIMARY = Render.width;
  HPRIMARY = Render.height;
  ANIM = 0;
  ANIM_DT = 0;
  LEVELEDIT_TIME_DT = 1.0f;
  for (int& d : AddedDriver) d = -666;
  tag_loaded = 1;
  setParticulesEngine();
  InstallQuickBalls();
  InstallIbliss();
  MemoryStrReset();
  RESETANIM();
  InitRenderUserOptions(1);
  for (CObject3D*& b : Bank_Object) b = nullptr;
  InitPG(&PGEdit);
  InitPG(&PGDefault);
  InitPG(&PGActif);
  InitUndo();
  Scene.SuperRendu = 0;
  AllObjectsShown();
  UpdateToolbarC();
  TimeInit();
  // An empty name leaves the title the shell gave the window.
  WindowNameC(QEL_FILENAME[0] ? QEL_FILENAME : nullptr);
  Scene.CamZoom = 15.0f;
  for (int i = 0; i < BANK_SLOTS; i++) Bank_Object[i] = LoadBank(i);
  UnSplash();
  SetFocus();
}

void MAIN_KILL() {
  KillShadersSelection();
  ReleaseBuffer(&vbEnv);
  ReleaseBuffer(&vbArrow);
  ReleaseObject(&objArrow);
  Render.FreeVideo();
  // The video set-up is undone: a later start-up sets it up again from scratch.
  Render.videoReady = 0;
}

void GAMES_PROGRAMME_PRINCIPAL_KILL() {
  // Threads of other tabs run their own programs on scenes freed below.
  ENDTHREADSQEL();
  for (int i = 0; i < BANK_SLOTS; i++)
    if (Bank_Object[i]) SaveBank(i);
  killParticulesEngine();
  FreeUndo();  // the records own copies of objects; the next start-up begins empty
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  Scene.Kill();
  Scene.FreeTetra();  // the polar-mapping buffers hold device memory too
  ANIM_Kill();
  ENVRelease();
  freeBankFolder();  // the banks' workers joined, their scenes and textures freed
  ReleaseBankThumbnailEffect();
  Render.FreeAllTextures();
  AnimScript(0);
  MAIN_KILL();
  SaveLEVELEDITConfig();
}
