// Opening a scene file in the editor: the old scene's editor state reset, the
// file read into Scene (or merged into it), then everything the editor derives
// from a scene rebuilt: lighting, effects, script programs, object names,
// navigation links and panels. Also the thumbnail reader, the operation timer,
// the name rule and the secondary render target's size.
#include "editor/tabs/loadqel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>  // Required for: getcwd(), unlink()

#include <string>

#include "editor/state/editlog.h"  // Required for: ADDSCRIPT()
#include "editor/state/extra_menus.h"  // Required for: processing_world_illumination
#include "editor/state/hooks_tabs.h"
#include "editor/state/extra_vframe.h"  // Required for: SUPERRENDU
#include "editor/state/interface.h"  // Required for: toggle_list, SELECTED_TEXTURE, NUM_SCN_ONGLETS
#include "editor/state/modes.h"      // Required for: TOGGLE_GREEN, TOGGLE_POZADDED, SELECTED_PIVOT, BRUSH_MANIA
#include "editor/state/queues.h"     // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"       // Required for: Decalage
#include "editor/state/extra_tabs.h"  // Required for: SCENE_CALCULATED
#include "editor/tabs/animkeys.h"
#include "editor/tabs/filesbar.h"
#include "editor/tabs/newscene.h"     // Required for: checkfilename()
#include "editor/tabs/sceneonglet.h"  // Required for: SCN_ONGLETS
#include "editor/tabs/scriptanim.h"
#include "editor/tabs/scriptedit.h"
#include "editor/tabs/tabsinfo.h"
#include "editor/tabs/vertexbuffers.h"
#include "editor/text/edit.h"          // Required for: TextEditor
#include "editor/text/editinput.h"     // Required for: TOGGLE_SHOWTEXTURES
#include "editor/text/publicvalues.h"  // Required for: LOADCOLOR
#include "editor/text/shaderhost.h"    // Required for: InitFileNameShader()
#include "foundation/globals.h"        // Required for: ANIM, ExecutablePath
#include "foundation/text.h"           // Required for: str_match(), str_cmp_match()
#include "image/imagedata.h"
#include "image/png.h"                 // Required for: READ_PNG_FROM_MEM()
#include "platform/duzod/bridge.h"     // Required for: InitProgressBarQEL()
#include "platform/duzod/startup.h"    // Required for: TimeInit(), getRealTime(), WX
#include "render/api.h"
#include "render/texturestrip.h"       // Required for: InitTRenderTextures(), NBRE_TEXTURES_TRENDER
#include "scene/anim.h"
#include "scene/editorhooks.h"         // Required for: SendMessage()
#include "scene/properties.h"          // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"           // Required for: TOGGLE_ADDED, SetNameFile(), METABALLS_PERCENT, str_directory_qel
#include "scene/sceneio.h"             // Required for: SCENE_HEADER_SIZE
#include "scene/secondaryscene.h"      // Required for: SCENES
#include "scene/selection.h"           // Required for: WorldObjectSelected, TOGGLE_SELECTION
#include "scriptapi/script_scenes.h"   // Required for: freeSecondaryScene()
#include "scriptapi/world/states.h"    // Required for: MACHINE_STATE

IMAGE_DATAS imthumb_qel = {};
double STP_starttime = 0, STP_endtime = 0;
int QEL_LOADED_ACT = 0;
char script_base_folder[1024] = "";
// CALC_METABALLS lives in editor/state/extra_undo.cpp, METABALLS_ITER in editor/state/extra_meta.cpp.

namespace {

const char* const kBonesPanel = "Bones Edit";
enum { kSecondaryTarget = 6 };

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld; }
int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded; }

void ApplyNameRule(CObject3D* o, const char* replacement) {
  if (!o) return;
  for (int k = 0; k < 48; ++k) {
    const unsigned char c = (unsigned char)o->Name[k];
    if (c == 0) return;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '-' || c == '_';
    if (!ok) break;
  }
  snprintf(o->Name, sizeof o->Name, "%s", replacement);
}

// File reading fills the first 70 % of the bar; the steps after it the rest.
void fnct_progress_loadqel(const char* text, float fraction) { SetProgressBarC(text ? text : "", fraction * 0.7f); }

void Progress(const char* text, float fraction) { SetProgressBarC(text, fraction); }

// Face and vertex marks of every object cleared.
void ClearMarks(CObject3D* o) {
  if (!o) return;
  for (int f = 0; f < o->nFaces && o->Faces; ++f) o->Faces[f].tag = o->Faces[f].tag2 = 0;
  for (int v = 0; v < o->nVertices && o->Vertices; ++v) o->Vertices[v].tag = o->Vertices[v].tag2 = 0;
}

// Faces of a merged object cleaned: reflections past 2 off, marks cleared.
void CleanMergedFaces(CObject3D* o) {
  if (!o) return;
  for (int f = 0; f < o->nFaces && o->Faces; ++f) {
    CFace& face = o->Faces[f];
    if (face.ref > 2) face.ref = 0;
    face.tag = face.tag2 = 0;
  }
}

// "World" or "Added" and the objects whose faces name a texture the renderer lacks.
bool CheckTextures(CObject3D* const* table, int count, const char* label, std::string* list) {
  bool ok = true;
  *list = label;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = table[i];
    if (!o || o->nFaces <= 0 || !o->Faces) continue;
    bool active = true;
    for (int f = 0; f < o->nFaces && active; ++f) active = Render.IsActiveTexture(o->Faces[f].nT) != 0;
    if (active) continue;
    char number[16];
    snprintf(number, sizeof number, " %d", i);
    *list += number;
    ok = false;
  }
  return ok;
}

// The scene's stored edit-log text appended line by line, then freed.
void TakeEditLog() {
  char* text = Scene.EditLogText;
  if (!text) return;
  std::string line;
  for (const char* p = text;; ++p) {
    if (*p == '\n' || *p == 0) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) ADDSCRIPT(line.c_str());
      line.clear();
      if (*p == 0) break;
    } else {
      line += *p;
    }
  }
  free(text);
  Scene.EditLogText = nullptr;
}

void CopyColour(float out[4], const CRGBA& c) {
  out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

// What the steps before the read change of the open scene and its editor
// state. The reader gives the scene itself back when it refuses a file; with
// this, the failed load leaves the scene, its name, its key frames and its
// compiled scripts as they were. Once the file is in, what is held is let go.
struct OpenSceneHeld {
  char name[sizeof NameOfQEL], previousName[sizeof PreviousNameOfQEL];
  char folder[sizeof str_directory_qel], scriptFolder[sizeof script_base_folder];
  char scriptInfos[SCRIPT_INFOS_SIZE];
  int baseVariable, loadedAct, newObject, textureShift, tempNode, scriptSlot, editorSlot, pozAdded;
  int superRender, superRendu, calculated, sceneKeysAllocated, keysAllocated;
  SceneHeader header;
  CVector camera, target, decal;
  int camX, camY;
  float zoom;
  bool programsHeld;
  Program* program;
  int programReady;
  Program* slots[SCRIPT_SLOTS];
  int slotsReady[SCRIPT_SLOTS];
  anim_class* keys;  // Anim with its key arrays, while a load that replaces it reads
};

void HoldOpenScene(OpenSceneHeld* h) {
  TabsCopy(h->name, sizeof h->name, NameOfQEL);
  TabsCopy(h->previousName, sizeof h->previousName, PreviousNameOfQEL);
  TabsCopy(h->folder, sizeof h->folder, str_directory_qel);
  TabsCopy(h->scriptFolder, sizeof h->scriptFolder, script_base_folder);
  TabsCopy(h->scriptInfos, sizeof h->scriptInfos, SCRIPT_INFOS_MISC);
  h->baseVariable = base_qel_variable;
  h->loadedAct = QEL_LOADED_ACT;
  h->newObject = FLAG_NEWOBJECT;
  h->textureShift = TEXTURESHIFT;
  h->tempNode = SELECTED_TEMP_NODE;
  h->scriptSlot = SCRIPT_CHECK;
  h->editorSlot = TextEditor.slot;
  h->pozAdded = TOGGLE_POZADDED;
  h->superRender = Scene.SuperRendu;
  h->superRendu = SUPERRENDU;
  h->calculated = SCENE_CALCULATED;
  h->sceneKeysAllocated = Scene.anim ? Scene.anim->allocated : 0;
  h->keysAllocated = Anim.allocated;
  h->header = Scene.Header;
  h->camera = Camera;
  h->target = Target;
  h->decal = Decalage;
  h->camX = Scene.CamXDep;
  h->camY = Scene.CamYDep;
  h->zoom = Scene.CamZoom;
  h->programsHeld = false;
  h->program = nullptr;
  h->programReady = 0;
  for (int s = 0; s < SCRIPT_SLOTS; ++s) h->slots[s] = nullptr, h->slotsReady[s] = 0;
  h->keys = nullptr;
}

// The compiled scripts taken out of the globals, which read as none.
void HoldScriptPrograms(OpenSceneHeld* h) {
  h->programsHeld = true;
  h->program = AnimProg;
  h->programReady = init_anim_prog;
  AnimProg = nullptr;
  init_anim_prog = 0;
  for (int s = 0; s < SCRIPT_SLOTS; ++s) {
    h->slots[s] = AnimProgCheck[s];
    h->slotsReady[s] = init_anim_prog_check[s];
    AnimProgCheck[s] = nullptr;
    init_anim_prog_check[s] = 0;
  }
}

void GiveScriptProgramsBack(OpenSceneHeld* h) {
  if (!h->programsHeld) return;
  h->programsHeld = false;
  AnimProg = h->program;
  init_anim_prog = h->programReady;
  for (int s = 0; s < SCRIPT_SLOTS; ++s) {
    AnimProgCheck[s] = h->slots[s];
    init_anim_prog_check[s] = h->slotsReady[s];
  }
}

// As ANIM_Kill before a load, with the key arrays held instead of released
// (the objects they place are replaced by the file's). Without memory to hold
// them, they are released as ANIM_Kill does.
void HoldKeys(OpenSceneHeld* h) {
  h->keys = (anim_class*)malloc(sizeof(anim_class));
  if (!h->keys) {
    ANIM_Kill();
    return;
  }
  memcpy(h->keys, &Anim, sizeof(anim_class));
  h->keys->allocated = h->keysAllocated;
  ANIM_Null();
}

// A file read whole: the old scene's programs and keys go.
void ReleaseHeld(OpenSceneHeld* h) {
  if (h->programsHeld) {
    GiveScriptProgramsBack(h);
    ReleaseScriptPrograms();
  }
  if (h->keys) {
    AnimReleaseKeys(h->keys);
    free(h->keys);
    h->keys = nullptr;
  }
}

// A file refused: the open scene's editor state as it was before the load.
void GiveOpenSceneBack(OpenSceneHeld* h) {
  TabsCopy(NameOfQEL, sizeof NameOfQEL, h->name);
  TabsCopy(PreviousNameOfQEL, sizeof PreviousNameOfQEL, h->previousName);
  TabsCopy(str_directory_qel, sizeof str_directory_qel, h->folder);
  TabsCopy(script_base_folder, sizeof script_base_folder, h->scriptFolder);
  TabsCopy(SCRIPT_INFOS_MISC, sizeof SCRIPT_INFOS_MISC, h->scriptInfos);
  base_qel_variable = h->baseVariable;
  QEL_LOADED_ACT = h->loadedAct;
  FLAG_NEWOBJECT = h->newObject;
  TEXTURESHIFT = h->textureShift;
  SELECTED_TEMP_NODE = h->tempNode;
  SCRIPT_CHECK = h->scriptSlot;
  TextEditor.slot = h->editorSlot;
  TOGGLE_POZADDED = h->pozAdded;
  Scene.SuperRendu = h->superRender;
  SUPERRENDU = h->superRendu;
  SCENE_CALCULATED = h->calculated;
  Scene.Header = h->header;
  Camera = h->camera;
  Target = h->target;
  Decalage = h->decal;
  Scene.CamXDep = h->camX;
  Scene.CamYDep = h->camY;
  Scene.CamZoom = h->zoom;
  GiveScriptProgramsBack(h);
  if (h->keys) {
    AnimReleaseKeys(&Anim);  // nothing, unless the refused file left keys
    memcpy(&Anim, h->keys, sizeof(anim_class));
    free(h->keys);
    h->keys = nullptr;
  }
  if (Scene.anim) Scene.anim->allocated = h->sceneKeysAllocated;
}

}  // namespace

void NameCorrect(CObject3D* o) { ApplyNameRule(o, "WORLD"); }

void aNameCorrect(CObject3D* o) { ApplyNameRule(o, "ADDED"); }

int TagTextures(CObject3D* o) {
  if (!o || !o->Faces) return 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const int nt = o->Faces[f].nT;
    if (nt >= 0 && nt <= 447) textures_tags[nt] = 1;
  }
  return o->nFaces;
}

void StopMiniPlay() {
  MINIPLAY = 0;
  TabsSetPanelItem(kBonesPanel, 64, 0);
}

void StartTimeProcess() { STP_starttime = getRealTime(); }

void EndTimeProcess(const char* text) {
  STP_endtime = getRealTime();
  snprintf(str_comment_velmora, sizeof str_comment_velmora, "%s in %3.4fs", text ? text : "",
           (float)(STP_endtime - STP_starttime));
}

void CleanSecondariesFromMain() {
  for (int k = 0; k < SECONDARY_SCENES; ++k) freeSecondaryScene(k);
  Scene.SecondaryScenes.Free();
}

void CleanCacheSecondaries(const char* path) {
  SceneOnglet* first = SCN_ONGLETS[0];
  if (!path || NUM_SCN_ONGLETS == 0 || !first) return;
  static_assert(sizeof first->SCENES == sizeof SCENES, "a tab keeps the whole table");
  // Tab 0's table goes live while its scenes are freed: freeing looks in the
  // live table for other slots holding the same scene.
  memcpy(SCENES_BAK, SCENES, sizeof SCENES);
  memcpy(SCENES, first->SCENES, sizeof SCENES);
  for (int k = 0; k < SECONDARY_SCENES; ++k) {
    SecondaryScene* s = SCENES[k];
    if (!s || !s->scene || !checkfilename(s->scene->SceneName, path)) continue;
    // Tab 0's saved scene must not keep drawing a freed record.
    auto listed = [first, s] {
      for (CElement<SecondaryScene*>* e = first->scene.SecondaryScenes.First; e; e = e->next)
        if (e->data == s) return true;
      return false;
    };
    while (listed()) first->scene.deleteSecondaryScene(s);
    freeSecondaryScene(k);
  }
  memcpy(first->SCENES, SCENES, sizeof SCENES);
  memcpy(SCENES, SCENES_BAK, sizeof SCENES);
}

void GetThumbNailQEL(const char* path) {
  ImageFree(&imthumb_qel);
  auto blank = [] { ImageAllocate(&imthumb_qel, 16, 16, 4); };
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) {
    blank();
    return;
  }
  unsigned char header[SCENE_HEADER_SIZE];
  bool thumbnail = false;
  if (fread(header, 1, sizeof header, f) == sizeof header) {
    static_assert(sizeof(SceneHeader) == SCENE_HEADER_SIZE, "the header record is the file's 360 bytes");
    memcpy(&Scene.Header, header, sizeof header);
    bool ok = true;
    if (header[336]) ok = fseek(f, 4096, SEEK_CUR) == 0;
    if (ok && header[339]) {
      const long here = ftell(f);
      long end = -1;
      if (here >= 0 && fseek(f, 0, SEEK_END) == 0) end = ftell(f);
      int n = 0;
      // The stream's length must fit what the file holds after it.
      if (end >= here + 4 && fseek(f, here, SEEK_SET) == 0 && fread(&n, 4, 1, f) == 1 && n > 0 &&
          n <= end - here - 4) {
        unsigned char* png = (unsigned char*)malloc((size_t)n);
        if (png && fread(png, 1, (size_t)n, f) == (size_t)n) {
          READ_PNG_FROM_MEM((const char*)png, n, &imthumb_qel, 0);
          thumbnail = imthumb_qel.data != nullptr;
          char out[VELMORA_PATH_SIZE + 32];
          snprintf(out, sizeof out, "%s/thumb_temp.png", ExecutablePath);
          if (FILE* t = fopen(out, "wb")) {
            const bool written = fwrite(png, 1, (size_t)n, t) == (size_t)n;
            if (fclose(t) != 0 || !written) unlink(out);
          }
        }
        free(png);
      }
    }
  }
  fclose(f);
  if (!thumbnail) blank();
}

void UpdateSecondaryTexture(int width, int height) {
  static const int kSteps[] = {1024, 1536, 2048, 2560, 3072, 3584, 4096, 4608, 5120, 5632, 6144};
  const float e = (float)WX * 0.22222222f + (float)width;
  int s1 = 1024, s2 = 1024;
  for (int s : kSteps)
    if ((float)s > e) {
      s1 = s;
      break;
    }
  for (int s : kSteps)
    if (s > height) {
      s2 = s;
      break;
    }
  const int size = s1 > s2 ? s1 : s2;
  Render.cleanRenderTexture(kSecondaryTarget);
  Render.setupRenderTexture(kSecondaryTarget, size, size);
  SECONDARY7_W = SECONDARY7_H = size;
}

float LOAD_QEL(const char* path) { return LOAD_QEL(path, 0); }

float LOAD_QEL(const char* path, int keep) {
  if (!path) return 0.0f;
  const bool M = Scene.ImportFlag != 0;
  // The absolute path: the working folder joined to a relative one. A path the
  // editor's folder names cannot hold is refused before anything changes.
  char absolute[VELMORA_PATH_SIZE];
  int length = 0;
  if (path[0] == '/') {
    length = snprintf(absolute, sizeof absolute, "%s", path);
  } else {
    char cwd[VELMORA_PATH_SIZE];
    length = getcwd(cwd, sizeof cwd) ? snprintf(absolute, sizeof absolute, "%s/%s", cwd, path) : -1;
  }
  if (length < 0 || length >= (int)sizeof absolute) {
    TabsInfo("Problem accessing file.");
    return 0.0f;
  }

  OpenSceneHeld held;
  HoldOpenScene(&held);
  ResetDyn();
  memset(Scene.TextureDetails, 0, sizeof Scene.TextureDetails);
  TabsRun(CacheVideoFreeHook);
  TextEditor.rebuildFunctions = 1;

  CVector P = {0, 0, 0};
  {
    const int i = Scene.Focus;
    CObject3D* o = TOGGLE_ADDED ? (i >= 0 && i < AddedCount() ? Scene.Added[i] : nullptr)
                                : (i >= 0 && i < WorldCount() ? Scene.World[i] : nullptr);
    if (o) P = o->Coo;
  }
  QEL_LOADED_ACT = 1;
  FLAG_NEWOBJECT = 0;
  GetThumbNailQEL(path);
  TEXTURESHIFT = 0;
  CleanCacheSecondaries(absolute);
  SELECTED_TEMP_NODE = -1;
  SCRIPT_CHECK = 0;
  TextEditor.slot = 0;
  StartTimeProcess();
  Decalage.Init(0, 0, 0);

  if (Render.videoReady) {
    for (int n = 0; n < RENDER_SURFACES; ++n) {
      if (n == kSecondaryTarget) continue;
      const int want = Render.secondaryRequested[n];
      if (want <= 0 || (Render.secondaryWidth[n] == want && Render.secondaryHeight[n] == want)) continue;
      Render.cleanRenderTexture(n);
      Render.setupRenderTexture(n, want, want);
    }
    UpdateSecondaryTexture(Render.width, Render.height);
  }
  SKIP_RENDERSCENE = 0;
  if (!M) {
    TOGGLE_POZADDED = 0;
    HoldScriptPrograms(&held);
  }
  if (keep == 0) {
    CleanSecondariesFromMain();
    if (Scene.anim) Scene.anim->allocated = 0;
    base_qel_variable = 1;
  } else {
    base_qel_variable = 0;
  }

  if (!M) {
    const char* cut = strrchr(absolute, '/');
    const char* back = strrchr(absolute, '\\');
    if (back && (!cut || back > cut)) cut = back;
    const size_t folder = cut ? (size_t)(cut - absolute) : 0;
    TabsCopy(str_directory_qel, sizeof str_directory_qel, absolute, folder);
    if (base_qel_variable == 1) {
      TabsCopy(script_base_folder, sizeof script_base_folder - 1, str_directory_qel);
      strcat(script_base_folder, "/");
    }
    TabsCopy(PreviousNameOfQEL, sizeof PreviousNameOfQEL, NameOfQEL);
    TabsCopy(NameOfQEL, sizeof NameOfQEL, cut ? cut + 1 : absolute);
  }

  SUPERRENDU = Scene.SuperRendu;
  processing_world_illumination = 1;
  Scene.resetClones();
  memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
  memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
  if (TAG_ANIM_EXECUTESCRIPT && ANIM == 1) StopScriptAnim(1);

  ANIM_DT = 0;
  ANIM = 0;
  TabsSetPanelItem(kAnimationPanel, 15, 0);
  TabsSetPanelItem(kAnimationPanel, 3, 0);
  TabsSetPanelItem(kAnimationPanel, 4, 0);
  Anim.key = 0;
  ANIM_GetKey(-1);
  SCENE_CALCULATED = 0;
  Scene.SuperRendu = 0;
  if (!M) AnimScript(0);
  TabsSetPanelItem(kAnimationPanel, 15, 0);
  if (!M) HoldKeys(&held);

  Scene.RenderPass = 0;
  Scene.SetParams(18);
  InitProgressBarQEL(absolute);
  Scene.loadProgress = fnct_progress_loadqel;
  const int W0 = M ? Scene.nbWorld : 0, A0 = M ? Scene.nbAdded : 0;

  const bool r = Scene.Load(absolute, Scene.loadOptions + 0x80000);
  if (Scene.LoadFailed) {
    // The reader gave the scene back: the editor's state around it follows,
    // and nothing after the read runs, so the scene keeps its name.
    GiveOpenSceneBack(&held);
    processing_world_illumination = 0;
    CloseProgressBarC();
    Scene.loadProgress = nullptr;
    Scene.ImportFlag = 0;
    TabsInfo(Scene.LoadErrorText);
    return 0.0f;
  }
  ReleaseHeld(&held);

  if (r) {
    Progress("BSP day light processing...", 0.9f);
    if (Scene.SuperRendu) {
      bool plain = false;
      for (int i = 0; i < WorldCount() && !plain; ++i) {
        CObject3D* o = Scene.World[i];
        plain = o && !Scene.WorldTrees[i] && Scene.WorldNodesCount[i] == 0 && o->nKeys == 0 && o->Status == 2;
      }
      if (plain) Scene.CalculeBSPDayLight(0);
      for (int i = 0; i < Render.lightCount && i < RENDER_LIGHTS; ++i) Scene.CalculeBSPLight(i, 1, 0.5f);
    }
  } else if (Scene.nbWorld > 0 && Scene.SuperRendu == 1) {
    Render.ReleaseLightmaps();
    Scene.InitLightmaps();
    Scene.CompleteBumpMap();
    if (!M) {
      // Relit on this thread, one step at a time.
      Scene.Init_CalculateLighting();
      while (!Scene.Do_CalculateLighting()) {
      }
      for (int j = 0; j < AddedCount(); ++j) Scene.CreateVertexBufferAdded(j, 0);
    }
  } else {
    Scene.SuperRendu = 0;
  }

  SPLITVIEWPAD = str_match(Scene.Comment, "SPLITPAD") ? 1 : 0;
  SPECIALPAD = str_match(Scene.Comment, "SPECIALPAD") ? 1 : 0;
  StopMiniPlay();
  for (int i = 0; i < WorldCount(); ++i) ClearMarks(Scene.World[i]);
  for (int j = 0; j < AddedCount(); ++j) ClearMarks(Scene.Added[j]);
  Scene.shaders_init();

  std::string worldList, addedList;
  bool texturesOk = CheckTextures(Scene.World, WorldCount(), "World", &worldList);
  texturesOk = CheckTextures(Scene.Added, AddedCount(), "Added", &addedList) && texturesOk;
  if (!texturesOk) Scene.SuperRendu = 0;
  if (!M) SetAnimUpdate();
  CALC_METABALLS = 1;

  Progress("Script processing...", 0.95f);
  if (Scene.SuperRendu == 1) Scene.Boxes(-1);
  for (int j = 0; j < AddedCount(); ++j) FSM_Execute(&Scene, j);
  if (!M) {
    SetNameFile(absolute);
    TakeEditLog();
    Text_script_anim[0] = 0;
    if (Scene.ScriptTexts[0] && Scene.ScriptTexts[0][0])
      Text_script_anim.Set(Scene.ScriptTexts[0]);  // whole, past the slot's first size too
    snprintf(Text_comment, sizeof Text_comment, "%s", Scene.Comment);
    TextEditor.zero();
    TextEditor.setText(Text_script_anim);
    TextEditor.clearUndo();
    toggle_list = 0;
  }
  if (Scene.SuperRendu == 1) {
    Progress("Exterior shadow maps processing...", 0.95f);
    SCENE_CALCULATED = 1;
    Scene.ShadowMapsVegetalsInit();
    Scene.LightMapsInit();
  }

  Progress("", 0.975f);
  TOGGLE_GREEN = 0;
  SendMessage(1, 12, 40204, 1);
  TabsRun(ResetToolBarAndFunctionsHook);
  if (TOGGLE_SHOWTEXTURES) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  InitScene();
  TOGGLE_ADDED = 0;
  lastWO = Scene.Focus;
  lastsWO = Scene.FocusOld;
  last_toggle = 0;
  processing_world_illumination = 0;
  SELECTED_PIVOT = -1;

  const bool ok = M || !Text_script_anim[0] ? true : AnimScript(666);

  for (int i = 0; i < WorldCount(); ++i) {
    NameCorrect(Scene.World[i]);
    if (Scene.World[i]) ResetWO(Scene.World[i]);
  }
  for (int j = 0; j < AddedCount(); ++j) {
    aNameCorrect(Scene.Added[j]);
    if (Scene.Added[j]) ResetWO(Scene.Added[j]);
  }
  if (Scene.ObjectMode >= 0) TOGGLE_ADDED = Scene.ObjectMode;

  if (M) {
    Scene.SuperRendu = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    if (A0 < Scene.nbAdded) {
      for (int i = W0; i < WorldCount(); ++i)
        if (Scene.World[i]) Scene.World[i]->Coo = Scene.World[i]->Coo + P;
      memset(Scene.WorldVisible, 1, sizeof Scene.WorldVisible);
      memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
      for (int i = 0; i < WorldCount(); ++i) {
        CleanMergedFaces(Scene.World[i]);
        if (i >= W0 && Scene.World[i]) Scene.World[i]->Modified = 1;
      }
      for (int j = 0; j < AddedCount(); ++j) {
        CleanMergedFaces(Scene.Added[j]);
        if (j >= A0 && Scene.Added[j]) {
          Scene.Added[j]->Modified = 1;
          Scene.Added[j]->Coo = Scene.Added[j]->Coo + P;
          WorldObjectSelected[j] = 1;
        }
      }
      TOGGLE_ADDED = 1;
      TOGGLE_SELECTION = 1;
      Scene.Focus = A0;
    } else {
      TOGGLE_ADDED = 0;
      if (W0 < Scene.nbWorld) {
        TOGGLE_SELECTION = 1;
        for (int i = W0; i < WorldCount(); ++i)
          if (Scene.World[i]) {
            WorldObjectSelected[i] = 1;
            Scene.World[i]->Coo = Scene.World[i]->Coo + P;
          }
      }
      Scene.Focus = W0;
      memset(Scene.AddedVisible, 1, sizeof Scene.AddedVisible);
      for (int j = A0; j < AddedCount(); ++j)
        if (CObject3D* o = Scene.Added[j]) {
          const size_t n = strlen(o->Name);
          if (n + 1 < sizeof o->Name) {
            o->Name[n] = '!';
            o->Name[n + 1] = 0;
          }
        }
      for (int i = 0; i < WorldCount(); ++i) {
        CleanMergedFaces(Scene.World[i]);
        if (i >= W0 && Scene.World[i]) Scene.World[i]->Modified = 1;
      }
      for (int j = 0; j < AddedCount(); ++j) {
        CleanMergedFaces(Scene.Added[j]);
        if (j >= A0 && Scene.Added[j]) Scene.Added[j]->Modified = 1;
      }
    }
    SendMessage(1, 12, 40179, 3);
  }

  BRUSH_MANIA = 0;
  Progress("", 1.0f);
  CloseProgressBarC();
  Scene.loadProgress = nullptr;
  Scene.ImportFlag = 0;
  MACHINE_STATE = 1;
  Scene.resetClones();
  SUPERRENDU = Scene.SuperRendu;
  if (!Scene.SuperRendu)
    for (int i = 0; i < WorldCount(); ++i) Scene.SRCleanWO(i);
  FLAG_NEWOBJECT = 0;
  if (Anim.nbFrames >= 1) AnimStoreStartPose(&Anim);
  str_comment_velmora[0] = 0;
  ResetAllBankThunders();

  for (int i = 0; i < WorldCount(); ++i) {
    navMeshWorld[i] = SearchNavigationMesh(i);
    if (CObject3D* o = Scene.World[i]) o->Radius = o->CalculateRadius();
  }
  for (int j = 0; j < AddedCount(); ++j) {
    navMeshAdded[j] = SearchNavigationMeshAdded(j);
    if (CObject3D* o = Scene.Added[j]) {
      FSM_Execute(&Scene, j);
      o->Radius = o->CalculateRadius();
    }
  }
  for (int j = 0; j < AddedCount(); ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o) continue;
    Scene.AddedVisible[j] = strcmp(o->Name, "TAG") == 0 || str_cmp_match(o->Name, "NAV") ? 0 : 1;
    BoxFromTransformedVertices(o);
  }
  Scene.Boxes(-1);
  EndTimeProcess("File loaded");

  METABALLS_PERCENT = Scene.MetaballsPercent;
  METABALLS_POTENTIEL = Scene.MetaballsPotential;
  METABALLS_ITER = 4;
  TabsSetPanelItem("Metaballs Generation", 6, (float)METABALLS_PERCENT);
  TabsSetPanelItem("Metaballs Generation", 7, (float)METABALLS_POTENTIEL);
  TabsSetPanelItem("Metaballs Generation", 11, 4);

  TimeInit();
  SELECTED_TEXTURE = -1;
  NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  SaveSceneOnglet(NUM_SCN_ONGLETS);
  InitFileNameShader(str_directory_qel);
  if (!ok) TabsInfo("Pseudo-C Script is corrupted or unworking.");
  CopyColour(LOADCOLOR.ambient, Scene.Ambient);
  CopyColour(LOADCOLOR.interior, Scene.AmbientSecond);
  CopyColour(LOADCOLOR.daylight, Scene.DayLightColor);
  LOADCOLOR.direction[0] = Scene.DayLightVector.x;
  LOADCOLOR.direction[1] = Scene.DayLightVector.y;
  LOADCOLOR.direction[2] = Scene.DayLightVector.z;
  TabsRun(onInteractionsHook);
  if (!texturesOk) {
    char text[1024];  // long lists are cut, as every long message is
    snprintf(text, sizeof text, "(!!!) ERROR TEXTURES %s - %s", worldList.c_str(), addedList.c_str());
    TabsInfo(text);
  }
  return 0.0f;
}
