// The opener of named files for reading that takes regular files only, and the
// bytes left in an open regular file.
#include "foundation/regularfile.h"

#include <fcntl.h>     // Required for: open(), fcntl(), O_NONBLOCK
#include <sys/stat.h>  // Required for: fstat(), S_ISREG
#include <unistd.h>    // Required for: close()

FILE* OpenRegularFile(const char* path, long long* size, bool noLinks) {
  if (size) *size = 0;
  if (!path || !path[0]) return nullptr;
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
