// The scene's script slots in the editor: compile with the messages shown in
// the script editor, the backup before each compile, slot switches, and the
// take-over of a loaded scene's texts with the start pose brought up to date.
#include "editor/tabs/scriptedit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>  // Required for: mkdir()
#include <unistd.h>    // Required for: unlink()

#include "editor/menus/menus.h"    // Required for: GetPanelByName(), GetPanelItem()
#include "editor/state/extra_drawing.h"  // Required for: ScenePlayMarker
#include "editor/state/folders.h"  // Required for: QEL_FILENAME
#include "editor/state/modes.h"    // Required for: ANIM_DT
#include "editor/state/hooks_tabs.h"
#include "editor/state/view.h"  // Required for: Decalage
#include "editor/tabs/animkeys.h"
#include "editor/toolkit/panel.h"  // Required for: WItem
#include "editor/tabs/tabsinfo.h"
#include "editor/text/edit.h"        // Required for: TextEditor
#include "editor/text/editinput.h"   // Required for: SCRIPT_PROG_USE_BYTECODE(_FOR_DEBUG), LEVELEDIT_TIME_DT
#include "editor/text/shaderhost.h"  // Required for: edscript
#include "foundation/globals.h"      // Required for: ANIM, parentdir, Camera, Target
#include "platform/duzod/startup.h"  // Required for: TimeInit()
#include "scene/anim.h"
#include "scene/qel.h"
#include "scriptapi/script_scenes.h"  // Required for: ScriptForgetProgram()
#include "script/playmode.h"  // Required for: ScriptPlayCompileMode()
#include "script/program.h"
#include "script/scriptlog.h"  // Required for: list_debug_strings, ActiveDebug(), CleanDebug()
#include "script/virtualtextfile.h"
#include "scriptapi/data/searches.h"    // Required for: ScriptForgetSearchesOf()
#include "scriptapi/data/threads.h"     // Required for: ScriptStopProgramThreads()
#include "scriptapi/world/text2d.h"  // Required for: ResetTextStates()
#include "scriptapi/world/drawcallbacks.h"  // Required for: ForgetDrawFunctions()

const TranslationClass ClassPlayRender[1] = {{-1, 0, nullptr}};

ScriptTextBuffer Text_script_anim;
ScriptTextBuffer Text_script_anim_stack[SCRIPT_SLOTS];
char Text_comment[SCRIPT_COMMENT_SIZE];
Program* AnimProg = nullptr;
int init_anim_prog = 0;
Program* AnimProgCheck[SCRIPT_SLOTS] = {};
int init_anim_prog_check[SCRIPT_SLOTS] = {};
int TextEditorline[6 * SCRIPT_SLOTS] = {};
int TextEditorpostext[SCRIPT_SLOTS] = {}, TextEditorposline[SCRIPT_SLOTS] = {}, TextEditorscrollh[SCRIPT_SLOTS] = {};
int SCRIPT_CHECK = 0;
char SCRIPT_INFOS_MISC[SCRIPT_INFOS_SIZE] = "...";
unsigned char VR_AVAIABLE = 0;
int TAG_RES_LOG = 0;

char* ScriptTextBuffer::data() const {
  if (!data_) {
    data_ = (char*)calloc(SCRIPT_TEXT_SIZE, 1);
    if (!data_) abort();  // every caller relies on SCRIPT_TEXT_SIZE bytes
    size_ = SCRIPT_TEXT_SIZE;
  }
  return data_;
}

bool ScriptTextBuffer::Reserve(size_t n) {
  char* old = data();
  if (n < size_) return true;
  char* grown = (char*)realloc(old, n + 1);
  if (!grown) return false;
  data_ = grown;
  size_ = n + 1;
  return true;
}

bool ScriptTextBuffer::Set(const char* text) {
  const size_t n = text ? strlen(text) : 0;
  if (!Reserve(n)) return false;
  if (n) memmove(data_, text, n);
  data_[n] = 0;
  return true;
}

namespace {

// The editor's text went into the scene script since AnimScript last compiled
// or dropped the program.
bool editedSinceCompile = false;

int ObjectCount(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool ValidSlot(int slot) { return slot >= 0 && slot < SCRIPT_SLOTS; }

void Copy(char* dst, size_t size, const char* src) { snprintf(dst, size, "%s", src ? src : ""); }

// The scene file's name after its last separator.
const char* SceneBaseName() {
  const char* name = QEL_FILENAME;
  const char* slash = strrchr(name, '/');
  if (slash) return slash + 1;
  const char* back = strrchr(name, '\\');
  return back ? back + 1 : name;
}

// The text as it was given (unwrapped), under a temporary name then renamed;
// nothing when the folder cannot take it.
void WriteBackup(const char* text) {
  char folder[sizeof parentdir + 8], path[sizeof parentdir + 2048], temporary[sizeof path + 8];
  snprintf(folder, sizeof folder, "%s/bak", parentdir);
  if (snprintf(path, sizeof path, "%s/%s.backup.script.txt", folder, SceneBaseName()) >= (int)sizeof path) return;
  mkdir(folder, 0700);  // an existing folder is kept as it is
  snprintf(temporary, sizeof temporary, "%s.tmp", path);
  FILE* f = fopen(temporary, "wb");
  if (!f) return;
  const size_t n = strlen(text);
  const bool ok = fwrite(text, 1, n, f) == n;
  if (fclose(f) == 0 && ok)
    rename(temporary, path);
  else
    unlink(temporary);
}

void FreeMethodTexts() {
  for (int i = 0; i < SCRIPT_OBJECT_METHODS; ++i) {
    free(str_objects[i]);
    free(str_objects_added[i]);
    str_objects[i] = str_objects_added[i] = nullptr;
  }
}

}  // namespace

void ReleaseScriptPrograms() {
  Program* seen[SCRIPT_SLOTS + 1] = {};
  int n = 0;
  auto drop = [&](Program* p) {
    if (!p) return;
    for (int k = 0; k < n; ++k)
      if (seen[k] == p) return;
    seen[n++] = p;
    FreeScriptProgram(p);
  };
  drop(AnimProg);
  for (Program* p : AnimProgCheck) drop(p);
  AnimProg = nullptr;
  init_anim_prog = 0;
  for (int s = 0; s < SCRIPT_SLOTS; ++s) {
    AnimProgCheck[s] = nullptr;
    init_anim_prog_check[s] = 0;
  }
}

namespace {

// Drops the program of the slot being edited (its slot entry too).
void DropCurrentProgram() {
  if (!AnimProg) return;
  for (int s = 0; s < SCRIPT_SLOTS; ++s)
    if (AnimProgCheck[s] == AnimProg) {
      AnimProgCheck[s] = nullptr;
      init_anim_prog_check[s] = 0;
    }
  FreeScriptProgram(AnimProg);
  AnimProg = nullptr;
}

// The scene's script text i replaced by a copy of text.
void SetSceneScript(int i, const char* text) {
  const size_t n = strlen(text);
  char* copy = (char*)malloc(n + 1);
  if (!copy) return;
  memcpy(copy, text, n + 1);
  free(Scene.ScriptTexts[i]);
  Scene.ScriptTexts[i] = copy;
}

void FreeEditorLists() {
  for (int s = 0; s < 4; ++s) {
    for (CElement<char*>* e = TextEditor.undoTexts[s].First; e; e = e->next) free(e->data);
    TextEditor.undoTexts[s].Free();
    TextEditor.undoOffsets[s].Free();
  }
  TextEditor.messages.Free();
}

void TextIntoSlots() {
  for (int s = 0; s < SCRIPT_SLOTS; ++s) Text_script_anim_stack[s].Set(Text_script_anim);
}

}  // namespace

void FreeScriptProgram(Program* p) {
  // Nothing may run or call into the program once it is gone.
  ScriptStopProgramThreads(p);
  ScriptForgetSearchesOf(p);
  ScriptForgetProgram(p);  // no method or clone function of the scenes names it any more
  delete p;
}

void DupScript(char* dst, const char* src) {
  const size_t n = strlen(src);
  memcpy(dst, "{\n", 2);
  memcpy(dst + 2, src, n);
  memcpy(dst + 2 + n, "\n}\n", 4);
}

Program* CompileAndVerifyErrorsScript(const char* text) {
  Program* p = new Program();
  TextEditor.messages.Free();
  CleanDebug();
  if (!text || !text[0]) return p;
  WriteBackup(text);
  const size_t n = strlen(text);
  char* wrapped = (char*)malloc(n + 100);
  if (!wrapped) {
    FreeScriptProgram(p);
    return nullptr;
  }
  DupScript(wrapped, text);
  VirtualTextFile file;
  file.Mem(wrapped);
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  TAG_RES_LOG = 1;
  p->compile_mode = ScriptPlayCompileMode(SCRIPT_PROG_USE_BYTECODE);
  bool ok = p->ReadProgramFromFile(&file);
  if (ok && !list_debug_strings.First) ok = p->Prepare(TranslateTable(), ClassPlayRender);
  ActiveDebug(DEBUG_OFF);
  file.Free();
  free(wrapped);
  TAG_RES_LOG = 0;
  if (!ok || list_debug_strings.First) {
    FreeScriptProgram(p);
    return nullptr;
  }
  return p;
}

void LogScriptErrors() {
  TabsInfo("Errors found in script...Cannot compile !");
  int i = 0;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next, ++i) {
    const char* message = e->data ? e->data : "";
    const char* comma = strchr(message, ',');
    if (!comma) continue;
    int line = 0;
    if (sscanf(message, "In line %d", &line) != 1) line = 0;
    ScriptMessage* m = TextEditor.messages.InsertLast();
    Copy(m->text, sizeof m->text, comma + 1);
    m->number = line;
    if (i == 0) {
      TextEditor.cursorLine = line < TextEditor.lineCount ? line : (TextEditor.lineCount > 0 ? TextEditor.lineCount - 1 : 0);
      TextEditor.cursorColumn = 0;
    }
  }
  CleanDebug();
}

bool AnimScript(int mode) {
  VR_AVAIABLE = strstr(Text_script_anim, "setVRSingleEyeDraw") ? 1 : 0;
  // The functions a script named live in the program a compile replaces.
  ForgetDrawFunctions();
  executeqelfunc = nullptr;
  bool result = true;
  if (Text_script_anim[0]) {
    FreeMethodTexts();
    if (mode == 0) {
      Copy(SCRIPT_INFOS_MISC, sizeof SCRIPT_INFOS_MISC, "...");
      DropCurrentProgram();
      init_anim_prog = 0;
      editedSinceCompile = false;
      return true;
    }
    DropCurrentProgram();
    init_anim_prog = 0;
    editedSinceCompile = false;
    AnimProg = CompileAndVerifyErrorsScript(Text_script_anim);
    ResetTextStates();
    if (AnimProg) {
      CleanDebug();
      init_anim_prog = 1;
      if (ValidSlot(SCRIPT_CHECK)) {
        AnimProgCheck[SCRIPT_CHECK] = AnimProg;
        init_anim_prog_check[SCRIPT_CHECK] = 1;
      }
      int functions = 0;
      for (Fonction* f = AnimProg->functions; f; f = f->next) ++functions;
      snprintf(SCRIPT_INFOS_MISC, sizeof SCRIPT_INFOS_MISC, "%d Variables, %d Structures and %d Functions",
               AnimProg->nglobals, AnimProg->nstructs, functions);
    }
    result = AnimProg != nullptr;
  }
  if (mode == 666) {
    if (AnimProgCheck[0] && AnimProgCheck[0] != AnimProg) FreeScriptProgram(AnimProgCheck[0]);
    AnimProgCheck[0] = AnimProg;
    init_anim_prog_check[0] = init_anim_prog;
    for (int s = 1; s < SCRIPT_SLOTS; ++s) {
      if (!Text_script_anim_stack[s][0]) continue;
      if (AnimProgCheck[s] && AnimProgCheck[s] != AnimProg) FreeScriptProgram(AnimProgCheck[s]);
      AnimProgCheck[s] = CompileAndVerifyErrorsScript(Text_script_anim_stack[s]);
      init_anim_prog_check[s] = AnimProgCheck[s] ? 1 : 0;
    }
  }
  return result;
}

bool CompileEditedScript() { return !editedSinceCompile || AnimScript(1); }

void EditScriptAnimation() { TextEditor.setText(Text_script_anim); }

void EditScriptAnimationClose2() {
  if (strcmp(Text_script_anim, TextEditor.getText()) != 0) editedSinceCompile = true;
  Text_script_anim.Set(TextEditor.getText());
  SetSceneScript(0, Text_script_anim);
}

void EditScriptAnimationClose() {
  if (ANIM) {
    TabsInfo("You cannot compile script when running.");
    return;
  }
  EditScriptAnimationClose2();
  if (AnimScript(1))
    TabsInfo(SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG ? "Animation Script has been compiled in **Debug** mode."
                                                : "Animation Script has been compiled.");
  else
    LogScriptErrors();
}

void EditScriptAnimationDebug() {
  if (edscript) Text_script_anim.Set(TextEditor.getText());
  Program* p = CompileAndVerifyErrorsScript(Text_script_anim);
  if (!p) {
    LogScriptErrors();
    return;
  }
  FreeScriptProgram(p);
  TabsInfo("No error found.");
}

void PushTextEditor(int slot) {
  if (!ValidSlot(slot)) return;
  const int words[6] = {TextEditor.cursorLine,  TextEditor.cursorColumn, TextEditor.selStartLine,
                        TextEditor.selStartColumn, TextEditor.selEndLine, TextEditor.selEndColumn};
  memcpy(&TextEditorline[6 * slot], words, sizeof words);
  TextEditorpostext[slot] = TextEditor.cursorOffset;
  TextEditorposline[slot] = TextEditor.firstLine;
  TextEditorscrollh[slot] = TextEditor.scrollX;
  Text_script_anim.Set(TextEditor.getText());
  Text_script_anim_stack[slot].Set(Text_script_anim);
  AnimProgCheck[slot] = AnimProg;
  init_anim_prog_check[slot] = init_anim_prog;
}

void PopTextEditor(int slot) {
  if (!ValidSlot(slot)) return;
  TextEditor.messages.Free();
  SCRIPT_CHECK = slot;
  TextEditor.slot = slot;
  Text_script_anim.Set(Text_script_anim_stack[slot]);
  TextEditor.setText(Text_script_anim);
  const int* w = &TextEditorline[6 * slot];
  TextEditor.cursorLine = w[0];
  TextEditor.cursorColumn = w[1];
  TextEditor.selStartLine = w[2];
  TextEditor.selStartColumn = w[3];
  TextEditor.selEndLine = w[4];
  TextEditor.selEndColumn = w[5];
  TextEditor.cursorOffset = TextEditorpostext[slot] < TextEditor.textLength ? TextEditorpostext[slot] : TextEditor.textLength;
  TextEditor.firstLine = TextEditorposline[slot];
  TextEditor.scrollX = TextEditorscrollh[slot];
  TextEditor.zoom = 1.0f;
  AnimProg = AnimProgCheck[slot];
  init_anim_prog = init_anim_prog_check[slot];
}

void AnimScriptInit() {
  memset(str_objects, 0, sizeof str_objects);
  memset(str_objects_added, 0, sizeof str_objects_added);
}

void SetAnimUpdate() {
  ReleaseScriptPrograms();
  Copy(Text_comment, sizeof Text_comment, Scene.Comment);
  Text_script_anim.Set(Scene.ScriptTexts[0]);
  Text_script_anim_stack[0].Set(Text_script_anim);
  for (int s = 1; s < SCRIPT_SLOTS; ++s) Text_script_anim_stack[s].Set(Scene.ScriptTexts[s]);
  anim_class* a = &Anim;
  if (Scene.AnimUpdated) {
    Scene.AnimUpdated = 0;
    anbwo = Scene.nbWorld;
    anbwoadd = Scene.nbAdded;
    TabsSetPanelItem(kAnimationPanel, 10, (float)a->nbFrames);
    for (int id : {3, 4}) {
      if (WItem* it = GetPanelItem(GetPanelByName(kAnimationPanel), id)) it->second = a->nbFrames;  // the slider's range
      TabsSetPanelItem(kAnimationPanel, id, (float)a->key);
    }
    TabsSetPanelItem(kAnimationPanel, 8, (float)a->speed);
    if (ScenePlayMarker) {
      // Saved while playing: the scene comes back at rest, every object shown.
      AnimRestoreStartPose(a);
      for (int i = 0; i < ObjectCount(Scene.nbWorld); ++i) {
        Scene.WorldAnimated[i] = 1;
        Scene.WorldVisible[i] = 1;
      }
      for (int j = 0; j < ObjectCount(Scene.nbAdded); ++j) {
        const CObject3D* o = Scene.Added[j];
        Scene.AddedVisible[j] = o && (!strcmp(o->Name, "TAG") || !strcmp(o->Name, "NAV")) ? 0 : 1;
        Scene.AddedAnimated[j] = 1;
      }
      LEVELEDIT_TIME_DT = 1;
      ANIM_DT = 0;
    }
  } else {
    a->startZoom = Scene.CamZoom;
    a->startCamera = Camera;
    a->startTarget = Target;
    a->startDecal = Decalage;
    AnimStoreStartPose(a);
    if (a->allocated) {
      const int n = a->nbFrames < a->frame ? a->nbFrames : a->frame;
      for (int k = 0; k <= n; ++k) {
        a->zoomKeys[k] = a->startZoom;
        a->cameraKeys[k] = a->startCamera;
        a->targetKeys[k] = a->startTarget;
        a->decalKeys[k] = a->startDecal;
      }
      // A slot without arrays reads as zero keys and stays so.
      for (int i = 0; i < ANIM_SLOTS; ++i)
        for (int k = 0; k <= n; ++k) {
          if (a->positionKeys[i]) a->positionKeys[i][k] = a->startPosition[i];
          if (a->rotationKeys[i]) a->rotationKeys[i][k] = a->startRotation[i];
          if (a->morphKeys[i]) a->morphKeys[i][k] = 0;
          if (a->positionAddedKeys[i]) a->positionAddedKeys[i][k] = a->startPositionAdded[i];
          if (a->rotationAddedKeys[i]) a->rotationAddedKeys[i][k] = a->startRotationAdded[i];
          if (a->quaternionKeys[i]) a->quaternionKeys[i][k].Id();
          if (a->morphAddedKeys[i]) a->morphAddedKeys[i][k] = 0;
        }
    }
  }
  a->prev = a->key;
  TimeInit();
}

void ResetScriptsEditor(int freeLists) {
  (void)freeLists;  // one tab: the lists are always this editor's own
  ReleaseScriptPrograms();
  for (char* t : Scene.ScriptTexts)
    if (t) t[0] = 0;
  FreeEditorLists();
  SCRIPT_CHECK = 0;
  TextEditor.slot = 0;
  TabsRun(ResetScriptAnimationHook);
  TextEditor.zero();
  TextEditor.setText(Text_script_anim);
  TextIntoSlots();
}
