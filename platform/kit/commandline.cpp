// The programs' command line: --help, --version, unknown options and paths that
// cannot be read, answered before anything starts.
#include "platform/kit/commandline.h"

#include <errno.h>     // Required for: errno, EISDIR
#include <fcntl.h>     // Required for: open()
#include <string.h>    // Required for: strcmp(), strerror()
#include <sys/stat.h>  // Required for: fstat()
#include <unistd.h>    // Required for: close()

namespace kit {

namespace {

// Why the path is no regular file this process can read; null when it is one.
// The open does not wait on a pipe with no writer.
const char* Unreadable(const char* path) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return strerror(errno);
  struct stat st;
  const char* why = nullptr;
  if (fstat(fd, &st) != 0) {
    why = strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  }
  close(fd);
  return why;
}

void PrintHelp(const ProgramUsage& u, FILE* out) {
  fprintf(out,
          "Usage: %s [OPTION]... %s\n"
          "%s\n"
          "Options:\n"
          "  -h, --help     show this help and exit\n"
          "      --version  show the version and exit\n",
          u.program, u.arguments, u.summary);
  if (u.environment && u.environment[0]) fprintf(out, "\nEnvironment:\n%s", u.environment);
  if (u.files && u.files[0]) fprintf(out, "\nFiles:\n%s", u.files);
}

}  // namespace

int CheckCommandLine(int argc, char** argv, const ProgramUsage& usage, FILE* out, FILE* err) {
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (a[0] != '-') continue;
    if (!strcmp(a, "-h") || !strcmp(a, "--help")) {
      PrintHelp(usage, out);
      return 0;
    }
    if (!strcmp(a, "--version")) {
      fprintf(out, "%s %s\n", usage.program, usage.version);
      return 0;
    }
    fprintf(err, "%s: unknown option %s (%s --help lists the options)\n", usage.name, a, usage.program);
    return 2;
  }
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (a[0] == '-') continue;
    if (!a[0]) {
      fprintf(err, "%s: an empty path cannot be read\n", usage.name);
      return 1;
    }
    if (const char* why = Unreadable(a)) {
      fprintf(err, "%s: cannot read %s: %s\n", usage.name, a, why);
      return 1;
    }
  }
  return -1;
}

}  // namespace kit
