// FSR upscaling built-ins: fsrEASU and fsrRCAS write the per-pixel calls of the
// edge-adaptive upscaling and of the contrast-adaptive sharpening, whose functions the
// FSR texts spliced into the pixel text define (shader/fsrtexts.h).
#include <string.h>  // Required for: strcmp(), strlen()

#include "shader/builtins.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

// A coordinate read through other than two components is flagged; compilation goes on.
void CheckCoordinate(CVertexProgram* vp, const char* c) {
  int dot = str_last_char(c, '.');
  if (dot >= 0 && !numb(c) && !vp->is_declared_name(c) && strlen(c + dot + 1) != 2) vp->statement_error = 1;
}

// The three lines after the constants call, the last one spelt for the target.
char* CallLines(BuiltinCall& c, const char* coordinate, const char* function) {
  CVertexProgram* vp = c.vp;
  vp->emit(c.list, "AU2 gxy = AU2(%s.xy * SIZEDEST.xy)", coordinate);
  vp->emit(c.list, "AF3 col = %s(gxy)", function);
  if (vp->target == 1) vp->emit(c.list, "%s = vec4(col.xyz,1.0)", c.destination);
  else vp->emit(c.list, "%s = float4(col.xyz,1.0f)", c.destination);
  return c.destination;
}

char* Easu(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  vp->fsr_mode = 1;
  if (!c.args[0]) return Malformed(c);
  const char* coordinate = vp->var(c.args, 0);
  CheckCoordinate(vp, coordinate);
  vp->emit(c.list, "%s", "FsrEasuCon(SIZETEX.x,SIZETEX.y,SIZETEX.x,SIZETEX.y,SIZEDEST.x,SIZEDEST.y)");
  return CallLines(c, coordinate, "FsrEasuF");
}

char* Rcas(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  vp->fsr_mode = 2;
  char sharpness[BUILTIN_TEXT], coordinate_text[BUILTIN_TEXT];
  if (!c.args[0] || !SplitComma(c.args, sharpness, coordinate_text)) return Malformed(c);
  vp->var(coordinate_text, 0);
  const char* coordinate = Operand(c, coordinate_text, c.slots[2], 1);
  const char* s = Operand(c, sharpness, c.slots[3], 1);
  CheckCoordinate(vp, coordinate);
  vp->emit(c.list, "FsrRcasCon(%s)", s);
  return CallLines(c, coordinate, "FsrRcasF");
}

}  // namespace

int CompileFsrBuiltin(BuiltinCall& c, char** result) {
  const bool easu = !strcmp(c.name, "fsrEASU");
  if (!easu && strcmp(c.name, "fsrRCAS")) return 0;
  // Assembly, ARB and the emulator have no form for the high-level calls.
  if (!HighLevel(c)) {
    *result = Refuse(c);
    return 1;
  }
  *result = easu ? Easu(c) : Rcas(c);
  return 1;
}
