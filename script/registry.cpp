// The names-only script API table, the run-time error channel, the failure of
// pending built-ins and the dump of a table as source text.
#include "script/registry.h"

#include <stdio.h>     // Required for: FILE, fprintf(), rename(), remove()
#include <stdlib.h>    // Required for: mkstemp()
#include <string.h>    // Required for: strlen(), memcpy()
#include <sys/stat.h>  // Required for: fchmod()
#include <unistd.h>    // Required for: close()

#include "foundation/globals.h"
#include "script/scriptlog.h"

thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR = nullptr;
thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR_FN = nullptr;

// Kinds as the names-only rows spell them.
#define REG_KIND_INT TR_INT_CONSTANT
#define REG_KIND_FLOAT TR_FLOAT_CONSTANT

const TranslationVars TranslateNames[REGISTRY_SIZE] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
#define REG_VAR(entry, kind, name, global, initial, owner) \
  {REG_KIND_##kind, name, nullptr, nullptr, nullptr, nullptr, nullptr},
#include "script/registry_variables.def"
#undef REG_VAR
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
#define REG_FN(entry, slot, signature, function, state, area) \
  {TR_FUNCTION, signature, nullptr, nullptr, nullptr, nullptr, nullptr},
#include "script/registry_functions.def"
#undef REG_FN
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

int RegistryPendingFailure(const char* script_name) {
  if (!SCRIPT_RUNTIME_ERROR) {
    SCRIPT_RUNTIME_ERROR = "Function not available.";
    SCRIPT_RUNTIME_ERROR_FN = script_name;
  }
  return -1;
}

size_t RegistryScriptName(const char* signature, char* out, size_t size) {
  if (size) out[0] = 0;
  if (!signature) return 0;
  const char* open = strrchr(signature, '(');
  if (!open) return 0;
  const char* start = open;
  while (start > signature && start[-1] != ' ' && start[-1] != '*' && start[-1] != '=') start--;
  const size_t n = size_t(open - start);
  if (size) {
    const size_t k = n < size - 1 ? n : size - 1;
    memcpy(out, start, k);
    out[k] = 0;
  }
  return n;
}

// Writes the rows; false on the first failed write.
static bool WriteDump(FILE* f, const TranslationVars* table) {
  bool ok = fputs("struct TranslationVars Translate[]={\n", f) >= 0 && fputs("\t{EntryZero,\"\"},\n", f) >= 0;
  int variables = 0, functions = 0;
  int i = 1;
  for (; ok && table[i].kind != TR_END; i++) {
    if (table[i].kind == TR_INT_CONSTANT) ok = fprintf(f, "\t{Entier,\"%s\"},\n", table[i].text) >= 0;
    else if (table[i].kind == TR_FLOAT_CONSTANT) ok = fprintf(f, "\t{Flottant,\"%s\"},\n", table[i].text) >= 0;
    else continue;
    variables++;
  }
  ok = ok && fputs("\t{ -1 },\n", f) >= 0;
  for (i++; ok && table[i].kind != TR_END; i++) {
    if (table[i].kind != TR_FUNCTION) continue;
    ok = fprintf(f, "\t{Proc,\"%s\"},\n", table[i].text) >= 0;
    functions++;
  }
  return ok && fputs("\t{ -1 } };\n", f) >= 0 && fprintf(f, "\n// %d variables %d functions\n", variables, functions) >= 0;
}

int DumpTranslation(const TranslationVars* table, const char* path) {
  if (!table || !path || !path[0]) return 0;
  char temp[VELMORA_PARENTDIR_SIZE + 512];
  if (snprintf(temp, sizeof temp, "%s.XXXXXX", path) >= (int)sizeof temp) {
    printfX("Cannot create the dump: path too long.\n");
    return 0;
  }
  const int fd = mkstemp(temp);
  if (fd >= 0) fchmod(fd, 0644);  // as a file opened with "w" would be
  FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!f) {
    if (fd >= 0) {
      close(fd);
      remove(temp);
    }
    printfX("Cannot create %s.\n", path);
    return 0;
  }
  const bool written = WriteDump(f, table);
  const bool closed = fclose(f) == 0;
  if (!written || !closed || rename(temp, path) != 0) {
    remove(temp);
    printfX("Cannot write %s.\n", path);
    return 0;
  }
  return 1;
}

int LOGSCRIPTANIM(const char* name, const TranslationVars* table) {
  if (!name || !name[0]) return 0;
  char path[VELMORA_PARENTDIR_SIZE + 256];
  if (snprintf(path, sizeof path, "%s/%s", parentdir, name) >= (int)sizeof path) {
    printfX("Cannot create the dump: path too long.\n");
    return 0;
  }
  return DumpTranslation(table, path);
}
