// The session object: defaults, the framed receive poll and the send against a
// raw loopback peer, failure reports, queues, address look-ups and the log.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/globals.h"
#include "net/tcp.h"
#include "tests/support/temp_dir.h"

namespace {

using tcp_testBytes = std::vector<unsigned char>;

int64_t tcp_testNowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

sockaddr_in tcp_testAddress(const char* dotted, int port) {
  sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, dotted, &a.sin_addr);
  return a;
}

// A listening socket on `dotted` with a port the kernel picks.
int tcp_testListen(const char* dotted, int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = tcp_testAddress(dotted, 0);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  EXPECT_EQ(listen(fd, 8), 0);
  socklen_t size = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  *port = ntohs(a.sin_port);
  return fd;
}

int tcp_testAccept(int listener) {
  pollfd p = {listener, POLLIN, 0};
  if (poll(&p, 1, 10000) != 1) return -1;
  return accept(listener, nullptr, nullptr);
}

// A connected pair on 127.0.0.1: `mine` for the session's entry, `peer` raw.
void tcp_testPair(int* mine, int* peer) {
  int port = 0;
  int listener = tcp_testListen("127.0.0.1", &port);
  *peer = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = tcp_testAddress("127.0.0.1", port);
  ASSERT_EQ(connect(*peer, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  *mine = tcp_testAccept(listener);
  close(listener);
  ASSERT_GT(*mine, 0);
  fcntl(*mine, F_SETFL, fcntl(*mine, F_GETFL, 0) | O_NONBLOCK);
}

// A session whose connection 0 is linked to a raw peer, without a thread.
struct tcp_testLinked {
  std::unique_ptr<TCP> s{new TCP()};
  int peer = -1;
  explicit tcp_testLinked(bool server) {
    int mine = -1;
    tcp_testPair(&mine, &peer);
    s->isServer = server ? 1 : 0;
    s->connectionCount = 1;
    s->playerCount = 2;
    s->connections[0].socket = mine;
    s->connections[0].host = static_cast<char*>(calloc(64, 1));
    snprintf(s->connections[0].host, 64, "127.0.0.1");
    // Polls count from the marker already sent.
    s->connections[0].keepAliveCountdown = 1000000;
    snprintf(s->addresses[1], TCP_TEXT, "127.0.0.7");
  }
  ~tcp_testLinked() {
    if (peer >= 0) close(peer);
  }
  void Write(const tcp_testBytes& bytes) const {
    ASSERT_EQ(send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  // Polls until `count` packets are received (10 s at most).
  bool PollUntil(int count) {
    int64_t deadline = tcp_testNowMs() + 10000;
    while (s->recvList.Count() < count) {
      if (tcp_testNowMs() > deadline) return false;
      s->GetPaquet(0);
    }
    return true;
  }
  // Waits until `count` bytes wait on the session's end (10 s at most).
  bool Arrived(int count) const {
    int64_t deadline = tcp_testNowMs() + 10000;
    for (;;) {
      int waiting = 0;
      ioctl(s->connections[0].socket, FIONREAD, &waiting);
      if (waiting >= count) return true;
      if (tcp_testNowMs() > deadline) return false;
      usleep(100);
    }
  }
  // Polls until the bytes written so far are all taken in (10 s at most).
  bool Drain() {
    int64_t deadline = tcp_testNowMs() + 10000;
    for (;;) {
      int waiting = 0;
      if (s->connections[0].socket == 0) return true;
      ioctl(s->connections[0].socket, FIONREAD, &waiting);
      if (waiting == 0) return true;
      if (tcp_testNowMs() > deadline) return false;
      s->GetPaquet(0);
    }
  }
};

tcp_testBytes tcp_testFrame(int length, int type, const char* tag8, const tcp_testBytes& payload) {
  tcp_testBytes f = {static_cast<unsigned char>(length & 0xFF), static_cast<unsigned char>((length >> 8) & 0xFF),
                     static_cast<unsigned char>(type & 0xFF), static_cast<unsigned char>((type >> 8) & 0xFF)};
  f.insert(f.end(), tag8, tag8 + 8);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

tcp_testBytes tcp_testConcat(std::initializer_list<tcp_testBytes> parts) {
  tcp_testBytes all;
  for (const tcp_testBytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Known answers (python struct): pack('<h', -666) and pack('<hh8s', 5, 13, b'TAG00001') + b'hello'.
const tcp_testBytes tcp_testKeepAlive = {0x66, 0xFD};
const tcp_testBytes tcp_testFrame5 = {0x05, 0x00, 0x0D, 0x00, 0x54, 0x41, 0x47, 0x30, 0x30,
                                      0x30, 0x30, 0x31, 0x68, 0x65, 0x6C, 0x6C, 0x6F};
// pack('<hh8s', 0, 19, b'ZERO')
const tcp_testBytes tcp_testFrame0 = {0x00, 0x00, 0x13, 0x00, 0x5A, 0x45, 0x52, 0x4F, 0x00, 0x00, 0x00, 0x00};

// Fixed address lists for the host look-up.
std::vector<uint32_t> tcp_testHostAddresses;
int tcp_testLookup(const char*, uint32_t* out, int most) {
  int n = 0;
  for (uint32_t a : tcp_testHostAddresses)
    if (n < most) out[n++] = a;
  return n;
}
uint32_t tcp_testIp(const char* dotted) {
  in_addr a;
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

struct tcp_testLookupScope {
  explicit tcp_testLookupScope(std::vector<const char*> list) {
    tcp_testHostAddresses.clear();
    for (const char* d : list) tcp_testHostAddresses.push_back(tcp_testIp(d));
    netLookup = tcp_testLookup;
  }
  ~tcp_testLookupScope() { netLookup = NetLookupDefault; }
};

// A port with no listener: picked by the kernel, then closed.
int tcp_testClosedPort() {
  int port = 0;
  int fd = tcp_testListen("127.0.0.1", &port);
  close(fd);
  return port;
}

}  // namespace

TEST(TcpSession, ResetGivesDefaults) {
  std::unique_ptr<TCP> s(new TCP());
  s->port = 9;
  s->autoErrors = 0;
  s->Reset();
  EXPECT_EQ(s->port, 1111);
  EXPECT_EQ(s->slotCount, 64);
  EXPECT_EQ(sizeof(s->names) / sizeof(s->names[0]), 64u);
  EXPECT_EQ(sizeof(s->connections) / sizeof(s->connections[0]), 64u);
  EXPECT_EQ(s->protocol, 0);
  EXPECT_EQ(s->autoErrors, 1);
  EXPECT_EQ(s->active, 0);
  EXPECT_EQ(s->connectionCount, 0);
  EXPECT_TRUE(s->Status());
  EXPECT_TRUE(s->StatusRecv());
  EXPECT_EQ(s->helloTimeoutMs, 5000);
}

// Sessions go across machines: the listener takes every interface unless a
// test picks one.
TEST(TcpSession, ListenerTakesEveryInterface) {
  TCP s;
  s.port = 0;
  ASSERT_EQ(s.CreateListen(), 1);
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ASSERT_EQ(getsockname(s.listenSocket, reinterpret_cast<sockaddr*>(&a), &n), 0);
  EXPECT_EQ(a.sin_addr.s_addr, htonl(INADDR_ANY));
  EXPECT_EQ(ntohs(a.sin_port), s.port);
}

TEST(TcpSession, SetProtocolTakesOnlyStarOrMesh) {
  struct Case {
    int from, value, expected;
  } cases[] = {{0, 1, 1}, {1, 0, 0}, {1, 2, 1}, {0, 2, 0}, {0, -1, 0}, {1, 255, 1}};
  for (const Case& c : cases) {
    std::unique_ptr<TCP> s(new TCP());
    s->protocol = static_cast<uint8_t>(c.from);
    s->SetProtocol(c.value);
    EXPECT_EQ(s->protocol, c.expected) << c.from << " then " << c.value;
  }
}

TEST(TcpSession, PollTakesWholeFramesAndSkipsKeepAlives) {
  // Each case: the peer's bytes, then the (type, length) of the packets expected.
  tcp_testBytes big(16384);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7 + 3);
  struct Case {
    const char* name;
    tcp_testBytes bytes;
    std::vector<std::pair<int, int>> packets;
  } cases[] = {
      {"two markers between two frames",
       tcp_testConcat({tcp_testFrame5, tcp_testKeepAlive, tcp_testKeepAlive, tcp_testFrame5}),
       {{13, 5}, {13, 5}}},
      {"empty frame", tcp_testFrame0, {{19, 0}}},
      {"largest frame", tcp_testFrame(16384, 2, "BIGBIGBI", big), {{2, 16384}}},
  };
  for (const Case& c : cases) {
    tcp_testLinked link(true);
    link.Write(c.bytes);
    ASSERT_TRUE(link.PollUntil(static_cast<int>(c.packets.size()))) << c.name;
    ASSERT_TRUE(link.Drain()) << c.name;
    ASSERT_EQ(link.s->recvList.Count(), static_cast<int>(c.packets.size())) << c.name;
    int k = 0;
    for (CElement<PAQUET>* e = link.s->recvList.First; e; e = e->next, ++k) {
      EXPECT_EQ(e->data.type, c.packets[k].first) << c.name;
      EXPECT_EQ(e->data.length, c.packets[k].second) << c.name;
      EXPECT_EQ(e->data.connection, 0) << c.name;
      EXPECT_EQ(e->data.local, 0) << c.name;
      if (e->data.type == 13) {
        EXPECT_EQ(memcmp(e->data.tag, "TAG00001", 8), 0);
        EXPECT_EQ(memcmp(e->data.data, "hello", 5), 0);
      }
      if (e->data.type == 2) {
        EXPECT_EQ(memcmp(e->data.data, big.data(), big.size()), 0);
      }
    }
    EXPECT_NE(link.s->connections[0].socket, 0) << c.name;
  }
}

TEST(TcpSession, PollLeavesAPartFrameForLater) {
  tcp_testLinked link(true);
  tcp_testBytes head(tcp_testFrame5.begin(), tcp_testFrame5.begin() + 14);
  tcp_testBytes rest(tcp_testFrame5.begin() + 14, tcp_testFrame5.end());
  link.Write(head);
  for (int i = 0; i < 50; ++i) link.s->GetPaquet(0);
  EXPECT_EQ(link.s->recvList.Count(), 0);
  link.Write(rest);
  ASSERT_TRUE(link.PollUntil(1));
  EXPECT_EQ(memcmp(link.s->recvList.First->data.data, "hello", 5), 0);
}

TEST(TcpSession, BadLengthFailsTheConnectionOnce) {
  // Lengths that cannot be framed (pack('<h', L)), each followed by more bytes.
  struct Case {
    const char* name;
    tcp_testBytes head;
  } cases[] = {{"-1", {0xFF, 0xFF}},   {"-32768", {0x00, 0x80}}, {"16385", {0x01, 0x40}},
               {"32767", {0xFF, 0x7F}}, {"-665", {0x67, 0xFD}}};
  for (bool server : {true, false}) {
    for (const Case& c : cases) {
      tcp_testLinked link(server);
      link.s->connections[0].localNumber = server ? 0 : 2;
      tcp_testBytes bytes = tcp_testConcat({c.head, tcp_testBytes(40, 0x41)});
      link.Write(bytes);
      ASSERT_TRUE(link.PollUntil(1)) << c.name;
      for (int i = 0; i < 100; ++i) link.s->GetPaquet(0);
      ASSERT_EQ(link.s->recvList.Count(), 1) << c.name;
      const PAQUET& p = link.s->recvList.First->data;
      EXPECT_EQ(p.type, server ? TCP::PlayerLost : TCP::ReconnectTo) << c.name;
      EXPECT_EQ(p.local, 1) << c.name;
      EXPECT_EQ(link.s->connections[0].socket, 0) << c.name;
      EXPECT_EQ(link.s->connectionCount, 1) << c.name;
      EXPECT_STREQ(link.s->connections[0].host, "127.0.0.1") << c.name;
      EXPECT_EQ(link.s->playerCount, 2) << c.name;
      // The session's end is closed at once (reset, as unread bytes were left).
      pollfd wait = {link.peer, POLLIN, 0};
      ASSERT_EQ(poll(&wait, 1, 10000), 1) << c.name;
      char b;
      ssize_t r = recv(link.peer, &b, 1, 0);
      EXPECT_TRUE(r == 0 || (r < 0 && errno == ECONNRESET)) << c.name;
    }
  }
}

TEST(TcpSession, PeerThatStopsReadingFailsTheConnection) {
  tcp_testLinked link(true);
  int64_t end = tcp_testNowMs() + 10000;
  while (link.s->connections[0].socket != 0 && tcp_testNowMs() < end) {
    link.s->AddDatas(0, TCP::Data, nullptr, nullptr, 16384);
    link.s->SendPaquet(0, &link.s->sendList.First->data);
  }
  EXPECT_EQ(link.s->connections[0].socket, 0);
  ASSERT_EQ(link.s->recvList.Count(), 1);
  EXPECT_EQ(link.s->recvList.First->data.type, TCP::PlayerLost);
  EXPECT_TRUE(link.s->Status());
}

TEST(TcpSession, ConnectToAListenerThatNeverAnswersGivesUp) {
  // Backlog 0 and nobody accepting: one connection fills the queue and later
  // handshakes are never answered.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = tcp_testAddress("127.0.0.1", 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t size = sizeof(a);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
  int filler = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  std::unique_ptr<TCP> s(new TCP());
  s->port = ntohs(a.sin_port);
  char to[] = "127.0.0.1";
  TCP_Error = 0;
  EXPECT_FALSE(s->CreateLinkToServer(to));
  EXPECT_EQ(TCP_Error, 2);
  EXPECT_EQ(s->connections[0].socket, 0);
  close(filler);
  close(listener);
}

TEST(TcpSession, ClosingPeerIsReportedOnce) {
  // (server, own number on the server link) -> the packet queued and its payload.
  struct Case {
    bool server;
    int localNumber;
    int type;
    const char* payload;
  } cases[] = {{true, 0, TCP::PlayerLost, nullptr},
               {false, 1, TCP::BecomeServer, "127.0.0.7"},
               {false, 2, TCP::ReconnectTo, "127.0.0.7"},
               {false, 5, TCP::ReconnectTo, "127.0.0.7"}};
  for (const Case& c : cases) {
    tcp_testLinked link(c.server);
    link.s->connections[0].localNumber = c.localNumber;
    link.s->connections[0].keepAliveCountdown = 0;
    // A packet for the lost connection waits in each queue.
    link.s->AddDatas(0, TCP::Data, nullptr, nullptr, 0);
    link.s->recvList.InsertLast()->connection = 0;
    close(link.peer);
    link.peer = -1;
    int64_t deadline = tcp_testNowMs() + 10000;
    while (link.s->connections[0].socket != 0 && tcp_testNowMs() < deadline) link.s->GetPaquet(0);
    for (int i = 0; i < 200; ++i) link.s->GetPaquet(0);
    ASSERT_EQ(link.s->recvList.Count(), 1);
    const PAQUET& p = link.s->recvList.First->data;
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.connection, 0);
    if (c.payload) {
      EXPECT_EQ(p.length, static_cast<int>(strlen(c.payload)) + 1);
      EXPECT_STREQ(p.data, c.payload);
    } else {
      EXPECT_EQ(p.length, 0);
    }
    EXPECT_TRUE(link.s->Status());  // the queued send went with the connection
    EXPECT_EQ(link.s->connections[0].errorCount, 1);  // later polls skip the broken entry
  }
}

// A peer that closes without a byte is found by the next poll, long before a
// keep-alive marker would find it.
TEST(TcpSession, PeerClosingInSilenceIsFoundByTheNextPoll) {
  tcp_testLinked link(true);
  close(link.peer);
  link.peer = -1;
  pollfd p = {link.s->connections[0].socket, POLLRDHUP, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  link.s->GetPaquet(0);
  ASSERT_EQ(link.s->recvList.Count(), 1);
  EXPECT_EQ(link.s->recvList.First->data.type, TCP::PlayerLost);
  EXPECT_EQ(link.s->connections[0].socket, 0);
}

// A quiet peer is no closed one.
TEST(TcpSession, QuietPeerKeepsItsLink) {
  tcp_testLinked link(true);
  for (int i = 0; i < 100; ++i) link.s->GetPaquet(0);
  EXPECT_EQ(link.s->recvList.Count(), 0);
  EXPECT_GT(link.s->connections[0].socket, 0);
}

TEST(TcpSession, FailuresDuringAMigrationAreOnlyCounted) {
  tcp_testLinked link(true);
  link.s->autoErrors = 0;
  link.Write({0xFF, 0xFF, 0x00});
  ASSERT_TRUE(link.Arrived(3));
  for (int i = 0; i < 20; ++i) link.s->GetPaquet(0);
  EXPECT_EQ(link.s->recvList.Count(), 0);
  EXPECT_EQ(link.s->connections[0].errorCount, 20);
}

TEST(TcpSession, KeepAliveAndFrameBytesOnTheWire) {
  tcp_testLinked link(true);
  link.s->connections[0].keepAliveCountdown = 0;
  link.s->GetPaquet(0);
  EXPECT_EQ(link.s->connections[0].keepAliveCountdown, 20);
  char tag[8] = {'T', 'A', 'G', '0', '0', '0', '0', '1'};
  char hello[] = "hello";
  link.s->AddDatas(0, TCP::Data, hello, tag, 5);
  link.s->SendPaquet(0, &link.s->sendList.First->data);
  EXPECT_TRUE(link.s->Status());
  tcp_testBytes expected = tcp_testConcat({tcp_testKeepAlive, tcp_testFrame5});
  tcp_testBytes got(expected.size());
  size_t at = 0;
  while (at < got.size()) {
    ssize_t r = recv(link.peer, got.data() + at, got.size() - at, 0);
    ASSERT_GT(r, 0);
    at += static_cast<size_t>(r);
  }
  EXPECT_EQ(got, expected);
}

TEST(TcpSession, KeepAliveEveryTwentyPolls) {
  // Countdown before a poll -> marker sent, countdown after.
  struct Case {
    int before;
    bool marker;
    int after;
  } cases[] = {{5, false, 4}, {2, false, 1}, {1, true, 20}, {0, true, 20}, {-7, true, 20}};
  for (const Case& c : cases) {
    tcp_testLinked link(true);
    link.s->connections[0].keepAliveCountdown = c.before;
    EXPECT_TRUE(link.s->ValidConnexion(0)) << c.before;
    EXPECT_EQ(link.s->connections[0].keepAliveCountdown, c.after) << c.before;
    unsigned char b[4];
    ssize_t r = -1;
    if (c.marker) {
      pollfd wait = {link.peer, POLLIN, 0};
      ASSERT_EQ(poll(&wait, 1, 10000), 1) << c.before;
      r = recv(link.peer, b, sizeof(b), 0);
      ASSERT_EQ(r, 2) << c.before;
      EXPECT_EQ(tcp_testBytes(b, b + 2), tcp_testKeepAlive);
    } else {
      EXPECT_EQ(recv(link.peer, b, sizeof(b), MSG_DONTWAIT), -1) << c.before;
    }
  }
}

TEST(TcpSession, SendDropsPacketsNoConnectionCanTake) {
  // Connection index at or past the count, or an entry already broken.
  struct Case {
    const char* name;
    int connection;
    bool broken;
  } cases[] = {{"index past the count", 1, false}, {"index 63", 63, false}, {"broken entry", 0, true}};
  for (const Case& c : cases) {
    tcp_testLinked link(true);
    int saved = link.s->connections[0].socket;
    if (c.broken) link.s->connections[0].socket = 0;
    link.s->AddDatas(c.connection, TCP::Data, nullptr, nullptr, 3);
    link.s->SendPaquet(c.connection, &link.s->sendList.First->data);
    EXPECT_TRUE(link.s->Status()) << c.name;
    EXPECT_TRUE(link.s->StatusRecv()) << c.name;
    link.s->connections[0].socket = saved;
    char b;
    EXPECT_EQ(recv(link.peer, &b, 1, MSG_DONTWAIT), -1) << c.name;
  }
}

TEST(TcpSession, QueueRefusesBadLengthsAndConnections) {
  struct Case {
    int connection, length;
    bool queued;
  } cases[] = {{0, 0, true},   {0, 16384, true}, {0, -1, false},   {0, 16385, false},
               {0, 40000, false}, {-1, 4, false}, {64, 4, false}, {63, 4, true}};
  for (const Case& c : cases) {
    std::unique_ptr<TCP> s(new TCP());
    s->AddDatas(c.connection, TCP::Data, nullptr, nullptr, c.length);
    s->AddDatasFirst(c.connection, TCP::Data, nullptr, nullptr, c.length);
    EXPECT_EQ(s->sendList.Count(), c.queued ? 2 : 0) << c.connection << " " << c.length;
  }
}

TEST(TcpSession, QueueOrderAndMoves) {
  std::unique_ptr<TCP> s(new TCP());
  s->AddDatas(1, 21, nullptr, nullptr, 0);
  s->AddDatasFirst(2, 22, nullptr, nullptr, 0);
  s->AddDatas(3, 23, nullptr, nullptr, 0);
  EXPECT_EQ(s->existepaquettosend(3)->type, 23);
  EXPECT_EQ(s->existepaquettosend(5), nullptr);
  std::vector<int> order;
  for (CElement<PAQUET>* e = s->sendList.First; e; e = e->next) order.push_back(e->data.type);
  EXPECT_EQ(order, (std::vector<int>{22, 21, 23}));
  s->PopSend(s->existepaquettosend(1));
  EXPECT_EQ(s->sendList.Count(), 2);

  // Received packets on connections 0, 1, 2, 1, 3; connection 1 goes.
  for (int c : {0, 1, 2, 1, 3}) s->recvList.InsertLast()->connection = static_cast<int16_t>(c);
  s->AddDatas(1, 31, nullptr, nullptr, 0);
  s->UpdateLists(1);
  std::vector<int> connections;
  for (CElement<PAQUET>* e = s->recvList.First; e; e = e->next) connections.push_back(e->data.connection);
  EXPECT_EQ(connections, (std::vector<int>{0, 1, 2}));
  std::vector<int> sends;
  for (CElement<PAQUET>* e = s->sendList.First; e; e = e->next) sends.push_back(e->data.connection);
  EXPECT_EQ(sends, (std::vector<int>{1, 2}));  // 2 and 3 moved down, the one for 1 gone

  s->PopPushReceived();
  connections.clear();
  for (CElement<PAQUET>* e = s->recvList.First; e; e = e->next) connections.push_back(e->data.connection);
  EXPECT_EQ(connections, (std::vector<int>{1, 2, 0}));
  s->ClearLists();
  EXPECT_TRUE(s->Status());
  EXPECT_TRUE(s->StatusRecv());
}

TEST(TcpSession, RemovingAnEntryMovesTheLaterOnesDown) {
  std::unique_ptr<TCP> s(new TCP());
  s->connectionCount = 3;
  for (int i = 0; i < 3; ++i) {
    s->connections[i].host = static_cast<char*>(calloc(64, 1));
    snprintf(s->connections[i].host, 64, "h%d", i);
    s->connections[i].remoteNumber = 10 + i;
  }
  s->CloseConnexionThread(1);
  s->SupprConnexion(1);
  EXPECT_EQ(s->connectionCount, 2);
  EXPECT_STREQ(s->connections[1].host, "h2");
  EXPECT_EQ(s->connections[1].remoteNumber, 12);
  EXPECT_EQ(s->connections[2].host, nullptr);
  s->SupprConnexion(5);  // no such entry
  EXPECT_EQ(s->connectionCount, 2);
}

TEST(TcpSession, ReportsFromTheTables) {
  std::unique_ptr<TCP> s(new TCP());
  s->playerCount = 3;
  snprintf(s->addresses[1], TCP_TEXT, "127.0.0.2");
  struct Case {
    int n;
    const char* text;
  } cases[] = {{1, "127.0.0.2"}, {3, "127.0.0.1"}, {-1, "127.0.0.1"}, {64, "127.0.0.1"}, {-100000, "127.0.0.1"}};
  for (const Case& c : cases) EXPECT_STREQ(s->GetIPString(c.n), c.text) << c.n;

  snprintf(s->names[2].name, TCP_TEXT, "bob");
  char bob[] = "bob", eve[] = "eve";
  EXPECT_EQ(s->GetClientNumber(bob), -2);
  s->allConnected = 1;
  EXPECT_EQ(s->GetClientNumber(bob), 2);
  EXPECT_EQ(s->GetClientNumber(eve), -1);

  EXPECT_EQ(s->GetConnectionNumber(), -1);  // not active
}

TEST(TcpAddress, OwnAddressAndMaskFromTheHostAddresses) {
  struct Case {
    std::vector<const char*> host;
    const char* own;
    const char* mask;
  } cases[] = {
      {{"10.0.0.5", "127.0.0.1"}, "", "255.255.255.255"},
      {{"172.16.3.4"}, "172.16.3.4", "255.255.0.0"},
      {{"192.168.1.20"}, "192.168.1.20", "255.255.255.0"},
      {{"172.16.3.4", "192.168.1.20", "10.1.1.1"}, "192.168.1.20", "255.255.255.0"},
      {{"192.168.1.20", "192.168.7.9"}, "192.168.7.9", "255.255.255.0"},
      {{"128.1.2.3"}, "", "255.255.255.255"},
      {{"224.0.0.9"}, "", "255.255.255.255"},
      {{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "192.168.0.5"}, "", "255.255.255.255"},
  };
  for (const Case& c : cases) {
    tcp_testLookupScope scope(c.host);
    EXPECT_STREQ(GetHostIP(), c.own) << c.host[0];
    EXPECT_STREQ(GetSubNetMask(), c.mask) << c.host[0];
  }
  tcp_testLookupScope none({});
  char host[512] = {0};
  gethostname(host, sizeof(host));
  EXPECT_STREQ(GetHostIP(), host);
}

TEST(TcpAddress, ResolveHostReadsDottedTextAndNames) {
  tcp_testLookupScope scope({"255.255.255.255"});
  struct Case {
    const char* name;
    bool ok, ok2;
    const char* address;
  } cases[] = {{"127.0.0.2", true, true, "127.0.0.2"},
               {"255.255.255.255", true, true, "255.255.255.255"},
               {"somehost", false, true, "255.255.255.255"},
               {nullptr, true, true, "0.0.0.0"}};
  for (const Case& c : cases) {
    Connexion r;
    sockaddr_in r2;
    EXPECT_EQ(ResolveHost(c.name, 1111, &r), c.ok) << (c.name ? c.name : "null");
    EXPECT_EQ(ResolveHost2(c.name, 1111, &r2), c.ok2) << (c.name ? c.name : "null");
    char text[32];
    inet_ntop(AF_INET, &r2.sin_addr, text, sizeof(text));
    EXPECT_STREQ(text, c.address);
    // pack('>H', 1111)
    const unsigned char* port = reinterpret_cast<const unsigned char*>(&r2.sin_port);
    EXPECT_EQ(port[0], 0x04);
    EXPECT_EQ(port[1], 0x57);
    EXPECT_EQ(r2.sin_family, AF_INET);
  }
  tcp_testLookupScope empty({});
  Connexion r;
  EXPECT_FALSE(ResolveHost("nohost", 1, &r));
  tcp_testLookupScope one({"192.0.2.1", "192.0.2.2"});
  EXPECT_STREQ(IP("somehost"), "192.0.2.1");
}

TEST(TcpAddress, OwnAddressNumberTriesUntilALookUpSucceeds) {
  struct Case {
    std::vector<const char*> host;
    const char* text;
  } cases[] = {{{"192.0.2.7", "10.0.0.1"}, "192.0.2.7"}, {{}, "255.255.255.255"}, {{"255.255.255.255"}, "255.255.255.255"}};
  for (const Case& c : cases) {
    tcp_testLookupScope scope(c.host);
    std::unique_ptr<TCP> s(new TCP());
    NETWORK_ACTIVE = 0;
    EXPECT_STREQ(s->GetIPNameNumber(), c.text);
    EXPECT_EQ(NETWORK_ACTIVE, 0);
  }
}

TEST(TcpAddress, DottedHostTextOnly) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"127.0.0.1", true},       {"192.168.1.20", true}, {"0.0.0.0", false},  {"255.255.255.255", false},
               {"224.0.0.1", false},      {"239.255.1.1", false}, {"localhost", false}, {"1.2.3", false},
               {"10.0.0.5 ", false},      {"1.2.3.256", false},   {"", false},          {"0x7f.0.0.1", false},
               {"127.0.0.1\nx", false}};
  for (const Case& c : cases) EXPECT_EQ(NetDottedHost(c.text), c.ok) << c.text;
  EXPECT_FALSE(NetDottedHost(nullptr));
}

TEST(TcpSession, ConnectToAClosedPortFailsWithNoSocket) {
  tcp_testLookupScope scope({"127.0.0.1"});
  int port = tcp_testClosedPort();
  std::unique_ptr<TCP> s(new TCP());
  s->port = port;
  char to[] = "127.0.0.1";
  TCP_Error = 0;
  EXPECT_FALSE(s->CreateLinkToServer(to));
  EXPECT_EQ(TCP_Error, 2);
  EXPECT_EQ(s->connections[0].socket, 0);

  s->connectionCount = 1;
  TCP_Error = 0;
  s->CreateLinkClient_Client(to);
  EXPECT_EQ(TCP_Error, 2);
  EXPECT_EQ(s->connectionCount, 1);
  EXPECT_EQ(s->connections[1].socket, 0);

  std::unique_ptr<TCP> c(new TCP());
  c->port = port;
  EXPECT_FALSE(c->Init(to));
  EXPECT_EQ(c->active, 0);
  EXPECT_EQ(c->connections[0].socket, 0);
  EXPECT_TRUE(c->Status());
}

TEST(TcpSession, LogWritesEscapedLinesInTheDataFolder) {
  TempDir dir;
  char saved[VELMORA_PARENTDIR_SIZE];
  memcpy(saved, parentdir, sizeof(saved));
  snprintf(parentdir, sizeof(parentdir), "%s", dir.path.c_str());
  std::string file = dir.File("TCP_LOG.TXT");
  {
    std::unique_ptr<TCP> s(new TCP());
    s->Log("first");
    std::unique_ptr<TCP> t(new TCP());
    t->Log("peer\ntext\x01", "a\\b\x7f");
    t->Log("again");
    EXPECT_EQ(ReadText(file), "peer\\x0Atext\\x01 <a\\x5Cb\\x7F>\nagain <>\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // A link in the log's place is not followed.
  std::string target = dir.File("target");
  WriteBytes(target, {'x'});
  unlink(file.c_str());
  ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
  {
    std::unique_ptr<TCP> s(new TCP());
    s->Log("through the link");
  }
  EXPECT_EQ(ReadText(target), "x");
  unlink(file.c_str());
  // No data folder: no file.
  parentdir[0] = 0;
  {
    std::unique_ptr<TCP> s(new TCP());
    s->Log("nowhere");
  }
  memcpy(parentdir, saved, sizeof(saved));
  EXPECT_EQ(access(file.c_str(), F_OK), -1);
}

TEST(NetThreadsTcpSession, ClientStartSendsHelloAndFreeCloses) {
  tcp_testLookupScope scope({"192.168.1.20"});
  int port = 0;
  int listener = tcp_testListen("127.0.0.1", &port);
  std::unique_ptr<TCP> c(new TCP());
  c->port = port;
  c->localAddress = tcp_testIp("127.0.0.2");
  char to[] = "127.0.0.1";
  ASSERT_TRUE(c->Init(to));
  int peer = tcp_testAccept(listener);
  ASSERT_GT(peer, 0);
  sockaddr_in from;
  socklen_t size = sizeof(from);
  getpeername(peer, reinterpret_cast<sockaddr*>(&from), &size);
  EXPECT_EQ(from.sin_addr.s_addr, tcp_testIp("127.0.0.2"));
  EXPECT_STREQ(c->hostName, "192.168.1.20");
  EXPECT_STREQ(c->GetServerAddress(), "127.0.0.1");
  // pack('<hh8s', 13, 1, b'') + b'192.168.1.20\0', keep-alive markers around it.
  const tcp_testBytes hello = {0x0D, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
  tcp_testBytes got;
  int64_t deadline = tcp_testNowMs() + 10000;
  while (got.size() < hello.size() + 13 && tcp_testNowMs() < deadline) {
    pollfd p = {peer, POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    unsigned char b[64];
    ssize_t r = recv(peer, b, sizeof(b), 0);
    ASSERT_GT(r, 0);
    got.insert(got.end(), b, b + r);
    while (got.size() >= 2 && got[0] == 0x66 && got[1] == 0xFD) got.erase(got.begin(), got.begin() + 2);
  }
  ASSERT_GE(got.size(), hello.size() + 13);
  EXPECT_EQ(tcp_testBytes(got.begin(), got.begin() + 12), hello);
  EXPECT_EQ(memcmp(got.data() + 12, "192.168.1.20", 13), 0);
  c->Free();
  EXPECT_EQ(c->active, 0);
  EXPECT_EQ(c->connectionCount, 0);
  // The session's end of the link is closed: the peer reads the end of the stream.
  deadline = tcp_testNowMs() + 10000;
  ssize_t r = 1;
  while (r > 0 && tcp_testNowMs() < deadline) {
    unsigned char b[64];
    r = recv(peer, b, sizeof(b), 0);
  }
  EXPECT_EQ(r, 0);
  close(peer);
  close(listener);
}
