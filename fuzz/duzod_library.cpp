// Fuzzes the libraries of the Duzod stand-in: the bytes go to newLibraryWithSource
// on the recording device as a library text, and as an effect text read for the
// editor (word 0x1043800) whose joined Duzod text then becomes a library, through
// the renderer's effect creation. A library or a compile error, nothing else.
// Seeds: the built-in effect texts and Duzod library texts.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/duzod/renderer.h"
#include "platform/duzodkit/duzod.h"
#include "platform/duzodkit/duzod_record.h"
#include "platform/kit/view.h"
#include "shader/vertexprogram.h"

namespace {

// Longer texts take the same paths, only slower.
const size_t kMaxText = 16384;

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
  memcpy(copy, data, size);
  copy[size] = 0;
  CVertexProgram* vp = new CVertexProgram();
  vp->reset(-1);
  if (vp->read_shader(copy, 0x1043800u)) {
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
