// Fuzzes the libraries of the Duzod stand-in: the bytes go to newLibraryWithSource
// on the recording device as a library text (through the GLSL translator, which the
// device runs), and as an effect text read for the editor (word 0x1043800) whose
// joined Duzod text then becomes a library, through the renderer's effect creation
// and the translator. A library or a compile error naming a line, nothing else.
// Seeds: the built-in effect texts, the scene's effect texts (scene_*.txt) and Duzod
// library texts.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/duzod/renderer.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_record.h"
#include "platform/duzodkit/duzod_to_glsl.h"
#include "platform/kit/view.h"
#include "shader/vertexprogram.h"

namespace {

// Longer texts take the same paths, only slower.
const size_t kMaxText = 16384;

// A translation gives whole shaders with sane bindings, or an error naming a line.
void CheckTranslation(const std::string& text) {
  duzod::GlslLibrary library;
  duzod::Error error;
  if (!duzod::TranslateLibrary(text, &library, &error)) {
    if (error.description.compare(0, 5, "line ") != 0 || !library.functions.empty()) __builtin_trap();
    return;
  }
  for (const duzod::GlslFunction& f : library.functions) {
    if (f.text.compare(0, 18, "#version 330 core\n") != 0) __builtin_trap();
    if (f.sourceLines.empty() || f.line < 1) __builtin_trap();
    for (const duzod::GlslTexture& t : f.textures)
      if (t.index >= duzod::MaxTextureBindings) __builtin_trap();
    unsigned stride[2] = {0, 0};
    for (const duzod::GlslVertexSource& s : f.sources) {
      if (s.buffer > 1) __builtin_trap();
      stride[s.buffer] = s.stride;
    }
    for (const duzod::GlslAttribute& a : f.attributes)
      if (a.buffer > 1 || a.offset + 4 * a.components > stride[a.buffer]) __builtin_trap();
    for (const duzod::GlslUniformBlock& b : f.blocks) {
      unsigned end = 0;
      for (const duzod::GlslBlockMember& m : b.members) {
        if (m.offset != end) __builtin_trap();
        end += m.size;
      }
      if (end != b.size) __builtin_trap();
    }
    // A compile log pointing anywhere names a line of the library.
    const std::string named = duzod::GlslCompileError(f, "0:999999(1): error\n0:1(1): error\n");
    if (named.compare(0, 5, "line ") != 0) __builtin_trap();
  }
}

DUZODRenderer* Renderer() {
  static kit::View view;
  static AppDUZODView* app = nullptr;
  if (!app) {
    duzod::record::SetLogging(false);
    view.boundsWidth = view.boundsHeight = 4;
    app = new AppDUZODView(&view, duzod::NewRecordingDevice());
    DuzodCreateRenderer(app);
  }
  return kernelDUZODRender;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) size = kMaxText;
  DUZODRenderer* r = Renderer();
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckTranslation(text);
  duzod::Error error;
  duzod::Library library = r->_device.newLibraryWithSource(text, duzod::CompileOptions(), &error);
  if (library) {
    for (const char* name : {"RenderPassVS0", "RenderPassPS0", "RenderPassVS15", ""})
      library.newFunctionWithName(name);
  } else if (error.localizedDescription().empty()) {
    __builtin_trap();  // a refused text always says why
  }
  // The same bytes as an effect text.
  char* copy = static_cast<char*>(malloc(size + 1));
  if (!copy) return 0;
  if (size) memcpy(copy, data, size);  // empty: data may be null
  copy[size] = 0;
  CVertexProgram* vp = new CVertexProgram();
  vp->reset(-1);
  if (vp->read_shader(copy, 0x1043800u)) {
    if (vp->get_pass_count() > 0) {
      char* joined = vp->get_string_vsh(0);
      if (joined) CheckTranslation(joined);
      free(joined);
    }
    const int id = r->createEffect(vp);
    if (id >= 0) {
      MTLEffect* fx = r->effectsstack[id];
      if (fx->NumberPass() != vp->get_pass_count()) __builtin_trap();
      fx->makebuffers();
      r->releaseEffect(id);
    }
  }
  delete vp;
  free(copy);
  if (duzod::record::Failures()) __builtin_trap();  // nothing here may be refused
  return 0;
}
