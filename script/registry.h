// The script API table: its size and sections, the names-only copy that the
// viewer links, the run-time error channel that built-ins report through, the
// pending-built-in stubs' failure, and the text dump of a table.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "foundation/text.h"  // Required for: TEXT_CONSTINIT
#include "script/translation.h"

// Layout of the table: entry 0, the variables, an end mark, the functions, an
// end mark.
enum {
  REGISTRY_VARIABLES = 197,
  REGISTRY_FUNCTIONS = 2830,
  REGISTRY_FIRST_END = REGISTRY_VARIABLES + 1,                  // 198
  REGISTRY_FIRST_FUNCTION = REGISTRY_FIRST_END + 1,             // 199
  REGISTRY_LAST_END = REGISTRY_FIRST_FUNCTION + REGISTRY_FUNCTIONS,  // 3029
  REGISTRY_SIZE = REGISTRY_LAST_END + 1,                        // 3030
};

// The table with kinds and texts only (every pointer and function null): what
// the viewer's text editor colours and lists names from. Never handed to
// Program::Prepare. Constant-initialised.
extern const TranslationVars TranslateNames[REGISTRY_SIZE];

// Pending run-time error of the scripts (null: none) and the name it is
// attributed to. A failing built-in sets both only when none is pending.
// Per thread: a parallel script function has its own.
extern thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR;
extern thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR_FN;

// What a built-in whose area is not built yet does: reports "Function not
// available." under its script name (when no error is pending) and returns -1.
int RegistryPendingFailure(const char* script_name);

// Writes the dump of table (the names-only source text) to path: written under
// a temporary name in the same folder, then renamed, so no half-written file is
// ever left at path. 1 on success; 0 (with a message on the console, nothing at
// path) when the file cannot be written.
int DumpTranslation(const TranslationVars* table, const char* path);
// The same into "%s/%s" of parentdir and name.
int LOGSCRIPTANIM(const char* name, const TranslationVars* table = TranslateNames);

// Script name of a signature: the word before its last "(", after the nearest
// blank, "*" or "=". Writes at most size - 1 characters and a zero; returns
// the name's length.
size_t RegistryScriptName(const char* signature, char* out, size_t size);
