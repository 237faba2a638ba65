#include "script/playmode.h"

#include <string.h>  // Required for: strcmp()

#include "script/program.h"

int SCRIPT_PLAY_MODE_OVERRIDE = -1;

uint8_t ScriptPlayCompileMode(int use_bytecode) {
  if (SCRIPT_PLAY_MODE_OVERRIDE >= SCRIPT_COMPILE_TREE && SCRIPT_PLAY_MODE_OVERRIDE <= SCRIPT_COMPILE_NATIVE)
    return uint8_t(SCRIPT_PLAY_MODE_OVERRIDE);
  return use_bytecode ? SCRIPT_COMPILE_BYTECODE : SCRIPT_COMPILE_NATIVE;
}

int ScriptModeFromName(const char* name) {
  if (!name) return -1;
  if (strcmp(name, "tree") == 0) return SCRIPT_COMPILE_TREE;
  if (strcmp(name, "bytecode") == 0) return SCRIPT_COMPILE_BYTECODE;
  if (strcmp(name, "native") == 0) return SCRIPT_COMPILE_NATIVE;
  return -1;
}
