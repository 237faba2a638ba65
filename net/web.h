// A small HTTP/1.0 client over plain sockets: file downloads, the web lobby's
// requests and reply lines, and the daily check for a newer version.
#pragma once

#include <netinet/in.h>  // Required for: sockaddr_in
#include <stdint.h>

enum {
  WEB_BUFFER = 65536,
  WEB_TEXT = 1024,
  WEB_LINE = 1024,
};

extern char WEBbuf[WEB_BUFFER];
extern char WEBserver[WEB_TEXT];
extern char WEBphp[WEB_TEXT];
extern char PublicIP[128];
extern char buf_webupdate[WEB_BUFFER];
// Day of the month (UTC) of the last update check, 0 for never; the editor's
// settings file keeps it.
extern int dayofthemonth;

// The product's web host for the lobby and the update check: the line
// "webhost = [name]" of web.cfg in the user data folder; empty (no request
// at all) when the file or the line is missing or the name is not a plain
// host name.
extern char WEBHOST[256];
void ReadWebConfig(const char* folder);

// Port of every request (80); tests serve on a free one.
extern int WEB_PORT;
// Largest body a download accepts (256 MiB); tests lower it.
extern int64_t WEB_DOWNLOAD_CAP;
// Longest wait of a connect and of each receive, in milliseconds (10 s);
// tests lower it.
extern int WEB_TIMEOUT_MS;
// Longest whole request, from the connect to the last byte of the reply, in
// milliseconds: the line "webdeadline = [seconds]" of web.cfg (1 to
// WEB_REQUEST_MOST_S), else 30 s; tests lower it.
enum { WEB_REQUEST_DEFAULT_MS = 30000, WEB_REQUEST_MOST_S = 3600 };
extern int WEB_REQUEST_MS;

// GET of http://host/path: the reply's body (a 2xx reply, its declared
// length at most WEB_DOWNLOAD_CAP) in a new zero-terminated buffer, or null:
// *size untouched when no request went out, else 0 (-1 without a length).
// A host, path or query holding a space or a control character fails.
unsigned char* DownloadFileWEB(const char* host, const char* path, int* size);
unsigned char* BaseDownloadFileWEB(const char* host, const char* path, int* size);
int WEBQueryRequest(const char* host, const char* path, const char* query);
int WEBQueryRequest(const char* host, const char* message);
int WEBTreatString(const char* marker, const char* name, int size);
int WEBTreatStringOwner(const char* marker, const char* name, int size);
// The daily update check, whole (UpdateCheckDue then NewerVersionOnline).
bool isThereANewVersionOfVelmora();
bool readvelmoraweb(int major, int minor, int build, int fourth);
// Its two halves: whether today's check is still to make (a web host is set and
// the day changed; the day is noted), on the main thread; and the request with
// the comparison against this version, on any one thread (it fills
// buf_webupdate).
bool UpdateCheckDue();
bool NewerVersionOnline(int major, int minor, int build);
bool NewerVelmoraOnline();

// The parsers behind the replies, over bytes already received.
// Body of a download reply of `length` bytes: a new buffer of *size bytes
// (the caller frees it), or null with *size 0 (-1 without a content length).
unsigned char* WEBDownloadBody(const unsigned char* reply, int64_t length, int* size);
// The same over a source of reply bytes: `receive` fills up to `length`
// bytes and returns their count, 0 at the end of the reply, below 0 on a
// failure. A zero byte follows the body's L bytes.
typedef long (*WEBReceive)(void* context, void* buffer, long length);
unsigned char* WEBReceiveBody(WEBReceive receive, void* context, int* size);
// The version block of an update file: true with the four numbers when it is
// well formed.
bool WEBReadVersionBlock(const char* text, int length, int version[4]);
// GET of http://host/path: the first reply chunk (at most `capacity` bytes)
// into `buffer`, its length in *received; false when nothing came.
bool WEBFetchFirstChunk(const char* host, const char* path, char* buffer, int capacity, int* received);
// Percent-encodes a user name for a query (unreserved characters kept);
// false when it does not fit `capacity` bytes.
bool WEBEncodeName(const char* name, char* out, int capacity);

int WEB_get_data(const char* text, const char* key);
int get_data(const char* text, const char* key);
bool WEB_match(const char* text, const char* key);
bool match(const char* text, const char* key);
int numberof(const char* text, char c);
bool WEBResolveHost(const char* name, int16_t port, sockaddr_in* address);
bool WEBHost(const char* name, int16_t port, sockaddr_in* address);
bool WEBHostIP(const char* name, int16_t port, sockaddr_in* address);
bool InitWEB(const char* host, const char* path);
bool InitWEB();
void KillWEB();
