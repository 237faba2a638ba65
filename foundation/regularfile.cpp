// The opener of named files for reading that takes regular files only, the
// bytes left in an open regular file, and the files named under one folder.
#include "foundation/regularfile.h"

#include <errno.h>     // Required for: errno, ENOENT
#include <fcntl.h>     // Required for: open(), openat(), fcntl(), O_NONBLOCK
#include <stdio.h>     // Required for: snprintf()
#include <string.h>    // Required for: strchr(), strlen()
#include <sys/stat.h>  // Required for: fstat(), S_ISREG
#include <unistd.h>    // Required for: close()

#include <string>

namespace {
thread_local RegularFileGate gate = nullptr;
}  // namespace

RegularFileGate SetRegularFileGate(RegularFileGate g) {
  const RegularFileGate before = gate;
  gate = g;
  return before;
}

FILE* OpenRegularFile(const char* path, long long* size, bool noLinks) {
  if (size) *size = 0;
  if (!path || !path[0]) return nullptr;
  if (gate) return RegularFileStream(gate(path), size);
  // Without a writer a pipe's open would wait; non-blocking it returns at once
  // and the type check below refuses it.
  return RegularFileStream(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0)), size);
}

FILE* RegularFileStream(int fd, long long* size) {
  if (size) *size = 0;
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  FILE* f = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
    f = fdopen(fd, "rb");
  if (!f) {
    close(fd);
    return nullptr;
  }
  if (size) *size = st.st_size > 0 ? (long long)st.st_size : 0;
  return f;
}

long long RegularFileBytesLeft(FILE* f) {
  if (!f) return -1;
  const int fd = fileno(f);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  const long at = ftell(f);
  if (at < 0) return -1;
  return st.st_size > at ? (long long)(st.st_size - at) : 0;
}

FILE* OpenUnderFolder(const char* folder, const char* name, long long* size) {
  *size = 0;
  if (!folder || !name || !name[0] || name[0] == '/') return nullptr;
  int dir = open(folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (dir < 0) return nullptr;
  for (const char* p = name;;) {
    const char* slash = strchr(p, '/');
    const std::string part(p, slash ? size_t(slash - p) : strlen(p));
    if (part == ".." || (!slash && (part.empty() || part == "."))) break;
    if (!slash) {
      const int fd = openat(dir, part.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      close(dir);
      return RegularFileStream(fd, size);
    }
    if (!part.empty() && part != ".") {
      const int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      close(dir);
      if (next < 0) return nullptr;
      dir = next;
    }
    p = slash + 1;
  }
  close(dir);
  return nullptr;
}

bool WritableUnderFolder(const char* folder, const char* name, char* path, size_t size) {
  if (size) path[0] = 0;
  if (!folder || !name || !name[0] || name[0] == '/' || !size) return false;
  int dir = open(folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = false;
  for (const char* p = name;;) {
    const char* slash = strchr(p, '/');
    const std::string part(p, slash ? size_t(slash - p) : strlen(p));
    if (part.empty() || part[0] == '.') break;
    if (!slash) {
      struct stat st;
      if (fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        ok = S_ISREG(st.st_mode) && !(st.st_mode & 0111) && st.st_nlink == 1;
      else
        ok = errno == ENOENT;
      break;
    }
    const int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    dir = next;
    if (dir < 0) return false;
    p = slash + 1;
  }
  close(dir);
  if (!ok) return false;
  const int n = snprintf(path, size, "%s/%s", folder[0] ? folder : ".", name);
  if (n < 0 || size_t(n) >= size) {
    path[0] = 0;
    return false;
  }
  return true;
}
