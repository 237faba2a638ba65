// Script threads: the slot tables, the thread entries, and the stop that
// stops and joins every thread a table started.
#include "scriptapi/data/threads.h"

#include <pthread.h>
#include <stdio.h>
#include <time.h>  // Required for: nanosleep()

#include <mutex>
#include <set>
#include <vector>

#include "foundation/debuglog.h"  // Required for: Logg()
#include "foundation/runtime.h"   // Required for: INITTHREADSQELHook, KILLTHREADSQELHook
#include "render/api.h"           // Required for: getNumCores()
#include "script/execute.h"       // Required for: function_in_execution
#include "script/expression.h"    // Required for: SCRIPT_RUNTIME_ERROR
#include "script/stop.h"
#include "scriptapi/builtin.h"
#include "scriptapi/data/searches.h"  // Required for: ScriptResetSearches()
#include "scriptapi/script_jobs.h"    // Required for: WaitWorkTerminated()
#include "scriptapi/script_scenes.h"  // Required for: JoinSecondaryCompiles()
#include "scriptapi/tabstore.h"

namespace {

struct Table;

struct Slot {
  int index = 0;
  Table* table = nullptr;
  Fonction* function = nullptr;  // written before the state's release store
  std::atomic<int> state{0};
  std::atomic<int> period{-1};  // milliseconds between runs; -1 runs once
  int32_t stop = 0;             // the word the slot's thread watches (atomic builtins)
  pthread_t id{};
  bool joinable = false;  // under the table's lock
};

struct Table {
  Slot slots[SCRIPT_THREAD_SLOTS];
  std::atomic<int> processors{-1};
  std::atomic<bool> stopping{false};
  std::mutex lock;
  Table();
  ~Table();
};

// Every table alive, for the stop of one program's threads. Never destroyed:
// tables may go at exit.
std::mutex& TablesLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::set<Table*>& Tables() {
  static std::set<Table*>* tables = new std::set<Table*>;
  return *tables;
}

void Kill(Table* t);

Table::Table() {
  for (int i = 0; i < SCRIPT_THREAD_SLOTS; ++i) {
    slots[i].index = i;
    slots[i].table = this;
  }
  std::lock_guard<std::mutex> hold(TablesLock());
  Tables().insert(this);
}

Table::~Table() {
  Kill(this);
  std::lock_guard<std::mutex> hold(TablesLock());
  Tables().erase(this);
}

// The current tab's table (made at first use; swapped by the tab part).
Table* THS = nullptr;
// On a script thread: its own slot, whose table its built-ins see.
thread_local Slot* own_slot = nullptr;

Table* Current() {
  if (!THS) THS = new Table;
  return THS;
}

Table* Acting() { return own_slot ? own_slot->table : Current(); }

bool Stopped(const Slot* s) {
  return __atomic_load_n(&s->stop, __ATOMIC_ACQUIRE) != 0 || ScriptStopRequested();
}

// One run of the slot's function; false after a run-time error (logged unless
// it is the stop), which ends the thread.
bool RunOnce(Slot* s) {
  if (Fonction* f = s->function) f->intExecute(nullptr, nullptr);
  if (!SCRIPT_RUNTIME_ERROR) return true;
  if (SCRIPT_RUNTIME_ERROR != SCRIPT_STOPPED) {
    const char* name = s->function && s->function->name ? s->function->name : "";
    char line[512];
    snprintf(line, sizeof line, "thread %d (%s): %s", s->index, name, SCRIPT_RUNTIME_ERROR);
    Logg("script", line);
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  return false;
}

// Sleeps ms milliseconds, in short steps, ending early at a stop.
void Pause(const Slot* s, long long ms) {
  long long left = ms * 1000000LL;
  while (left > 0 && !Stopped(s)) {
    const long long step = left < 2000000LL ? left : 2000000LL;
    const timespec pause = {time_t(step / 1000000000LL), long(step % 1000000000LL)};
    nanosleep(&pause, nullptr);
    left -= step;
  }
}

void* Entry(void* data) {
  Slot* s = static_cast<Slot*>(data);
  own_slot = s;
  ScriptMarkScriptThread(true);
  ScriptWatchStopWord(&s->stop);
  const int period = s->period.load(std::memory_order_relaxed);
  if (period < 0) {
    if (!Stopped(s)) RunOnce(s);
  } else {
    while ((s->state.load(std::memory_order_acquire) & SCRIPT_THREAD_RUN) && !Stopped(s)) {
      if (!RunOnce(s)) break;
      Pause(s, period);
    }
  }
  function_in_execution = nullptr;
  s->state.store(0, std::memory_order_release);  // nothing of the slot is touched afterwards
  return nullptr;
}

int Create(Variable* args, int period) {
  Fonction* f = ScriptFunctionByName(ArgText(args, 0));
  if (!f) return -1;
  Table* t = Acting();
  std::lock_guard<std::mutex> hold(t->lock);
  if (t->stopping.load(std::memory_order_acquire)) return -1;
  for (Slot& s : t->slots) {
    if (s.state.load(std::memory_order_acquire) != 0) continue;
    if (s.joinable) pthread_join(s.id, nullptr);  // finished: its state is 0
    s.joinable = false;
    s.function = f;
    s.period.store(period, std::memory_order_relaxed);
    __atomic_store_n(&s.stop, 0, __ATOMIC_RELEASE);
    s.state.store(SCRIPT_THREAD_ALIVE | SCRIPT_THREAD_RUN, std::memory_order_release);
    if (pthread_create(&s.id, nullptr, Entry, &s) != 0) {
      s.state.store(0, std::memory_order_release);
      s.function = nullptr;
      return -1;
    }
    s.joinable = true;
    return s.index;
  }
  return -1;
}

// Stops the slots of t that match and joins their threads (never the calling
// one). Threads a stopping thread starts meanwhile are caught by the next pass.
template <class Match>
void StopAndJoin(Table* t, Match match) {
  ScriptRaiseWordStops();
  for (;;) {
    std::vector<pthread_t> ids;
    {
      std::lock_guard<std::mutex> hold(t->lock);
      for (Slot& s : t->slots) {
        if (!s.joinable || !match(s) || &s == own_slot) continue;
        __atomic_store_n(&s.stop, 1, __ATOMIC_RELEASE);
        s.state.fetch_and(~SCRIPT_THREAD_RUN, std::memory_order_acq_rel);
        ids.push_back(s.id);
        s.joinable = false;
      }
    }
    if (ids.empty()) break;
    for (pthread_t id : ids) pthread_join(id, nullptr);
  }
  ScriptLowerWordStops();
}

void Kill(Table* t) {
  t->stopping.store(true, std::memory_order_release);
  StopAndJoin(t, [](const Slot&) { return true; });
  std::lock_guard<std::mutex> hold(t->lock);
  for (Slot& s : t->slots)
    if (&s != own_slot && !s.joinable) {
      s.function = nullptr;
      __atomic_store_n(&s.stop, 0, __ATOMIC_RELEASE);
    }
  t->stopping.store(false, std::memory_order_release);
}

bool SlotOk(int n, const char* name) {
  if (n >= 0 && n < SCRIPT_THREAD_SLOTS) return true;
  ScriptRefuseOverbounds(name, n, SCRIPT_THREAD_SLOTS);
  return false;
}

// A tab's table while another tab's is current.
struct ThreadsTab {
  Table* table = new Table;
  ~ThreadsTab() { delete table; }
};

void ExchangeThreads(ThreadsTab& other) { std::swap(THS, other.table); }

using Part = TabPart<ThreadsTab, ExchangeThreads>;

}  // namespace

int script_create_thread(Variable* args) { return Create(args, -1); }

int script_create_thread_ms(Variable* args) {
  const int ms = ArgInt(args, 1);
  return Create(args, ms < 0 ? 0 : ms);
}

int script_stop_thread(Variable* args) {
  const int th = ArgInt(args, 0);
  if (!SlotOk(th, "stopThread")) return -1;
  Acting()->slots[th].state.fetch_and(~SCRIPT_THREAD_RUN, std::memory_order_acq_rel);
  return 0;
}

int script_thread_join(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!SlotOk(n, "threadJoin")) return -1;
  Table* t = Acting();
  Slot& s = t->slots[n];
  if (&s == own_slot) return -1;  // it would wait for itself
  const timespec pause = {0, 1000};
  while (s.state.load(std::memory_order_acquire) & SCRIPT_THREAD_ALIVE) {
    ScriptCheckStop();
    if (SCRIPT_RUNTIME_ERROR) return -1;
    nanosleep(&pause, nullptr);
  }
  std::lock_guard<std::mutex> hold(t->lock);
  if (s.joinable && s.state.load(std::memory_order_acquire) == 0) {
    pthread_join(s.id, nullptr);
    s.joinable = false;
  }
  return 0;
}

int script_nb_thread(Variable*) { return Acting()->processors.load(std::memory_order_relaxed); }

void ScriptInitThreads() {
  Table* t = Current();
  Kill(t);
  if (t->processors.load() < 0) t->processors.store(getNumCores());
}

void ScriptKillThreads() { Kill(Current()); }

void ScriptKillEveryThread() {
  std::vector<Table*> tables;
  {
    std::lock_guard<std::mutex> hold(TablesLock());
    tables.assign(Tables().begin(), Tables().end());
  }
  for (Table* t : tables) Kill(t);
}

void ScriptEndEveryThread() {
  ScriptKillEveryThread();
  WaitWorkTerminated();
  JoinSecondaryCompiles();
}

void ScriptStopProgramThreads(const Program* program) {
  if (!program) return;
  std::vector<Table*> tables;
  {
    std::lock_guard<std::mutex> hold(TablesLock());
    tables.assign(Tables().begin(), Tables().end());
  }
  for (Table* t : tables)
    StopAndJoin(t, [program](const Slot& s) { return s.function && s.function->program == program; });
}

int ScriptThreadsStarted() {
  Table* t = Current();
  std::lock_guard<std::mutex> hold(t->lock);
  int n = 0;
  for (const Slot& s : t->slots) n += s.joinable ? 1 : 0;
  return n;
}

int ScriptThreadState(int slot) {
  if (slot < 0 || slot >= SCRIPT_THREAD_SLOTS) return 0;
  return Current()->slots[slot].state.load(std::memory_order_acquire);
}

void InstallScriptThreadHooks() {
  INITTHREADSQELHook = [] {
    ScriptInitThreads();
    ScriptResetSearches();
  };
  KILLTHREADSQELHook = ScriptKillThreads;
  ENDTHREADSQELHook = ScriptEndEveryThread;
}

long ScriptThreadsTabBytes() { return Part::Bytes(); }
void SaveScriptThreadsTab(void* block) { Part::Save(block); }
void LoadScriptThreadsTab(const void* block, int flag) { Part::Load(block, flag); }
void ReleaseScriptThreadsTab(void* block) { Part::Release(block); }
