#include "scriptapi/scriptfiles.h"

#include <stdlib.h>  // Required for: malloc(), free()

#include "foundation/debuglog.h"     // Required for: Logg()
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/regularfile.h"  // Required for: WritableUnderFolder()
#include "foundation/scriptfiles.h"  // Required for: the path check
#include "image/imagedata.h"         // Required for: CFileReplace
#include "scene/savestate.h"         // Required for: str_directory_qel

namespace {

void Refused(const char* builtin, const char* name) {
  char line[1024];
  snprintf(line, sizeof line, "%s: refused file name \"%s\"", builtin ? builtin : "", name ? name : "");
  Logg("script", line);
}

}  // namespace

const char* ScriptFileRoot(int root) {
  if (root == SCRIPT_ROOT_SCENE) return str_directory_qel;
  if (root == SCRIPT_ROOT_USER) return parentdir;
  return "";
}

int ScriptFileRootHolding(const char* builtin, const char* name) {
  if (!name) return -1;
  ScriptFilesFollow(str_directory_qel, parentdir);
  if (ScriptFileRoot(SCRIPT_ROOT_SCENE)[0] && ScriptFilesSize(builtin, SCRIPT_FILES_SCENE, name) >= 0)
    return SCRIPT_ROOT_SCENE;
  if (ScriptFileRoot(SCRIPT_ROOT_USER)[0] && ScriptFilesSize(builtin, SCRIPT_FILES_USER, name) >= 0)
    return SCRIPT_ROOT_USER;
  return -1;
}

FILE* ScriptOpenFile(const char* builtin, int root, const char* name, long long* size) {
  long long bytes = 0;
  FILE* f = nullptr;
  if (ScriptFileRoot(root)[0] && name) {
    ScriptFilesFollow(str_directory_qel, parentdir);
    f = ScriptFilesReadStream(builtin, root == SCRIPT_ROOT_SCENE ? SCRIPT_FILES_SCENE : SCRIPT_FILES_USER, name, &bytes);
  }
  if (size) *size = f ? bytes : 0;
  if (!f) Refused(builtin, name);
  return f;
}

unsigned char* ScriptReadFile(const char* builtin, int root, const char* name, long long most, long long* size) {
  *size = -1;
  if (!ScriptFileRoot(root)[0] || !name) {
    Refused(builtin, name);
    return nullptr;
  }
  ScriptFilesFollow(str_directory_qel, parentdir);
  unsigned char* data = ScriptFilesReadWhole(builtin, root == SCRIPT_ROOT_SCENE ? SCRIPT_FILES_SCENE : SCRIPT_FILES_USER,
                                             name, most, size);
  if (!data && *size < 0) Refused(builtin, name);
  if (data && *size == 0) {  // an empty file gives no bytes
    free(data);
    data = nullptr;
  }
  return data;
}

bool ScriptReplaceFile(const char* builtin, int root, const char* name, CFileReplace* out) {
  char path[2048];
  const char* folder = ScriptFileRoot(root);
  if (!out || !folder[0] || !WritableUnderFolder(folder, name, path, sizeof path) || !out->Begin(path)) {
    Refused(builtin, name);
    return false;
  }
  return true;
}
