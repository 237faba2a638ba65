// Vertex buffers with static storage released at exit after every global of the
// rendering library: the live list and the effect registry must still be whole.
// A plain program (no test framework): its exit status is the result.
#include <stdio.h>   // Required for: fprintf()
#include <unistd.h>  // Required for: _exit()

#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()

namespace {

char kEffect[] =
    "[VERTEXFORMAT]\n"
    "XYZ\n"
    "[DEFINES]\n"
    "MATRIX WORLDVIEWPROJ;\n"
    "[TECHNIQUE]\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 WORLDVIEWPROJ;\n"
    "[SHADER]\n"
    "Out = vec4(1,1,1,1);\n"
    "[END]\n";

void Fail(const char* what) {
  fprintf(stderr, "exit_order_test: %s\n", what);
  _exit(1);
}

bool Listed(const CVertexBuffer* vb) {
  for (CElement<VBElement>* e = VertexBufferContainer.First; e; e = e->next)
    if (e->data.vb == vb) return true;
  return false;
}

bool Registered(const CVertexBuffer* vb) {
  for (CElement<CShaderString>* e = AllocatedShaders.First; e; e = e->next)
    if (e->data.owner == vb) return true;
  return false;
}

// Destroyed last of all: by then every buffer has taken itself off both lists.
struct FinalCheck {
  ~FinalCheck() {
    if (VertexBufferContainer.Count() != 0 || VertexBufferContainer.First) Fail("buffers left on the live list");
    if (AllocatedShaders.Count() != 0 || AllocatedShaders.First) Fail("entries left in the effect registry");
  }
};

// The body runs before the member's destructor, so it sees the lists just as
// the buffer's release will.
struct LateBuffer {
  CVertexBuffer vb;
  ~LateBuffer() {
    if (!Listed(&vb)) Fail("the live list no longer holds a live buffer at exit");
    if (!Registered(&vb)) Fail("the effect registry no longer holds a live effect at exit");
  }
};

// Priority initialisers run before every ordinary one whatever the order of the
// link, so these two are destroyed after all of the library's globals.
FinalCheck final_check __attribute__((init_priority(101)));
LateBuffer late_buffer __attribute__((init_priority(102)));

}  // namespace

int main() {
  ShaderInstallCompiler();
  EffectSharing = 1;
  late_buffer.vb.format = VB_POSITIONS;
  late_buffer.vb.Init(3, 3);
  const char* message = late_buffer.vb.SetVertexProgram(kEffect);
  if (message) {
    fprintf(stderr, "exit_order_test: effect refused: %s\n", message);
    FreeShaderMessage(message);
    return 1;
  }
  if (!Listed(&late_buffer.vb) || !Registered(&late_buffer.vb)) Fail("the buffer was not listed");
  return 0;
}
