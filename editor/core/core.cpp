// The start-up's data copy: the resources' data folders mirrored into the user
// data folder.
#include "editor/core/core.h"

#include <dirent.h>    // Required for: opendir(), readdir()
#include <fcntl.h>     // Required for: open()
#include <stdio.h>     // Required for: snprintf(), rename()
#include <string.h>    // Required for: strlen(), strcmp()
#include <sys/stat.h>  // Required for: lstat(), mkdir()
#include <unistd.h>    // Required for: read(), write(), close(), unlink(), getpid()


namespace {

enum { CORE_PATH = 4096, COPY_DEPTH = 32 };

// "a/b" without doubling the separator; false when it does not fit.
bool Join(char* out, const char* a, const char* b) {
  const size_t n = strlen(a);
  const bool slash = n && a[n - 1] == '/';
  const int r = snprintf(out, CORE_PATH, slash ? "%s%s" : "%s/%s", a, b);
  return r > 0 && r < CORE_PATH;
}

bool MakeFolder(const char* path) {
  if (mkdir(path, 0700) == 0) return true;
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies a regular file through a temporary name in the target's folder.
bool CopyFile(const char* from, const char* to, const struct stat& source) {
  char temp[CORE_PATH];
  if (snprintf(temp, sizeof temp, "%s.copy%d", to, (int)getpid()) >= (int)sizeof temp) return false;
  const int in = open(from, O_RDONLY | O_NOFOLLOW);
  if (in < 0) return false;
  const int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_EXCL, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  long long total = 0;
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, (size_t)(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
    total += n;
  }
  close(in);
  if (close(out) != 0) ok = false;
  if (ok && total != (long long)source.st_size) ok = false;
  if (ok) chmod(temp, (source.st_mode & 0777) | 0600);
  if (!ok || rename(temp, to) != 0) {
    unlink(temp);
    return false;
  }
  return true;
}

int CopyTree(const char* from, const char* to, int depth) {
  if (depth > COPY_DEPTH || !MakeFolder(to)) return 0;
  DIR* d = opendir(from);
  if (!d) return 0;
  int written = 0;
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    char source[CORE_PATH], target[CORE_PATH];
    if (!Join(source, from, e->d_name) || !Join(target, to, e->d_name)) continue;
    struct stat s;
    if (lstat(source, &s) != 0) continue;
    if (S_ISDIR(s.st_mode)) {
      written += CopyTree(source, target, depth + 1);
    } else if (S_ISREG(s.st_mode)) {
      struct stat t;
      const bool have = lstat(target, &t) == 0;
      if (have && !S_ISREG(t.st_mode)) continue;  // not ours to replace
      if (have && t.st_size == s.st_size && t.st_mtime >= s.st_mtime) continue;
      if (CopyFile(source, target, s)) written++;
    }
  }
  closedir(d);
  return written;
}

}  // namespace

int CopyDirectoryIfChanged(const char* from, const char* to, const char* name) {
  if (!from || !to || !name || from[0] != '/' || to[0] != '/' || !name[0] || strchr(name, '/')) return -1;
  char source[CORE_PATH], target[CORE_PATH];
  if (!Join(source, from, name) || !Join(target, to, name)) return -1;
  if (!MakeFolder(target)) return -1;
  struct stat s;
  if (lstat(source, &s) != 0 || !S_ISDIR(s.st_mode)) return 0;
  return CopyTree(source, target, 0);
}
