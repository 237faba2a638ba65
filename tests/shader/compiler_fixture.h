// Compiles one expression for a target with a fixed set of declared names, and
// returns the lines written (or the emulator's instructions) and the result text; the
// statement tables, statement texts and malformed-call sweeps of the built-in tests.
#pragma once

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "shader/emulator.h"
#include "shader/renderstate.h"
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

// ---------------------------------------------------------------------------------------
// Tables of single statements: one expression compiled on one target as compile_code
// does, against the lines and result expected of it, or the error it must raise.

using Prepare = std::function<void(CVertexProgram*)>;

struct StatementRow {
  Target target;
  const char* expression;
  const char* destination;
  std::vector<std::string> lines;
  const char* result;
  int error = 0;  // 1 syntax error, 2 statement error, 3 parameters error
};

struct StatementOutcome {
  std::vector<std::string> lines;
  std::string result;
  int syntax_error = 0, statement_error = 0, parameters_error = 0;
  std::string detail, parameters_statement;
};

// Emulator instructions as "OP destination,source1,source2" with the emulator's own names.
inline std::vector<std::string> EmulatorListing(CEmulatedVertexProgram& program) {
  std::vector<std::string> out;
  for (CElement<EmulatedInstruction>* e = program.instructions.First; e; e = e->next) {
    const EmulatedInstruction& i = e->data;
    std::string s = i.operation >= 0 && i.operation < EMU_OPCODES ? op_str[i.operation] : "?";
    s += std::string(" ") + i.destination + "," + i.source1;
    if (i.source2[0]) s += std::string(",") + i.source2;
    out.push_back(s);
  }
  return out;
}

// Compiles one expression: declare names the record's constants and textures, setup
// adjusts it, then the destination is read through var (as the statement reader does)
// and after_var runs; the render state is reset when done.
inline StatementOutcome CompileStatement(Target t, const char* expression, const char* destination, int semicolons,
                                         const Prepare& declare, const Prepare& setup = {},
                                         const Prepare& after_var = {}) {
  auto vp = MakeProgram(t);
  declare(vp.get());
  CEmulatedVertexProgram program;
  vp->emulator = &program;
  vp->semicolons = static_cast<unsigned char>(semicolons);
  if (setup) setup(vp.get());
  nstrings = 0;
  strings_exhausted = 0;
  vp->var(destination, 1);
  if (after_var) after_var(vp.get());
  char dest[STRING_SLOT_SIZE];
  strcpy(dest, destination);
  StatementOutcome r;
  r.result = vp->compile(expression, dest, &vp->vs_lines[0]);
  r.lines = t == Target::Emulator ? EmulatorListing(program) : Lines(vp->vs_lines[0]);
  r.syntax_error = vp->syntax_error;
  r.statement_error = vp->statement_error;
  r.parameters_error = vp->parameters_error;
  r.detail = vp->error_detail;
  r.parameters_statement = vp->parameters_statement;
  program.Free();
  RS_Reset(&RS);
  return r;
}

// The outcome of a row's statement against the row.
inline void ExpectRow(const StatementRow& c, const StatementOutcome& got) {
  std::string where = std::string(TargetName(c.target)) + " " + c.expression + " -> " + c.destination;
  EXPECT_EQ(got.lines, c.lines) << where;
  EXPECT_EQ(got.result, c.result) << where;
  EXPECT_EQ(got.syntax_error, c.error == 1 || c.error == 3) << where << " " << got.detail;
  EXPECT_EQ(got.statement_error, c.error == 2) << where;
  EXPECT_EQ(got.parameters_error, c.error == 3) << where;
}

// Compiles every name followed by every argument shape into every destination on one
// record, freeing its temporaries, lines and instructions between statements: each
// result fits a string slot. False at the first statement left without a result.
template <class Names, class Shapes, class Destinations>
bool CompileEveryShape(CVertexProgram* vp, CEmulatedVertexProgram& program, const Names& names, const Shapes& shapes,
                       const Destinations& destinations) {
  for (const char* n : names) {
    for (const std::string& shape : shapes) {
      for (const char* destination : destinations) {
        std::string statement = std::string(n) + shape;
        nstrings = 0;
        char dest[STRING_SLOT_SIZE];
        strcpy(dest, destination);
        const char* result = vp->compile(statement.c_str(), dest, &vp->vs_lines[0]);
        if (!result) {
          ADD_FAILURE() << statement << " left no result";
          return false;
        }
        EXPECT_LT(strlen(result), static_cast<size_t>(STRING_SLOT_SIZE)) << statement;
        vp->close_temp_register();
        vp->vs_lines[0].Free();
        program.Free();
        strings_exhausted = 0;
      }
    }
  }
  return true;
}

// One statement compiled into destination (r2 read through var first, semicolons on)
// with the vector names given, then setup's declarations: its lines and the move of a
// result other than the destination. The compiler's marks are added to error.
inline std::string StatementText(Target t, const char* statement, const char* destination,
                                 const std::vector<const char*>& names, std::string* error,
                                 const Prepare& setup = {}) {
  auto vp = MakeProgram(t);
  for (const char* n : names) vp->new_constant(n, 2);
  if (setup) setup(vp.get());
  vp->semicolons = 1;
  nstrings = 0;
  strings_exhausted = 0;
  vp->var("r2", 1);
  char dest[STRING_SLOT_SIZE];
  strcpy(dest, destination);
  const char* result = vp->compile(statement, dest, &vp->vs_lines[0]);
  if (vp->syntax_error || vp->statement_error)
    *error += std::string(statement) + ": " + (vp->error_detail[0] ? vp->error_detail : "error") + "\n";
  std::string text;
  for (const std::string& l : Lines(vp->vs_lines[0])) text += l + "\n";
  if (strcmp(result, dest))
    text += t == Target::Arb ? "MOV " + std::string(dest) + "," + result + ";\n"
                             : std::string(dest) + " = " + result + ";\n";
  RS_Reset(&RS);
  return text;
}
