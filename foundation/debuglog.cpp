// Developer log functions writing under ExecutablePath.
#include "foundation/debuglog.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: fopen(), fprintf(), snprintf()
#include <string.h>  // Required for: strlen(), memcpy()

#include <mutex>  // Required for: std::mutex, std::lock_guard

#include "foundation/globals.h"

char* array_str[AAA_MAX_LINES];
unsigned char value_array_str[AAA_MAX_LINES];
int n_array_str = 0;
unsigned char tag_value_aaa = 0;
unsigned char firstg = 1;
unsigned char firsty = 1;

namespace {

// Codec callbacks log from worker threads: one writer at a time per process.
std::mutex log_mutex;

// Opens name under ExecutablePath: "w" while *first is set (then clears it), "a"
// otherwise. Null when there is no folder or the file cannot be opened.
FILE* OpenLog(const char* name, unsigned char* first) {
  if (!ExecutablePath[0]) return nullptr;
  char path[VELMORA_PATH_SIZE + 64];
  int n = snprintf(path, sizeof path, "%s/%s", ExecutablePath, name);
  if (n < 0 || n >= (int)sizeof path) return nullptr;
  FILE* f = fopen(path, first && *first ? "w" : "a");
  if (f && first) *first = 0;
  return f;
}

void WriteLine(const char* name, unsigned char* first, const char* prefix, const char* text) {
  std::lock_guard<std::mutex> lock(log_mutex);
  FILE* f = OpenLog(name, first);
  if (!f) return;
  fprintf(f, "%s%s\n", prefix, text ? text : "");
  fclose(f);
}

const char kLogFile[] = "log.txt";
const char kDebugFile[] = "debug_log.txt";
const char kFccFile[] = "velmora.fcclog";

}  // namespace

void NewLog() {}
void AddLog(const char*) {}
void Log(const char*) {}
void aaLog(const char*) {}
void ccLog(const char*) {}
void LoG(const char*) {}
void LOGGING(const char*) {}
void LOGTRI(const char*) {}
void fAddLog(const char*) {}

void Logg(const char* tag, const char* text) {
  std::lock_guard<std::mutex> lock(log_mutex);
  FILE* f = OpenLog(kLogFile, &firstg);
  if (!f) return;
  fprintf(f, "[%s] %s\n", tag ? tag : "", text ? text : "");
  fclose(f);
}

void LL(const char* text) {
  if (ANIM) WriteLine(kDebugFile, &firstg, "...", text);
}

void aaLogging(const char* text) { WriteLine(kDebugFile, &firsty, "", text); }

void ZOB(const char* text) { WriteLine(kDebugFile, nullptr, "", text); }

void FCCLog(const char* text) { WriteLine(kFccFile, &firsty, "", text); }

namespace {

struct LineBuffer {
  char text[AAA_LINE_SIZE];
  int length;

  void Put(char c) {
    if (length < AAA_LINE_SIZE - 1) text[length++] = c;
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  // Stores the line (while there is room) and starts a new one.
  void Store() {
    if (n_array_str < AAA_MAX_LINES) {
      char* line = new char[length + 1];
      memcpy(line, text, length);
      line[length] = 0;
      array_str[n_array_str] = line;
      value_array_str[n_array_str] = tag_value_aaa;
      ++n_array_str;
    }
    length = 0;
  }
};

}  // namespace

void aaa(const char* format, ...) {
  n_array_str = 0;
  LineBuffer line;
  line.length = 0;
  va_list args;
  va_start(args, format);
  for (const char* p = format ? format : ""; *p; ++p) {
    char number[64];
    if (*p == '%') {
      switch (p[1]) {
        case 'c':
          line.Put((char)va_arg(args, int));
          ++p;
          continue;
        case 'd':
          snprintf(number, sizeof number, "%d", va_arg(args, int));
          line.Put(number);
          ++p;
          continue;
        case 'f':
          snprintf(number, sizeof number, "%3.3f", va_arg(args, double));
          line.Put(number);
          ++p;
          continue;
        case 's': {
          const char* s = va_arg(args, const char*);
          line.Put(s ? s : "");
          ++p;
          continue;
        }
        default:
          line.Put('%');
          continue;
      }
    }
    if (*p == '\n') {
      line.Store();
    } else if (*p == '\\' && p[1] == 'n') {
      line.Store();
      ++p;
    } else {
      line.Put(*p);
    }
  }
  va_end(args);
  line.Store();
  // Nothing displays the lines: release them, keeping the count.
  for (int i = 0; i < n_array_str; ++i) {
    delete[] array_str[i];
    array_str[i] = nullptr;
  }
}
