// Entry point of glimpse: "glimpse scene.qel" shows the scene's script texts.
#include "foundation/hugepages.h"  // Required for: KeepLargeBlocksInHeap()
#include "platform/opengl/shell.h"

int main(int argc, char** argv) {
  KeepLargeBlocksInHeap();
  return GlimpseMain(argc, argv);
}
