// Network sessions over TCP: the session object with its player and connection
// tables, the packet record and its two queues, the frame on the wire, the
// session thread and the sending operations with the hand-over of the server.
#pragma once

#include <netinet/in.h>  // Required for: sockaddr_in
#include <pthread.h>     // Required for: pthread_t
#include <stdint.h>
#include <sys/types.h>   // Required for: ssize_t

#include <atomic>

#include "foundation/list.h"  // Required for: CList

// --- session ---
enum {
  TCP_MAX_PAYLOAD = 16384,   // largest frame payload
  TCP_FRAME_HEADER = 12,     // length, type and tag in front of the payload
  TCP_SLOTS = 64,            // players and connections of one session
  TCP_KEEPALIVE = -666,      // the two bytes 0x66, 0xFD sent alone between frames
  TCP_DEFAULT_PORT = 1111,
  TCP_TEXT = 128,            // a name or an address text with its zero byte
  RECVDATA_BYTES = 4096,     // payload bytes a message callback receives
  TCP_EVENTS = 64,
  TCP_HELLO_TIMEOUT_MS = 5000,  // an accepted link that says no Hello in this time is closed
  TCP_HALF_OPEN = 16,           // accepted links waiting for their Hello at most
  TCP_LISTEN_BACKLOG = 64,
};

// One queued packet. The frame on the wire is the record from `length` to the
// end of the payload: 12 + length bytes, little-endian.
struct PAQUET {
  int16_t connection;  // connection index it goes to or came from, never sent
  int16_t length;      // payload bytes, 0 to 16,384
  int16_t type;        // TCP::Hello .. TCP::PlayerAddress
  char tag[8];
  char data[TCP_MAX_PAYLOAD];
  // Queued by this end (ErrorManage), not received: always handled.
  uint8_t local;
};

struct ConnectionEntry {
  sockaddr_in address;
  int32_t socket;  // 0 marks a broken connection
  // Owned, from malloc (released with free): 512 bytes from a connect, 64
  // from an accept. Remove an entry with CloseConnexionThread then
  // SupprConnexion, which leave no copy of the pointer behind.
  char* host;
  int32_t clientNumber;
  int32_t localNumber;
  int32_t remoteNumber;
  int32_t errorCount;
  int32_t keepAliveCountdown;
  // Accepted links only: the monotonic time (ms) by which the peer must have
  // said Hello (or, in mesh, NumberRequest); 0 for links this end made.
  int64_t helloDeadline;
};

struct PlayerName {
  char name[TCP_TEXT];
  int32_t ready;
};

struct RecvData {
  char* tag;  // the packet's 8 tag bytes
  char data[RECVDATA_BYTES];
  int32_t length;
  int32_t from;  // the sender's player number
};

// An IPv4 socket address as ResolveHost fills it.
typedef sockaddr_in Connexion;

class TCP {
 public:
  // Packet types.
  enum {
    Hello = 1,
    RelayAll = 2,
    BecomeServer = 3,
    PlayerLost = 4,
    ReconnectTo = 5,
    NumberRequest = 6,
    NumberAssign = 7,
    PlayerNameMsg = 8,
    PlayerCountMsg = 9,
    NamesRequest = 10,
    RelayTo = 11,
    PeerList = 12,
    Data = 13,
    AllConnectedMsg = 14,
    Ready = 15,
    PlayerDisabled = 16,
    Reconnected = 17,
    RelayAllExcept = 18,
    Relayed = 19,
    PlayerAddress = 20,
  };
  enum { PEER_LIST_BYTES = 1284 };

  int32_t port;
  uint8_t protocol;  // 0 star, 1 mesh
  // Read by the owner's thread while the session thread changes them.
  std::atomic<uint8_t> numbered{0};
  std::atomic<uint8_t> allConnected{0};
  uint8_t active;
  CList<PAQUET> sendList;
  CList<PAQUET> recvList;
  std::atomic<uint8_t> sendLock{0};
  std::atomic<uint8_t> recvLock{0};
  std::atomic<int32_t> playerCount{0};
  int32_t slotCount;
  pthread_t thread;
  std::atomic<int32_t> stopRequest{0};
  bool (*onMessage)(RecvData* data);
  void (*onMigration)();
  bool (*onMessageUser)(RecvData* data, int value);
  void (*onMigrationUser)(int value);
  uint8_t logStarted;
  PlayerName names[TCP_SLOTS];
  sockaddr_in listenAddress;
  int32_t listenSocket;
  int32_t myNumber;
  ConnectionEntry connections[TCP_SLOTS];
  char addresses[TCP_SLOTS][TCP_TEXT];
  sockaddr_in scratchAddress;
  std::atomic<int32_t> connectionCount{0};
  std::atomic<int32_t> isServer{0};
  char hostName[512];
  char addressText[512];
  uint8_t serverLost;
  uint8_t migrated;
  std::atomic<uint8_t> autoErrors{1};
  int32_t events[TCP_EVENTS];
  int32_t eventCount;
  int32_t userValue;
  // Address the listener and outgoing connections are bound to, network
  // order; INADDR_ANY unless a test runs several players on 127.0.0.x.
  uint32_t localAddress;
  // Kept by the session thread from cycle to cycle.
  int32_t reconnectCounter;
  // How long an accepted link may stay without a player number; Reset sets
  // TCP_HELLO_TIMEOUT_MS.
  int32_t helloTimeoutMs;

  TCP();
  ~TCP();
  TCP(const TCP&) = delete;
  TCP& operator=(const TCP&) = delete;

  // Set-up and state.
  void Reset();
  void SetProtocol(int protocol);
  bool Init(char* server);
  void Free();
  int CreateListen();
  bool CreateLinkToServer(char* name);
  void CreateLinkClient_Client(char* name);

  // Queues.
  void AddDatas(int connection, int type, char* data, char* tag, int length);
  void AddDatasFirst(int connection, int type, char* data, char* tag, int length);
  bool Status();
  bool MessagesSent();
  bool StatusRecv();
  void ClearLists();
  void WaitSendList();
  void WaitRecvList();
  void PopSend(PAQUET* p);
  PAQUET* existepaquettosend(int connection);
  void PopReceived();
  void PopPushReceived();
  void UpdateLists(int c);
  static void paquetegal(PAQUET* to, PAQUET* from);
  // Takes and releases sendLock (spinning with sched_yield).
  void LockSend();
  void UnlockSend();
  // Takes and releases recvLock the same way. The session thread holds it
  // while it touches recvList (receive pass, send-pass failures, dispatch), so
  // ClearLists on the owner's thread never meets it there.
  void LockRecv();
  void UnlockRecv();

  // One connection.
  bool GetPaquet(int connection);
  bool SendPaquet(int connection, PAQUET* p);
  bool ValidConnexion(int connection);
  void ErrorManage(int connection, bool report);
  void SupprConnexion(int connection);
  void CloseConnexionThread(int connection);
  void CreateConnexionThread(int connection);
  void ResetAllConnexionThread();

  // Queries.
  bool AllClientsConnected();
  char* GetIPString(int n);
  int GetNumber();
  int GetServerNumber();
  char* GetServerAddress();
  int GetConnectionNumber();
  int GetClientNumber(char* name);
  char* GetIPName();
  char* GetIPNameNumber();
  void Log(const char* text, const char* detail);
  void Log(const char* text);
  // --- end session ---

  // --- thread ---
  // One cycle of the session thread, in its steps; TCP_ThreadProc runs
  // Cycle until stopRequest is set. A cycle holds recvLock but for its 1 ms
  // sleep: the owner reads the tables and `events` under LockRecv.
  void Cycle();
  void SendPass();
  // Takes every waiting connection (up to TCP_LISTEN_BACKLOG a pass), their
  // count returned; a new one past TCP_HALF_OPEN links without a number
  // closes the oldest of them.
  int AcceptPass();
  // Closes the accepted links whose Hello time is over.
  void CloseSilentLinks();
  void ClientUpkeep();
  void ReceivePass();
  void Dispatch();
  // Handles one received packet; false when it is a delivered message that
  // was not consumed (it stays queued).
  bool HandlePacket(PAQUET* p);
  // Appends an event code for netcheck (past 64 codes it is dropped).
  void AddEvent(int code);
  // Connects tried, 10 ms apart, to a new server after a hand-over, which may
  // not listen yet when the moved clients arrive.
  int32_t newServerTries = 20;
  // --- end thread ---

  // --- sending ---
  void SendToAll(char* data, char* tag, int length);
  void SendToAll_First(char* data, char* tag, int length);
  void SendTo(int player, char* data, char* tag, int length);
  void SendToAllExcept(int player, char* data, char* tag, int length);
  // Writes the own entry of `names`, which the thread reads: while it runs,
  // call it under LockRecv.
  bool SetName(char* name);
  void Migration();
  void MigrationFast();
  // --- end sending ---
};

// --- session globals ---
// Written by session threads too (a migration listens or connects anew).
extern std::atomic<uint8_t> NETWORK_ACTIVE;
extern std::atomic<int> TCP_Error;  // 1 listening failed, 2 connecting failed
extern char str_hostipname[512];
extern char str_ipname[512];
extern char subnet_mask[16];
extern int tcp_yes;

bool ResolveHost(const char* name, int16_t port, Connexion* record);
bool ResolveHost2(const char* name, int16_t port, sockaddr_in* record);
char* GetHostIP();
char* GetSubNetMask();
char* IP(const char* name);
bool TCP_UDP_Startup();
void TCP_UDP_Cleanup();
void Waiting(int ms);
void* TCP_ThreadProc(void* session);

// Every host name look-up goes through this hook: up to `most` IPv4
// addresses of `name` (network order) into `out`, their count returned, 0
// when none. The default uses getaddrinfo; tests install fixed address lists.
typedef int (*NetLookupHook)(const char* name, uint32_t* out, int most);
extern NetLookupHook netLookup;
int NetLookupDefault(const char* name, uint32_t* out, int most);

// The socket calls of the receive poll and the send: bytes waiting, receive
// (with MSG_PEEK or not), send and close of a connection socket. The defaults
// are FIONREAD (-1 on error), recv, a send with MSG_NOSIGNAL | MSG_DONTWAIT
// (the caller waits for room) and close; the fuzz harness feeds bytes through
// its own. A null close leaves the descriptor alone.
struct NetSocketOps {
  int (*pending)(int socket);
  ssize_t (*receive)(int socket, void* buffer, size_t length, int flags);
  ssize_t (*send)(int socket, const void* buffer, size_t length);
  int (*close)(int socket);
};
extern NetSocketOps netSocketOps;
extern const NetSocketOps netSocketOpsDefault;

// True for dotted IPv4 text naming one host: not 0.0.0.0, 255.255.255.255 or
// multicast. Addresses taken from the wire are used only when this holds.
bool NetDottedHost(const char* text);
// --- end session globals ---
