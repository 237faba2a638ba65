// Entry point of glimpse: "glimpse scene.qel" shows the scene's script texts.
#include <stdio.h>  // Required for: stdout, stderr

#include "foundation/hugepages.h"  // Required for: KeepLargeBlocksInHeap()
#include "platform/kit/commandline.h"  // Required for: CheckCommandLine()
#include "platform/opengl/shell.h"

namespace {

const kit::ProgramUsage kUsage = {
    "glimpse",
    "velmora-glimpse",
    VELMORA_VERSION,
    "[SCENE.qel]",
    "Velmora's viewer: shows a scene file's script texts in a window on an X11 or Wayland display;\n"
    "F1 goes to the next text, Escape closes. Without a SCENE it waits for one dropped on the window.\n",
    "  VELMORA_GLIMPSE_DRIVE=FILE    a drive file: input, captures and the close, by frame (unattended runs)\n"
    "  VELMORA_GLIMPSE_CAPTURES=DIR  where its captures go (default: artifacts/glimpse beside the program's\n"
    "                                folder)\n"
    "  XDG_DATA_HOME, HOME           where the user data folder goes (DATA below)\n"
    "  SDL_VIDEODRIVER               the display driver (x11, wayland)\n",
    "  PREFIX/share/velmora/data/    the fonts and texts, found from the program's folder PREFIX/bin\n"
    "  DATA/RQT/Velmora/             the user data folder (DATA: $XDG_DATA_HOME, else ~/.local/share), shared\n"
    "                                with the editor, where the start-up copies the editor font\n"
    "  DATA/RQT/Velmora/vwredit.cfg  the viewer's settings\n",
};

}  // namespace

int main(int argc, char** argv) {
  const int status = kit::CheckCommandLine(argc, argv, kUsage, stdout, stderr);
  if (status >= 0) return status;
  KeepLargeBlocksInHeap();
  return GlimpseMain(argc, argv);
}
