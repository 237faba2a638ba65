// Built-in functions of the statement compiler: the call record handed to each family,
// the family entry points and the helpers they share (target kind, argument splitting,
// operand translation, refusals). Internal to shader/.
#pragma once

#include "foundation/list.h"

class CVertexProgram;
struct Code;

enum { BUILTIN_TEXT = 256 };

// The target a built-in writes for.
enum BuiltinTarget { BT_ASSEMBLY, BT_HLSL, BT_DUZOD, BT_ARB, BT_GLSL, BT_EMULATOR };

// One call of a built-in: the statement, its name (the text before the first "("),
// its argument text (between that "(" and the ")" closing it), the destination, the
// code list and the five text slots of the compile frame.
struct BuiltinCall {
  CVertexProgram* vp;
  const char* statement;
  const char* name;
  const char* args;
  char* destination;
  CList<Code>* list;
  char** slots;
  int kind;  // a BuiltinTarget
};

// Dispatch of a call to the families; 1 when a built-in took it (its value in *result).
int CompileBuiltin(CVertexProgram* vp, const char* statement, char* destination, CList<Code>* list, char** slots,
                   char** result);

// The families: 1 when the name is theirs and the call was compiled.
int CompileTextureBuiltin(BuiltinCall& c, char** result);
int CompileArithmeticBuiltin(BuiltinCall& c, char** result);
int CompileLengthBuiltin(BuiltinCall& c, char** result);
int CompileTrigBuiltin(BuiltinCall& c, char** result);
int CompileBlendBuiltin(BuiltinCall& c, char** result);
int CompileVertexSamplingBuiltin(BuiltinCall& c, char** result);
int CompileGatherBuiltin(BuiltinCall& c, char** result);
int CompileFallOffBuiltin(BuiltinCall& c, char** result);
int CompileTwoArgumentBuiltin(BuiltinCall& c, char** result);
int CompileRootBuiltin(BuiltinCall& c, char** result);
int CompileFsrBuiltin(BuiltinCall& c, char** result);
int CompilePackingBuiltin(BuiltinCall& c, char** result);
int CompileHighLevelBuiltin(BuiltinCall& c, char** result);

// 1 for HLSL, Duzod and GLSL.
inline bool HighLevel(const BuiltinCall& c) {
  return c.kind == BT_HLSL || c.kind == BT_DUZOD || c.kind == BT_GLSL;
}
// 1 for an ARB vertex program (no LRP, CMP or saturated forms there).
bool ArbVertex(const BuiltinCall& c);
// The assembly mnemonic of row i of Inst for Direct3D assembly or ARB.
const char* Mnemonic(const BuiltinCall& c, int i);
// Marks the statement failed: the built-in has no form for the current target.
// Returns the destination, unwritten.
char* Refuse(BuiltinCall& c);
// The same refusal for a call named name compiled outside the built-in dispatch.
char* RefuseCall(CVertexProgram* vp, const char* name, char* destination);
// Marks the statement failed with compile's syntax error; returns an empty slot text.
char* Malformed(BuiltinCall& c);
// Splits text at its first comma at parenthesis depth 0 into left and right
// (BUILTIN_TEXT bytes each); 0 when there is none.
int SplitComma(const char* text, char* left, char* right);
// The operand text of one argument: its translation when simple, else the value of a
// recursive compile into a new temporary "r%d" named in name (a text slot); narrowed
// gives the temporary the destination's width first.
char* Operand(BuiltinCall& c, const char* argument, char* name, int narrowed);
// A new temporary register "r%d" in a fresh pool slot.
char* Temporary(BuiltinCall& c);
// The component letters after an operand's swizzle dot, or null when there are none.
const char* ComponentPart(const char* operand);
// The operand read through one component: unchanged with a one-letter suffix, the
// first letter of a longer suffix, ".x" added without one (numbers unchanged).
char* OneComponent(BuiltinCall& c, const char* operand);
// The argument of a one-argument built-in (trigonometry and its kin): a temporary as
// wide as the destination named in slot 2, then the argument's translation, or its value
// compiled into that temporary. Null (statement_error set) for a destination whose
// component part is empty or longer than four letters.
const char* OneArgument(BuiltinCall& c);
// Copies the destination into slot 0 and returns the copy.
char* DestinationCopy(BuiltinCall& c);
// 1 (statement_error set) when the destination has a component part that is empty or
// longer than four letters: no line can write it.
int UnwritableDestination(BuiltinCall& c);
// Marks the statement failed with a parameters error (syntax_error too), keeps the first
// failing statement, and returns an empty slot text.
char* ParametersFailure(BuiltinCall& c);
// The stage number of a sampling call's stage text: 0 to 15, an out-of-range number read
// as 0 with syntax_error set; -1 (failure marked) for a text that is not a number.
int SamplingStage(BuiltinCall& c, const char* text);
// The three decoding lines of the 16-bit reads on d, spelt for the high-level target.
void SamplingHalf16Lines(BuiltinCall& c, const char* d);
// 2t - 1 on the swizzled part of d (a swizzle of one to four letters after its "."),
// spelt for GLSL or for HLSL and Duzod; nothing for another swizzle.
void SamplingSwizzledHalfLine(BuiltinCall& c, const char* d, const char* swizzle);
