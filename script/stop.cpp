// The stop request and the host's poll: one word that the executors read at
// every backward jump and call, and a ticker thread that marks the poll due
// while the polling thread is inside a run.
#include "script/stop.h"

#include <time.h>  // Required for: nanosleep()

#include <thread>  // Required for: std::thread

#include "script/expression.h"  // Required for: ScriptRuntimeError()

int32_t script_interrupt = 0;
const char SCRIPT_STOPPED[] = "Script stopped.";

namespace {

enum { kPollMilliseconds = 20 };

void (*poll_hook)() = nullptr;
thread_local TEXT_CONSTINIT bool poll_thread = false;
// 1 while the polling thread is inside a run: only then is the poll due.
int32_t poll_busy = 0;
bool ticker_started = false;
thread_local TEXT_CONSTINIT const int32_t* watched_word = nullptr;
int32_t word_raises = 0;

void Ticker() {
  const timespec pause = {0, kPollMilliseconds * 1000000L};
  for (;;) {
    nanosleep(&pause, nullptr);
    if (__atomic_load_n(&poll_busy, __ATOMIC_RELAXED))
      __atomic_fetch_or(&script_interrupt, int32_t(SCRIPT_POLL_DUE), __ATOMIC_RELAXED);
  }
}

}  // namespace

void ScriptRequestStop() { __atomic_fetch_or(&script_interrupt, int32_t(SCRIPT_STOP_REQUESTED), __ATOMIC_RELAXED); }

void ScriptClearStop() { __atomic_fetch_and(&script_interrupt, ~int32_t(SCRIPT_STOP_REQUESTED), __ATOMIC_RELAXED); }

bool ScriptStopRequested() {
  return (__atomic_load_n(&script_interrupt, __ATOMIC_RELAXED) & SCRIPT_STOP_REQUESTED) != 0;
}

void ScriptInterrupted() {
  int32_t word = __atomic_load_n(&script_interrupt, __ATOMIC_RELAXED);
  if ((word & SCRIPT_POLL_DUE) && poll_thread) {
    __atomic_fetch_and(&script_interrupt, ~int32_t(SCRIPT_POLL_DUE), __ATOMIC_RELAXED);
    if (void (*poll)() = __atomic_load_n(&poll_hook, __ATOMIC_ACQUIRE)) poll();
    word = __atomic_load_n(&script_interrupt, __ATOMIC_RELAXED);
  }
  if ((word & SCRIPT_STOP_REQUESTED) ||
      ((word & SCRIPT_WORD_STOPS) && watched_word && __atomic_load_n(watched_word, __ATOMIC_ACQUIRE)))
    ScriptRuntimeError(SCRIPT_STOPPED);
}

void ScriptWatchStopWord(const int32_t* word) { watched_word = word; }

void ScriptRaiseWordStops() {
  if (__atomic_fetch_add(&word_raises, 1, __ATOMIC_ACQ_REL) == 0)
    __atomic_fetch_or(&script_interrupt, int32_t(SCRIPT_WORD_STOPS), __ATOMIC_RELEASE);
}

void ScriptLowerWordStops() {
  if (__atomic_fetch_sub(&word_raises, 1, __ATOMIC_ACQ_REL) == 1)
    __atomic_fetch_and(&script_interrupt, ~int32_t(SCRIPT_WORD_STOPS), __ATOMIC_RELEASE);
}

void ScriptSetStopPoll(void (*poll)()) {
  poll_thread = poll != nullptr;
  __atomic_store_n(&poll_hook, poll, __ATOMIC_RELEASE);
  // The ticker lives as long as the process; it only touches the two words.
  if (poll && !__atomic_exchange_n(&ticker_started, true, __ATOMIC_RELAXED)) std::thread(Ticker).detach();
}

void ScriptOuterRun(bool running) {
  if (!poll_thread) return;
  __atomic_store_n(&poll_busy, int32_t(running), __ATOMIC_RELAXED);
  if (!running) __atomic_fetch_and(&script_interrupt, ~int32_t(SCRIPT_POLL_DUE), __ATOMIC_RELAXED);
}
