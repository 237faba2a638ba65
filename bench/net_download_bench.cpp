// A 50 MB HTTP/1.0 download from a loopback server thread: DownloadFileWEB
// (ours: header parse, a new body buffer each time) beside a bare recv loop
// into a buffer allocated and touched once, on huge pages as ours (peer),
// both sending the same request and reading the same reply to its end.
#include <arpa/inet.h>   // Required for: htonl(), ntohs()
#include <benchmark/benchmark.h>
#include <netinet/in.h>  // Required for: sockaddr_in
#include <poll.h>        // Required for: poll()
#include <stdlib.h>      // Required for: free(), aligned_alloc()
#include <string.h>      // Required for: memcmp()
#include <sys/mman.h>    // Required for: madvise()
#include <sys/socket.h>  // Required for: socket(), connect(), send(), recv()
#include <unistd.h>      // Required for: close()

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/web.h"
#include "pairs.h"

namespace {

const int kBodyBytes = 50 << 20;

// Serves the same reply to every connection until stopped.
class DownloadServer {
 public:
  DownloadServer() {
    std::string body(size_t(kBodyBytes), 0);
    for (size_t i = 0; i < body.size(); i++) body[i] = char((i * 2654435761u) >> 24);
    reply_ = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
             std::to_string(kBodyBytes) + "\r\n\r\n";
    headerBytes_ = reply_.size();
    reply_ += body;
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~DownloadServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  const std::string& reply() const { return reply_; }
  const char* body() const { return reply_.data() + headerBytes_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 50) != 1) continue;
      const int s = accept(listener_, nullptr, nullptr);
      if (s < 0) continue;
      // The request ends with its empty line.
      std::string request;
      char b[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t r = recv(s, b, sizeof b, 0);
        if (r <= 0) break;
        request.append(b, size_t(r));
      }
      for (size_t done = 0; done < reply_.size();) {
        const ssize_t w = send(s, reply_.data() + done, reply_.size() - done, MSG_NOSIGNAL);
        if (w <= 0) break;
        done += size_t(w);
      }
      close(s);
    }
  }

  std::string reply_;
  size_t headerBytes_ = 0;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

DownloadServer& Server() {
  static DownloadServer server;
  return server;
}

// The bare client: connect, the same request, every byte into `buffer`;
// the count received.
size_t BareDownload(char* buffer, size_t capacity) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(Server().port()));
  size_t n = 0;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string request = "GET http://127.0.0.1/file.bin HTTP/1.0\r\n\r\n";
    if (send(s, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
      while (n < capacity) {
        const ssize_t r = recv(s, buffer + n, capacity - n, 0);
        if (r <= 0) break;
        n += size_t(r);
      }
    }
  }
  close(s);
  return n;
}

void NetDownloadOurs(benchmark::State& s) {
  WEB_PORT = Server().port();
  int size = 0;
  unsigned char* body = DownloadFileWEB("127.0.0.1", "file.bin", &size);
  if (size != kBodyBytes || !body || memcmp(body, Server().body(), size_t(kBodyBytes)) != 0) {
    free(body);
    s.SkipWithError("the download differs from the served file");
    return;
  }
  free(body);
  for (auto _ : s) {
    body = DownloadFileWEB("127.0.0.1", "file.bin", &size);
    benchmark::DoNotOptimize(body);
    free(body);
  }
  s.counters["out_bytes"] = kBodyBytes;
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(Server().reply().size()));
}

void NetDownloadBareRecv(benchmark::State& s) {
  // Allocated once, on huge pages as the download's body is, and touched.
  const size_t bytes = Server().reply().size() + 65536, huge = size_t(2) << 20;
  char* block = static_cast<char*>(aligned_alloc(huge, (bytes + huge - 1) / huge * huge));
  madvise(block, (bytes + huge - 1) / huge * huge, MADV_HUGEPAGE);
  std::unique_ptr<char, void (*)(void*)> owner(block, free);
  memset(block, 1, bytes);
  struct {
    char* data() const { return p; }
    size_t size() const { return n; }
    char* p;
    size_t n;
  } buffer{block, bytes};
  const size_t n = BareDownload(buffer.data(), buffer.size());
  if (n != Server().reply().size() || memcmp(buffer.data(), Server().reply().data(), n) != 0) {
    s.SkipWithError("the bare download differs from the served reply");
    return;
  }
  for (auto _ : s) benchmark::DoNotOptimize(BareDownload(buffer.data(), buffer.size()));
  s.counters["out_bytes"] = kBodyBytes;
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(Server().reply().size()));
}

BENCHMARK(NetDownloadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(NetDownloadBareRecv)->Unit(benchmark::kMillisecond);

const BenchSetup kPairs([] {
  AddPair("50 MB loopback download vs bare recv loop", "NetDownloadOurs", "NetDownloadBareRecv", 1.3);
});

}  // namespace
