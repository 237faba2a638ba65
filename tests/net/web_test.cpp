// The HTTP/1.0 client against scripted replies from a loopback server thread
// and a python http.server: request bytes, download framing and limits, lobby
// reply lines into script texts, the web host setting and the version check.
#include <arpa/inet.h>   // Required for: inet_pton(), htons()
#include <fcntl.h>       // Required for: fcntl()
#include <gtest/gtest.h>
#include <netinet/in.h>  // Required for: sockaddr_in
#include <poll.h>        // Required for: poll()
#include <signal.h>      // Required for: kill(), SIGTERM
#include <stdio.h>       // Required for: fopen(), fwrite()
#include <stdlib.h>      // Required for: mkdtemp(), free()
#include <string.h>      // Required for: memcpy(), strlen()
#include <sys/socket.h>  // Required for: socket(), bind(), listen(), accept()
#include <sys/wait.h>    // Required for: waitpid()
#include <time.h>        // Required for: time(), gmtime_r()
#include <sys/stat.h>    // Required for: mkfifo()
#include <unistd.h>      // Required for: close(), fork(), execl(), pipe()

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/tcp.h"
#include "net/web.h"
#include "script/execute.h"
#include "script/program.h"

namespace {

const int kWebDeadlineMs = 10000;

std::atomic<int> webLookups{0};

// Look-ups of dotted text only, counted: a request that must not reach the
// network leaves the count at 0.
int WebCountingLookup(const char* name, uint32_t* out, int most) {
  webLookups++;
  return most > 0 && inet_pton(AF_INET, name, out) == 1 ? 1 : 0;
}

int WebMilliseconds(std::chrono::steady_clock::time_point since) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

// A listener on 127.0.0.1 and a free port; its thread takes one connection,
// reads the request up to its empty line, sends the chunks one after another
// and closes. A silent server answers nothing until released.
class WebServer {
 public:
  explicit WebServer(std::vector<std::string> chunks, bool silent = false) : chunks_(std::move(chunks)), silent_(silent) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~WebServer() {
    Release();
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }
  void Release() { released_ = true; }
  // The request received; valid once the server is done.
  const std::string& Request() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  void Serve() {
    const auto start = std::chrono::steady_clock::now();
    pollfd p{listener_, POLLIN, 0};
    while (!stop_ && WebMilliseconds(start) < kWebDeadlineMs && poll(&p, 1, 20) != 1) {
    }
    if (!(p.revents & POLLIN)) return;
    const int s = accept(listener_, nullptr, nullptr);
    if (s < 0) return;
    char buffer[4096];
    while (request_.find("\r\n\r\n") == std::string::npos && WebMilliseconds(start) < kWebDeadlineMs) {
      pollfd q{s, POLLIN, 0};
      if (poll(&q, 1, 100) != 1) continue;
      const ssize_t r = recv(s, buffer, sizeof buffer, 0);
      if (r <= 0) break;
      request_.append(buffer, size_t(r));
    }
    while (silent_ && !released_ && WebMilliseconds(start) < kWebDeadlineMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool peer = true;
    for (size_t i = 0; i < chunks_.size() && !silent_ && peer && !stop_; i++) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (size_t done = 0; done < chunks_[i].size();) {
        const ssize_t w = send(s, chunks_[i].data() + done, chunks_[i].size() - done, MSG_NOSIGNAL);
        if (w <= 0) {
          peer = false;
          break;
        }
        done += size_t(w);
      }
    }
    close(s);
  }

  std::vector<std::string> chunks_;
  bool silent_;
  std::atomic<bool> released_{false};
  std::atomic<bool> stop_{false};
  int listener_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

// A script function with one text variable "str" of `capacity` bytes, held
// exactly so that a write past it is caught.
struct WebScriptText {
  Fonction fn;
  Variable var;
  std::vector<char> text;
  explicit WebScriptText(int capacity) : text(size_t(capacity), '#') {
    var.name = const_cast<char*>("str");
    var.type = VAR_STRING;
    var.text = text.data();
    var.size = capacity;
    var.owns = 0;
    fn.vars = &var;
    fn.nvars = 1;
    function_in_execution = &fn;
  }
  ~WebScriptText() {
    function_in_execution = nullptr;
    var.name = nullptr;
    var.text = nullptr;
    fn.vars = nullptr;
  }
  std::string At(int offset) const { return std::string(text.data() + offset); }
};

void WebSetReply(const std::string& reply) {
  memset(WEBbuf, 0, sizeof WEBbuf);
  memcpy(WEBbuf, reply.data(), reply.size() < WEB_BUFFER - 1 ? reply.size() : WEB_BUFFER - 1);
}

int WebToday() {
  const time_t now = time(nullptr);
  tm utc;
  gmtime_r(&now, &utc);
  return utc.tm_mday;
}

std::string WebTempFolder() {
  char path[] = "/tmp/velmora_web_XXXXXX";
  return mkdtemp(path) ? std::string(path) : std::string();
}

void WebWriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Saves and restores every setting the tests change.
class WebClient : public ::testing::Test {
 protected:
  void SetUp() override {
    lookup_ = netLookup;
    port_ = WEB_PORT;
    cap_ = WEB_DOWNLOAD_CAP;
    timeout_ = WEB_TIMEOUT_MS;
    request_ = WEB_REQUEST_MS;
    day_ = dayofthemonth;
    memcpy(host_, WEBHOST, sizeof host_);
    netLookup = WebCountingLookup;
    webLookups = 0;
  }
  void TearDown() override {
    netLookup = lookup_;
    WEB_PORT = port_;
    WEB_DOWNLOAD_CAP = cap_;
    WEB_TIMEOUT_MS = timeout_;
    WEB_REQUEST_MS = request_;
    dayofthemonth = day_;
    memcpy(WEBHOST, host_, sizeof host_);
  }

 private:
  NetLookupHook lookup_;
  int port_;
  int64_t cap_;
  int timeout_;
  int request_;
  int day_;
  char host_[sizeof WEBHOST];
};

// Suites whose tests run a server thread, and the others.
using NetThreadsWeb = WebClient;
using WebReplies = WebClient;

struct WebDownloadCase {
  const char* name;
  std::vector<std::string> chunks;
  const char* body;  // null: the download fails
  int size;
};

const std::string kWebOk = "HTTP/1.0 200 OK\r\n";

std::vector<WebDownloadCase> WebDownloadCases() {
  const std::string head4 = kWebOk + "Content-Length: 4\r\n\r\n";
  // A reply may bring at most L + 65,536 bytes in all.
  const std::string atLimit(4 + 65536 - head4.size(), 'x');
  return {
      {"a length of 5 whatever headers come before",
       {kWebOk + "Server: t\r\nX-Content-Length: 9\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello"},
       "hello",
       5},
      {"the body over two chunks", {kWebOk + "Content-Length: 10\r\n\r\nabc", "defghij"}, "abcdefghij", 10},
      {"the header block over two chunks", {"HTTP/1.0 200 OK\r\nContent-", "Length: 3\r\n\r\nxyz"}, "xyz", 3},
      {"bare line feeds", {"HTTP/1.0 200 OK\nContent-Length: 2\n\nok"}, "ok", 2},
      {"more than the length: its last bytes", {head4, "12345678"}, "5678", 4},
      {"exactly the most a reply may bring", {head4 + atLimit}, "xxxx", 4},
      {"one byte more than that", {head4 + atLimit + "y"}, nullptr, 0},
      {"a zero length", {kWebOk + "Content-Length: 0\r\n\r\n"}, "", 0},
      {"no content length", {kWebOk + "Server: t\r\n\r\nhello"}, nullptr, -1},
      {"a content length in the body only", {kWebOk + "\r\nContent-Length: 3\r\n\r\nabc"}, nullptr, -1},
      {"an error status", {"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}, nullptr, 0},
      {"a redirection", {"HTTP/1.0 301 Moved\r\nContent-Length: 1\r\n\r\nx"}, nullptr, 0},
      {"no status line", {"SMTP ready\r\nContent-Length: 2\r\n\r\nab"}, nullptr, 0},
      {"the connection ends before the body", {kWebOk + "Content-Length: 10\r\n\r\nabc"}, nullptr, 0},
      {"no empty line after the headers", {kWebOk + "Content-Length: 3\r\n"}, nullptr, 0},
      {"a length past 64 bits", {kWebOk + "Content-Length: 99999999999999999999999\r\n\r\nab"}, nullptr, 0},
      {"a length over the cap", {kWebOk + "Content-Length: 2000000\r\n\r\nab"}, nullptr, 0},
      {"a length without digits", {kWebOk + "Content-Length: x\r\n\r\nab"}, nullptr, 0},
      // Header names are case-insensitive, and the colon may be followed by
      // any run of blanks, none included.
      {"a lower-case header name", {kWebOk + "content-length: 5\r\n\r\nhello"}, "hello", 5},
      {"an upper-case header name", {kWebOk + "CONTENT-LENGTH: 2\r\n\r\nok"}, "ok", 2},
      {"no blank after the colon", {kWebOk + "Content-Length:5\r\n\r\nhello"}, "hello", 5},
      {"blanks and a tab after the colon", {kWebOk + "cOnTeNt-LeNgTh: \t 3\r\n\r\nxyz"}, "xyz", 3},
      {"a blank before the colon is no header of that name", {kWebOk + "Content-Length : 3\r\n\r\nxyz"}, nullptr, -1},
      {"a longer name that begins alike", {kWebOk + "content-lengths: 3\r\n\r\nxyz"}, nullptr, -1},
  };
}

void WebExpectBody(const WebDownloadCase& c, unsigned char* body, int size) {
  EXPECT_EQ(size, c.size) << c.name;
  if (!c.body) {
    EXPECT_EQ(body, nullptr) << c.name;
  } else if (body) {
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body), size_t(size)), c.body) << c.name;
    EXPECT_EQ(body[size], 0) << c.name << ": the body is zero-terminated";
  } else {
    ADD_FAILURE() << c.name << ": no body";
  }
  free(body);
}

TEST_F(NetThreadsWeb, DownloadsOverLoopback) {
  WEB_DOWNLOAD_CAP = 1 << 20;
  for (const WebDownloadCase& c : WebDownloadCases()) {
    WebServer server(c.chunks);
    ASSERT_GT(server.port(), 0);
    WEB_PORT = server.port();
    int size = 12345;
    unsigned char* body = DownloadFileWEB("127.0.0.1", "dir/file.bin", &size);
    EXPECT_EQ(server.Request(), "GET http://127.0.0.1/dir/file.bin HTTP/1.0\r\n\r\n") << c.name;
    WebExpectBody(c, body, size);
  }
}

TEST_F(WebReplies, DownloadBodyOfWholeReplies) {
  WEB_DOWNLOAD_CAP = 1 << 20;
  for (const WebDownloadCase& c : WebDownloadCases()) {
    std::string reply;
    for (const std::string& chunk : c.chunks) reply += chunk;
    int size = 12345;
    unsigned char* body = WEBDownloadBody(reinterpret_cast<const unsigned char*>(reply.data()), int64_t(reply.size()), &size);
    WebExpectBody(c, body, size);
  }
}

TEST_F(NetThreadsWeb, RequestsGoOutAsWritten) {
  WebServer lobby({"HTTP/1.0 200 OK\r\n\r\nVELMORA\r\n1.2.3.4\r\nalice\r\nbob\r\n"});
  WEB_PORT = lobby.port();
  ASSERT_EQ(WEBQueryRequest("127.0.0.1", "party/party.php", "SETIP=1&GETIPS=1&DELIP=0&CREATE=1&NAME=alice%20b%26c"), 1);
  EXPECT_EQ(lobby.Request(),
            "GET http://127.0.0.1/party/party.php?SETIP=1&GETIPS=1&DELIP=0&CREATE=1&NAME=alice%20b%26c HTTP/1.0\r\n\r\n");
  EXPECT_STREQ(WEBserver, "127.0.0.1");
  EXPECT_STREQ(WEBphp, "party/party.php");
  {
    WebScriptText str(64);
    EXPECT_EQ(WEBTreatString("VELMORA", "str", 32), 2);
    EXPECT_EQ(str.At(0), "alice");
    EXPECT_EQ(str.At(32), "bob");
    EXPECT_STREQ(PublicIP, "1.2.3.4");
  }
  // The whole request as the script wrote it, line breaks included.
  const char* message = "GET /x?a=1 HTTP/1.0\r\nHost: lobby\r\n\r\n";
  WebServer basic({"HTTP/1.0 200 OK\r\n\r\nLIST\r\nx\r\n"});
  WEB_PORT = basic.port();
  ASSERT_EQ(WEBQueryRequest("127.0.0.1", message), 1);
  EXPECT_EQ(basic.Request(), message);
  EXPECT_EQ(std::string(WEBbuf), "HTTP/1.0 200 OK\r\n\r\nLIST\r\nx\r\n");
}

TEST_F(NetThreadsWeb, RequestLineTextsWithBreaksOrControlsFail) {
  // `file`: the same bad text as a download's path (null: the row is the
  // query's alone).
  struct Case {
    const char* name;
    const char* host;
    const char* path;
    const char* query;
    const char* file;
  } cases[] = {
      {"line feed in the query", "127.0.0.1", "p.php", "a=1\r\nHost: x", "f\r\nHost: x"},
      {"space in the query", "127.0.0.1", "p.php", "a=1 HTTP/1.1", "f HTTP/1.1"},
      {"tab in the path", "127.0.0.1", "p\t.php", "a=1", "p\t.php"},
      {"carriage return in the path", "127.0.0.1", "p\r.php", "a=1", "p\r.php"},
      {"escape in the path", "127.0.0.1", "p\x1b.php", "a=1", "p\x1b.php"},
      {"delete in the query", "127.0.0.1", "p.php", "a=\x7f", "\x7f"},
      {"space in the host", "127.0.0.1 x", "p.php", "a=1", "p.php"},
      {"line feed in the host", "127.0.0.1\n", "p.php", "a=1", "p.php"},
      {"empty host", "", "p.php", "a=1", "p.php"},
      {"no host", nullptr, "p.php", "a=1", "p.php"},
      {"no query", "127.0.0.1", "p.php", nullptr, nullptr},
  };
  // Were a request to go out, it would find nobody.
  {
    WebServer gone({});
    WEB_PORT = gone.port();
  }
  for (const Case& c : cases) {
    EXPECT_EQ(WEBQueryRequest(c.host, c.path, c.query), 0) << c.name;
    if (!c.file) continue;
    int size = 77;
    EXPECT_EQ(DownloadFileWEB(c.host, c.file, &size), nullptr) << c.name;
    EXPECT_EQ(size, 77) << c.name;
    char chunk[64];
    int received = 5;
    EXPECT_FALSE(WEBFetchFirstChunk(c.host, c.file, chunk, sizeof chunk, &received)) << c.name;
    EXPECT_EQ(received, 0) << c.name;
  }
  EXPECT_EQ(WEBQueryRequest("127.0.0.1\r\n", "GET / HTTP/1.0\r\n\r\n"), 0);
  EXPECT_EQ(webLookups, 0) << "a refused request looks nothing up";
}

TEST_F(NetThreadsWeb, SilentServersAndDeadAddressesFail) {
  WEB_TIMEOUT_MS = 200;
  {
    WebServer silent({"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx"}, true);
    WEB_PORT = silent.port();
    int size = 77;
    EXPECT_EQ(DownloadFileWEB("127.0.0.1", "f", &size), nullptr);
    EXPECT_EQ(size, 0);
    silent.Release();
  }
  {
    WebServer silent({"x"}, true);
    WEB_PORT = silent.port();
    EXPECT_EQ(WEBQueryRequest("127.0.0.1", "p", "q"), 0);
    silent.Release();
  }
  // Nobody listens on the port of a closed listener.
  int port;
  {
    WebServer gone({});
    port = gone.port();
  }
  WEB_PORT = port;
  int size = 77;
  EXPECT_EQ(DownloadFileWEB("127.0.0.1", "f", &size), nullptr);
  EXPECT_EQ(size, 77) << "a failed connect leaves the size";
  EXPECT_EQ(WEBQueryRequest("127.0.0.1", "p", "q"), 0);
  EXPECT_EQ(DownloadFileWEB("name.invalid", "f", &size), nullptr) << "a name the look-up does not know";
}

TEST_F(NetThreadsWeb, ConnectWaitsAreBounded) {
  // A listener whose accept queue is full: the kernel drops the next
  // connection's handshake and the connect waits.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; i++) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(s);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  WEB_TIMEOUT_MS = 200;
  WEB_PORT = ntohs(a.sin_port);
  int size = 77;
  EXPECT_EQ(DownloadFileWEB("127.0.0.1", "f", &size), nullptr);
  for (int s : fillers) close(s);
  close(listener);
}

TEST_F(NetThreadsWeb, AReplyThatTricklesInEndsAtTheRequestDeadline) {
  // One byte every 20 ms: each receive is quick, the whole reply takes 2 s.
  const std::string head = kWebOk + "Content-Length: 100\r\n\r\n";
  std::vector<std::string> trickle(1, head);
  for (int i = 0; i < 100; i++) trickle.push_back("x");
  WEB_TIMEOUT_MS = 2000;
  WEB_REQUEST_MS = 300;
  WebServer server(trickle);
  WEB_PORT = server.port();
  int size = 77;
  unsigned char* body = DownloadFileWEB("127.0.0.1", "f", &size);
  EXPECT_EQ(body, nullptr) << "the download outlived its deadline";
  free(body);
}

TEST_F(WebReplies, LobbyReplyLines) {
  struct Case {
    const char* name;
    std::string reply;
    const char* marker;
    bool owner;
    int capacity, sizeline, result;
    std::vector<std::string> lines;
    std::string address;  // PublicIP afterwards ("-" before the call)
  } cases[] = {
      {"the lobby reply", "HTTP/1.0 200 OK\r\n\r\nVELMORA\r\n1.2.3.4\r\nalice\r\nbob\r\n", "VELMORA", false, 64, 32, 2,
       {"alice", "bob"}, "1.2.3.4"},
      {"the owner form", "x\nLIST\na\nb\n", "LIST", true, 64, 32, 2, {"a", "b"}, "-"},
      {"lines cut to the line size", "VELMORA\nip\nabcdefg\nxy\n", "VELMORA", false, 8, 4, 2, {"abc", "xy"}, "ip"},
      {"empty lines skipped", "\r\n\r\nVELMORA\r\n\r\n5.6.7.8\r\n\r\n\rone\n\ntwo", "VELMORA", false, 20, 10, 2,
       {"one", "two"}, "5.6.7.8"},
      {"no marker line", "HTTP/1.0 200 OK\r\n\r\nalice\r\nbob", "VELMORA", false, 64, 32, 0, {}, "-"},
      {"a marker only as part of a line", "VELMORAS\nip\na\n", "VELMORA", false, 64, 32, 0, {}, "-"},
      {"the marker at the end", "x\nVELMORA\n", "VELMORA", false, 64, 32, 0, {}, "-"},
      {"only the first marker counts", "VELMORA\nip\nVELMORA\nz\n", "VELMORA", false, 64, 32, 2, {"VELMORA", "z"}, "ip"},
      {"lines stored while whole slots fit", "VELMORA\nip\na\nb\nc\n", "VELMORA", false, 70, 32, 2, {"a", "b"}, "ip"},
      {"a text smaller than one slot", "VELMORA\nip\na\n", "VELMORA", false, 31, 32, 0, {}, "ip"},
      {"a line size of 1", "VELMORA\nip\na\n", "VELMORA", false, 64, 1, -1, {}, "-"},
      {"a line size of 0", "VELMORA\nip\na\n", "VELMORA", false, 64, 0, -1, {}, "-"},
      {"a negative line size", "LIST\na\n", "LIST", true, 64, -5, -1, {}, "-"},
      {"an empty reply", "", "VELMORA", false, 64, 32, 0, {}, "-"},
      {"a public address of 127 characters at most", "VELMORA\n" + std::string(300, '9') + "\na\n", "VELMORA", false,
       64, 32, 1, {"a"}, std::string(127, '9')},
      {"a line over 1,023 characters is cut", "LIST\n" + std::string(1500, 'q') + "\nr\n", "LIST", true, 4096, 2048, 2,
       {std::string(1023, 'q'), "r"}, "-"},
  };
  for (const Case& c : cases) {
    WebSetReply(c.reply);
    strcpy(PublicIP, "-");
    WebScriptText str(c.capacity);
    const int got = c.owner ? WEBTreatStringOwner(c.marker, "str", c.sizeline) : WEBTreatString(c.marker, "str", c.sizeline);
    EXPECT_EQ(got, c.result) << c.name;
    for (size_t j = 0; j < c.lines.size(); j++) EXPECT_EQ(str.At(int(j) * c.sizeline), c.lines[j]) << c.name << " " << j;
    EXPECT_EQ(std::string(PublicIP), c.address) << c.name;
  }
}

TEST_F(WebReplies, LobbyParsersNeedTheVariable) {
  WebSetReply("VELMORA\nip\na\n");
  EXPECT_EQ(WEBTreatString("VELMORA", "str", 32), -1) << "no function in execution";
  WebScriptText str(64);
  EXPECT_EQ(WEBTreatString("VELMORA", "other", 32), -1);
  EXPECT_EQ(WEBTreatStringOwner("VELMORA", "other", 32), -1);
  // A variable that is no text stores nothing.
  str.var.type = VAR_INT;
  EXPECT_EQ(WEBTreatString("VELMORA", "str", 32), 0);
  EXPECT_EQ(str.text[0], '#');
}

TEST_F(WebReplies, UserNamesArePercentEncoded) {
  struct Case {
    const char* name;
    int capacity;
    bool ok;
    const char* out;
  } cases[] = {
      {"alice b&c", 64, true, "alice%20b%26c"},
      {"A-z_0.~", 64, true, "A-z_0.~"},
      {"\xc3\xa9", 64, true, "%C3%A9"},
      {"a+b=c?d/e%", 64, true, "a%2Bb%3Dc%3Fd%2Fe%25"},
      {"a\r\nb", 64, true, "a%0D%0Ab"},
      {"", 1, true, ""},
      {"ab", 3, true, "ab"},
      {"ab", 2, false, ""},
      {"&", 4, true, "%26"},
      {"&", 3, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<char> out(size_t(c.capacity), '#');
    EXPECT_EQ(WEBEncodeName(c.name, out.data(), c.capacity), c.ok) << c.name;
    EXPECT_EQ(std::string(out.data()), c.out) << c.name;
  }
}

TEST_F(WebReplies, ReplyTextHelpers) {
  EXPECT_EQ(get_data("abcabc", "ca"), 2);
  EXPECT_EQ(WEB_get_data("abcabc", "x"), -1);
  EXPECT_TRUE(match("VELMORA VERSION", "VELMORA"));
  EXPECT_FALSE(WEB_match("VEL", "VELMORA"));
  EXPECT_EQ(numberof("3_12_90_0", '_'), 3);
}

TEST_F(WebReplies, HostLookUpGivesTheFirstAddress) {
  netLookup = [](const char*, uint32_t* out, int most) {
    const char* list[] = {"10.0.0.5", "127.0.0.1"};
    int n = 0;
    for (; n < 2 && n < most; n++) inet_pton(AF_INET, list[n], &out[n]);
    return n;
  };
  sockaddr_in a;
  ASSERT_TRUE(WEBResolveHost("lobby.test", 8080, &a));
  EXPECT_EQ(a.sin_family, AF_INET);
  EXPECT_EQ(a.sin_port, htons(8080));
  EXPECT_EQ(a.sin_addr.s_addr, inet_addr("10.0.0.5"));
  netLookup = [](const char*, uint32_t*, int) { return 0; };
  EXPECT_FALSE(WEBHost("lobby.test", 80, &a));
}

TEST_F(WebReplies, VersionBlocks) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    int version[4];
  } cases[] = {
      {"plain", "VELMORA VERSION 3_12_90_0\nVELMORA END\n", true, {3, 12, 90, 0}},
      {"inside a reply", "HTTP/1.0 200 OK\r\n\r\nnews\r\nVELMORA VERSION 4_0_0_0\r\nVELMORA END", true, {4, 0, 0, 0}},
      {"signed numbers", "VELMORA VERSION -1_+2_3_4 VELMORA END", true, {-1, 2, 3, 4}},
      {"two underscores", "VELMORA VERSION 3_13_0\nVELMORA END", false, {}},
      {"four underscores", "VELMORA VERSION 3_13_0_1_2\nVELMORA END", false, {}},
      {"an underscore in a word", "VELMORA VERSION_ 3_1_2\nVELMORA END", false, {}},
      {"no end marker", "VELMORA VERSION 3_12_90_0\n", false, {}},
      {"no version marker", "VELMORA 3_12_90_0\nVELMORA END", false, {}},
      {"the end marker before the version", "VELMORA END VELMORA VERSION 3_12_90_0", false, {}},
      {"no number", "VELMORA VERSION x_1_2_3 VELMORA END", false, {}},
      {"a number past the int range", "VELMORA VERSION 99999999999_1_2_3 VELMORA END", false, {}},
      {"a blank before an underscore", "VELMORA VERSION 3 _1_2_3 VELMORA END", false, {}},
      {"a zero byte ends the text", std::string("VELMORA VERSION 3_1_2_3\0VELMORA END", 35), false, {}},
  };
  for (const Case& c : cases) {
    int v[4] = {-7, -7, -7, -7};
    EXPECT_EQ(WEBReadVersionBlock(c.text.data(), int(c.text.size()), v), c.ok) << c.name;
    for (int i = 0; i < 4 && c.ok; i++) EXPECT_EQ(v[i], c.version[i]) << c.name << " " << i;
  }
  // The block is read only within the length given.
  const std::string whole = "VELMORA VERSION 3_12_90_0\nVELMORA END";
  int v[4];
  EXPECT_FALSE(WEBReadVersionBlock(whole.data(), int(whole.size()) - 1, v));
  EXPECT_FALSE(WEBReadVersionBlock(whole.data(), 0, v));
}

TEST_F(NetThreadsWeb, UpdateCheckAgainstTheBuiltInVersion) {
  struct Case {
    const char* published;
    bool newer;
  } cases[] = {{"3_12_90_0", true}, {"3_12_89_7", false}, {"4_0_0_0", true}, {"3_13_0", false}, {"3_11_99_0", false},
               {"2_99_99_9", false}, {"3_13_0_0", true}};
  strcpy(WEBHOST, "127.0.0.1");
  for (const Case& c : cases) {
    WebServer server({std::string("HTTP/1.0 200 OK\r\n\r\nVELMORA VERSION ") + c.published + "\r\nVELMORA END\r\n"});
    WEB_PORT = server.port();
    dayofthemonth = 0;
    EXPECT_EQ(isThereANewVersionOfVelmora(), c.newer) << c.published;
    EXPECT_EQ(server.Request(), "GET http://127.0.0.1/velmora.update HTTP/1.0\r\n\r\n") << c.published;
    EXPECT_EQ(dayofthemonth, WebToday()) << c.published;
  }
  // Checked today already: nothing is looked up.
  webLookups = 0;
  EXPECT_FALSE(readvelmoraweb(0, 0, 0, 0));
  EXPECT_EQ(webLookups, 0);
  // No host configured: no look-up, and the day stays unchecked.
  WEBHOST[0] = 0;
  dayofthemonth = 0;
  EXPECT_FALSE(isThereANewVersionOfVelmora());
  EXPECT_EQ(dayofthemonth, 0);
  EXPECT_EQ(webLookups, 0);
}

TEST_F(WebReplies, WebHostSetting) {
  struct Case {
    const char* name;
    const char* file;  // null: no file
    const char* host;
  } cases[] = {
      {"a name", "webhost = [lobby.test]\n", "lobby.test"},
      {"dotted text among other lines", "dayofthemonth = [3]\r\nwebhost = [127.0.0.1]\r\nother = [x]\r\n", "127.0.0.1"},
      {"no line end", "webhost = [a-b.c9]", "a-b.c9"},
      {"an empty name", "webhost = []\n", ""},
      {"a blank in the name", "webhost = [a b]\n", ""},
      {"a slash", "webhost = [a/b]\n", ""},
      {"a command separator", "webhost = [a;rm]\n", ""},
      {"a control character", "webhost = [a\x01]\n", ""},
      {"a name too long", nullptr, ""},
      {"another key", "webhosts = [a]\nhost = [b]\n", ""},
      {"no brackets", "webhost = a\n", ""},
      {"an empty file", "", ""},
      {"no file", nullptr, ""},
  };
  const std::string folder = WebTempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/web.cfg";
  for (const Case& c : cases) {
    unlink(path.c_str());
    if (c.file) WebWriteFile(path, c.file);
    if (std::string(c.name) == "a name too long") WebWriteFile(path, "webhost = [" + std::string(300, 'a') + "]\n");
    strcpy(WEBHOST, "old");
    ReadWebConfig(folder.c_str());
    EXPECT_STREQ(WEBHOST, c.host) << c.name;
  }
  // A long line before the host line is skipped whole, not read as several.
  WebWriteFile(path, std::string(5000, 'w') + "webhost = [bad]\nwebhost = [good]\n");
  ReadWebConfig((folder + "/").c_str());
  EXPECT_STREQ(WEBHOST, "good");
  // A pipe in its place is not read (no writer would ever come): no host, at once.
  unlink(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  ReadWebConfig(folder.c_str());
  EXPECT_STREQ(WEBHOST, "");
  unlink(path.c_str());
  rmdir(folder.c_str());
}

// The whole-request deadline: 30 s unless web.cfg names 1 to 3600 seconds.
TEST_F(WebReplies, WebDeadlineSetting) {
  const struct {
    const char* file;  // null: no file
    int ms;
  } cases[] = {
      {nullptr, 30000},
      {"webhost = [a]\n", 30000},
      {"webdeadline = [5]\n", 5000},
      {"webhost = [a]\r\nwebdeadline = [3600]\r\n", 3600000},
      {"webdeadline = [3601]\n", 30000},
      {"webdeadline = [0]\n", 30000},
      {"webdeadline = [-2]\n", 30000},
      {"webdeadline = [5s]\n", 30000},
      {"webdeadline = []\n", 30000},
      {"webdeadline = [99999999999]\n", 30000},
  };
  const std::string folder = WebTempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/web.cfg";
  const int kept = WEB_REQUEST_MS;
  for (const auto& c : cases) {
    unlink(path.c_str());
    if (c.file) WebWriteFile(path, c.file);
    WEB_REQUEST_MS = 7;
    ReadWebConfig(folder.c_str());
    EXPECT_EQ(WEB_REQUEST_MS, c.ms) << (c.file ? c.file : "no file");
  }
  WEB_REQUEST_MS = kept;
  unlink(path.c_str());
  rmdir(folder.c_str());
}

// The python server of the fixtures, serving `folder`: its pid and port.
bool WebStartPython(const std::string& folder, pid_t* pid, int* port) {
  int out[2];
  if (pipe(out) != 0) return false;
  *pid = fork();
  if (*pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl("/usr/bin/python3", "python3", VELMORA_FIXTURES "/net/web_server.py", folder.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string line;
  const auto start = std::chrono::steady_clock::now();
  while (line.find('\n') == std::string::npos && WebMilliseconds(start) < kWebDeadlineMs) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    char c[64];
    const ssize_t r = read(out[0], c, sizeof c);
    if (r <= 0) break;
    line.append(c, size_t(r));
  }
  close(out[0]);
  *port = atoi(line.c_str());
  return *pid > 0 && *port > 0;
}

TEST_F(NetThreadsWeb, DownloadFromPythonServer) {
  const std::string folder = WebTempFolder();
  ASSERT_FALSE(folder.empty());
  std::string bytes(300000, 0);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char((i * 7919) >> 5);
  WebWriteFile(folder + "/file.bin", bytes);
  pid_t pid = -1;
  int port = 0;
  const bool started = WebStartPython(folder, &pid, &port);
  if (started) {
    WEB_PORT = port;
    int size = 0;
    unsigned char* body = DownloadFileWEB("127.0.0.1", "file.bin", &size);
    EXPECT_EQ(size, int(bytes.size()));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(memcmp(body, bytes.data(), bytes.size()) == 0);
    EXPECT_EQ(body[size], 0);
    free(body);
    size = 77;
    EXPECT_EQ(DownloadFileWEB("127.0.0.1", "missing.bin", &size), nullptr);
    EXPECT_EQ(size, 0) << "the server's error page is no file";
  }
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  unlink((folder + "/file.bin").c_str());
  rmdir(folder.c_str());
  EXPECT_TRUE(started) << "the python server did not start";
}

}  // namespace
