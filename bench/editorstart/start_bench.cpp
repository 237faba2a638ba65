// The editor's start to its first presented frame beside a bare SDL2 + OpenGL
// program that opens a window of the same pixel size and presents one cleared
// frame. Each start is a fresh process (fork and exec) with the present probe
// preloaded: the probe ends the process right after its first buffer swap and
// reports the time, the process's CPU time and its peak resident size then.
// The rounds alternate the two sides; medians are printed. Needs a display
// (Xvfb under tools/dev.sh bench).
//   velmora_editor_start_bench EDITOR BARE PROBE SCENE [ROUNDS]
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Start {
  double ms = -1;      // fork to the first swap's return, wall clock
  double cpuMs = -1;   // CPU time of the process until then (all its threads)
  double peakMiB = -1;  // peak resident size then
  int width = 0, height = 0;
  int swaps = 0;     // presents up to this one
  int drawn = 0;     // 1 when the frame's middle row holds more than one colour
};

long long NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Runs argv with the probe preloaded and home as its user folder; the probe's
// report, ms -1 when the process ended without one.
Start Run(const std::vector<std::string>& argv, const std::string& probe, const std::string& home, bool drawn,
          const char* drive = nullptr) {
  Start s;
  int fd[2];
  if (pipe(fd) != 0) return s;
  fflush(stdout);
  const long long start = NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    const int out = open("/dev/null", O_WRONLY);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    char number[16];
    snprintf(number, sizeof number, "%d", fd[1]);
    if (!drive) setenv("EDITOR_START_FD", number, 1);
    setenv("LD_PRELOAD", probe.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    if (drive) setenv("VELMORA_EDITOR_DRIVE", drive, 1);
    if (drawn) setenv("EDITOR_START_DRAWN", "1", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back((char*)a.c_str());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fd[1]);
  char line[256] = "";
  ssize_t n = 0, r;
  while (n < (ssize_t)sizeof line - 1 && (r = read(fd[0], line + n, sizeof line - 1 - n)) > 0) n += r;
  line[n > 0 ? n : 0] = 0;
  close(fd[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  long long at = 0;
  double cpu = 0;
  long kib = 0;
  if (sscanf(line, "%lld %lf %ld %d %d %d %d", &at, &cpu, &kib, &s.width, &s.height, &s.swaps, &s.drawn) == 7) {
    s.ms = (double)(at - start) / 1e6;
    s.cpuMs = cpu * 1e3;
    s.peakMiB = (double)kib / 1024.0;
  }
  return s;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s EDITOR BARE PROBE SCENE [ROUNDS]\n", argv[0]);
    return 2;
  }
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
    fprintf(stderr, "editor start: no display\n");
    return 1;
  }
  printf("Running %s\n", argv[0]);
  const std::string editor = argv[1], bare = argv[2], probe = argv[3], scene = argv[4];
  const int rounds = argc > 5 ? atoi(argv[5]) : 15;
  char folder[] = "/tmp/editor_start_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string home = folder;
  const std::string copy = home + "/scene.qel", drive = home + "/close.drive";
  if (system(("cp '" + scene + "' '" + copy + "'").c_str()) != 0) return 1;
  if (FILE* f = fopen(drive.c_str(), "w")) {
    fputs("frame 3 close\n", f);
    fclose(f);
  }
  // The first start fills the user data folder and its settings, as a user's
  // first run does; the starts timed below are the usual ones after it.
  const Start first = Run({editor, copy}, probe, home, true);
  Run({editor, copy}, probe, home, true, drive.c_str());
  if (first.ms < 0) {
    fprintf(stderr, "editor start: the editor presented no frame\n");
    return 1;
  }
  const std::string w = std::to_string(first.width), h = std::to_string(first.height);
  std::vector<double> oursMs, peerMs, oursCpu, peerCpu, oursMiB, peerMiB;
  for (int i = 0; i < rounds; i++) {
    const Start ours = Run({editor, copy}, probe, home, true);
    const Start peer = Run({bare, w, h}, probe, home, false);
    if (ours.ms < 0 || peer.ms < 0) {
      fprintf(stderr, "editor start: a start presented no frame (ours %.1f, bare %.1f)\n", ours.ms, peer.ms);
      return 1;
    }
    if (ours.width != peer.width || ours.height != peer.height) {
      fprintf(stderr, "editor start: windows differ: %dx%d against %dx%d\n", ours.width, ours.height, peer.width,
              peer.height);
      return 1;
    }
    // The bare frame is the one cleared colour; the editor's holds its view and panels.
    if (!ours.drawn || peer.drawn || peer.swaps != 1) {
      fprintf(stderr, "editor start: unexpected frames (editor drawn %d, bare drawn %d after %d swaps)\n", ours.drawn,
              peer.drawn, peer.swaps);
      return 1;
    }
    if (i == 0) printf("editor start: the editor's first drawn frame is its present number %d\n", ours.swaps);
    oursMs.push_back(ours.ms);
    peerMs.push_back(peer.ms);
    oursCpu.push_back(ours.cpuMs);
    peerCpu.push_back(peer.cpuMs);
    oursMiB.push_back(ours.peakMiB);
    peerMiB.push_back(peer.peakMiB);
  }
  const double om = Median(oursMs), pm = Median(peerMs);
  printf("editor start to first frame, first call (fresh process), %d rounds, window %sx%s: ours %.2f ms, "
         "bare SDL2 + GL %.2f ms (%.2fx)\n",
         rounds, w.c_str(), h.c_str(), om, pm, om / pm);
  printf("editor start to first frame, first call, CPU time of the process: ours %.2f ms, bare SDL2 + GL %.2f ms "
         "(%.2fx)\n",
         Median(oursCpu), Median(peerCpu), Median(oursCpu) / Median(peerCpu));
  printf("editor start to first frame, first call, peak resident size: ours %.1f MiB, bare SDL2 + GL %.1f MiB "
         "(%.2fx)\n",
         Median(oursMiB), Median(peerMiB), Median(oursMiB) / Median(peerMiB));
  printf("editor start to first frame, first call on an empty user data folder (once): ours %.2f ms, %.1f MiB\n",
         first.ms, first.peakMiB);
  system(("rm -rf '" + home + "'").c_str());
  return 0;
}
