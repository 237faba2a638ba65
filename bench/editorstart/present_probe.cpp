// Preloaded into both sides of the start-up pair: at the first buffer swap of
// an OpenGL window (with EDITOR_START_DRAWN set, the first whose middle row is
// not one colour: the editor presents its empty window once before its set-up)
// it lets the swap present, then writes one line to the file descriptor
// EDITOR_START_FD (the monotonic clock in nanoseconds, the CPU time of the
// process, its peak resident size in KiB, the window's pixel size, the swaps
// so far and whether the middle row held more than one colour) and ends the
// process, so that what comes after the first frame is not timed.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

long PeakKiB() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kib = atol(line + 6);
  fclose(f);
  return kib;
}

// Whether the middle row of the frame about to be presented holds more than
// one colour.
bool MiddleRowDrawn(int w, int h) {
  using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
  using ReadBuffer = void (*)(unsigned);
  const ReadPixels readPixels = (ReadPixels)SDL_GL_GetProcAddress("glReadPixels");
  const ReadBuffer readBuffer = (ReadBuffer)SDL_GL_GetProcAddress("glReadBuffer");
  if (!readPixels || !readBuffer || w <= 0 || h <= 0 || w > 16384) return false;
  static unsigned row[16384];
  readBuffer(0x0405);                              // GL_BACK
  readPixels(0, h / 2, w, 1, 0x1908, 0x1401, row);  // GL_RGBA, GL_UNSIGNED_BYTE
  for (int i = 1; i < w; i++)
    if (row[i] != row[0]) return true;
  return false;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static Swap real = (Swap)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  static int swaps = 0;
  const char* fd = getenv("EDITOR_START_FD");
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  const bool drawn = fd && MiddleRowDrawn(w, h);
  swaps++;
  if (real) real(window);
  if (!fd || (getenv("EDITOR_START_DRAWN") && !drawn)) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  rusage use;
  getrusage(RUSAGE_SELF, &use);
  const double cpu = (double)use.ru_utime.tv_sec + (double)use.ru_stime.tv_sec +
                     ((double)use.ru_utime.tv_usec + (double)use.ru_stime.tv_usec) * 1e-6;
  // For profiles: the mappings as they stand at the first frame.
  if (const char* keep = getenv("EDITOR_START_SMAPS")) {
    FILE* in = fopen("/proc/self/smaps", "r");
    FILE* out = fopen(keep, "w");
    char b[4096];
    for (size_t k; in && out && (k = fread(b, 1, sizeof b, in)) > 0;) fwrite(b, 1, k, out);
    if (in) fclose(in);
    if (out) fclose(out);
  }
  char line[160];
  const int n = snprintf(line, sizeof line, "%lld %.6f %ld %d %d %d %d\n",
                         (long long)now.tv_sec * 1000000000LL + now.tv_nsec, cpu, PeakKiB(), w, h, swaps, drawn ? 1 : 0);
  if (n > 0 && write(atoi(fd), line, (size_t)n) != n) _exit(3);
  _exit(0);
}
