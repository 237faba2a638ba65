// Script session functions: opening and closing, sending and receiving messages, events.
#include "net/netscript.h"

#include <math.h>    // Required for: isfinite()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy(), memset(), strlen(), strnlen(), strncmp()
#include <time.h>    // Required for: clock_gettime()
#include <unistd.h>  // Required for: usleep()

#include <mutex>

#include "net/tcp.h"
#include "script/program.h"

TCP* snet[NET_SCRIPT_SLOTS] = {};
int TAG_SNET[NET_SCRIPT_SLOTS] = {};
CList<pok> list_pok[NET_SCRIPT_SLOTS];
int protocole_tcp_script = 0;
char sNETWORKNAME[64] = "SNET";
float accelerator = 0;
float (*NetFrameStepHook)() = nullptr;
int NET_JOIN_TIMEOUT_MS = 30000;
uint32_t NET_SCRIPT_LOCAL_ADDRESS[NET_SCRIPT_SLOTS] = {};

namespace {

std::mutex pok_mutex;

// serverLost as the session thread leaves it between dispatches.
bool ServerLost(TCP* session) {
  session->LockRecv();
  const bool lost = session->serverLost != 0;
  session->UnlockRecv();
  return lost;
}

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void SleepMs(int64_t ms) {
  while (ms > 0) {
    const int64_t step = ms > 500 ? 500 : ms;
    usleep(useconds_t(step * 1000));
    ms -= step;
  }
}

// The slot of an open session, or -1.
int OpenSlot(Program* program) {
  const int slot = NetScriptSlot(program);
  return slot >= 0 && TAG_SNET[slot] == 1 ? slot : -1;
}

TCP* OpenSession(Program* program) {
  const int slot = OpenSlot(program);
  return slot >= 0 ? snet[slot] : nullptr;
}

// Structure size of a structure variable, 0 when unknown.
int StructSize(Fonction* fn, const Variable* v) {
  if (!fn || !fn->structs || !fn->nstructs) return 0;
  const int t = v->struct_type;
  if (t < 0 || t >= *fn->nstructs || t >= MAX_STRUCTURES) return 0;
  return fn->structs[t].size > 0 ? fn->structs[t].size : 0;
}

// Elements an int or float array holds.
int64_t ArrayElements(const Variable* v) {
  if (v->size <= 0) return 0;
  return int64_t(v->size) * (v->dim2 > 0 ? v->dim2 : 1);
}

// Fills a message record from a variable; false when it does not fit.
bool BuildMessage(Fonction* fn, const char* name, const Variable* v, int nb, bool text_only, NetMessage* m) {
  memset(m, 0, sizeof *m);
  const size_t name_length = name ? strnlen(name, NET_MESSAGE_NAME) : size_t{NET_MESSAGE_NAME};
  if (name_length >= NET_MESSAGE_NAME) return false;
  memcpy(m->name, name, name_length);
  m->kind = text_only && v->type != VAR_STRING ? -1 : NetMessageKind(v);
  switch (m->kind) {
    case -1: return true;
    case 0: m->count = 1; memcpy(m->value, &v->ival, 4); return true;
    case 1: m->count = 1; memcpy(m->value, &v->fval, 4); return true;
    case 2:
    case 3: {
      if (nb < 0 || nb > ArrayElements(v) || nb * 4 > NET_MESSAGE_VALUE) return false;
      const void* data = m->kind == 2 ? static_cast<const void*>(v->idata) : static_cast<const void*>(v->fdata);
      if (nb > 0 && !data) return false;
      if (nb > 0) memcpy(m->value, data, size_t(nb) * 4);
      m->count = nb;
      return true;
    }
    case 4: {
      const int room = v->text && v->size > 0 ? v->size : 0;
      if (text_only) {
        if (nb < 0 || nb > room || nb > NET_MESSAGE_VALUE) return false;
        if (nb > 0) memcpy(m->value, v->text, size_t(nb));
        m->count = nb;
        return true;
      }
      const int len = room ? int(strnlen(v->text, size_t(room))) : 0;
      if (len + 1 > NET_MESSAGE_VALUE) return false;
      if (len) memcpy(m->value, v->text, size_t(len));
      m->count = len + 1;
      return true;
    }
    default: {
      const int ssize = StructSize(fn, v);
      if (ssize <= 0 || nb < 0 || !v->idata) return false;
      const int64_t bytes = int64_t(nb) * ssize;
      if (bytes > NET_MESSAGE_VALUE || bytes > v->size) return false;
      if (bytes > 0) memcpy(m->value, v->idata, size_t(bytes));
      m->count = nb;
      return true;
    }
  }
}

// netsend and its variants: to all (to < 0) or to one player.
int Send(Variable* name, Variable* var_name, int nb, int to, bool text_only, Program* program) {
  TCP* session = OpenSession(program);
  if (!session) return 0;
  Fonction* fn = NetScriptRunning(program);
  Variable* v = fn && var_name->text ? fn->QuelleVar(var_name->text) : nullptr;
  if (!v) return -1;
  NetMessage m;
  if (!BuildMessage(fn, name->text, v, nb, text_only, &m)) return -1;
  if (to < 0) session->SendToAll(reinterpret_cast<char*>(&m), sNETWORKNAME, NET_MESSAGE_BYTES);
  else session->SendTo(to, reinterpret_cast<char*>(&m), sNETWORKNAME, NET_MESSAGE_BYTES);
  return 0;
}

// Takes the oldest message of that name and kind; messages whose value
// cannot hold `struct_size` structures of their count are dropped on the way.
bool TakeMessage(int slot, const char* name, int kind, int struct_size, NetMessage* out) {
  std::lock_guard<std::mutex> lock(pok_mutex);
  CList<pok>& list = list_pok[slot];
  for (CElement<pok>* e = list.First; e;) {
    CElement<pok>* next = e->next;
    const NetMessage& m = e->data.message;
    if (m.kind == kind && strncmp(m.name, name, NET_MESSAGE_NAME) == 0) {
      if (kind == 5 && int64_t(m.count) * struct_size > NET_MESSAGE_VALUE) {
        list.DelEl(e);
        e = next;
        continue;
      }
      *out = m;
      list.DelEl(e);
      return true;
    }
    e = next;
  }
  return false;
}

int Receive(Variable* args, Program* program, bool text_only) {
  const int slot = OpenSlot(program);
  if (slot < 0 || !args[0].text) return -1;
  Fonction* fn = NetScriptRunning(program);
  Variable* v = fn && args[1].text ? fn->QuelleVar(args[1].text) : nullptr;
  if (!v) return -1;
  if (text_only && v->type != VAR_STRING) return -1;
  const int kind = NetMessageKind(v);
  int ssize = 0;
  switch (kind) {
    case 2:
    case 3:
      if (!(kind == 2 ? static_cast<void*>(v->idata) : static_cast<void*>(v->fdata)) || ArrayElements(v) <= 0) return -1;
      break;
    case 4:
      if (!v->text || v->size <= 0) return -1;
      break;
    case 5:
      ssize = StructSize(fn, v);
      if (ssize <= 0 || !v->idata || v->size <= 0) return -1;
      break;
    default: break;
  }
  NetMessage m;
  if (!TakeMessage(slot, args[0].text, kind, ssize, &m)) return -1;
  switch (kind) {
    case 0: memcpy(&v->ival, m.value, 4); break;
    case 1: memcpy(&v->fval, m.value, 4); break;
    case 2:
    case 3: {
      int64_t n = m.count < ArrayElements(v) ? m.count : ArrayElements(v);
      memcpy(kind == 2 ? static_cast<void*>(v->idata) : static_cast<void*>(v->fdata), m.value, size_t(n) * 4);
      break;
    }
    case 4: {
      const int n = m.count < v->size ? m.count : v->size;
      memcpy(v->text, m.value, size_t(n));
      v->text[n < v->size ? n : v->size - 1] = 0;
      break;
    }
    default: {
      int64_t bytes = int64_t(m.count) * ssize;
      if (bytes > v->size) bytes = v->size;
      memcpy(v->idata, m.value, size_t(bytes));
      break;
    }
  }
  return 0;
}

void FreeMessages(int slot) {
  std::lock_guard<std::mutex> lock(pok_mutex);
  list_pok[slot].Free();
}

void CloseSlot(int slot) {
  TAG_SNET[slot] = 0;
  TCP* session = snet[slot];
  if (session) {
    session->Migration();
    session->Free();
    delete session;
  }
  snet[slot] = nullptr;
  bool any = false;
  for (int i = 0; i < NET_SCRIPT_SLOTS; i++) any = any || TAG_SNET[i] == 1;
  if (!any) TCP_UDP_Cleanup();
  FreeMessages(slot);
}

// netserver (server null) and netconnect.
int Open(Program* program, int port, char* server) {
  const int slot = NetScriptSlot(program);
  if (slot < 0) return -1;
  accelerator = 0;
  if (TAG_SNET[slot] == 1) CloseSlot(slot);
  TAG_SNET[slot] = 1;
  TCP* session = new TCP();
  session->Reset();
  session->userValue = slot;
  session->localAddress = NET_SCRIPT_LOCAL_ADDRESS[slot];
  snet[slot] = session;
  session->port = port;
  TCP_UDP_Startup();
  session->onMessageUser = SNET_NewMessageIncoming;
  session->onMigrationUser = SNET_MigrationDeServeur;
  session->SetProtocol(protocole_tcp_script);
  if (!session->Init(server)) {
    CloseSlot(slot);
    return -1;
  }
  const int64_t deadline = NowMs() + (NET_JOIN_TIMEOUT_MS > 0 ? NET_JOIN_TIMEOUT_MS : 0);
  // A client whose server link broke (an event, the server role taken, a
  // player lost) will never be named or complete.
  auto failed = [&]() {
    if (NowMs() >= deadline) return true;
    if (!server) return false;
    session->LockRecv();
    const bool broken = session->serverLost || session->eventCount > 0;
    session->UnlockRecv();
    return broken || session->isServer || session->connectionCount < 1;
  };
  auto pause = [&]() {
    const int64_t left = deadline - NowMs();
    SleepMs(left < 1000 ? left : 1000);
  };
  // The thread changes the player tables under recvLock.
  auto named = [&]() {
    session->LockRecv();
    const bool done = session->SetName(sNETWORKNAME);
    session->UnlockRecv();
    return done;
  };
  while (!named()) {
    if (failed()) {
      CloseSlot(slot);
      return -1;
    }
    pause();
  }
  while (!session->AllClientsConnected()) {
    if (failed()) {
      CloseSlot(slot);
      return -1;
    }
    pause();
  }
  return 0;
}

}  // namespace

int NetScriptSlot(Program* program) {
  const int slot = program ? program->network_slot : 0;
  return slot >= 0 && slot < NET_SCRIPT_SLOTS ? slot : -1;
}

Fonction* NetScriptRunning(Program* program) { return program ? static_cast<Fonction*>(program->running) : nullptr; }

int NetMessageKind(const Variable* v) {
  switch (v->type) {
    case VAR_FLOAT: return 1;
    case VAR_STRING: return 4;
    case VAR_INT_ARRAY: return 2;
    case VAR_FLOAT_ARRAY: return 3;
    case VAR_STRUCT: return 5;
    default: return 0;
  }
}

bool NetMessageFits(const NetMessage& m) {
  switch (m.kind) {
    case 0:
    case 1: return m.count == 1;
    case 2:
    case 3: return m.count >= 0 && m.count <= NET_MESSAGE_VALUE / 4;
    case 4:
    case 5: return m.count >= 0 && m.count <= NET_MESSAGE_VALUE;
    default: return false;
  }
}

void NetCopyText(Variable* v, const char* text) {
  if (!v || !v->text || v->size <= 0) return;
  snprintf(v->text, size_t(v->size), "%s", text ? text : "");
}

void LockPok() { pok_mutex.lock(); }
void UnlockPok() { pok_mutex.unlock(); }

bool SNET_NewMessageIncoming(RecvData* data, int slot) {
  if (!data || slot < 0 || slot >= NET_SCRIPT_SLOTS) return true;
  pok p;
  memset(&p, 0, sizeof p);
  int length = data->length;
  if (length < 0) length = 0;
  if (length > NET_MESSAGE_BYTES) length = NET_MESSAGE_BYTES;
  memcpy(&p.message, data->data, size_t(length));
  p.message.name[NET_MESSAGE_NAME - 1] = 0;
  if (!NetMessageFits(p.message)) return true;
  std::lock_guard<std::mutex> lock(pok_mutex);
  // A peer cannot fill memory with messages the script never takes.
  if (list_pok[slot].Count() < NET_QUEUED_MESSAGES) list_pok[slot].Add(p);
  return true;
}

void SNET_MigrationDeServeur(int) {}

void TCP_NET_close() {
  for (int slot = 0; slot < NET_SCRIPT_SLOTS; slot++)
    if (TAG_SNET[slot] == 1) CloseSlot(slot);
}

void WAIT_ms(int seconds) {
  if (seconds > 0) SleepMs(int64_t(seconds) * 1000);
}

int script_server(Variable* args, Program* program) { return Open(program, args[0].ival, nullptr); }

int script_client(Variable* args, Program* program) {
  char name[TCP_TEXT];
  snprintf(name, sizeof name, "%s", args[1].text ? args[1].text : "");
  return Open(program, args[0].ival, name);
}

int script_protocol(Variable* args, Program*) {
  if (args[0].ival == 0 || args[0].ival == 1) protocole_tcp_script = args[0].ival;
  return 0;
}

int script_close(Variable*, Program* program) {
  const int slot = OpenSlot(program);
  if (slot >= 0) CloseSlot(slot);
  return 0;
}

int script_netname(Variable* args, Program* program) {
  if (OpenSlot(program) >= 0) snprintf(sNETWORKNAME, sizeof sNETWORKNAME, "%s", args[0].text ? args[0].text : "");
  return 0;
}

int script_snetnb(Variable*, Program* program) {
  const int slot = NetScriptSlot(program);
  TCP* session = slot >= 0 ? snet[slot] : nullptr;
  if (!session || ServerLost(session)) return 0;
  return session->playerCount;
}

int script_netok(Variable*, Program* program) {
  const int slot = NetScriptSlot(program);
  TCP* session = slot >= 0 ? snet[slot] : nullptr;
  return session ? session->AllClientsConnected() : 0;
}

int script_check(Variable*, Program* program) {
  TCP* session = OpenSession(program);
  if (!session) return -1;
  int event;
  {
    // The session thread adds events while it holds recvLock.
    session->LockRecv();
    const int count = session->eventCount;
    if (count <= 0 || count > TCP_EVENTS) {
      session->UnlockRecv();
      return -1;
    }
    event = session->events[0];
    memmove(session->events, session->events + 1, sizeof(int32_t) * size_t(count - 1));
    session->eventCount = count - 1;
    session->UnlockRecv();
  }
  if (event == 666 || event == 555)
    while (!session->StatusRecv()) SleepMs(10000);
  return event;
}

int script_getipstr(Variable* args, Program* program) {
  TCP* session = OpenSession(program);
  Fonction* fn = NetScriptRunning(program);
  Variable* v = session && fn && args[1].text ? fn->QuelleVar(args[1].text) : nullptr;
  if (!v || v->type != VAR_STRING) return -1;
  // The thread rewrites the address table under recvLock.
  session->LockRecv();
  NetCopyText(v, session->GetIPString(args[0].ival));
  session->UnlockRecv();
  return 1;
}

int script_send(Variable* args, Program* program) { return Send(&args[0], &args[1], args[2].ival, -1, false, program); }

int script_send_str(Variable* args, Program* program) {
  return Send(&args[0], &args[1], args[2].ival, -1, true, program);
}

int script_sendto(Variable* args, Program* program) {
  if (args[0].ival < 0 || args[0].ival >= TCP_SLOTS) return OpenSession(program) ? -1 : 0;
  return Send(&args[1], &args[2], args[3].ival, args[0].ival, false, program);
}

int script_sendto_str(Variable* args, Program* program) {
  if (args[0].ival < 0 || args[0].ival >= TCP_SLOTS) return OpenSession(program) ? -1 : 0;
  return Send(&args[1], &args[2], args[3].ival, args[0].ival, true, program);
}

int script_recv(Variable* args, Program* program) { return Receive(args, program, false); }

int script_recv_str(Variable* args, Program* program) { return Receive(args, program, true); }

int script_wait(Variable*, Program* program) {
  const int slot = NetScriptSlot(program);
  TCP* session = slot >= 0 ? snet[slot] : nullptr;
  if (!session) return 0;
  while (!session->Status()) {
    if (ServerLost(session) || session->playerCount < 2) break;
    SleepMs(1000);
  }
  return 0;
}

int script_synchro(Variable*, Program*) {
  float step = NetFrameStepHook ? NetFrameStepHook() : 1.0f;
  if (!isfinite(step)) step = 1.0f;
  accelerator += step;
  if (accelerator > 1.0f) {
    accelerator -= 1.0f;
    return 1;
  }
  return 0;
}

int script_netgetip(Variable* args, Program*) {
  NetCopyText(&args[0], GetHostIP());
  return 0;
}

int script_netmask(Variable* args, Program*) {
  NetCopyText(&args[0], GetSubNetMask());
  return 0;
}
