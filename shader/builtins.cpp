// Built-in functions of the statement compiler: the dispatch of a call to its family
// and the helpers the families share.
#include "shader/builtins.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strchr(), strncmp(), memcpy()

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

int TargetKind(const CVertexProgram* vp) {
  if (vp->target == 2) return BT_EMULATOR;
  if (vp->target == 1) return vp->pixel_model ? BT_GLSL : BT_ARB;
  if (!vp->model3) return BT_ASSEMBLY;
  return vp->duzod == 1 ? BT_DUZOD : BT_HLSL;
}

const char* TargetText(const BuiltinCall& c) {
  switch (c.kind) {
    case BT_ASSEMBLY: return "Direct3D assembly";
    case BT_HLSL: return "HLSL";
    case BT_DUZOD: return "Duzod";
    case BT_ARB: return c.vp->count_texld ? "ARB fragment programs" : "ARB vertex programs";
    case BT_GLSL: return "GLSL";
    default: return "the emulator";
  }
}

}  // namespace

bool ArbVertex(const BuiltinCall& c) { return c.kind == BT_ARB && !c.vp->count_texld; }

const char* Mnemonic(const BuiltinCall& c, int i) { return Inst[i][c.vp->target == 1 ? 1 : 0]; }

char* Refuse(BuiltinCall& c) {
  char detail[160];
  snprintf(detail, sizeof detail, "%.60s has no form for %s", c.name, TargetText(c));
  c.vp->fail(detail);
  return c.destination;
}

char* RefuseCall(CVertexProgram* vp, const char* name, char* destination) {
  BuiltinCall c{vp, name, name, "", destination, nullptr, nullptr, TargetKind(vp)};
  return Refuse(c);
}

char* Malformed(BuiltinCall& c) {
  c.vp->syntax_error = 1;
  c.slots[0][0] = 0;
  return c.slots[0];
}

int SplitComma(const char* text, char* left, char* right) {
  int depth = 0;
  for (int i = 0; text[i]; ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    if (text[i] == ',' && depth == 0) {
      if (i >= BUILTIN_TEXT) return 0;
      memcpy(left, text, static_cast<size_t>(i));
      left[i] = 0;
      return str_copy(right, BUILTIN_TEXT, text + i + 1);
    }
  }
  return 0;
}

char* Operand(BuiltinCall& c, const char* argument, char* name, int narrowed) {
  if (str_simple(argument)) return c.vp->var(argument, 0);
  c.vp->put(name, STRING_SLOT_SIZE, "r%d", c.vp->new_temp_register());
  if (narrowed) c.vp->resfield(c.destination, name);
  return c.vp->compile(argument, name, c.list);
}

char* Temporary(BuiltinCall& c) {
  char* name = newString();
  c.vp->put(name, STRING_SLOT_SIZE, "r%d", c.vp->new_temp_register());
  return name;
}

const char* ComponentPart(const char* operand) {
  int dot = str_last_char(operand, '.');
  return dot < 0 ? nullptr : operand + dot + 1;
}

char* OneComponent(BuiltinCall& c, const char* operand) {
  char* out = newString();
  const char* part = ComponentPart(operand);
  if (numb(operand) || (part && strlen(part) == 1)) {
    c.vp->put(out, STRING_SLOT_SIZE, "%s", operand);
  } else if (!part) {
    c.vp->put(out, STRING_SLOT_SIZE, "%s.x", operand);
  } else {
    int keep = static_cast<int>(part - operand) + 1;
    c.vp->put(out, STRING_SLOT_SIZE, "%.*s", keep, operand);
  }
  return out;
}

int UnwritableDestination(BuiltinCall& c) {
  const char* part = ComponentPart(c.destination);
  if (!part || (part[0] && strlen(part) <= 4)) return 0;
  c.vp->statement_error = 1;
  return 1;
}

char* ParametersFailure(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  vp->parameters_error = 1;
  vp->syntax_error = 1;
  if (!vp->parameters_statement[0]) str_copy(vp->parameters_statement, sizeof vp->parameters_statement, c.statement);
  c.slots[0][0] = 0;
  return c.slots[0];
}

char* DestinationCopy(BuiltinCall& c) {
  c.vp->put(c.slots[0], STRING_SLOT_SIZE, "%s", c.destination);
  return c.slots[0];
}

int CompileBuiltin(CVertexProgram* vp, const char* statement, char* destination, CList<Code>* list, char** slots,
                   char** result) {
  const char* open = strchr(statement, '(');
  if (!open) {
    // SecondarySign is the one built-in called without parentheses too.
    if (strncmp(statement, "SecondarySign", 13)) return 0;
    char none[1] = "";
    BuiltinCall c{vp, statement, statement, none, destination, list, slots, TargetKind(vp)};
    return CompileHighLevelBuiltin(c, result);
  }
  char name[BUILTIN_TEXT];
  char args[BUILTIN_TEXT];
  int o = static_cast<int>(open - statement);
  if (o >= BUILTIN_TEXT) return 0;
  memcpy(name, statement, static_cast<size_t>(o));
  name[o] = 0;
  int close = str_close_paren(statement, o);
  if (close < 0 || close - o - 1 >= BUILTIN_TEXT) {
    args[0] = 0;
  } else {
    memcpy(args, statement + o + 1, static_cast<size_t>(close - o - 1));
    args[close - o - 1] = 0;
  }
  BuiltinCall c{vp, statement, name, args, destination, list, slots, TargetKind(vp)};
  return CompileTextureBuiltin(c, result) || CompileArithmeticBuiltin(c, result) ||
         CompileLengthBuiltin(c, result) || CompileTrigBuiltin(c, result) || CompileBlendBuiltin(c, result) ||
         CompileVertexSamplingBuiltin(c, result) || CompileGatherBuiltin(c, result) ||
         CompileFallOffBuiltin(c, result) || CompileTwoArgumentBuiltin(c, result) || CompileRootBuiltin(c, result) ||
         CompileFsrBuiltin(c, result) || CompilePackingBuiltin(c, result) || CompileHighLevelBuiltin(c, result);
}
