// The deferred actions of the frame step: each code's command, or its load,
// save or export with the file-name rules (extensions compared in upper case,
// missing ones appended, bare names placed in the current folder). Paths are
// built with bounds; a name that does not fit ends the action.
#include "editor/frame/deferred.h"

#include <ctype.h>   // Required for: toupper()
#include <stdio.h>   // Required for: fopen(), snprintf()
#include <stdlib.h>  // Required for: strtol()
#include <string.h>  // Required for: strrchr(), strcmp(), strpbrk()
#include <unistd.h>  // Required for: getcwd()

#include "editor/core/interface/settings.h"  // Required for: format_file_directory()
#include "editor/dialogs/bridges.h"          // Required for: the browsers, finish_loadsave
#include "editor/menus/menus.h"              // Required for: ValidateAnim()
#include "editor/state/capture.h"            // Required for: SAVE_ANIM_DIRECTX_RENDERING, export_as_sequence
#include "editor/state/extra_undo.h"         // Required for: CALC_METABALLS
#include "editor/state/messages.h"           // Required for: POK_NOTHING()
#include "editor/state/queues.h"             // Required for: do_ID
#include "editor/state/modes.h"              // Required for: KEYFRAMER_KEYNUM, BIDULE_SELECTED, SELECTED_PIVOT
#include "editor/tabs/animkeys.h"            // Required for: ANIM_Precalc()
#include "editor/tabs/loadqel.h"             // Required for: LOAD_QEL(), script_base_folder, SELECTED_TEMP_NODE
#include "editor/modelio/export.h"            // Required for: doExportFile()
#include "formats/skeletons.h"               // Required for: the bone-tree readers and writers
#include "foundation/globals.h"              // Required for: command_str, current_path
#include "foundation/hostwindows.h"          // Required for: ViewFocusC()
#include "foundation/text.h"                 // Required for: str_cmp_match()
#include "mesh/volumes/scene/metaballobjects.h"  // Required for: MetaballsFromObjects()
#include "modelling/bones/bonetree.h"
#include "modelling/bones/keyedit.h"  // Required for: RestoreBackupAnim()
#include "platform/duzod/bridge.h"   // Required for: DialogInfos()
#include "platform/duzod/input.h"    // Required for: ReadEvents()
#include "platform/duzod/startup.h"  // Required for: WindowNameC()
#include "platform/kit/drive.h"      // Required for: kit::RegisterDriveKind()
#include "platform/kit/screen.h"     // Required for: kit::SleepMilliseconds()
#include "render/vertexbuffer.h"
#include "scene/editorhooks.h"  // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/savefront.h"  // Required for: doNewQEL(), DoSaveQEL()
#include "scene/savestate.h"  // Required for: AddRecentFiles(), TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

int LoadTreeOnlyAnim = 0;
CTree* ActualTreeInEdit[TREES_IN_EDIT];

namespace {

enum { FILE_PATH = 4200 };

const char kNoTree[] = "This file does not contains valid information to build a bone tree.";

// The commands of codes 0 to 51 (-1: the code is no fixed command).
const int kCommands[DEFERRED_CODES] = {
    40172, 40173, 40174, 40175, 40116, 346,   -1,    -1,    -1,    -1,     // 0 to 9
    -1,    40089, 486,   40165, 264,   40126, 40085, 40150, 40034, 40035,  // 10 to 19
    40119, 324,   40153, 263,   265,   250,   40151, 40210, 46010, 704,    // 20 to 29
    57011, 57013, 519,   297,   15729, -1,    -1,    -1,    608,   -1,     // 30 to 39
    -1,    -1,    -1,    629,   -1,    -1,    -1,    -1,    -1,    15642,  // 40 to 49
    -1,    -1};

void Command(int id) { SendMessage(0, 666, id, 0); }

// The current world object's index when it holds a bone tree; otherwise the
// nothing-to-do message and -1.
int CurrentTreeObject() {
  const int n = Scene.Focus;
  if (TOGGLE_ADDED == 0 && n >= 0 && n < Scene.nbWorld && n < SCENE_OBJECTS && Scene.World[n] &&
      Scene.WorldTrees[n])
    return n;
  POK_NOTHING();
  return -1;
}

// The tree of world object n is drawn again from its new state.
void TreeRefresh(int n) {
  if (CVertexBuffer* vb = Scene.WorldVB[n]) {
    if (Scene.WorldEdgesVB[n] == vb) Scene.WorldEdgesVB[n] = nullptr;
    vb->Release();
    delete vb;
    Scene.WorldVB[n] = nullptr;
  }
  if (CTree* copy = ActualTreeInEdit[n]) {
    copy->Free();
    delete copy;
    ActualTreeInEdit[n] = nullptr;
  }
  if (Scene.WorldTrees[n]) Scene.WorldTrees[n]->Applied = 1;
}

// The saved file's path: filename_save with the extension, a bare name placed
// in current_path. False when it does not fit.
bool SavePath(const char* extension, char* out, size_t size) {
  return WithExtension(filename_save, extension, out, size) && format_file_directory(out, size);
}

void SelectByName() {
  snprintf(SELECTBYNAME_search_name, sizeof SELECTBYNAME_search_name, "SEARCH");
  SendMessage(1, 12, 40179, 3);
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
    CObject3D* o = Scene.World[i];
    WorldObjectSelected[i] = 0;
    if (!o) continue;
    o->Modified = 0;
    if (str_cmp_match(o->Name, SELECTBYNAME_search_name)) {
      WorldObjectSelected[i] = 1;
      o->Modified = 1;
    }
  }
  TOGGLE_SELECTION = 1;
  BIDULE_SELECTED = 1;
}

void SaveTree() {
  const int n = CurrentTreeObject();
  if (n < 0) return;
  SaveTREEC();
  char path[FILE_PATH];
  if (WaitForBrowser() && SavePath("xml", path, sizeof path)) WRITESKELETON_XML(path, Scene.WorldTrees[n]);
}

void LoadTree() {
  const int n = CurrentTreeObject();
  if (n < 0) return;
  LoadTREEC();
  if (!WaitForBrowser()) return;
  char ext[64];
  FileExtensionUpper(filename_load, ext, sizeof ext);
  const bool xml = !strcmp(ext, "XML");
  if (xml && !LoadTreeOnlyAnim) {
    CTree* tree = LOADSKELETON_XML(filename_load);
    if (!tree) {
      DialogInfos(kNoTree);
      return;
    }
    Scene.WorldTrees[n]->Free();
    delete Scene.WorldTrees[n];
    Scene.WorldTrees[n] = tree;
    TreeRefresh(n);
    SELECTED_PIVOT = -1;
    SELECTED_TEMP_NODE = -1;
  } else if (!strcmp(ext, "XANM") || xml) {
    LOADSKELETON_XML_ANIMONLY(filename_load, Scene.WorldTrees[n], KEYFRAMER_KEYNUM);
    TreeRefresh(n);
  }
}

// The backed-up animation goes back into the current world object's tree at
// the current key; nothing without a tree.
void RestoreAnimation() {
  const int n = Scene.Focus;
  if (n < 0 || n >= Scene.nbWorld || n >= SCENE_OBJECTS || !Scene.World[n]) return;
  CTree* tree = Scene.WorldTrees[n];
  if (!tree || !tree->Root) return;
  const int key = KEYFRAMER_KEYNUM < 0 ? 0 : KEYFRAMER_KEYNUM > 1023 ? 1023 : KEYFRAMER_KEYNUM;
  RestoreBackupAnim(tree, key);
  Scene.World[n]->Modified = 1;
}

void SaveBoneAnimation() {
  const int n = CurrentTreeObject();
  if (n < 0) return;
  SaveTREEDAC();
  char path[FILE_PATH];
  if (WaitForBrowser() && SavePath("dataanim", path, sizeof path))
    WRITESKELETON_DATAANIM(path, Scene.WorldTrees[n]);
}

void LoadBoneAnimation() {
  const int n = CurrentTreeObject();
  if (n < 0) return;
  LoadTREEDAC();
  if (!WaitForBrowser()) return;
  char ext[64];
  FileExtensionUpper(filename_load, ext, sizeof ext);
  if (strcmp(ext, "DATAANIM")) return;
  LOADSKELETON_DATAANIM_ANIMONLY(filename_load, Scene.WorldTrees[n], KEYFRAMER_KEYNUM, LoadTreeOnlyAnim);
  TreeRefresh(n);
}

void LoadAnimation() {
  LoadANIMC();
  if (!WaitForBrowser()) return;
  Scene.LoadAnim(filename_load);
  ValidateAnim();
}

void SaveAnimation() {
  SaveANIMC();
  char path[FILE_PATH];
  if (WaitForBrowser() && SavePath("anim", path, sizeof path)) Scene.SaveAnim(path);
}

void LoadScene() {
  FILE* f = fopen(command_str, "rb");
  if (!f) return;
  fclose(f);
  Scene.ImportFlag = add_objects_to_the_scene;
  Scene.DontLoadTextures = dont_load_textures;
  Scene.SuperRendu = 0;
  LOAD_QEL(command_str);
  // A refused file leaves the folders and the recent files as they were.
  if (!Scene.LoadFailed && !add_objects_to_the_scene && !dont_load_textures) {
    FolderOf(command_str, current_path, sizeof current_path);
    snprintf(script_base_folder, sizeof script_base_folder, "%s/", current_path);
    AddRecentFiles(command_str);
  }
  dont_load_textures = 0;
  Scene.DontLoadTextures = 0;
  ViewFocusC();
}

void ExportAction() {
  if (export_file_format != EXPORT_FORMAT_MOVIE) {
    doExportFile(command_str);
    ViewFocusC();
    return;
  }
  char target[FILE_PATH];
  if (export_as_sequence)
    snprintf(target, sizeof target, "%s", command_str);
  else if (!WithExtension(command_str, "movie", target, sizeof target))
    return;
  if (!format_file_directory(target, sizeof target)) return;
  char* slash = target;
  for (; *slash; slash++)
    if (*slash == '\\') *slash = '/';
  if (strlen(target) >= sizeof SAVE_ANIM_DIRECTX_RENDERING_str) return;
  snprintf(SAVE_ANIM_DIRECTX_RENDERING_str, sizeof SAVE_ANIM_DIRECTX_RENDERING_str, "%s", target);
  SAVE_ANIM_DIRECTX_RENDERING = -1;
}

// The metaball panel's approximation: the selected objects, or the current
// one, turned into metaballs in the current scene tab.
void MegaFunction() {
  MetaballEditorState state;
  state.selectionMode = TOGGLE_SELECTION;
  state.addedMode = TOGGLE_ADDED;
  state.treeEditMode = TOGGLE_TREEEDIT;
  state.selected = WorldObjectSelected;
  state.current = Scene.Focus;
  state.layer = Scene.CurrentGroup;
  MetaballsFromObjects(&Scene, state, &CALC_METABALLS);
}

}  // namespace

int DeferredCommand(int code) { return code >= 0 && code < DEFERRED_CODES ? kCommands[code] : -1; }

void FileExtensionUpper(const char* name, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!name) return;
  const char* dot = strrchr(name, '.');
  const char* ext = dot ? dot + 1 : name;
  size_t i = 0;
  for (; ext[i] && i + 1 < size; i++) out[i] = (char)toupper((unsigned char)ext[i]);
  out[i] = 0;
}

bool WithExtension(const char* name, const char* extension, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!name || !extension) return false;
  char have[64], want[64];
  FileExtensionUpper(name, have, sizeof have);
  FileExtensionUpper(extension, want, sizeof want);
  const int n = strcmp(have, want) ? snprintf(out, size, "%s.%s", name, extension) : snprintf(out, size, "%s", name);
  if (n < 0 || (size_t)n >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

void FolderOf(const char* path, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!path) return;
  const char* cut = nullptr;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') cut = p;
  if (!cut) return;
  snprintf(out, size, "%.*s", (int)(cut - path), path);
}

bool WaitForBrowser() {
  while (finish_loadsave == 0)
    if (!DialogWaitPass()) finish_loadsave = -1;  // asked to quit: cancelled
  return finish_loadsave > 0;
}

namespace {

bool ParseCommand(const char* rest, kit::DriveStep* step) {
  char* end = nullptr;
  const long id = strtol(rest, &end, 10);
  if (end == rest || *end || id < 0 || id > 0x7FFFFFFF) return false;
  step->x = (int)id;
  return true;
}
void ApplyCommand(const kit::DriveStep* step) { do_ID = step->x; }

bool ParseAct(const char* rest, kit::DriveStep* step) {
  char* end = nullptr;
  const long code = strtol(rest, &end, 10);
  if (end == rest || (*end && *end != ' ' && *end != '\t') || code < -0x7FFFFFFF || code > 0x7FFFFFFF) return false;
  while (*end == ' ' || *end == '\t') end++;
  // A relative path with a folder part is taken from the working folder the file
  // is read in (the folder the program started in), as the command line's paths
  // are; a bare name is left to the action (the current folder's file).
  char folder[VELMORA_PATH_SIZE] = "";
  const bool relative = *end && *end != '/' && strpbrk(end + 1, "/\\");
  if (relative && !getcwd(folder, sizeof folder)) return false;
  const size_t n = strlen(folder) + (folder[0] ? 1 : 0) + strlen(end);
  if (n >= sizeof command_str || n >= sizeof step->text) return false;
  step->x = (int)code;
  snprintf(step->text, sizeof step->text, "%s%s%s", folder, folder[0] ? "/" : "", end);
  return true;
}
void ApplyAct(const kit::DriveStep* step) {
  if (step->text[0]) snprintf(command_str, sizeof command_str, "%s", step->text);
  command_act = step->x;
}

bool ParseAnswer(const char* rest, kit::DriveStep* step) {
  if (!rest[0]) return false;
  snprintf(step->text, sizeof step->text, "%s", rest);
  return true;
}
void ApplyAnswer(const kit::DriveStep* step) { DialogAnswerText(step->text); }

}  // namespace

bool RegisterEditorDriveKinds() {
  const bool command = kit::RegisterDriveKind("command", ParseCommand, ApplyCommand);
  const bool act = kit::RegisterDriveKind("act", ParseAct, ApplyAct);
  const bool answer = kit::RegisterDriveKind("answer", ParseAnswer, ApplyAnswer);
  return command && act && answer;
}

void RunDeferredAction(int code) {
  if (code < 0 || code >= DEFERRED_CODES) return;
  if (kCommands[code] >= 0) {
    Command(kCommands[code]);
    return;
  }
  switch (code) {
    case 6: RestoreAnimation(); break;
    case 7: SelectByName(); break;
    case 8: SaveTree(); break;
    case 9: LoadTree(); break;
    case 10: MegaFunction(); break;
    case 36: POK_NOTHING(); break;
    case 39: LoadAnimation(); break;
    case 40: SaveAnimation(); break;
    case 41: LoadScene(); break;
    case 42:
      doNewQEL();
      ViewFocusC();
      WindowNameC("Velmora");
      break;
    case 45: ANIM_Precalc(); break;
    case 46:
      DoSaveQEL(command_str);
      ViewFocusC();
      break;
    case 47: ExportAction(); break;
    case 48: AnimInvertC(); break;
    case 50: SaveBoneAnimation(); break;
    case 51: LoadBoneAnimation(); break;
    default: break;  // 35, 37 and 44: nothing to do
  }
}
