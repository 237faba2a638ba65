// The process's thread count, for the tests that check a run leaves no thread
// behind.
#pragma once

#include <stdio.h>
#include <unistd.h>  // Required for: usleep()

#include <thread>

// ThreadSanitizer starts a thread of its own along with the process's first
// other one: one started and joined before the first count has it counted
// before a run as after it.
inline void StartSanitizerThread() {
#if defined(__SANITIZE_THREAD__)
  static const bool started = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)started;
#endif
}

// The count now, -1 when unknown.
inline int ThreadCount() {
  StartSanitizerThread();
  int n = -1;
  if (FILE* f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "Threads: %d", &n) == 1) break;
    fclose(f);
  }
  return n;
}

// The count once it holds still: a joined thread can stay counted for a moment
// while the system lets it go. The lowest count seen, once it has held for
// 100 ms (at most a second).
inline int SettledThreadCount() {
  int low = ThreadCount(), held = 0;
  for (int k = 0; k < 200 && held < 20; ++k) {
    usleep(5000);
    const int n = ThreadCount();
    if (n < low) low = n, held = 0;
    else if (n == low) held++;
  }
  return low;
}
