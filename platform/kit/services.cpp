// Paths, the absolute clock, programs started without a shell, user defaults.
#include "platform/kit/services.h"

#include <errno.h>     // Required for: ENOENT
#include <limits.h>    // Required for: PATH_MAX
#include <spawn.h>     // Required for: posix_spawnp()
#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: getenv(), realpath()
#include <string.h>    // Required for: strrchr(), strlen()
#include <sys/stat.h>  // Required for: stat()
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: readlink()

#include "platform/kit/screen.h"

extern char** environ;

namespace kit {

namespace {

bool Put(char* out, int size, const char* text) {
  if (!out || size <= 0) return false;
  const int n = snprintf(out, (size_t)size, "%s", text);
  if (n < 0 || n >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

char testExecutable[PATH_MAX] = "";

enum { CHILDREN = 64 };
pid_t children[CHILDREN];
int childCount = 0;

// Forgets children that have ended.
void Reap() {
  for (int i = 0; i < childCount;) {
    int status = 0;
    if (waitpid(children[i], &status, WNOHANG) != 0) {
      children[i] = children[--childCount];
    } else {
      i++;
    }
  }
}

}  // namespace

bool ApplicationSupportPath(char* out, int size) {
  const char* data = getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return Put(out, size, data);
  const char* home = getenv("HOME");
  if (!home || home[0] != '/') {
    if (out && size > 0) out[0] = 0;
    return false;
  }
  char path[PATH_MAX + 32];
  snprintf(path, sizeof path, "%s/.local/share", home);
  return Put(out, size, path);
}

bool ExecutablePath(char* out, int size) {
  if (testExecutable[0]) return Put(out, size, testExecutable);
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    if (out && size > 0) out[0] = 0;
    return false;
  }
  exe[n] = 0;
  return Put(out, size, exe);
}

bool ExecutableFolder(char* out, int size) {
  char exe[PATH_MAX];
  if (!ExecutablePath(exe, sizeof exe)) return false;
  char* slash = strrchr(exe, '/');
  if (!slash) return false;
  *slash = 0;
  return Put(out, size, exe[0] ? exe : "/");
}

void SetExecutablePathForTests(const char* path) { Put(testExecutable, sizeof testExecutable, path ? path : ""); }

bool ResourceFolder(char* out, int size) {
  char folder[PATH_MAX], path[PATH_MAX + 32], resolved[PATH_MAX];
  if (out && size > 0) out[0] = 0;
  if (!ExecutableFolder(folder, sizeof folder)) return false;
  snprintf(path, sizeof path, "%s/../share/velmora", folder);
  struct stat st;
  if (!realpath(path, resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return Put(out, size, resolved);
}

unsigned long long MachAbsoluteTime() {
  const double s = ClockSeconds();
  return s <= 0 ? 0 : (unsigned long long)(s * 1e9 + 0.5);
}

void MachTimebase(MachTimebaseInfo* info) {
  if (!info) return;
  info->numer = 1;
  info->denom = 1;
}

SpawnResult SpawnProgram(const char* const* argv) {
  Reap();
  if (!argv || !argv[0] || !argv[0][0]) return SPAWN_NOT_FOUND;
  pid_t pid = 0;
  const int r = posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (r == ENOENT) return SPAWN_NOT_FOUND;
  if (r != 0) return SPAWN_FAILED;
  if (childCount < CHILDREN) {
    children[childCount++] = pid;
  } else {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return SPAWN_OK;
}

SpawnResult OpenWithDesktop(const char* pathOrUrl) {
  if (!pathOrUrl || !pathOrUrl[0]) return SPAWN_FAILED;
  const char* argv[] = {"xdg-open", pathOrUrl, nullptr};
  return SpawnProgram(argv);
}

SpawnResult LaunchProgram(const char* name) {
  const char* argv[] = {name, nullptr};
  return SpawnProgram(argv);
}

int WaitForChildren() {
  int last = 0;
  for (int i = 0; i < childCount; i++) {
    int status = 0;
    if (waitpid(children[i], &status, 0) == children[i]) last = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  childCount = 0;
  return last;
}

const char* UserDefaultsString(const char* key) {
  if (!key || strcmp(key, "AppleInterfaceStyle") != 0) return nullptr;
  const char* theme = getenv("GTK_THEME");
  if (!theme) return nullptr;
  const size_t n = strlen(theme);
  return n >= 5 && !strcmp(theme + n - 5, ":dark") ? "Dark" : nullptr;
}

}  // namespace kit
