// The scripts' networking built-ins: message records received into every kind
// of script variable, hostile records, the functions on a closed slot, the
// frame-time synchroniser, the protocol choice, join, and a script line
// through the front end.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <math.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/netscript.h"
#include "net/tcp.h"
#include "net/udp.h"
#include "net/web.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

std::vector<std::string> netscript_emitted;

int netscript_emit(Variable* args) {
  netscript_emitted.push_back(std::to_string(args[0].ival));
  return 0;
}

const TranslationVars netscript_api[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int emit(int v)", nullptr, nullptr, netscript_emit, nullptr, nullptr},
    {TR_FUNCTION, "int netrecv(char *_name,char *_var_name)", nullptr, nullptr, nullptr, nullptr, script_recv},
    {TR_FUNCTION, "int join()", nullptr, nullptr, nullptr, nullptr, script_join},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass netscript_classes[] = {{-1, 0, nullptr}};

// Bytes from hex text.
std::vector<unsigned char> netscript_bytes(const char* hex) {
  std::vector<unsigned char> out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back((unsigned char)std::stoi(std::string(hex + i, 2), nullptr, 16));
  return out;
}

// Hands a payload to the message callback of a slot, as the session thread does.
void netscript_deliver(const std::vector<unsigned char>& payload, int slot = 0) {
  RecvData d;
  memset(&d, 0, sizeof d);
  memcpy(d.data, payload.data(), payload.size() < sizeof d.data ? payload.size() : sizeof d.data);
  d.length = int32_t(payload.size());
  EXPECT_TRUE(SNET_NewMessageIncoming(&d, slot));
}

std::vector<unsigned char> netscript_record(int kind, int count, const char* name, const void* value = nullptr,
                                            size_t bytes = 0) {
  NetMessage m;
  memset(&m, 0, sizeof m);
  m.kind = kind;
  m.count = count;
  snprintf(m.name, sizeof m.name, "%s", name);
  if (bytes) memcpy(m.value, value, bytes);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&m);
  return std::vector<unsigned char>(p, p + sizeof m);
}

// The script variables every test receives into, locals of LOOP.
const char netscript_program[] =
    "void LOOP()\n"
    "{\n"
    "  int pts;\n"
    "  int score;\n"
    "  float spd;\n"
    "  char msg[8];\n"
    "  char ip[16];\n"
    "  char lines[40];\n"
    "  char big[300];\n"
    "  int many[64];\n"
    "  string none;\n"
    "  int arr[4];\n"
    "  float farr[2][3];\n"
    "  vector vs[2];\n"
    "  int value;\n"
    "  int r;\n"
    "  r = netrecv(\"VALID\",$value$);\n"
    "  emit(r);\n"
    "  emit(value);\n"
    "  emit(join());\n"
    "}\n"
    "void OPEN()\n{\n}\n"
    "void CLOSE()\n{\n}\n";

// A program of netscript_program on a network slot, with LOOP as the
// function in execution while a built-in runs.
std::unique_ptr<Program> netscript_load(int slot, Fonction** loop) {
  auto prog = std::make_unique<Program>();
  VirtualTextFile file;
  file.Mem((std::string("{\n") + netscript_program + "}\n").c_str());
  const bool read = prog->ReadProgramFromFile(&file);
  file.Free();
  if (!read || !prog->Prepare(netscript_api, netscript_classes) || list_debug_strings.First) return nullptr;
  *loop = prog->loop;
  prog->running = *loop;
  prog->network_slot = slot;
  return prog;
}

class NetScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    CleanDebug();
    netscript_emitted.clear();
    prog = netscript_load(0, &loop);
    ASSERT_NE(prog, nullptr);
    ASSERT_NE(loop, nullptr);
    TAG_SNET[0] = 1;
  }
  void TearDown() override {
    TAG_SNET[0] = 0;
    LockPok();
    for (auto& l : list_pok) l.Free();
    UnlockPok();
    prog->running = nullptr;
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
  }
  Variable* Var(const char* name) { return loop->QuelleVar(name); }
  int Recv(const char* name, const char* var, bool text_only = false) {
    Variable args[2];
    args[0].text = const_cast<char*>(name);
    args[1].text = const_cast<char*>(var);
    args[0].owns = args[1].owns = 0;
    return text_only ? script_recv_str(args, prog.get()) : script_recv(args, prog.get());
  }
  std::unique_ptr<Program> prog;
  Fonction* loop = nullptr;
};

// Records written with python's struct.pack('<ii16s', kind, count, name) and
// the value, shorter than 256 bytes: the rest of the record is zero.
TEST_F(NetScript, RecordsFromThePeerReachEachKindOfVariable) {
  netscript_deliver(netscript_bytes("0000000001000000707473000000000000000000000000007929edff"));
  netscript_deliver(netscript_bytes("01000000010000007370640000000000000000000000000000002040"));
  netscript_deliver(netscript_bytes("04000000060000006d73670000000000000000000000000068656c6c6f00"));
  netscript_deliver(netscript_bytes("02000000030000006172720000000000000000000000000007000000f8ffffff09000000"));
  netscript_deliver(netscript_bytes("0300000002000000666172720000000000000000000000000000003f000080c0"));
  netscript_deliver(netscript_bytes(
      "0500000002000000767300000000000000000000000000000000803f0000004000004040000080400000a0400000c040"));
  ASSERT_EQ(Recv("pts", "pts"), 0);
  EXPECT_EQ(Var("pts")->ival, -1234567);
  ASSERT_EQ(Recv("spd", "spd"), 0);
  EXPECT_EQ(Var("spd")->fval, 2.5f);
  ASSERT_EQ(Recv("msg", "msg", true), 0);
  EXPECT_STREQ(Var("msg")->text, "hello");
  ASSERT_EQ(Recv("arr", "arr"), 0);
  const int32_t ints[4] = {7, -8, 9, 0};
  EXPECT_EQ(memcmp(Var("arr")->idata, ints, sizeof ints), 0);
  ASSERT_EQ(Recv("farr", "farr"), 0);
  const float floats[6] = {0.5f, -4.0f, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(Var("farr")->fdata, floats, sizeof floats), 0);
  ASSERT_EQ(Recv("vs", "vs"), 0);
  const float vectors[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(memcmp(Var("vs")->fdata, vectors, sizeof vectors), 0);
  // Each was taken once.
  for (const char* name : {"pts", "spd", "arr", "farr", "vs"}) EXPECT_EQ(Recv(name, name), -1) << name;
  EXPECT_EQ(Recv("msg", "msg", true), -1);
}

TEST_F(NetScript, OnlyTheOldestMessageOfTheVariablesKindIsTaken) {
  const int32_t first = 11, second = 22;
  netscript_deliver(netscript_record(0, 1, "pts", &first, 4));
  netscript_deliver(netscript_record(0, 1, "pts", &second, 4));
  // A float variable does not take an int message of the same name.
  EXPECT_EQ(Recv("pts", "spd"), -1);
  // Nor netrecvStr a non-text variable, nor a message of another name.
  EXPECT_EQ(Recv("pts", "pts", true), -1);
  EXPECT_EQ(Recv("pt", "pts"), -1);
  EXPECT_EQ(Recv("pts", "nothing"), -1);
  ASSERT_EQ(Recv("pts", "pts"), 0);
  EXPECT_EQ(Var("pts")->ival, 11);
  ASSERT_EQ(Recv("pts", "pts"), 0);
  EXPECT_EQ(Var("pts")->ival, 22);
  EXPECT_EQ(Recv("pts", "pts"), -1);
}

// Counts that do not fit the 232 value bytes are dropped on arrival (or, for
// structures, whose size the record does not carry, when received); a
// following honest record of the same name is then received.
TEST_F(NetScript, HostileRecordsAreDropped) {
  struct Case {
    int kind, count;
    const char* var;
  } cases[] = {
      {0, 2, "pts"}, {0, 0, "pts"}, {1, -1, "spd"}, {2, 59, "arr"}, {3, 1 << 30, "farr"}, {4, 233, "msg"},
      {4, -5, "msg"}, {5, 233, "vs"}, {5, 20, "vs"},  // 20 vectors are 240 bytes
      {7, 1, "pts"}, {-1, 0, "pts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
    netscript_deliver(netscript_record(c.kind, c.count, "h"));
    EXPECT_EQ(Recv("h", c.var), -1);
    LockPok();
    const int queued = list_pok[0].Count();
    UnlockPok();
    EXPECT_EQ(queued, 0);
  }
  // A name without its zero byte is cut to 15 characters.
  std::vector<unsigned char> r = netscript_record(0, 1, "");
  memset(r.data() + 8, 'n', 16);
  netscript_deliver(r);
  EXPECT_EQ(Recv("nnnnnnnnnnnnnnn", "pts"), 0);
  // Payloads shorter than the record, down to nothing, are zero-filled.
  netscript_deliver(netscript_bytes("00000000010000006100"));
  Var("pts")->ival = 5;
  EXPECT_EQ(Recv("a", "pts"), 0);
  EXPECT_EQ(Var("pts")->ival, 0);
  netscript_deliver({});
  LockPok();
  EXPECT_EQ(list_pok[0].First, nullptr);
  UnlockPok();
  // A full queue takes no more.
  const int32_t zero = 0;
  const std::vector<unsigned char> filler = netscript_record(0, 1, "fill", &zero, 4);
  for (int i = 0; i < NET_QUEUED_MESSAGES; i++) netscript_deliver(filler);
  netscript_deliver(netscript_record(0, 1, "late", &zero, 4));
  EXPECT_EQ(Recv("late", "pts"), -1);
  EXPECT_EQ(Recv("fill", "pts"), 0);
  netscript_deliver(netscript_record(0, 1, "late", &zero, 4));
  EXPECT_EQ(Recv("late", "pts"), 0);
}

// The copy stops at what the variable holds: the sanitiser sees any byte
// written past a variable's block.
TEST_F(NetScript, ReceivingCopiesNoMoreThanTheVariableHolds) {
  const char text[] = "hello world, twenty";
  netscript_deliver(netscript_record(4, int(sizeof text), "t", text, sizeof text));
  ASSERT_EQ(Recv("t", "msg", true), 0);
  EXPECT_STREQ(Var("msg")->text, "hello w");
  int32_t many[58];
  for (int i = 0; i < 58; i++) many[i] = i + 1;
  netscript_deliver(netscript_record(2, 58, "a", many, sizeof many));
  ASSERT_EQ(Recv("a", "arr"), 0);
  EXPECT_EQ(memcmp(Var("arr")->idata, many, 16), 0);
  float f[58] = {};
  for (int i = 0; i < 58; i++) f[i] = float(i);
  netscript_deliver(netscript_record(3, 58, "f", f, sizeof f));
  ASSERT_EQ(Recv("f", "farr"), 0);
  EXPECT_EQ(memcmp(Var("farr")->fdata, f, 24), 0);
  float v[18] = {};
  for (int i = 0; i < 18; i++) v[i] = float(-i);
  netscript_deliver(netscript_record(5, 6, "v", v, sizeof v));  // 6 vectors, 72 bytes
  ASSERT_EQ(Recv("v", "vs"), 0);
  EXPECT_EQ(memcmp(Var("vs")->fdata, v, 24), 0);
  // A text variable without a block receives nothing; the message stays.
  netscript_deliver(netscript_record(4, 3, "n", "ab", 3));
  EXPECT_EQ(Recv("n", "none"), -1);
  EXPECT_EQ(Recv("n", "msg"), 0);
  EXPECT_STREQ(Var("msg")->text, "ab");
}

TEST_F(NetScript, AClosedSlotOrASlotOutsideTheTableTakesNothing) {
  const int32_t one = 1;
  netscript_deliver(netscript_record(0, 1, "pts", &one, 4));
  TAG_SNET[0] = 0;
  Variable none[4];
  EXPECT_EQ(Recv("pts", "pts"), -1);
  EXPECT_EQ(script_check(none, prog.get()), -1);
  EXPECT_EQ(script_snetnb(none, prog.get()), 0);
  EXPECT_EQ(script_netok(none, prog.get()), 0);
  EXPECT_EQ(script_wait(none, prog.get()), 0);
  // netclose on a closed slot changes nothing: the message stays queued.
  EXPECT_EQ(script_close(none, prog.get()), 0);
  Variable args[4];
  args[0].text = const_cast<char*>("pts");
  args[1].text = const_cast<char*>("pts");
  args[2].ival = 1;
  EXPECT_EQ(script_send(args, prog.get()), 0);
  EXPECT_EQ(script_send_str(args, prog.get()), 0);
  args[0].ival = 0;
  args[1].text = const_cast<char*>("pts");
  args[2].text = const_cast<char*>("pts");
  args[3].ival = 1;
  EXPECT_EQ(script_sendto(args, prog.get()), 0);
  Variable ip[2];
  ip[1].text = const_cast<char*>("msg");
  EXPECT_EQ(script_getipstr(ip, prog.get()), -1);
  TAG_SNET[0] = 1;
  for (int slot : {-1, 8, 1000}) {
    prog->network_slot = slot;
    EXPECT_EQ(Recv("pts", "pts"), -1) << slot;
    EXPECT_EQ(script_server(args, prog.get()), -1) << slot;
  }
  prog->network_slot = 0;
  EXPECT_EQ(Recv("pts", "pts"), 0);
}

TEST_F(NetScript, SynchroReturnsOnceAUnitOfFrameTimeIsPast) {
  static float step = 0;
  NetFrameStepHook = [] { return step; };
  struct Case {
    float step;
    std::vector<int> returns;
    float left;
  } cases[] = {
      {0.3f, {0, 0, 0, 1}, 0.2f},
      {0.5f, {0, 0, 1}, 0.5f},  // a sum of exactly 1 is not yet past
      {NAN, {0, 1}, 1.0f},      // a step that is not a number counts as 1
  };
  Variable none[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    accelerator = 0;
    step = c.step;
    std::vector<int> got;
    for (size_t i = 0; i < c.returns.size(); i++) got.push_back(script_synchro(none, prog.get()));
    EXPECT_EQ(got, c.returns);
    EXPECT_NEAR(accelerator, c.left, 1e-5);
  }
  NetFrameStepHook = nullptr;
  accelerator = 0;
  EXPECT_EQ(script_synchro(none, prog.get()), 0);
  EXPECT_EQ(script_synchro(none, prog.get()), 1);
  accelerator = 0;
}

TEST_F(NetScript, ProtocolTakesZeroOrOneOnly) {
  Variable args[1];
  for (int value : {1, 2, -1, 0, 7}) {
    const int before = protocole_tcp_script;
    args[0].ival = value;
    EXPECT_EQ(script_protocol(args, prog.get()), 0);
    EXPECT_EQ(protocole_tcp_script, value == 0 || value == 1 ? value : before) << value;
  }
}

TEST_F(NetScript, JoinIsOneWhenNoParallelFunctionRuns) {
  Variable none[1];
  EXPECT_EQ(script_join(none, prog.get()), 1);
  prog->parallel_running[2] = 1;
  EXPECT_EQ(script_join(none, prog.get()), 0);
  prog->parallel_running[2] = 0;
}

// netrecv("VALID",$value$) receives into the calling program's variable value.
TEST_F(NetScript, AScriptLineReceivesIntoItsVariable) {
  const int32_t v = 4242;
  netscript_deliver(netscript_record(0, 1, "VALID", &v, 4));
  prog->running = nullptr;
  testing::internal::CaptureStdout();
  loop->intExecute(nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(netscript_emitted, (std::vector<std::string>{"0", "4242", "1"}));
}

// The session thread appends while the script thread takes.
using NetThreadsScriptQueue = NetScript;
TEST_F(NetThreadsScriptQueue, MessagesArriveWhileTheScriptTakesThem) {
  const int n = 2000;
  std::thread sender([&] {
    for (int32_t i = 0; i < n; i++) netscript_deliver(netscript_record(0, 1, "seq", &i, 4));
  });
  int expected = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (expected < n && std::chrono::steady_clock::now() < deadline) {
    if (Recv("seq", "pts") != 0) continue;
    ASSERT_EQ(Var("pts")->ival, expected);
    expected++;
  }
  sender.join();
  EXPECT_EQ(expected, n);
}


// --- script sessions over loopback ---

int netscript_no_lookup(const char*, uint32_t*, int) { return 0; }

Variable netscript_int(int v) {
  Variable a;
  a.ival = v;
  a.owns = 0;
  return a;
}

Variable netscript_text(const char* t) {
  Variable a;
  a.text = const_cast<char*>(t);
  a.size = int(strlen(t)) + 1;
  a.owns = 0;
  return a;
}

// Waits up to 10 s for f.
template <class F>
bool netscript_until(F f) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The oldest record queued in a slot, as bytes.
std::vector<unsigned char> netscript_queued(int slot) {
  LockPok();
  std::vector<unsigned char> out;
  if (list_pok[slot].First) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&list_pok[slot].First->data.message);
    out.assign(p, p + sizeof(NetMessage));
  }
  UnlockPok();
  return out;
}

// Players of one test: programs on slots 0 to n-1, bound to 127.0.0.1 to n.
struct NetScriptPlayers {
  std::unique_ptr<Program> prog[4];
  Fonction* loop[4] = {};
  NetLookupHook savedLookup = netLookup;
  int savedTimeout = NET_JOIN_TIMEOUT_MS;

  NetScriptPlayers() {
    netLookup = netscript_no_lookup;
    for (int i = 0; i < 4; i++) {
      prog[i] = netscript_load(i, &loop[i]);
      NET_SCRIPT_LOCAL_ADDRESS[i] = htonl(0x7f000001u + uint32_t(i));
    }
  }
  ~NetScriptPlayers() {
    Variable none[1];
    for (int i = 3; i >= 0; i--)
      if (prog[i]) script_close(none, prog[i].get());
    for (auto& a : NET_SCRIPT_LOCAL_ADDRESS) a = 0;
    netLookup = savedLookup;
    NET_JOIN_TIMEOUT_MS = savedTimeout;
  }
  Program* P(int i) { return prog[i].get(); }
  Variable* Var(int i, const char* name) { return loop[i]->QuelleVar(name); }
  int Port() { return snet[0] ? snet[0]->port : 0; }
  // A server on slot 0 and clients on slots 1 to n-1, one after the other.
  ::testing::AssertionResult Join(int n) {
    Variable args[2] = {netscript_int(0)};
    if (script_server(args, P(0)) != 0) return ::testing::AssertionFailure() << "server";
    for (int i = 1; i < n; i++) {
      Variable c[2] = {netscript_int(Port()), netscript_text("127.0.0.1")};
      if (script_client(c, P(i)) != 0) return ::testing::AssertionFailure() << "client " << i;
    }
    return ::testing::AssertionSuccess();
  }
  int Send(int i, const char* name, const char* var, int nb, bool text = false) {
    Variable a[3] = {netscript_text(name), netscript_text(var), netscript_int(nb)};
    return text ? script_send_str(a, P(i)) : script_send(a, P(i));
  }
  int Recv(int i, const char* name, const char* var) {
    Variable a[2] = {netscript_text(name), netscript_text(var)};
    return script_recv(a, P(i));
  }
};

TEST(NetThreadsScriptSession, NamedValuesGoAsWholeRecords) {
  NetScriptPlayers s;
  ASSERT_TRUE(s.Join(2));
  Variable none[1];
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(script_snetnb(none, s.P(i)), 2) << i;
    EXPECT_EQ(script_netok(none, s.P(i)), 1) << i;
  }
  s.Var(1, "score")->ival = 1234;
  ASSERT_EQ(s.Send(1, "pts", "score", 1), 0);
  ASSERT_TRUE(netscript_until([] { return !netscript_queued(0).empty(); }));
  // struct.pack('<ii16si', 0, 1, b'pts', 1234), zero to 256 bytes.
  std::vector<unsigned char> want = netscript_bytes("000000000100000070747300000000000000000000000000d2040000");
  want.resize(256);
  EXPECT_EQ(netscript_queued(0), want);
  EXPECT_EQ(s.Recv(0, "pts", "score"), 0);
  EXPECT_EQ(s.Var(0, "score")->ival, 1234);
  EXPECT_EQ(s.Recv(0, "pts", "score"), -1);

  // netsendStr of nb 5: exactly five bytes and count 5.
  snprintf(s.Var(1, "msg")->text, 8, "abcdefg");
  ASSERT_EQ(s.Send(1, "s5", "msg", 5, true), 0);
  ASSERT_TRUE(netscript_until([] { return !netscript_queued(0).empty(); }));
  want = netscript_bytes("0400000005000000733500000000000000000000000000006162636465");
  want.resize(256);
  EXPECT_EQ(netscript_queued(0), want);
  LockPok();
  list_pok[0].Free();
  UnlockPok();

  // Refused sends queue nothing: only the last record arrives.
  struct Refused {
    const char* name;
    const char* var;
    int nb;
    bool text;
  } refused[] = {
      {"sixteen_chars_16", "pts", 1, false},  // name of 16 characters
      {"a", "arr", 5, false},                 // more than arr[4] holds
      {"a", "arr", -1, false},
      {"a", "vs", 3, false},                  // more than vs[2]
      {"a", "msg", 9, true},                  // more than msg[8]
      {"a", "msg", -1, true},
      {"a", "many", 59, false},               // 236 value bytes
      {"a", "big", 0, false},                 // 240 characters and the zero
      {"a", "big", 233, true},
  };
  memset(s.Var(1, "big")->text, 'x', 240);
  for (const Refused& r : refused) EXPECT_EQ(s.Send(1, r.name, r.var, r.nb, r.text), -1) << r.name << " " << r.var;
  EXPECT_EQ(s.Send(1, "pts", "nothing", 1), -1);
  // To one player: the server.
  Variable to[4] = {netscript_int(0), netscript_text("last"), netscript_text("pts"), netscript_int(1)};
  ASSERT_EQ(script_sendto(to, s.P(1)), 0);
  ASSERT_TRUE(netscript_until([] { return !netscript_queued(0).empty(); }));
  EXPECT_EQ(s.Recv(0, "last", "pts"), 0);
  LockPok();
  EXPECT_EQ(list_pok[0].First, nullptr);
  UnlockPok();
  // 58 ints are the most a record holds.
  for (int i = 0; i < 58; i++) s.Var(1, "many")->idata[i] = i + 1;
  ASSERT_EQ(s.Send(1, "m58", "many", 58), 0);
  EXPECT_TRUE(netscript_until([&] { return s.Recv(0, "m58", "many") == 0; }));
  EXPECT_EQ(memcmp(s.Var(0, "many")->idata, s.Var(1, "many")->idata, 58 * 4), 0);
  EXPECT_EQ(s.Var(0, "many")->idata[58], 0);

  // Player addresses, with numbers outside the table giving the loopback text.
  for (int n : {1, -1, 2, 64}) {
    Variable ip[2] = {netscript_int(n), netscript_text("ip")};
    ASSERT_EQ(script_getipstr(ip, s.P(0)), 1);
    EXPECT_STREQ(s.Var(0, "ip")->text, n == 1 ? "127.0.0.2" : "127.0.0.1") << n;
  }
  // Cut to what the variable holds.
  Variable ip[2] = {netscript_int(1), netscript_text("msg")};
  ASSERT_EQ(script_getipstr(ip, s.P(0)), 1);
  EXPECT_STREQ(s.Var(0, "msg")->text, "127.0.0");
}

// The server leaves with netclose: player 1 takes over, the others move to
// it, and every script sees its event from netcheck.
TEST(NetThreadsScriptSession, TheServersCloseHandsTheSessionOn) {
  NetScriptPlayers s;
  ASSERT_TRUE(s.Join(4));
  Variable none[1];
  EXPECT_EQ(script_close(none, s.P(0)), 0);
  EXPECT_EQ(snet[0], nullptr);
  for (int i = 1; i < 4; i++) {
    int event = -1;
    EXPECT_TRUE(netscript_until([&] { return (event = script_check(none, s.P(i))) != -1; })) << i;
    EXPECT_EQ(event, i == 1 ? 666 : 555) << i;
  }
  EXPECT_TRUE(netscript_until([&] { return script_snetnb(none, s.P(1)) == 3; }));
  // The new server's players still exchange values.
  s.Var(3, "pts")->ival = 77;
  ASSERT_EQ(s.Send(3, "p", "pts", 1), 0);
  EXPECT_TRUE(netscript_until([&] { return s.Recv(1, "p", "pts") == 0; }));
  EXPECT_EQ(s.Var(1, "pts")->ival, 77);
}

// The server's script hears of a lost client once, by its number.
TEST(NetThreadsScriptSession, TheServerSeesALostClientsNumberOnce) {
  NetScriptPlayers s;
  ASSERT_TRUE(s.Join(3));
  Variable none[1];
  EXPECT_EQ(script_close(none, s.P(2)), 0);
  int event = -1;
  EXPECT_TRUE(netscript_until([&] { return (event = script_check(none, s.P(0))) != -1; }));
  EXPECT_EQ(event, 2);
  EXPECT_TRUE(netscript_until([&] { return script_snetnb(none, s.P(0)) == 2; }));
  EXPECT_EQ(script_check(none, s.P(0)), -1);
}

// In a mesh, a client that hears of a lost player while it is not the server
// counts no players any more.
TEST(NetThreadsScriptSession, AMeshClientThatLosesAPeerCountsNoPlayers) {
  NetScriptPlayers s;
  Variable mesh[1] = {netscript_int(1)};
  script_protocol(mesh, s.P(0));
  const bool joined = s.Join(3);
  mesh[0] = netscript_int(0);
  script_protocol(mesh, s.P(0));
  ASSERT_TRUE(joined);
  Variable none[1];
  EXPECT_EQ(script_snetnb(none, s.P(1)), 3);
  EXPECT_EQ(script_close(none, s.P(2)), 0);
  EXPECT_TRUE(netscript_until([&] { return script_snetnb(none, s.P(1)) == 0; }));
}

// A session that cannot start or complete gives up with the slot closed.
TEST(NetThreadsScriptSession, AFailedJoinClosesTheSlot) {
  NetScriptPlayers s;
  NET_JOIN_TIMEOUT_MS = 1500;
  // A port nothing listens on.
  const int quiet = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(quiet, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t n = sizeof a;
  getsockname(quiet, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  Variable c[2] = {netscript_int(port), netscript_text("127.0.0.1")};
  EXPECT_EQ(script_client(c, s.P(1)), -1);
  EXPECT_EQ(TAG_SNET[1], 0);
  EXPECT_EQ(snet[1], nullptr);
  // A listener that accepts and never answers: no number, no completion.
  ASSERT_EQ(listen(quiet, 4), 0);
  EXPECT_EQ(script_client(c, s.P(1)), -1);
  EXPECT_EQ(TAG_SNET[1], 0);
  // A server that accepts and closes: the client gives up as its link
  // fails, well before its join time is over.
  NET_JOIN_TIMEOUT_MS = 600000;
  const int closing = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in b{};
  b.sin_family = AF_INET;
  b.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(closing, reinterpret_cast<sockaddr*>(&b), sizeof b), 0);
  n = sizeof b;
  getsockname(closing, reinterpret_cast<sockaddr*>(&b), &n);
  ASSERT_EQ(listen(closing, 4), 0);
  std::thread closer([&] {
    pollfd q{closing, POLLIN, 0};
    if (poll(&q, 1, 10000) == 1) close(accept(closing, nullptr, nullptr));
  });
  std::atomic<int> result{1};
  Variable to_closing[2] = {netscript_int(ntohs(b.sin_port)), netscript_text("127.0.0.1")};
  std::thread client([&] { result = script_client(to_closing, s.P(1)); });
  EXPECT_TRUE(netscript_until([&] { return result != 1; }));
  NET_JOIN_TIMEOUT_MS = 0;  // ends the wait of a client that missed it
  client.join();
  closer.join();
  close(closing);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(TAG_SNET[1], 0);
  // A port in use: the server cannot listen.
  Variable p[1] = {netscript_int(port)};
  NET_SCRIPT_LOCAL_ADDRESS[2] = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(script_server(p, s.P(2)), -1);
  EXPECT_EQ(TAG_SNET[2], 0);
  close(quiet);
  Variable none[1];
  EXPECT_EQ(script_snetnb(none, s.P(1)), 0);
}


// --- discovery and web ---

TEST_F(NetScript, DiscoveryListsCopyWholeEntriesThatFit) {
  BroadcastClient.serverCount.store(0);
  const char* addresses[3] = {"127.0.0.5", "127.0.0.6", "127.0.0.7"};
  for (int i = 0; i < 3; i++) {
    snprintf(BroadcastClient.servers[i], UDP_ENTRY, "%s", addresses[i]);
    snprintf(BroadcastClient.serverNames[i], UDP_ENTRY, "name%d", i);
  }
  BroadcastClient.serverCount.store(3);
  Variable* lines = Var("lines");
  memset(lines->text, 'x', 40);
  Variable arg[1] = {netscript_text("lines")};
  EXPECT_EQ(script_netgetallbroadcast(arg, prog.get()), 3);
  EXPECT_STREQ(lines->text, "127.0.0.5");
  EXPECT_STREQ(lines->text + 16, "127.0.0.6");
  EXPECT_EQ(std::string(lines->text + 32, 8), "xxxxxxxx");  // no room for a third
  EXPECT_EQ(script_netgetallbroadcast_names(arg, prog.get()), 3);
  EXPECT_STREQ(lines->text + 16, "name1");
  Variable missing[1] = {netscript_text("nothing")};
  EXPECT_EQ(script_netgetallbroadcast(missing, prog.get()), -1);
  EXPECT_EQ(script_netgetallbroadcast_names(missing, prog.get()), -1);
  BroadcastClient.serverCount.store(0);
  // The announcer's name, cut to its 127 characters.
  char kept[sizeof Broadcasting.ownName];
  memcpy(kept, Broadcasting.ownName, sizeof kept);
  Variable name[1] = {netscript_text("host1")};
  EXPECT_EQ(script_netbroadcast_setname(name, prog.get()), 0);
  EXPECT_STREQ(Broadcasting.ownName, "host1");
  const std::string longer(300, 'n');
  name[0] = netscript_text(longer.c_str());
  EXPECT_EQ(script_netbroadcast_setname(name, prog.get()), 0);
  EXPECT_EQ(std::string(Broadcasting.ownName), longer.substr(0, 127));
  memcpy(Broadcasting.ownName, kept, sizeof kept);  // the name the program starts with
}

int netscript_lookups = 0;
int netscript_counting_lookup(const char* name, uint32_t* out, int most) {
  netscript_lookups++;
  return NetLookupDefault(name, out, most);
}

// One connection on 127.0.0.1 answered with scripted bytes; the request it
// read is kept.
struct NetScriptWebServer {
  int listener = -1;
  int port = 0;
  std::string request;
  std::thread thread;

  explicit NetScriptWebServer(std::string reply) {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    listen(listener, 1);
    thread = std::thread([this, reply] {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 10000) != 1) return;
      const int c = accept(listener, nullptr, nullptr);
      if (c < 0) return;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 10000) != 1) break;
        const ssize_t r = recv(c, buffer, sizeof buffer, 0);
        if (r <= 0) break;
        request.append(buffer, size_t(r));
      }
      send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(c);
    });
  }
  ~NetScriptWebServer() {
    if (thread.joinable()) thread.join();
    close(listener);
  }
  void Wait() {
    if (thread.joinable()) thread.join();
  }
};

class NetScriptWeb : public NetScript {
 protected:
  void SetUp() override {
    NetScript::SetUp();
    saved_port = WEB_PORT;
    saved_lookup = netLookup;
    netscript_lookups = 0;
    netLookup = netscript_counting_lookup;
    function_in_execution = loop;
  }
  void TearDown() override {
    function_in_execution = nullptr;
    WEB_PORT = saved_port;
    netLookup = saved_lookup;
    WEBHOST[0] = 0;
    PublicIP[0] = 0;
    NetScript::TearDown();
  }
  int saved_port = 80;
  NetLookupHook saved_lookup = nullptr;
};

// With no web host, the start-up's update check and the lobby functions
// touch no network: no look-up, no socket.
TEST_F(NetScriptWeb, WithoutAWebHostNothingGoesOut) {
  char folder[] = "/tmp/netscript_webXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ReadWebConfig(folder);
  rmdir(folder);
  ASSERT_STREQ(WEBHOST, "");
  const int day = dayofthemonth = 0;
  EXPECT_FALSE(isThereANewVersionOfVelmora());
  EXPECT_EQ(dayofthemonth, day);
  Variable three[3] = {netscript_text("alice"), netscript_text("lines"), netscript_int(16)};
  EXPECT_EQ(script_web_register_name_create(three), -1);
  EXPECT_EQ(script_web_register_name(three), -1);
  EXPECT_EQ(script_web_unregister_name(three), -1);
  Variable two[2] = {netscript_text("lines"), netscript_int(16)};
  EXPECT_EQ(script_web_update_list(two), -1);
  EXPECT_EQ(netscript_lookups, 0);
}

TEST_F(NetScriptWeb, RequestLinesAfterTheKeyGoToTheVariable) {
  NetScriptWebServer server("HTTP/1.0 200 OK\r\n\r\nx\r\nKEY\r\nalice\r\nbob\r\n");
  WEB_PORT = server.port;
  Variable a[6] = {netscript_text("127.0.0.1"), netscript_text("p.php"), netscript_text("q=1"),
                   netscript_text("KEY"),       netscript_text("lines"), netscript_int(16)};
  EXPECT_EQ(script_web_request(a), 2);
  server.Wait();
  EXPECT_EQ(server.request, "GET http://127.0.0.1/p.php?q=1 HTTP/1.0\r\n\r\n");
  EXPECT_STREQ(Var("lines")->text, "alice");
  EXPECT_STREQ(Var("lines")->text + 16, "bob");
  // The lobby's public address, cut to the variable.
  snprintf(PublicIP, sizeof PublicIP, "%s", "203.0.113.200");
  Variable ip[1] = {netscript_text("msg")};
  EXPECT_EQ(script_web_public_ip(ip), 0);
  EXPECT_STREQ(Var("msg")->text, "203.0.1");
  Variable missing[1] = {netscript_text("nothing")};
  EXPECT_EQ(script_web_public_ip(missing), -1);
}

// The downloaded text replaces the variable's: the old one is released only
// when the variable owns it, the new one is owned with its zero byte.
TEST_F(NetScriptWeb, DownloadsReplaceTheVariablesText) {
  char outside[8] = "keep";
  struct Case {
    const char* reply;
    bool owned;  // the variable's text before: its own block, or another's
    int result;
    const char* text;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, 5, "hello"},
      {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", false, 3, "abc"},
      {"HTTP/1.0 200 OK\r\n\r\nno length", true, -1, nullptr},
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 2\r\n\r\nno", false, 0, nullptr},
  };
  Variable* v = Var("msg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    if (!c.owned) {
      if (v->owns && v->size > 0) free(v->text);
      v->text = outside;
      v->size = sizeof outside;
      v->owns = 0;
    } else if (!v->owns || !v->text) {
      v->text = static_cast<char*>(calloc(8, 1));
      v->size = 8;
      v->owns = 1;
    }
    NetScriptWebServer server(c.reply);
    WEB_PORT = server.port;
    Variable a[3] = {netscript_text("127.0.0.1"), netscript_text("f.txt"), netscript_text("msg")};
    EXPECT_EQ(script_download_file(a, prog.get()), c.result);
    server.Wait();
    EXPECT_EQ(server.request, "GET http://127.0.0.1/f.txt HTTP/1.0\r\n\r\n");
    if (c.text) {
      ASSERT_NE(v->text, nullptr);
      EXPECT_STREQ(v->text, c.text);
      EXPECT_EQ(v->size, int(strlen(c.text)) + 1);
      EXPECT_EQ(v->owns, 1);
    } else {
      EXPECT_EQ(v->text, nullptr);
      EXPECT_EQ(v->size, 0);
    }
    EXPECT_STREQ(outside, "keep");
  }
  Variable a[3] = {netscript_text("127.0.0.1"), netscript_text("f.txt"), netscript_text("pts")};
  EXPECT_EQ(script_download_file(a, prog.get()), -1);  // not a text
}


int netscript_lan_lookup(const char*, uint32_t* out, int most) {
  if (most < 1) return 0;
  out[0] = htonl(0xc0a80114u);  // 192.168.1.20
  return 1;
}

// The own address and mask, cut to the text the script passes.
TEST_F(NetScript, OwnAddressAndMaskStopAtTheText) {
  const NetLookupHook saved = netLookup;
  netLookup = netscript_lan_lookup;
  struct Case {
    const char* var;
    const char* ip;
    const char* mask;
  } cases[] = {{"ip", "192.168.1.20", "255.255.255.0"}, {"msg", "192.168", "255.255"}};
  for (const Case& c : cases) {
    Variable* v = Var(c.var);
    Variable arg[1];
    arg[0].text = v->text;
    arg[0].size = v->size;
    arg[0].owns = 0;
    EXPECT_EQ(script_netgetip(arg, prog.get()), 0);
    EXPECT_STREQ(v->text, c.ip);
    EXPECT_EQ(script_netmask(arg, prog.get()), 0);
    EXPECT_STREQ(v->text, c.mask);
  }
  netLookup = saved;
}

}  // namespace

