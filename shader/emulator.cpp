// Instruction recording of the emulated vertex program.
#include "shader/emulator.h"

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

void CEmulatedVertexProgram::Add(int operation, const char* destination, const char* source1, const char* source2) {
  EmulatedInstruction* i = instructions.InsertLast();
  i->operation = operation;
  str_copy(i->destination, sizeof i->destination, destination ? destination : "");
  str_copy(i->source1, sizeof i->source1, source1 ? source1 : "");
  str_copy(i->source2, sizeof i->source2, source2 ? source2 : "");
}

void CVertexProgram::emulate(int operation, const char* destination, const char* source1, const char* source2) {
  if (emulator) emulator->Add(operation, destination, source1, source2);
}
