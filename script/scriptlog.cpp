// Script debug log: list, file and off modes, and the console print.
#include "script/scriptlog.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: fopen(), fprintf(), vsnprintf(), fwrite()
#include <stdlib.h>  // Required for: malloc(), free()

#include "script/rsscript.h"

// Instantiated here: GCC does not emit it for the thread-local list alone.
template class CList<char*>;

thread_local TEXT_CONSTINIT int active_mode_debug = DEBUG_OFF;
thread_local TEXT_CONSTINIT int position_in_script_debug = 0;
thread_local TEXT_CONSTINIT const char* function_in_script_debug = nullptr;
thread_local TEXT_CONSTINIT char filename_debug[DEBUG_PATH_SIZE];
thread_local TEXT_CONSTINIT CList<char*> list_debug_strings;

void ActiveDebug(int mode) {
  active_mode_debug = mode;
  position_in_script_debug = 0;
}

void SetDebugFileName(const char* name) {
  if (active_mode_debug == DEBUG_LIST) {
    CleanDebug();
  } else if (active_mode_debug == DEBUG_FILE) {
    snprintf(filename_debug, sizeof filename_debug, "%s", name ? name : "");
    FILE* f = fopen(filename_debug, "wb");
    if (!f) return;
    fputs("Starting debug result....\n", f);
    fclose(f);
  }
}

void CleanDebug() {
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) free(e->data);
  list_debug_strings.Free();
}

void SetLineDebug(int line) { position_in_script_debug = line; }

void SetFnDebug(const char* name) { function_in_script_debug = name; }

namespace {

void append_line(char* line) {
  RSScript::rs_str_clean2(line);
  list_debug_strings.Add(line);
}

void file_lines(const char* text, const char* message, int n) {
  FILE* f = fopen(filename_debug, "ab");
  if (!f) return;
  fprintf(f, "In line %d, %c%s%c\n", n, '"', text, '"');
  fprintf(f, "%s\n", message);
  fclose(f);
}

void report(const char* message, const char* text, bool with_function) {
  if (!message) message = "";
  if (!text) text = "";
  int n = position_in_script_debug - 1;
  if (active_mode_debug == DEBUG_LIST) {
    char* line = static_cast<char*>(malloc(DEBUG_LINE_SIZE));
    if (!line) return;
    if (with_function && function_in_script_debug)
      snprintf(line, DEBUG_LINE_SIZE, "In line %d, In function %s, \"%s\" -> [%s]", n, function_in_script_debug, text,
               message);
    else
      snprintf(line, DEBUG_LINE_SIZE, "In line %d, \"%s\" -> [%s]", n, text, message);
    append_line(line);
  } else if (active_mode_debug == DEBUG_FILE) {
    file_lines(text, message, n);
  }
}

}  // namespace

void AddDebug(const char* message, const char* text) { report(message, text, true); }

void AddDebug2(const char* message, const char* text) { report(message, text, false); }

void AddDebug00(const char* message, const char* text) {
  if (!message) message = "";
  if (!text) text = "";
  if (active_mode_debug == DEBUG_LIST) {
    char* line = static_cast<char*>(malloc(DEBUG_LINE_SIZE));
    if (!line) return;
    snprintf(line, DEBUG_LINE_SIZE, "In line 0, %s -> [%s]", text, message);
    append_line(line);
  } else if (active_mode_debug == DEBUG_FILE) {
    file_lines(text, message, 0);
  }
}

int printfX(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n > 0) fputs(buf, stdout);
  return n;
}
