// Runs a piece of test code in a child process under a memory limit and a time
// limit, and tells how the child ended and how much memory it held at its peak.
//
// Without a sanitizer the child is a fork with RLIMIT_AS set. AddressSanitizer and
// ThreadSanitizer reserve terabytes of address space, so there RLIMIT_AS cannot
// work: the test program starts itself again for the one test (posix_spawn of
// /proc/self/exe with --gtest_filter) with the sanitizer's own limits added to its
// options (largest allocation, resident size, allocations that fail return null).
// Either way the parent kills a child that outlives its time, reads the peak
// resident size from wait4, and shows the first and last lines the child wrote to
// standard error (a sanitizer's report, a library's complaints). A started copy
// makes its temporary folders in one the parent removes after it, however it ended.
#pragma once

#include <ctype.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>  // Required for: memfd_create()
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_CHILD_SANITIZER "ASAN_OPTIONS"
#elif defined(__SANITIZE_THREAD__)
#define VELMORA_CHILD_SANITIZER "TSAN_OPTIONS"
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_CHILD_SANITIZER "ASAN_OPTIONS"
#elif __has_feature(thread_sanitizer)
#define VELMORA_CHILD_SANITIZER "TSAN_OPTIONS"
#elif __has_feature(memory_sanitizer)
#define VELMORA_CHILD_SANITIZER "MSAN_OPTIONS"
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_CHILD_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define VELMORA_CHILD_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_CHILD_ASAN 1
#elif __has_feature(thread_sanitizer)
#define VELMORA_CHILD_TSAN 1
#endif
#endif
#ifdef VELMORA_CHILD_ASAN
#include <sanitizer/lsan_interface.h>  // Required for: __lsan_do_recoverable_leak_check()
#endif

extern char** environ;

// What a legitimate input of `bytes` may cost above the process's own size: its
// own bytes and a small margin, and the sanitizer's shadow of them
// (AddressSanitizer one byte for eight, ThreadSanitizer four for one).
constexpr long long ChildDataBudget(long long bytes) {
#if defined(VELMORA_CHILD_ASAN)
  return bytes + bytes / 8 + (32ll << 20);
#elif defined(VELMORA_CHILD_TSAN)
  return bytes * 5 + (64ll << 20);
#else
  return bytes + (32ll << 20);
#endif
}

struct ChildLimits {
  double seconds = 20;  // wall-clock time before the child is killed
  // Without a sanitizer: the child's address space. With one: its resident size.
  unsigned long long memoryBytes = 1600ull << 20;
  // Sanitizer builds: the largest single allocation; larger ones return null.
  unsigned long long largestAllocationBytes = 1200ull << 20;
};

// Exit codes of the child besides 0 (the body returned true).
enum {
  kChildBodyFailed = 3,  // the body returned false
  kChildLeaked = 4,      // the body passed, but the leak check found lost blocks
  kChildNotStarted = 5,  // the body never ran (exec or fork trouble)
  kChildThrew = 6,       // the body let an exception out (std::bad_alloc, say)
};

struct ChildOutcome {
  bool exited = false;  // ended through exit; else by signal
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;  // killed by the parent when its time was up
  long long peakRssBytes = 0;  // the child's resident peak (ru_maxrss)
  long long baseRssBytes = 0;  // the parent's resident size when the child started
  double seconds = 0;

  bool Good() const { return exited && exitCode == 0 && !timedOut; }
  // Resident peak above what the process held before the body ran.
  long long PeakAboveBase() const { return peakRssBytes > baseRssBytes ? peakRssBytes - baseRssBytes : 0; }

  std::string Describe() const {
    char text[200];
    const char* how = "";
    if (timedOut)
      how = "killed: time limit";
    else if (!exited)
      how = strsignal(signal);
    else if (exitCode == 0)
      how = "ended cleanly";
    else if (exitCode == kChildBodyFailed)
      how = "wrong result";
    else if (exitCode == kChildLeaked)
      how = "leaked memory";
    else if (exitCode == kChildNotStarted)
      how = "not started";
    else if (exitCode == kChildThrew)
      how = "exception";
    else
      how = "sanitizer report or abnormal exit";
    snprintf(text, sizeof text, "%s (exit %d, signal %d), peak %.1f MiB (%.1f MiB above base), %.2f s", how,
             exitCode, signal, peakRssBytes / 1048576.0, PeakAboveBase() / 1048576.0, seconds);
    return text;
  }
};

namespace limited_child_detail {

constexpr const char* kChildVariable = "VELMORA_LIMITED_CHILD";
// A started copy writes its own resident sizes (before the body, and its peak)
// to this descriptor: its wait4 peak also holds the parent's, which exec carries
// over from the spawning process.
constexpr int kPeakDescriptor = 200;
constexpr const char* kPeakVariable = "VELMORA_LIMITED_CHILD_PEAK";

inline long long ResidentBytes() {
  long long pages = 0, resident = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    if (fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

inline double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Limits every child sets on itself: no core files, CPU time and an alarm as a
// second guard behind the parent's clock.
inline void LimitSelf(const ChildLimits& limits) {
  const rlim_t seconds = (rlim_t)limits.seconds + 2;
  rlimit core = {0, 0};
  setrlimit(RLIMIT_CORE, &core);
  rlimit cpu = {seconds, seconds};
  setrlimit(RLIMIT_CPU, &cpu);
  alarm((unsigned)seconds + 1);
}

// The body's verdict as an exit code, after a leak check where the build has one.
// Nothing may return into the test program: a forked child would run on through
// the remaining tests.
// The process's resident peak (VmHWM), 0 when unknown.
inline long long PeakResidentBytes() {
  long long kib = 0;
  if (FILE* f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "VmHWM: %lld kB", &kib) == 1) break;
    fclose(f);
  }
  return kib * 1024;
}

// In a started copy: its resident size now and, when the body has run, its peak.
inline void ReportResident(long long base) {
  if (!getenv(kPeakVariable)) return;
  char text[64];
  const int n = snprintf(text, sizeof text, "%lld %lld\n", base, PeakResidentBytes());
  if (n > 0 && write(kPeakDescriptor, text, (size_t)n) < 0) return;
}

[[noreturn]] inline void RunBodyAndExit(const std::function<bool()>& body, long long base = -1) {
  int code;
  try {
    code = body() ? 0 : kChildBodyFailed;
    if (base >= 0) ReportResident(base);
  } catch (...) {
    fprintf(stderr, "exception out of the child's body\n");
    fflush(stderr);
    _exit(kChildThrew);
  }
#ifdef VELMORA_CHILD_ASAN
  if (code == 0 && __lsan_do_recoverable_leak_check() != 0) code = kChildLeaked;
#endif
  fflush(stderr);
  _exit(code);
}

// Position of this call among the RunLimited calls of the running test; the count
// starts again with every test (repeated runs of one test included).
inline int CallIndex() {
  static int calls = 0;
  struct Restart : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { calls = 0; }
  };
  static const bool listening = (::testing::UnitTest::GetInstance()->listeners().Append(new Restart), true);
  (void)listening;
  return calls++;
}

// A memory file that takes the child's standard error.
inline int ErrorFile() { return memfd_create("child-stderr", 0); }

// Prints what the child wrote to standard error: its first and last lines when
// there are many, without the memory map that a sanitizer adds to some reports.
inline void ShowErrors(int fd) {
  if (fd < 0) return;
  std::string text;
  char buffer[65536];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, (size_t)n);
  close(fd);
  std::vector<std::string> lines;
  bool map = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.find("Process memory map follows") != std::string::npos) map = true;
    if (!map) lines.push_back(line);
    if (line.find("End of process memory map") != std::string::npos) map = false;
  }
  constexpr size_t kShown = 12;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines.size() > 2 * kShown && i == kShown)
      fprintf(stderr, "  child: ... %zu lines ...\n", lines.size() - 2 * kShown), i = lines.size() - kShown;
    fprintf(stderr, "  child: %s\n", lines[i].c_str());
  }
}

// Waits for the child until its time is up, then kills it; fills the outcome.
inline void Collect(pid_t pid, const ChildLimits& limits, double started, ChildOutcome* out) {
  int status = 0;
  rusage usage;
  memset(&usage, 0, sizeof usage);
  useconds_t pause = 1000;
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return;
    if (Now() - started > limits.seconds) {
      out->timedOut = true;
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    usleep(pause);
    if (pause < 20000) pause *= 2;
  }
  out->seconds = Now() - started;
  out->peakRssBytes = (long long)usage.ru_maxrss * 1024;
  out->exited = WIFEXITED(status);
  out->exitCode = out->exited ? WEXITSTATUS(status) : -1;
  out->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace limited_child_detail

// Runs body (true: the result was right) in a child under the limits. Call it
// from a test body; each call of a test gets its own child.
inline ChildOutcome RunLimited(const std::function<bool()>& body, const ChildLimits& limits = ChildLimits()) {
  namespace d = limited_child_detail;
  ChildOutcome out;
#ifdef VELMORA_CHILD_SANITIZER
  const int index = d::CallIndex();
  // In the started copy: run the call it was started for, skip the others.
  if (const char* wanted = getenv(d::kChildVariable)) {
    if (atoi(wanted) != index) {
      out.exited = true, out.exitCode = 0;
      return out;
    }
    const long long base = d::ResidentBytes();
    d::LimitSelf(limits);
    d::RunBodyAndExit(body, base);
  }
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::vector<std::string> environment;
  std::string options;
  for (char** e = environ; *e != nullptr; ++e) {
    if (strncmp(*e, VELMORA_CHILD_SANITIZER "=", strlen(VELMORA_CHILD_SANITIZER) + 1) == 0)
      options = *e + strlen(VELMORA_CHILD_SANITIZER) + 1;
    else if (strncmp(*e, d::kChildVariable, strlen(d::kChildVariable)) != 0 && strncmp(*e, "TMPDIR=", 7) != 0)
      environment.push_back(*e);
  }
  const std::string childTemp = MakeTempFolder("velmora_child_");
  if (!childTemp.empty()) environment.push_back("TMPDIR=" + childTemp);
  // Later options win over earlier ones; leak detection stays as it was set.
  options += (options.empty() ? "" : ":") + std::string("allocator_may_return_null=1") +
             ":max_allocation_size_mb=" + std::to_string(limits.largestAllocationBytes >> 20) +
             ":hard_rss_limit_mb=" + std::to_string(limits.memoryBytes >> 20);
  environment.push_back(VELMORA_CHILD_SANITIZER "=" + options);
  environment.push_back(std::string(d::kChildVariable) + "=" + std::to_string(index));
  const int peak = memfd_create("child-peak", 0);
  if (peak >= 0) environment.push_back(std::string(d::kPeakVariable) + "=1");
  std::vector<char*> envp;
  for (std::string& s : environment) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe", alsoDisabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {&program[0], const_cast<char*>(filter.c_str()), &alsoDisabled[0], nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy's own test report would only repeat the row.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const int errors = d::ErrorFile();
  if (errors >= 0) posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  if (peak >= 0) posix_spawn_file_actions_adddup2(&actions, peak, d::kPeakDescriptor);
  out.baseRssBytes = d::ResidentBytes();
  const double started = d::Now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    out.exited = true, out.exitCode = kChildNotStarted;
  } else {
    d::Collect(pid, limits, started, &out);
  }
  d::ShowErrors(errors);
  if (!childTemp.empty()) RemoveTree(childTemp);
  if (peak >= 0) {
    char text[64] = {};
    long long base = 0, top = 0;
    if (pread(peak, text, sizeof text - 1, 0) > 0 && sscanf(text, "%lld %lld", &base, &top) == 2 && top > 0)
      out.baseRssBytes = base, out.peakRssBytes = top;
    close(peak);
  }
#else
  fflush(stdout);
  fflush(stderr);
  const int errors = d::ErrorFile();
  out.baseRssBytes = d::ResidentBytes();
  const double started = d::Now();
  const pid_t pid = fork();
  if (pid < 0) {
    out.exited = true, out.exitCode = kChildNotStarted;
    d::ShowErrors(errors);
    return out;
  }
  if (pid == 0) {
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    rlimit space = {(rlim_t)limits.memoryBytes, (rlim_t)limits.memoryBytes};
    setrlimit(RLIMIT_AS, &space);
    d::LimitSelf(limits);
    d::RunBodyAndExit(body);
  }
  d::Collect(pid, limits, started, &out);
  d::ShowErrors(errors);
#endif
  return out;
}

// The test name of a hostile fixture row: "hostile_huge_counts.3ds" gives
// "HugeCounts" (the words between the prefix and the extension, capitalised).
inline std::string HostileFixtureName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  const size_t start = name.rfind("hostile_", 0) == 0 ? 8 : 0;
  const size_t dot = name.rfind('.');
  name = name.substr(start, (dot == std::string::npos || dot < start ? name.size() : dot) - start);
  std::string out;
  bool up = true;
  for (char c : name) {
    if (c == '_') {
      up = true;
      continue;
    }
    out += up ? (char)toupper(c) : c;
    up = false;
  }
  return out;
}
