// Script debug log: the one channel of compile messages ("In line ..." lines),
// collected in a list, appended to a file or dropped; and the console print of
// the executors. One log per thread.
#pragma once

#include "foundation/list.h"
#include "foundation/text.h"  // TEXT_CONSTINIT

enum { DEBUG_OFF = 0, DEBUG_FILE = 1, DEBUG_LIST = 2, DEBUG_LINE_SIZE = 512, DEBUG_PATH_SIZE = 1024 };

// Constant-initialised so that other files reach them directly rather than
// through the thread-local init wrapper, which UBSan builds misreport.
extern thread_local TEXT_CONSTINIT int active_mode_debug;
extern thread_local TEXT_CONSTINIT int position_in_script_debug;
extern thread_local TEXT_CONSTINIT const char* function_in_script_debug;
extern thread_local TEXT_CONSTINIT char filename_debug[DEBUG_PATH_SIZE];
extern thread_local TEXT_CONSTINIT CList<char*> list_debug_strings;

void ActiveDebug(int mode);
void SetDebugFileName(const char* name);
void CleanDebug();
void SetLineDebug(int line);
void SetFnDebug(const char* name);

// One message about a text; AddDebug names the current function when one is
// set, AddDebug2 never does, AddDebug00 belongs to no line.
void AddDebug(const char* message, const char* text);
void AddDebug2(const char* message, const char* text);
void AddDebug00(const char* message, const char* text);

// Formatted print to standard output through a 1024-byte buffer; returns the
// full formatted length.
int printfX(const char* format, ...);
