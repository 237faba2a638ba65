// Fuzzes the shader statement compiler: the bytes are a block of shader statements,
// read and rewritten like a [SHADER] section and compiled with compile_script for
// each target, then compiled again as they stand. Errors may only be flags. Seeds
// include the pixel sections of the scene's effect texts (scene_*.txt).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

// Longer blocks take the same paths, only slower.
const size_t kMaxText = 16384;

enum Target { kDuzod, kHlsl, kAssembly, kGlsl, kArb, kEmulator, kTargets };

void SetTarget(CVertexProgram* vp, int t) {
  vp->reset();
  vp->target = t == kGlsl || t == kArb ? 1 : t == kEmulator ? 2 : 0;
  vp->duzod = t == kDuzod;
  vp->model3 = t == kDuzod || t == kHlsl;
  vp->pixel_model = t == kDuzod || t == kHlsl || t == kGlsl;
  vp->semicolons = vp->pixel_model;
  if (t == kDuzod) strcpy(vp->discard_text, "discard_fragment()");
  static const char* const names[] = {"a", "b", "c", "d", "trigo_cst"};
  for (const char* n : names) vp->new_constant(n, 2);
  vp->new_constant("M", 1);
  vp->new_constant("bones", 1, 4);
  vp->setIO(t == kDuzod ? 0x1000000u : vp->target == 1 ? 1u : t == kEmulator ? 0x4000u : 2u);
  vp->Translate_Macros("twice(v){t=v+v;t;}again(v){t=again(v);t;}");
  vp->parse_script_vs_functions("float3shade(vec4p,floatk){q=p*k\nq\n};");
}

void Check(const CVertexProgram* vp) {
  if (nstrings < 0 || nstrings > STRING_SLOTS) __builtin_trap();
  for (int i = 0; i < CVertexProgram::MAX_REGISTERS; ++i) {
    if (vp->register_used[i] != 0 && vp->register_used[i] != 1) __builtin_trap();
    if (vp->temp_used[i] != 0 && vp->temp_used[i] != 1 && vp->temp_used[i] != 666) __builtin_trap();
  }
  if (vp->loop_depth > CVertexProgram::MAX_LOOPS) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) size = kMaxText;
  char* text = static_cast<char*>(malloc(size + 1));
  if (!text) return 0;
  if (size) memcpy(text, data, size);  // empty: data may be null
  text[size] = 0;
  // One record for every input: reset clears it before each target, as for a new text.
  static CVertexProgram* vp = new CVertexProgram();
  CEmulatedVertexProgram program;
  for (int t = 0; t < kTargets; ++t) {
    SetTarget(vp, t);
    vp->emulator = &program;
    int pos = 0;
    char* block = vp->str_get_script(text, &pos);
    if (pos < 0 || static_cast<size_t>(pos) > size) __builtin_trap();
    vp->compile_script(block, &vp->vs_lines[0]);
    free(block);
    Check(vp);
    SetTarget(vp, t);
    vp->emulator = &program;
    vp->compile_script(text, &vp->ps_lines[0]);
    vp->unused_variables();
    Check(vp);
    program.Free();
  }
  vp->emulator = nullptr;
  vp->reset();
  free(text);
  strings_exhausted = 0;
  return 0;
}
