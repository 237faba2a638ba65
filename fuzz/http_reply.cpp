// Fuzzes the HTTP reply readers. The input holds a 9-byte head (two chunk
// split points, a text capacity, a line size, a flags byte) and then the reply
// bytes. The reply goes, cut into one to three chunks, through the download's
// body extraction; into the lobby buffer for both line parsers with a script
// text of that capacity; and through the update file's version block reader.
#include <stdint.h>
#include <stdlib.h>  // Required for: free(), abort()
#include <string.h>  // Required for: memcpy(), memcmp(), strnlen()

#include <vector>

#include "fuzz/harness_limits.h"
#include "net/web.h"
#include "script/execute.h"
#include "script/program.h"

namespace {

struct HttpReplyFuzzHead {
  uint16_t split1, split2, capacity;
  int16_t sizeline;
  uint8_t flags;
};
const size_t kHttpReplyHead = 9;

void HttpReplyCheck(bool ok) {
  if (!ok) abort();
}

// The reply handed out as a socket would: each receive gives at most what is
// left of the current chunk; after the last one, the end (or a failure).
struct HttpReplyChunks {
  const uint8_t* data;
  size_t ends[3];
  int count;
  int at;
  size_t pos;
  bool fail;
};

long HttpReplyReceive(void* context, void* buffer, long length) {
  HttpReplyChunks* c = static_cast<HttpReplyChunks*>(context);
  while (c->at < c->count && c->pos >= c->ends[c->at]) c->at++;
  if (c->at >= c->count) return c->fail ? -1 : 0;
  size_t n = c->ends[c->at] - c->pos;
  if (n > size_t(length)) n = size_t(length);
  memcpy(buffer, c->data + c->pos, n);
  c->pos += n;
  return long(n);
}

void HttpReplyDownload(const HttpReplyFuzzHead& h, const uint8_t* reply, size_t size) {
  HttpReplyChunks c{reply, {0, 0, size}, 0, 0, 0, (h.flags & 8) != 0};
  size_t a = h.split1 < size ? h.split1 : size, b = h.split2 < size ? h.split2 : size;
  if (a > b) {
    const size_t t = a;
    a = b;
    b = t;
  }
  const int chunks = 1 + (h.flags >> 4) % 3;
  if (chunks == 1) c.ends[0] = size, c.count = 1;
  if (chunks == 2) c.ends[0] = a, c.ends[1] = size, c.count = 2;
  if (chunks == 3) c.ends[0] = a, c.ends[1] = b, c.ends[2] = size, c.count = 3;
  int got = 12345;
  unsigned char* body = WEBReceiveBody(HttpReplyReceive, &c, &got);
  HttpReplyCheck(body ? got >= 0 : (got == 0 || got == -1));
  if (body) {
    // The body is the reply's last L bytes, zero-terminated.
    HttpReplyCheck(size_t(got) <= size && body[got] == 0);
    HttpReplyCheck(memcmp(body, reply + size - size_t(got), size_t(got)) == 0);
  }
  free(body);
  // The whole reply at once gives the same.
  int whole = 12345;
  unsigned char* again = WEBDownloadBody(reply, int64_t(size), &whole);
  if (!c.fail) HttpReplyCheck((again != nullptr) == (body != nullptr) && whole == got);
  free(again);
}

void HttpReplyLobby(const HttpReplyFuzzHead& h, const uint8_t* reply, size_t size) {
  memset(WEBbuf, 0, sizeof WEBbuf);
  memcpy(WEBbuf, reply, size < WEB_BUFFER - 1 ? size : WEB_BUFFER - 1);
  const int capacity = h.capacity % 4096;
  // Held exactly, so that a write past the capacity is caught.
  std::vector<char> text(size_t(capacity) + (capacity == 0));
  Fonction fn;
  Variable var;
  var.name = const_cast<char*>("str");
  var.type = VAR_STRING;
  var.text = capacity ? text.data() : nullptr;
  var.size = capacity;
  var.owns = 0;
  fn.vars = &var;
  fn.nvars = 1;
  function_in_execution = &fn;
  static const char* const kMarkers[] = {"VELMORA", "LIST", "x", "VELMORA END"};
  const char* marker = kMarkers[(h.flags >> 1) & 3];
  const int lines = (h.flags & 1) ? WEBTreatStringOwner(marker, "str", h.sizeline)
                                  : WEBTreatString(marker, "str", h.sizeline);
  HttpReplyCheck(h.sizeline < 2 ? lines == -1 : lines >= 0 && int64_t(lines) * h.sizeline <= capacity);
  HttpReplyCheck(strnlen(PublicIP, sizeof PublicIP) < sizeof PublicIP);
  function_in_execution = nullptr;
  var.name = nullptr;
  var.text = nullptr;
  fn.vars = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHttpReplyHead) return 0;
  HttpReplyFuzzHead h;
  memcpy(&h.split1, data, 2);
  memcpy(&h.split2, data + 2, 2);
  memcpy(&h.capacity, data + 4, 2);
  memcpy(&h.sizeline, data + 6, 2);
  h.flags = data[8];
  const uint8_t* reply = data + kHttpReplyHead;
  size -= kHttpReplyHead;
  // Large mode lets declared lengths up to the real cap through.
  WEB_DOWNLOAD_CAP = FuzzLargeMode() ? int64_t(256) << 20 : int64_t(1) << 20;
  HttpReplyDownload(h, reply, size);
  HttpReplyLobby(h, reply, size);
  int version[4];
  WEBReadVersionBlock(reinterpret_cast<const char*>(reply), int(size < 0x7fffffff ? size : 0x7fffffff), version);
  return 0;
}
