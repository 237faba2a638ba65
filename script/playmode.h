// How play compiles the scene's scripts: byte code or native code as the
// editor's switch says, or a mode that tests and drive-file runs choose.
#pragma once

#include <stdint.h>

// -1 follows the switch; SCRIPT_COMPILE_TREE, _BYTECODE or _NATIVE forces it.
extern int SCRIPT_PLAY_MODE_OVERRIDE;

// The compile mode of a play script: the override when set, else byte code
// when use_bytecode is set and native code when clear (a machine without
// native code falls back to the tree walk when the program compiles).
uint8_t ScriptPlayCompileMode(int use_bytecode);

// "tree", "bytecode" or "native" as a compile mode; -1 for any other text.
int ScriptModeFromName(const char* name);
