// Copies, imports, listings and folders of the scripts' current folder, the
// frame timer and the play's stop request.
#include "scriptapi/data/folders.h"

#include <dirent.h>    // Required for: fdopendir(), readdir()
#include <fcntl.h>     // Required for: AT_SYMLINK_NOFOLLOW
#include <stdlib.h>    // Required for: free()
#include <string.h>    // Required for: strcmp(), strlen(), memcpy()
#include <sys/stat.h>  // Required for: fstatat()
#include <unistd.h>    // Required for: write(), close()

#include <string>

#include "editor/text/editinput.h"   // Required for: LEVELEDIT_TIME_DT
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: load_another_qel
#include "foundation/scriptfiles.h"  // Required for: the path check
#include "foundation/text.h"         // Required for: getExt()
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/data/files.h"    // Required for: WARPFILE

void (*ScriptResetFrameTimerHook)() = nullptr;

namespace {

enum { STOP_PLAY_REQUEST = 666 };

void FollowRoots() { ScriptFilesFollow(str_directory_qel, parentdir); }

// The whole of src written to dest, both under the scripts' current folder;
// nothing written when src cannot be read or dest cannot be made.
void CopyWhole(const char* builtin, const char* src, const char* dest) {
  FollowRoots();
  long long size = -1;
  unsigned char* data = ScriptFilesReadWhole(builtin, SCRIPT_FILES_CURRENT, src, SCRIPT_FILES_READ_MAX, &size);
  if (!data) return;
  const int fd = ScriptFilesOpenWrite(builtin, SCRIPT_FILES_CURRENT, dest, false);
  for (long long at = 0; fd >= 0 && at < size;) {
    const ssize_t n = write(fd, data + at, size_t(size - at));
    if (n <= 0) break;
    at += n;
  }
  if (fd >= 0) close(fd);
  free(data);
}

}  // namespace

WARPFILE* WARPfopenMem(const unsigned char* data, const char*, int size) {
  if (size < 0 || (!data && size > 0)) return nullptr;
  WARPFILE* f = new WARPFILE;
  f->data = const_cast<unsigned char*>(data);
  f->size = size;
  f->owns = 0;
  return f;
}

int script_copy_file(Variable* args) {
  CopyWhole("copyFile", ArgText(args, 0), ArgText(args, 1));
  return 0;
}

int script_import_file(Variable* args) {
  const std::string src = ArgText(args, 0);
  size_t from = 0;
  for (size_t k = src.size(); k-- > 1;)
    if (src[k] == '/' || src[k] == '\\') {
      from = k + 1;
      break;
    }
  CopyWhole("importFile", src.c_str(), src.substr(from).c_str());
  return 0;
}

int script_get_files_list(Variable* args, Program* program) {
  static const char kName[] = "listdirString";
  Fonction* f = ScriptCallingFunction(program);
  const char* name = ArgText(args, 1);
  Variable* table = f && name[0] ? f->QuelleVar(name) : nullptr;
  if (!table) {
    if (SCRIPT_RUNTIME_ERROR) return 0;
    ScriptRefuse(kName, "Error in scan format variables.");
    return -1;
  }
  if (table->type != VAR_STRING || !table->text || table->size <= 0) return 0;
  const int cell = ArgInt(args, 2);
  if (cell <= 0 || cell > table->size) {
    ScriptRefuseOverbounds(kName, cell, table->size);
    return 0;
  }
  const int cells = table->size / cell;
  const std::string ext = ArgText(args, 0);
  FollowRoots();
  const int fd = ScriptFilesOpenFolder(kName, SCRIPT_FILES_CURRENT, "");
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);
    return 0;
  }
  int count = 0;
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (ext != getExt(e->d_name)) continue;
    if (count >= cells) break;
    char* at = table->text + (long long)count * cell;
    size_t n = strlen(e->d_name);
    if (n > size_t(cell) - 1) n = size_t(cell) - 1;
    memcpy(at, e->d_name, n);
    at[n] = 0;
    ++count;
  }
  closedir(d);
  return count;
}

int script_mkdir(Variable* args) {
  FollowRoots();
  ScriptFilesMakeFolder("mkdir", SCRIPT_FILES_CURRENT, ArgText(args, 0));
  return 0;
}

int script_chdir(Variable* args) {
  FollowRoots();
  return ScriptFilesChangeFolder("chdir", ArgText(args, 0));
}

int script_getdir(Variable* args) {
  FollowRoots();
  char text[4096];
  ArgWriteText(args, 0, ScriptFilesRootText(SCRIPT_FILES_CURRENT, text, sizeof text), "getdir");
  return 0;
}

int script_timeinit(Variable*) {
  if (ScriptResetFrameTimerHook) ScriptResetFrameTimerHook();
  LEVELEDIT_TIME_DT = 1.0f;
  return 0;
}

int script_stop_anim(Variable*) {
  load_another_qel = STOP_PLAY_REQUEST;
  return 0;
}
