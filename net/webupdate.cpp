// The product's web host setting and the daily check for a newer version.
#include <stddef.h>  // Required for: ptrdiff_t
#include <stdio.h>   // Required for: fopen(), getc(), printf(), fprintf()
#include <string.h>  // Required for: memset(), memcmp(), strlen(), strnlen()
#include <time.h>    // Required for: time(), gmtime_r()

#include <string>  // Required for: std::string

#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "net/web.h"

char WEBHOST[256];
int dayofthemonth = 0;

namespace {

// web.cfg is read line by line, each line up to this many bytes (the rest of
// a longer line skipped), and at most this many lines.
enum { CONFIG_LINE = 1024, CONFIG_LINES = 256 };

bool HostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The value of a line "key = [value]"; false for any other line.
bool KeyLine(const std::string& line, const char* key, std::string* value) {
  const size_t n = strlen(key);
  if (line.compare(0, n, key) != 0) return false;
  size_t p = n;
  while (p < line.size() && line[p] == ' ') p++;
  if (p >= line.size() || line[p] != '=') return false;
  p++;
  while (p < line.size() && line[p] == ' ') p++;
  if (p >= line.size() || line[p] != '[') return false;
  const size_t close = line.find(']', p + 1);
  if (close == std::string::npos) return false;
  *value = line.substr(p + 1, close - p - 1);
  return true;
}

// Skips blanks as scanf does.
bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number with an optional sign within [*p, end); false when there
// is none or it leaves the int range.
bool Number(const char** p, const char* end, int* out) {
  const char* q = *p;
  while (q < end && Space(*q)) q++;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  if (q >= end || *q < '0' || *q > '9') return false;
  long long v = 0;
  for (; q < end && *q >= '0' && *q <= '9'; q++) {
    v = v * 10 + (*q - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  *out = int(v);
  *p = q;
  return true;
}

// A word: blanks skipped, then at least one other character.
bool Word(const char** p, const char* end) {
  const char* q = *p;
  while (q < end && Space(*q)) q++;
  if (q >= end) return false;
  while (q < end && !Space(*q)) q++;
  *p = q;
  return true;
}

const char* Find(const char* from, const char* end, const char* key) {
  const size_t n = strlen(key);
  for (const char* p = from; end - p >= ptrdiff_t(n); p++)
    if (memcmp(p, key, n) == 0) return p;
  return nullptr;
}

}  // namespace

void ReadWebConfig(const char* folder) {
  WEBHOST[0] = 0;
  WEB_REQUEST_MS = WEB_REQUEST_DEFAULT_MS;
  if (!folder || !folder[0]) return;
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += "web.cfg";
  // A regular file only: a pipe or a device there would hold the start-up.
  FILE* f = OpenRegularFile(path.c_str());
  if (!f) return;
  std::string line, value, deadline;
  bool found = false, timed = false;
  for (int n = 0; n < CONFIG_LINES && !(found && timed); n++) {
    line.clear();
    int c;
    while ((c = getc(f)) != EOF && c != '\n')
      if (line.size() < CONFIG_LINE - 1) line += char(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!found) found = KeyLine(line, "webhost", &value);
    if (!timed) timed = KeyLine(line, "webdeadline", &deadline);
    if (c == EOF) break;
  }
  fclose(f);
  if (timed) {
    const char* p = deadline.c_str();
    int seconds = 0;
    if (Number(&p, p + deadline.size(), &seconds) && *p == 0 && seconds >= 1 && seconds <= WEB_REQUEST_MOST_S)
      WEB_REQUEST_MS = seconds * 1000;
    else
      fprintf(stderr, "web.cfg: the webdeadline line names no number of seconds from 1 to %d; %d s are used\n",
              WEB_REQUEST_MOST_S, WEB_REQUEST_DEFAULT_MS / 1000);
  }
  if (!found) return;
  bool plain = value.size() < sizeof WEBHOST;
  for (char c : value) plain = plain && HostCharacter(c);
  if (!plain) {
    fprintf(stderr, "web.cfg: the webhost line names no plain host; no web host is used\n");
    return;
  }
  memcpy(WEBHOST, value.data(), value.size());
  WEBHOST[value.size()] = 0;
}

bool WEBReadVersionBlock(const char* text, int length, int version[4]) {
  if (!text || length <= 0 || !version) return false;
  // The reply is a text: it ends at its first zero byte.
  const char* end = text + strnlen(text, size_t(length));
  const char* begin = Find(text, end, "VELMORA VERSION");
  if (!begin) return false;
  const char* stop = Find(begin, end, "VELMORA END");
  if (!stop) return false;
  int underscores = 0;
  for (const char* p = begin; p < stop; p++) underscores += *p == '_';
  if (underscores != 3) return false;
  const char* p = begin;
  if (!Word(&p, stop) || !Word(&p, stop)) return false;
  int v[4];
  for (int i = 0; i < 4; i++) {
    if (i > 0) {
      if (p >= stop || *p != '_') return false;
      p++;
    }
    if (!Number(&p, stop, &v[i])) return false;
  }
  memcpy(version, v, sizeof v);
  return true;
}

bool UpdateCheckDue() {
  // No web host configured: no request at all, and the day stays unchecked.
  if (!WEBHOST[0]) return false;
  const time_t now = time(nullptr);
  tm utc;
  if (!gmtime_r(&now, &utc)) return false;
  if (utc.tm_mday == dayofthemonth) return false;
  dayofthemonth = utc.tm_mday;
  return true;
}

bool NewerVersionOnline(int major, int minor, int build) {
  if (!WEBHOST[0]) return false;
  int received = 0;
  memset(buf_webupdate, 0, sizeof buf_webupdate);
  if (!WEBFetchFirstChunk(WEBHOST, "velmora.update", buf_webupdate, WEB_BUFFER - 1, &received)) return false;
  int v[4];
  if (!WEBReadVersionBlock(buf_webupdate, received, v)) return false;
  printf("WEB version of Velmora %d.%d.%d.%d\n", v[0], v[1], v[2], v[3]);
  if (v[0] != major) return v[0] > major;
  if (v[1] != minor) return v[1] > minor;
  return v[2] > build;
}

bool readvelmoraweb(int major, int minor, int build, int fourth) {
  (void)fourth;
  return UpdateCheckDue() && NewerVersionOnline(major, minor, build);
}

bool isThereANewVersionOfVelmora() { return readvelmoraweb(3, 12, 89, 0); }

bool NewerVelmoraOnline() { return NewerVersionOnline(3, 12, 89); }
