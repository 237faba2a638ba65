// The emulated vertex program of one pass: for now it records the instructions the
// statement compiler hands it, in order; the CPU interpreter comes later.
#pragma once

#include "foundation/list.h"

// Opcodes the statement compiler writes.
enum {
  EMU_MOV = 0,
  EMU_ADD = 1,
  EMU_SUB = 2,
  EMU_MUL = 3,
  EMU_RCP = 4,
  EMU_M4X4 = 8,
  EMU_M3X3 = 9,
  EMU_CROSS = 10,
  EMU_DP3 = 13,
};

struct EmulatedInstruction {
  int operation;
  char destination[64];
  char source1[64];
  char source2[64];
};

class CEmulatedVertexProgram {
 public:
  CList<EmulatedInstruction> instructions;

  // Appends one instruction; operand texts longer than 63 characters are cut (the
  // compiler never hands out longer ones).
  void Add(int operation, const char* destination, const char* source1, const char* source2);
  void Free() { instructions.Free(); }
};
