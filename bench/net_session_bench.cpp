// A star session on loopback carrying 10,000 messages of 256 bytes from its
// client to its server, beside the same frames (12-byte header and payload)
// through a bare TCP connection read by one thread. Two runs each: a burst
// (all messages at once; time and messages per second) and a paced run (one
// message a millisecond; the median one-way delay, send call to delivery).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/tcp.h"
#include "pairs.h"

namespace {

const int kMessages = 10000;
const int kBytes = 256;
const char kOursBurst[] = "NetSessionBurst";
const char kPeerBurst[] = "NetBareSocketBurst";

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What the receiving side saw: a checksum of every payload but its send time,
// in arrival order, and each message's delay.
struct Arrivals {
  std::atomic<int> count{0};
  uint64_t checksum = 0;
  std::vector<int64_t> delays = std::vector<int64_t>(kMessages);

  void Reset() {
    count.store(0);
    checksum = 0;
  }
  void Take(const char* payload) {
    int64_t sent;
    memcpy(&sent, payload, 8);
    int n = count.load(std::memory_order_relaxed);
    if (n >= kMessages) return;
    delays[n] = NowNs() - sent;
    for (int i = 8; i < kBytes; ++i) checksum = checksum * 131 + static_cast<uint8_t>(payload[i]);
    count.store(n + 1, std::memory_order_release);
  }
  bool WaitAll() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count.load(std::memory_order_acquire) < kMessages) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
  }
  double MedianMs() {
    std::vector<int64_t> d(delays.begin(), delays.begin() + count.load());
    if (d.empty()) return 0;
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return d[d.size() / 2] / 1e6;
  }
};

Arrivals arrivals;

void FillMessage(char* m, int i) {
  int64_t now = NowNs();
  memcpy(m, &now, 8);
  int32_t seq = i;
  memcpy(m + 8, &seq, 4);
  for (int k = 12; k < kBytes; ++k) m[k] = static_cast<char>(k * 7 + i);
}

// --- the session ---

int NoLookup(const char*, uint32_t*, int) { return 0; }

bool OnMessage(RecvData* d, int) {
  if (d->length == kBytes) arrivals.Take(d->data);
  return true;
}

struct Session {
  TCP server, client;
  bool ok = false;

  Session() {
    netLookup = NoLookup;
    server.Reset();
    server.port = 0;
    server.localAddress = htonl(0x7f000001u);
    server.onMessageUser = OnMessage;
    if (!server.Init(nullptr)) return;
    char serverName[] = "server";
    server.SetName(serverName);
    client.Reset();
    client.port = server.port;
    client.localAddress = htonl(0x7f000002u);
    char host[] = "127.0.0.1";
    if (!client.Init(host)) return;
    char name[] = "bench";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!client.SetName(name) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (!client.AllClientsConnected() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ok = client.AllClientsConnected();
  }
  ~Session() {
    client.Free();
    server.Free();
    netLookup = NetLookupDefault;
  }
  void Send(int i) {
    char m[kBytes];
    FillMessage(m, i);
    client.SendTo(0, m, nullptr, kBytes);
  }
};

// --- the bare connection: blocking writes of whole frames, one reader ---

struct Bare {
  int listener = -1, writer = -1, reader = -1;
  std::thread thread;
  bool ok = false;

  Bare() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7f000001u);
    socklen_t n = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0) return;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
    writer = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (connect(writer, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    reader = accept(listener, nullptr, nullptr);
    if (reader < 0) return;
    setsockopt(reader, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    thread = std::thread([this] { Read(); });
    ok = true;
  }
  ~Bare() {
    if (writer >= 0) close(writer);  // ends the reader
    if (thread.joinable()) thread.join();
    if (reader >= 0) close(reader);
    if (listener >= 0) close(listener);
  }
  static bool All(int fd, char* b, size_t n) {
    while (n > 0) {
      ssize_t r = recv(fd, b, n, 0);
      if (r <= 0) return false;
      b += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }
  void Read() {
    char frame[12 + TCP_MAX_PAYLOAD];
    while (All(reader, frame, 12)) {
      int16_t length;
      memcpy(&length, frame, 2);
      if (length < 0 || length > TCP_MAX_PAYLOAD || !All(reader, frame + 12, length)) return;
      if (length == kBytes) arrivals.Take(frame + 12);
    }
  }
  void Send(int i) {
    char frame[12 + kBytes] = {};
    int16_t head[2] = {kBytes, TCP::Relayed};
    memcpy(frame, head, 4);
    FillMessage(frame + 12, i);
    const char* p = frame;
    size_t n = sizeof frame;
    while (n > 0) {
      ssize_t w = send(writer, p, n, MSG_NOSIGNAL);
      if (w <= 0) return;
      p += w;
      n -= static_cast<size_t>(w);
    }
  }
};

template <class Side>
bool Burst(Side& side) {
  arrivals.Reset();
  for (int i = 0; i < kMessages; ++i) side.Send(i);
  return arrivals.WaitAll();
}

template <class Side>
bool Paced(Side& side) {
  arrivals.Reset();
  for (int i = 0; i < kMessages; ++i) {
    side.Send(i);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return arrivals.WaitAll();
}

uint64_t expectedChecksum = 0;

template <class Side>
void RunBurst(benchmark::State& s) {
  Side side;
  if (!side.ok) return s.SkipWithError("loopback set-up failed");
  for (auto _ : s) {
    if (!Burst(side)) return s.SkipWithError("messages lost");
  }
  if (arrivals.checksum != expectedChecksum) return s.SkipWithError("payloads differ from the other side");
  s.counters["msgs_per_s"] = benchmark::Counter(kMessages, benchmark::Counter::kIsIterationInvariantRate);
  s.counters["median_delay_ms"] = arrivals.MedianMs();
}

template <class Side>
void RunPaced(benchmark::State& s) {
  Side side;
  if (!side.ok) return s.SkipWithError("loopback set-up failed");
  for (auto _ : s) {
    if (!Paced(side)) return s.SkipWithError("messages lost");
  }
  if (arrivals.checksum != expectedChecksum) return s.SkipWithError("payloads differ from the other side");
  s.counters["median_delay_ms"] = arrivals.MedianMs();
}

void Register() {
  // Both sides deliver the same payloads in the same order before anything is timed.
  uint64_t ours = 0, peer = 1;
  {
    Session session;
    if (session.ok && Burst(session)) ours = arrivals.checksum;
  }
  {
    Bare bare;
    if (bare.ok && Burst(bare)) peer = arrivals.checksum;
  }
  expectedChecksum = ours == peer ? ours : ~0ull;
  benchmark::RegisterBenchmark(kOursBurst, RunBurst<Session>)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kPeerBurst, RunBurst<Bare>)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("NetSessionPaced", RunPaced<Session>)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("NetBareSocketPaced", RunPaced<Bare>)->UseRealTime()->Unit(benchmark::kMillisecond);
  // The session reads at most three frames a connection per 1 ms cycle, so a
  // burst is bound by the cycle; no goal is set for the ratio beyond that bound.
  AddPair("Net session 10,000 x 256 B burst: star session vs bare socket", std::string(kOursBurst) + "/real_time",
          std::string(kPeerBurst) + "/real_time", 400);
}

const BenchSetup setup(Register);

}  // namespace
