// The physics trace log: formatting into a fixed buffer, the in-memory line list and its
// text file.
#include "physics/physiclog.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: vsnprintf(), fopen(), fprintf(), fclose()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strncpy(), strdup()

#include "foundation/quaternion.h"
#include "foundation/vector.h"

char __context[1024] = "";
CList<char*> Log_Physic;

// Lines still logged at exit are freed before the list itself goes.
static struct LogRelease {
  ~LogRelease() { PH_FreeLog(); }
} logRelease;

static const char* Text(const char* s) { return s ? s : ""; }

// Formats one line, cut to the 1,024-byte buffer, and appends a heap copy.
static void Append(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  char* copy = strdup(line);
  if (copy) Log_Physic.Add(copy);
}

void PH_SetContext(const char* text) {
  strncpy(__context, Text(text), sizeof(__context) - 1);
  __context[sizeof(__context) - 1] = 0;
}

void PH_Log(const char* text) { Append("[%s]: %s", __context, Text(text)); }

void PH_Log(const char* text, int value) { Append("[%s]: %s (%d)", __context, Text(text), value); }

void PH_Log(const char* text, float value) { Append("[%s]: %s (%3.3f)", __context, Text(text), (double)value); }

void PH_Log(const char* text, const CVector& v) {
  Append("[%s]: %s (%3.3f,%3.3f,%3.3f)", __context, Text(text), (double)v.x, (double)v.y, (double)v.z);
}

void PH_Log(const char* text, const CQuaternion& q) {
  Append("[%s]: %s (%3.3f,%3.3f,%3.3f,%3.3f)", __context, Text(text), (double)q.s, (double)q.x, (double)q.y,
         (double)q.z);
}

int PH_WriteLog(const char* path) {
  if (!path) return 0;
  FILE* f = fopen(path, "w");
  if (!f) return 0;
  int ok = 1;
  for (CElement<char*>* e = Log_Physic.First; e; e = e->next)
    if (fprintf(f, "%s\n", e->data) < 0) ok = 0;
  if (fclose(f) != 0) ok = 0;
  return ok;
}

void PH_FreeLog() {
  for (CElement<char*>* e = Log_Physic.First; e; e = e->next) free(e->data);
  Log_Physic.Free();
}
