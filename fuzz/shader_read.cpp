// Fuzzes whole effect texts: the bytes are read with read_shader under the viewer's,
// the editor's, the emulator's and two Direct3D words; a compiled text has its pass
// texts joined, kept and given again, and, for the emulator, its programs run on a few
// vertices; a refused one has its message built. Each text is also compiled behind the
// vertex format of the four script slot kinds, as the script built-ins put it in front,
// with the viewer's and the editor's words. Errors may only be results. Seeds: the
// 44 built-in effect texts, the reader's fixtures (tests/fixtures/shaders/) and the
// scene's 124 effect texts (scene_*.txt).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scriptapi/scriptshaders.h"  // Required for: ScriptShaderText()
#include "shader/emulator.h"
#include "shader/vertexprogram.h"

namespace {

// Longer texts take the same paths, only slower.
const size_t kMaxText = 16384;
// Viewer, editor, emulator, and the Direct3D effect file with stream and with
// declaration vertex headers.
const unsigned int kWords[] = {0x43801u, 0x1043800u, 0x47800u, 0x43802u, 0x53802u};

void RunEmulated(CVertexProgram* vp) {
  // Room for every stream at any width the emulator reads.
  static float values[4 * 16];
  static uint8_t indices[4 * 4];
  for (int i = 0; i < 4 * 16; ++i) values[i] = 0.25f * float(i % 7) - 0.5f;
  for (int i = 0; i < 4 * 4; ++i) indices[i] = uint8_t(i);
  for (int p = 0; p < vp->get_pass_count() && p < CVertexProgram::MAX_PASSES; ++p) {
    CEmulatedVertexProgram* e = vp->emulated[p];
    if (!e) continue;
    e->Exec(3, values, values, values, values, values, values, values, values, 4, 0, indices, values, 0xFFFFFFFFu);
  }
}

// A script slot's compile: the kind's reset, then the text behind its vertex format.
void CompileAsSlot(const char* text, int kind, unsigned int word) {
  char* full = ScriptShaderText(text, kind);
  if (!full) return;
  CVertexProgram* vp = new CVertexProgram();
  vp->reset(kind);
  if (!vp->read_shader(full, word)) {
    char message[128];
    ErrorManagement(vp, full, message);
    if (memchr(message, 0, sizeof message) == nullptr) __builtin_trap();
  }
  vp->Free();
  delete vp;
  free(full);
}

bool Same(const char* a, const char* b) { return a == b || (a && b && !strcmp(a, b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) size = kMaxText;
  char* text = static_cast<char*>(malloc(size + 1));
  if (!text) return 0;
  if (size) memcpy(text, data, size);  // empty: data may be null
  text[size] = 0;
  for (unsigned int word : kWords) {
    CVertexProgram* vp = new CVertexProgram();
    vp->reset(-1);
    if (vp->read_shader(text, word)) {
      // The texts from the code lists, then kept as the rendering interface keeps them:
      // the same texts, and the emulated programs still run.
      const int passes = vp->get_pass_count() < CVertexProgram::MAX_PASSES ? vp->get_pass_count()
                                                                          : CVertexProgram::MAX_PASSES;
      char* texts[2 * CVertexProgram::MAX_PASSES] = {};
      for (int p = 0; p < passes; ++p) {
        texts[2 * p] = vp->get_string_vsh(p);
        texts[2 * p + 1] = vp->get_string_psh(p);
      }
      if (!vp->keep_texts()) __builtin_trap();
      for (int p = 0; p < passes; ++p) {
        char* vertex = vp->get_string_vsh(p);
        char* pixel = vp->get_string_psh(p);
        if (!Same(vertex, texts[2 * p]) || !Same(pixel, texts[2 * p + 1])) __builtin_trap();
        free(vertex);
        free(pixel);
      }
      for (char* t : texts) free(t);
      if (word == 0x47800u) RunEmulated(vp);
    } else {
      char message[128];
      ErrorManagement(vp, text, message);
      if (memchr(message, 0, sizeof message) == nullptr) __builtin_trap();
    }
    vp->Free();
    delete vp;
  }
  static const int kKinds[] = {0, 1, 2, 55};
  for (int kind : kKinds)
    for (int w = 0; w < 2; ++w) CompileAsSlot(text, kind, kWords[w]);
  free(text);
  return 0;
}
