// The edit log and the string pool: lines owned by the log and sized to their
// text, both tables growing as they fill.
#include "editor/state/editlog.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: vsnprintf
#include <stdlib.h>  // Required for: malloc, realloc, free
#include <string.h>  // Required for: memcpy, strcmp, strlen

#include "platform/kit/log.h"  // Required for: kit::LogLine()

char** ScriptEdit_Log = nullptr;
int nScriptEdit_Log = 0;
int posScriptEdit_Log = 0;
static int ScriptEdit_LogCapacity = 0;

char** MemoryStr = nullptr;
int MemoryStrPos = 0;
static int MemoryStrCapacity = 0;

// Room for one more entry in a table of pointers that doubles as it fills.
static bool Grow(char*** table, int* capacity, int used, int first) {
  if (used < *capacity) return true;
  const long long wanted = *capacity > 0 ? 2LL * *capacity : first;
  if (wanted > 0x7fffffffLL / (long long)sizeof(char*)) return false;
  char** grown = (char**)realloc(*table, (size_t)wanted * sizeof(char*));
  if (!grown) return false;
  *table = grown;
  *capacity = (int)wanted;
  return true;
}

char* GetMemoryStr(int size) {
  if (!Grow(&MemoryStr, &MemoryStrCapacity, MemoryStrPos, 16384)) return nullptr;
  char* s = (char*)calloc(size > 0 ? (size_t)size : 1, 1);
  if (!s) return nullptr;
  MemoryStr[MemoryStrPos++] = s;
  return s;
}

void MemoryStrReset() {
  for (int i = 0; i < MemoryStrPos; ++i) free(MemoryStr[i]);
  free(MemoryStr);
  MemoryStr = nullptr;
  MemoryStrPos = 0;
  MemoryStrCapacity = 0;
}

void MemoryStrFree() { MemoryStrReset(); }

void MemoryStrInit(int) {
  MemoryStr = nullptr;
  MemoryStrPos = 0;
  MemoryStrCapacity = 0;
}

void DoBackup(const char*) {}

void SetMemoryOptim(int) {}

bool ScriptEditLogAdd(const char* line) {
  if (!line || strcmp(line, "UNDO") == 0) return false;
  if (!Grow(&ScriptEdit_Log, &ScriptEdit_LogCapacity, nScriptEdit_Log, 32768)) return false;
  const size_t n = strlen(line);
  char* copy = (char*)malloc(n + 1);
  if (!copy) return false;
  memcpy(copy, line, n + 1);
  ScriptEdit_Log[nScriptEdit_Log++] = copy;
  kit::LogLine("editlog", copy);  // unattended runs read the lines back
  return true;
}

void ScriptEditLogRemove(int first, int count) {
  if (first < 0) count += first, first = 0;
  if (count <= 0 || first >= nScriptEdit_Log) return;
  if (count > nScriptEdit_Log - first) count = nScriptEdit_Log - first;
  for (int i = first; i < first + count; ++i) {
    kit::LogLine("editlog-removed", ScriptEdit_Log[i]);  // so that the lines read back stay the log's
    free(ScriptEdit_Log[i]);
  }
  memmove(ScriptEdit_Log + first, ScriptEdit_Log + first + count,
          (size_t)(nScriptEdit_Log - first - count) * sizeof(char*));
  nScriptEdit_Log -= count;
  if (posScriptEdit_Log > nScriptEdit_Log) posScriptEdit_Log = nScriptEdit_Log;
}

void ScriptEditLogReset() {
  for (int i = 0; i < nScriptEdit_Log; ++i) free(ScriptEdit_Log[i]);
  free(ScriptEdit_Log);
  ScriptEdit_Log = nullptr;
  ScriptEdit_LogCapacity = 0;
  nScriptEdit_Log = 0;
  posScriptEdit_Log = 0;
}

void ScriptEditLogSave(ScriptEditLogBlock* tab) {
  if (!tab) return;
  tab->lines = ScriptEdit_Log;
  tab->capacity = ScriptEdit_LogCapacity;
  tab->count = nScriptEdit_Log;
  tab->pos = posScriptEdit_Log;
  ScriptEdit_Log = nullptr;
  ScriptEdit_LogCapacity = 0;
  nScriptEdit_Log = 0;
  posScriptEdit_Log = 0;
}

void ScriptEditLogLoad(ScriptEditLogBlock* tab) {
  if (!tab) return;
  ScriptEditLogReset();
  ScriptEdit_Log = tab->lines;
  ScriptEdit_LogCapacity = tab->capacity;
  nScriptEdit_Log = tab->count;
  posScriptEdit_Log = tab->pos;
  *tab = ScriptEditLogBlock{};
}

void ScriptEditLogFree(ScriptEditLogBlock* tab) {
  if (!tab) return;
  for (int i = 0; i < tab->count; ++i) free(tab->lines[i]);
  free(tab->lines);
  *tab = ScriptEditLogBlock{};
}

// The formatted line, sized to its text.
static void AddFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[520];
  const int n = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if ((size_t)n < sizeof small) {
    va_end(again);
    ScriptEditLogAdd(small);
    return;
  }
  char* line = (char*)malloc((size_t)n + 1);
  if (line) {
    vsnprintf(line, (size_t)n + 1, format, again);
    ScriptEditLogAdd(line);
    free(line);
  }
  va_end(again);
}

static const char* Text(const char* s) { return s ? s : ""; }

void ADDSCRIPT(const char* text) { ScriptEditLogAdd(text); }

void ADDSCRIPT(const char* keyword, CVector v) {
  AddFormatted("%s %.3f %.3f %.3f", Text(keyword), (double)v.x, (double)v.y, (double)v.z);
}

void ADDSCRIPT(const char* keyword, float a, float b, float c) {
  AddFormatted("%s %.3f %.3f %.3f", Text(keyword), (double)a, (double)b, (double)c);
}

void ADDSCRIPT(const char* keyword, int n) { AddFormatted("%s %d", Text(keyword), n); }

void ADDSCRIPT(const char* keyword, const char* text) { AddFormatted("%s %s", Text(keyword), Text(text)); }

void ADDSCRIPT(const char* keyword, int n, int m) { AddFormatted("%s %d %d", Text(keyword), n, m); }

void ADDSCRIPT(const char* keyword, int n, int m, int k) { AddFormatted("%s %d %d %d", Text(keyword), n, m, k); }

void ADDSCRIPT(const char* keyword, float v) { AddFormatted("%s %3.3f", Text(keyword), (double)v); }

void ADDSCRIPTEXACT(const char* keyword, CVector v) {
  AddFormatted("%s %.9g %.9g %.9g", Text(keyword), (double)v.x, (double)v.y, (double)v.z);
}
