// One call as a fresh process meets it: in a forked child that first hands
// its free heap back to the system, timed on the wall clock, with the growth
// of its resident memory.
#pragma once

#include <malloc.h>    // Required for: malloc_trim()
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: fork(), pipe()

#include <chrono>
#include <functional>

#include "peak_memory.h"

struct FreshCall {
  double seconds = -1;  // -1 when the child failed
  double peakMiB = -1;  // -1 when unknown
};

inline FreshCall RunFresh(const std::function<void()>& body) {
  FreshCall r;
  int fd[2];
  if (pipe(fd) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    malloc_trim(0);
    if (FILE* reset = fopen("/proc/self/clear_refs", "w")) {
      fputs("5", reset);
      fclose(reset);
    }
    FreshCall c;
    const long base = StatusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    body();
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = StatusKiB("VmHWM");
    c.peakMiB = base < 0 || peak < 0 ? -1.0 : double(peak - base) / 1024.0;
    if (write(fd[1], &c, sizeof c) != (ssize_t)sizeof c) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  if (pid < 0 || read(fd[0], &r, sizeof r) != (ssize_t)sizeof r) r = FreshCall();
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return r;
}
