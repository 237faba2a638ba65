// The message log: the texts the interface shows, one line each.
#include "platform/kit/log.h"

#include <stdio.h>   // Required for: FILE, fopen(), fputs()
#include <string.h>  // Required for: strncmp(), strlen()

#include <string>
#include <vector>

namespace kit {

namespace {
enum { LOG_LINES = 4096, LINE_SIZE = 1024 };
std::vector<std::string> lines;
size_t first = 0;  // index of the oldest line once the log wrapped
FILE* file = nullptr;
}  // namespace

void LogLine(const char* kind, const char* text) {
  std::string line = kind ? kind : "";
  line += ' ';
  for (const char* p = text ? text : ""; *p && line.size() < LINE_SIZE - 1; p++)
    line += (*p == '\n' || *p == '\r') ? ' ' : *p;
  if (file) {
    fputs(line.c_str(), file);
    fputc('\n', file);
    fflush(file);
  }
  if (lines.size() < LOG_LINES) {
    lines.push_back(line);
  } else {
    lines[first] = line;
    first = (first + 1) % LOG_LINES;
  }
}

int LogCount() { return (int)lines.size(); }

const char* LogLineAt(int index) {
  if (index < 0 || index >= (int)lines.size()) return nullptr;
  return lines[(first + (size_t)index) % lines.size()].c_str();
}

const char* LastLogLine(const char* kind) {
  const size_t n = strlen(kind);
  for (int i = LogCount() - 1; i >= 0; i--) {
    const char* line = LogLineAt(i);
    if (!strncmp(line, kind, n) && line[n] == ' ') return line;
  }
  return nullptr;
}

void ClearLog() {
  lines.clear();
  first = 0;
}

bool SetLogFile(const char* path) {
  if (file) fclose(file);
  file = nullptr;
  if (!path) return true;
  file = fopen(path, "a");
  return file != nullptr;
}

}  // namespace kit
