// Scene modules, the resources' mesh-script and element lists, and the small
// helpers that the importer and the light calculation share with them. Folders
// are listed by absolute path: the working folder is never changed, since
// worker threads may run.
#include "editor/frame/modules.h"

#include <dirent.h>    // Required for: opendir(), readdir()
#include <stdio.h>     // Required for: fopen(), fread(), snprintf()
#include <stdlib.h>    // Required for: calloc(), free()
#include <string.h>    // Required for: strstr(), strcmp(), strrchr()
#include <sys/stat.h>  // Required for: stat()

#include "editor/state/folders.h"    // Required for: RepertoireCAPTURES
#include "editor/state/interface.h"  // Required for: SELECTED_TEXTURE
#include "editor/state/queues.h"     // Required for: RELOAD_TEXTUREWINDOW
#include "editor/tabs/modules.h"     // Required for: LoadQELModule()
#include "editor/state/extra_startup.h"  // Required for: TEXMODIFIER_NT
#include "mesh/object/object3d.h"
#include "platform/duzod/bridge.h"  // Required for: DialogInfos(), UpdateMainMenuC()
#include "render/api.h"             // Required for: Render, LIB3DLog()
#include "scene/qel.h"
#include "script/rsscript.h"  // Required for: RSScript::rs_str_match(), RSSQuotedText()


namespace {

enum {
  MODULE_HEADER = 360,      // the scene file's header record
  MODULE_TEXT_FLAG = 336,   // non-zero: the module's text follows the header
  MODULE_TEXT = 4096,
};

const char kRefused[] = "This module can not be loaded in this rendering mode.";

void ClearModules() {
  for (ModuleAppRecord& m : ModulesApp) memset(&m, 0, sizeof m);
  nModulesApp = 0;
}

// The module's name: the first quoted text, else the file name up to ".qel".
void ModuleName(const char* text, const char* file, char* out, size_t size) {
  if (const char* quoted = RSSQuotedText(text)) {
    snprintf(out, size, "%s", quoted);
    return;
  }
  const char* cut = strstr(file, ".qel");
  const int n = cut ? (int)(cut - file) : (int)strlen(file);
  snprintf(out, size, "%.*s", n, file);
}

// Reads one module file into the next record; false when it cannot be read.
bool ReadModule(const char* folder, const char* file, ModuleAppRecord* m) {
  char path[sizeof m->path];
  const int n = snprintf(path, sizeof path, "%s/%s", folder, file);
  if (n < 0 || n >= (int)sizeof path) return false;
  struct stat st;  // a folder named like a module is no module
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  unsigned char header[MODULE_HEADER];
  const size_t got = fread(header, 1, sizeof header, f);
  // The text is "\"null\"" unless a whole header announces one; a short text is
  // what the file holds.
  char text[MODULE_TEXT + 1] = "\"null\"";
  if (got == sizeof header && header[MODULE_TEXT_FLAG] != 0) {
    const size_t t = fread(text, 1, MODULE_TEXT, f);
    text[t] = 0;
  }
  fclose(f);
  memset(m, 0, sizeof *m);
  ModuleName(text, file, m->name, sizeof m->name);
  memcpy(m->title, m->name, strlen(m->name) + 1);  // the name is shorter than the title
  m->superRendu = RSScript::rs_str_match(text, "SUPERRENDU") ? 1 : 0;
  m->sharedTextures = RSScript::rs_str_match(text, "SHAREDTEXTURES") ? 1 : 0;
  snprintf(m->path, sizeof m->path, "%s", path);
  return true;
}

// A list of 1024-byte names: emptied (its blocks freed) and made ready.
void ResetList(char*** list, int* count) {
  if (*list) {
    for (int i = 0; i < FOLDER_NAMES; i++) free((*list)[i]);
    free(*list);
  }
  *list = (char**)calloc(FOLDER_NAMES, sizeof(char*));
  *count = 0;
}

// Appends the names of the folder's entries that contain `match`, each cut at
// its last '.' when `cut` is set.
void ListFolder(const char* folder, const char* match, bool cut, char** list, int* count) {
  DIR* d = opendir(folder);
  if (!d || !list) {
    if (d) closedir(d);
    return;
  }
  int skipped = 0;
  while (dirent* e = readdir(d)) {
    if (!strstr(e->d_name, match)) continue;
    if (*count >= FOLDER_NAMES) {
      skipped++;
      continue;
    }
    char* block = (char*)calloc(1, FOLDER_NAME_SIZE);
    if (!block) break;
    snprintf(block, FOLDER_NAME_SIZE, "%s", e->d_name);
    if (cut)
      if (char* dot = strrchr(block, '.')) *dot = 0;
    list[(*count)++] = block;
  }
  closedir(d);
  if (skipped) {
    char line[VELMORA_PATH_SIZE + 96];
    snprintf(line, sizeof line, "%d entries of %s left out: the list holds %d names.", skipped, folder,
             (int)FOLDER_NAMES);
    LIB3DLog(line);
  }
}

void RunNamed(const char* name, bool textureWindow) {
  const ModuleAppRecord* m = GetModuleApp(name);
  if (!m) return;
  if (textureWindow) {
    SELECTED_TEXTURE = TEXMODIFIER_NT;
    RELOAD_TEXTUREWINDOW = -1;
  }
  ExecuteModule(m, nullptr);
}

}  // namespace

void InitModules() {
  ClearModules();
  char folder[VELMORA_PATH_SIZE + 16];
  snprintf(folder, sizeof folder, "%s/Modules", ExecutablePath);
  DIR* d = opendir(folder);
  if (!d) return;
  int skipped = 0;
  while (dirent* e = readdir(d)) {
    if (!strstr(e->d_name, ".qel")) continue;
    if (nModulesApp >= MODULES_APP) {
      skipped++;
      continue;
    }
    if (ReadModule(folder, e->d_name, &ModulesApp[nModulesApp])) nModulesApp++;
  }
  closedir(d);
  if (skipped) {
    char line[VELMORA_PATH_SIZE + 96];
    snprintf(line, sizeof line, "%d modules of %s left out: the table holds %d.", skipped, folder, (int)MODULES_APP);
    LIB3DLog(line);
  }
}

const ModuleAppRecord* GetModuleApp(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < nModulesApp && i < MODULES_APP; i++)
    if (!strcmp(ModulesApp[i].name, name)) return &ModulesApp[i];
  return nullptr;
}

void ExecuteModule(const ModuleAppRecord* module, const char*) {
  if (!module) return;
  if (Scene.SuperRendu == 0 || (Scene.SuperRendu == 1 && module->superRendu == 1)) {
    LoadQELModule(module->name, module->path, module->sharedTextures);
    return;
  }
  DialogInfos(kRefused);
}

void ModuleExec(int index) {
  if (index < 0 || index >= nModulesApp || index >= MODULES_APP) return;
  ExecuteModule(&ModulesApp[index], nullptr);
}

void DoBumpMap() { RunNamed("Bump Mapping", true); }
void DoLeaves() { RunNamed("Leaves", true); }
void DoBumpMapContext() { RunNamed("Bump Mapping", false); }

void LoadMeshScriptsFolder() {
  ResetList(&array_mesh_scripts, &n_array_mesh_scripts);
  char folder[VELMORA_PATH_SIZE + 32];
  snprintf(folder, sizeof folder, "%s/Scripts", resourcedir);
  ListFolder(folder, ".mesh", false, array_mesh_scripts, &n_array_mesh_scripts);
}

void LoadElementsFolder() {
  ResetList(&array_elements, &n_array_elements);
  char folder[VELMORA_PATH_SIZE + 32];
  snprintf(folder, sizeof folder, "%s/Elements", resourcedir);
  ListFolder(folder, ".3d", true, array_elements, &n_array_elements);
  UpdateMainMenuC();
}

bool isfile(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

long long filetime(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return 0;
  return (long long)st.st_mtime;
}

int str_cleanstuff(char* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n] && text[n] != '\r' && text[n] != '\n') n++;
  text[n] = 0;
  return n;
}

void makeCapture() {
  char path[VELMORA_PATH_SIZE + 16];
  snprintf(path, sizeof path, "%s/screenshot", RepertoireCAPTURES);
  Render.SaveScreenTGA(path);
}
