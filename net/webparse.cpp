// Lobby reply lines into script texts, the body of a download reply, user
// names for a query, and the reply text helpers.
#include <stdlib.h>  // Required for: malloc(), realloc(), free()
#include <string.h>  // Required for: memcpy(), memmove(), memchr(), strlen(), strstr(), strncmp()
#include <strings.h>  // Required for: strncasecmp()
#include <sys/mman.h>  // Required for: madvise()

#include "net/web.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "script/program.h"  // Required for: Fonction, Variable

namespace {

// Bytes of a reply read before its header block must have ended.
const long kHeadBytes = 65536;
// Bytes a reply may bring beyond its declared body.
const int64_t kSlack = 65536;

// End of the header block of `text` (its first `n` bytes): the offset just
// after the first empty line, or -1 when no empty line is there yet.
long HeaderEnd(const char* text, long n) {
  long p = 0;
  while (p < n) {
    const char* nl = static_cast<const char*>(memchr(text + p, '\n', size_t(n - p)));
    if (!nl) return -1;
    long end = nl - text;
    const long length = end - p - (end > p && text[end - 1] == '\r' ? 1 : 0);
    if (length == 0) return end + 1;
    p = end + 1;
  }
  return -1;
}

// Status line "HTTP/x.y NNN ...": true for 2xx.
bool StatusSuccess(const char* text, long n) {
  const char* nl = static_cast<const char*>(memchr(text, '\n', size_t(n)));
  if (nl) n = nl - text;
  if (n < 5 || memcmp(text, "HTTP/", 5) != 0) return false;
  long p = 5;
  while (p < n && text[p] != ' ' && text[p] != '\r' && text[p] != '\n') p++;
  while (p < n && text[p] == ' ') p++;
  if (p + 3 > n) return false;
  for (int i = 0; i < 3; i++)
    if (text[p + i] < '0' || text[p + i] > '9') return false;
  if (p + 3 < n && text[p + 3] >= '0' && text[p + 3] <= '9') return false;
  return text[p] == '2';
}

// The Content-Length header of the first `n` bytes (header lines only): its
// name in any case, then the colon and any blanks: 1 with the value in
// *length, 0 when there is none, -1 when its value is no number or above the
// cap.
int ContentLength(const char* text, long n, int64_t* length) {
  static const char kName[] = "content-length";
  const long nameLength = sizeof kName - 1;
  for (long p = 0; p < n;) {
    const char* nl = static_cast<const char*>(memchr(text + p, '\n', size_t(n - p)));
    const long end = nl ? nl - text : n;
    if (end - p > nameLength && text[p + nameLength] == ':' && strncasecmp(text + p, kName, size_t(nameLength)) == 0) {
      int64_t v = 0;
      long q = p + nameLength + 1;
      while (q < end && (text[q] == ' ' || text[q] == '\t')) q++;
      if (q >= end || text[q] < '0' || text[q] > '9') return -1;
      for (; q < end && text[q] >= '0' && text[q] <= '9'; q++) {
        v = v * 10 + (text[q] - '0');
        if (v > WEB_DOWNLOAD_CAP || v > 0x7fffffff) return -1;
      }
      *length = v;
      return 1;
    }
    p = end + 1;
  }
  return 0;
}

// A large body is written once from end to end: huge pages, where the
// system offers them, spare most of its page faults.
void LargePages(char* block, size_t bytes) {
  const size_t page = 4096, huge = size_t(2) << 20;
  if (bytes < 4 * huge) return;
  const uintptr_t start = (uintptr_t(block) + page - 1) & ~uintptr_t(page - 1);
  const uintptr_t end = (uintptr_t(block) + bytes) & ~uintptr_t(page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Reads the whole of `length` bytes or up to the end; the count read, -1 on
// a failure.
long Fill(WEBReceive receive, void* context, char* to, long length) {
  long n = 0;
  while (n < length) {
    const long r = receive(context, to + n, length - n);
    if (r < 0) return -1;
    if (r == 0) break;
    n += r;
  }
  return n;
}

struct Memory {
  const unsigned char* bytes;
  int64_t left;
};

long MemoryReceive(void* context, void* buffer, long length) {
  Memory* m = static_cast<Memory*>(context);
  // As a socket does, hand the reply out in pieces of at most 64 KiB.
  int64_t n = m->left < length ? m->left : length;
  if (n > kHeadBytes) n = kHeadBytes;
  memcpy(buffer, m->bytes, size_t(n));
  m->bytes += n;
  m->left -= n;
  return long(n);
}

// The variable `name` of the function in execution, or null.
Variable* ScriptVariable(const char* name) {
  Fonction* f = function_in_execution;
  return f && name ? f->QuelleVar(name) : nullptr;
}

// Walks the non-empty lines of WEBbuf, each cut to WEB_LINE - 1 bytes.
template <typename Visit>
void ForEachLine(Visit visit) {
  const size_t n = strnlen(WEBbuf, WEB_BUFFER);
  char line[WEB_LINE];
  size_t p = 0;
  while (p < n) {
    size_t end = p;
    while (end < n && WEBbuf[end] != '\r' && WEBbuf[end] != '\n') end++;
    if (end > p) {
      const size_t length = end - p < WEB_LINE - 1 ? end - p : WEB_LINE - 1;
      memcpy(line, WEBbuf + p, length);
      line[length] = 0;
      if (!visit(line)) return;
    }
    p = end + 1;
  }
}

// The lobby parsers: lines after the first line equal to `marker` stored in
// slots of `size` bytes of the variable's text (with the public address line
// first when `withAddress`), while whole slots fit the text.
int TreatLines(const char* marker, const char* name, int size, bool withAddress) {
  Variable* v = ScriptVariable(name);
  if (!v || size < 2 || !marker) return -1;
  if (!WEBbuf[0]) return 0;
  char* text = v->type == VAR_STRING ? v->text : nullptr;
  const int64_t capacity = text && v->size > 0 ? v->size : 0;
  enum { BEFORE, ADDRESS, LIST } state = BEFORE;
  int stored = 0;
  ForEachLine([&](const char* line) {
    if (state == BEFORE) {
      if (strcmp(line, marker) == 0) state = withAddress ? ADDRESS : LIST;
      return true;
    }
    if (state == ADDRESS) {
      const size_t length = strnlen(line, sizeof PublicIP - 1);
      memcpy(PublicIP, line, length);
      PublicIP[length] = 0;
      state = LIST;
      return true;
    }
    if ((int64_t(stored) + 1) * size > capacity) return false;
    char* slot = text + int64_t(stored) * size;
    const size_t length = strnlen(line, size_t(size) - 1);
    memcpy(slot, line, length);
    slot[length] = 0;
    stored++;
    return true;
  });
  return stored;
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

unsigned char* WEBReceiveBody(WEBReceive receive, void* context, int* size) {
  int dummy = 0;
  if (!size) size = &dummy;
  *size = 0;
  if (!receive) return nullptr;
  // The header block, read until its empty line (at most 64 KiB).
  char* head = static_cast<char*>(malloc(size_t(kHeadBytes)));
  if (!head) return nullptr;
  long n = 0, headerEnd = -1;
  while (n < kHeadBytes) {
    const long r = receive(context, head + n, kHeadBytes - n);
    if (r < 0) {
      free(head);
      return nullptr;
    }
    if (r == 0) break;
    n += r;
    headerEnd = HeaderEnd(head, n);
    if (headerEnd >= 0) break;
  }
  int64_t length = 0;
  const int found = ContentLength(head, headerEnd >= 0 ? headerEnd : n, &length);
  if (found == 0) *size = -1;
  if (found <= 0 || headerEnd < 0 || !StatusSuccess(head, n)) {
    free(head);
    return nullptr;
  }
  // The reply may bring at most L + 64 KiB in all; the body is its last L.
  const int64_t most = length + kSlack - headerEnd;
  char* body = static_cast<char*>(malloc(size_t(most) + 1));
  if (!body) {
    free(head);
    return nullptr;
  }
  LargePages(body, size_t(most) + 1);
  int64_t got = n - headerEnd;
  memcpy(body, head + headerEnd, size_t(got));
  free(head);
  // One byte of room past the limit tells a reply that brings too much.
  const long more = Fill(receive, context, body + got, long(most + 1 - got));
  if (more < 0 || got + more > most || got + more < length) {
    free(body);
    return nullptr;
  }
  got += more;
  if (got > length) memmove(body, body + (got - length), size_t(length));
  if (got > length) {
    if (char* smaller = static_cast<char*>(realloc(body, size_t(length) + 1))) body = smaller;
  }
  body[length] = 0;
  *size = int(length);
  return reinterpret_cast<unsigned char*>(body);
}

unsigned char* WEBDownloadBody(const unsigned char* reply, int64_t length, int* size) {
  if (!reply || length < 0) {
    if (size) *size = 0;
    return nullptr;
  }
  Memory m{reply, length};
  return WEBReceiveBody(MemoryReceive, &m, size);
}

int WEBTreatString(const char* marker, const char* name, int size) { return TreatLines(marker, name, size, true); }

int WEBTreatStringOwner(const char* marker, const char* name, int size) {
  return TreatLines(marker, name, size, false);
}

bool WEBEncodeName(const char* name, char* out, int capacity) {
  static const char kHex[] = "0123456789ABCDEF";
  if (!name || !out || capacity < 1) return false;
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; p++) {
    const int need = Unreserved(*p) ? 1 : 3;
    if (n + need >= capacity) {
      out[0] = 0;
      return false;
    }
    if (need == 1) {
      out[n++] = char(*p);
    } else {
      out[n++] = '%';
      out[n++] = kHex[*p >> 4];
      out[n++] = kHex[*p & 15];
    }
  }
  out[n] = 0;
  return true;
}

int WEB_get_data(const char* text, const char* key) {
  if (!text || !key) return -1;
  const char* at = strstr(text, key);
  return at ? int(at - text) : -1;
}

int get_data(const char* text, const char* key) { return WEB_get_data(text, key); }

bool WEB_match(const char* text, const char* key) {
  return text && key && strncmp(text, key, strlen(key)) == 0;
}

bool match(const char* text, const char* key) { return WEB_match(text, key); }

int numberof(const char* text, char c) {
  if (!text) return 0;
  int n = 0;
  for (; *text; text++)
    if (*text == c) n++;
  return n;
}
