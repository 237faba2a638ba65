// Compiles one expression for a target with a fixed set of declared names, and
// returns the lines written (or the emulator's instructions) and the result text.
#pragma once

#include <string>
#include <vector>

#include "shader/emulator.h"
#include "shader_fixture.h"

struct Compiled {
  std::vector<std::string> lines;
  std::string result;
  int syntax_error = 0;
  int statement_error = 0;
};

// Vector constants a, b, c, d (c0 to c3 on assembly), matrices M (c4) and WorldView
// (c8), trigo_cst (c12); the Direct3D or OpenGL name maps of the target.
inline void DeclareNames(CVertexProgram* vp) {
  for (const char* n : {"a", "b", "c", "d"}) vp->new_constant(n, 2);
  vp->new_constant("M", 1);
  vp->new_constant("WorldView", 1);
  vp->new_constant("trigo_cst", 2);
  vp->setIO(vp->target == 1 ? 1u : vp->target == 2 ? 0x4000u : vp->duzod ? 0x1000000u : 2u);
}

// The vector constants start known on the emulator, as the pass driver presets them
// (a register never set is a matrix slot, which no vector source may name).
inline void PresetVectors(CVertexProgram* vp, CEmulatedVertexProgram* program) {
  for (int i = 0; i < vp->constant_count; ++i)
    if ((vp->constant_kinds[i] & 0xffff) == 2) program->Set(i, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Emulator instructions are listed as "OP destination,source1,source2".
inline std::vector<std::string> Instructions(CEmulatedVertexProgram& program) {
  static const char* const names[] = {"MOV", "ADD", "SUB", "MUL", "RCP", "?", "?", "?", "M4X4", "M3X3", "CROSS", "?", "?", "DP3"};
  std::vector<std::string> out;
  for (CElement<EmulatedInstruction>* e = program.instructions.First; e; e = e->next) {
    const EmulatedInstruction& i = e->data;
    std::string s = i.operation >= 0 && i.operation < 14 ? names[i.operation] : "?";
    s += std::string(" ") + i.destination + "," + i.source1;
    if (i.source2[0]) s += std::string(",") + i.source2;
    out.push_back(s);
  }
  return out;
}

template <class Setup>
Compiled CompileFor(Target t, const char* expression, const char* destination, Setup setup) {
  auto vp = MakeProgram(t);
  DeclareNames(vp.get());
  CEmulatedVertexProgram program;
  vp->emulator = &program;
  PresetVectors(vp.get(), &program);
  nstrings = 0;
  setup(vp.get());
  char dest[STRING_SLOT_SIZE];
  strcpy(dest, destination);
  Compiled c;
  c.result = vp->compile(expression, dest, &vp->vs_lines[0]);
  c.lines = t == Target::Emulator ? Instructions(program) : Lines(vp->vs_lines[0]);
  c.syntax_error = vp->syntax_error;
  c.statement_error = vp->statement_error;
  program.Free();
  return c;
}

inline Compiled CompileFor(Target t, const char* expression, const char* destination) {
  return CompileFor(t, expression, destination, [](CVertexProgram*) {});
}
