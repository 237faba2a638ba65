// Peak memory of one call, for the import benchmarks that print it beside
// their times.
#pragma once

#include <malloc.h>    // Required for: malloc_trim()
#include <stdio.h>     // Required for: fopen(), fgets()
#include <stdlib.h>    // Required for: atol()
#include <string.h>    // Required for: strncmp(), strlen()
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: fork(), pipe()

#include <functional>

// A "Key:" line of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKiB(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  const size_t n = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, n) == 0 && line[n] == ':') kib = atol(line + n + 1);
  fclose(f);
  return kib;
}

// The resident growth of one call of body, in MiB, measured in a forked child
// that first hands its free heap back and resets its peak (a fork inherits the
// parent's); -1 when unknown.
inline double PeakMiB(const std::function<void()>& body) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    malloc_trim(0);
    if (FILE* reset = fopen("/proc/self/clear_refs", "w")) {
      fputs("5", reset);
      fclose(reset);
    }
    const long base = StatusKiB("VmRSS");
    body();
    const long peak = StatusKiB("VmHWM");
    const double mib = base < 0 || peak < 0 ? -1.0 : (double)(peak - base) / 1024.0;
    if (write(fd[1], &mib, sizeof mib) != (ssize_t)sizeof mib) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  double mib = -1;
  if (pid < 0 || read(fd[0], &mib, sizeof mib) != (ssize_t)sizeof mib) mib = -1;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return mib;
}
