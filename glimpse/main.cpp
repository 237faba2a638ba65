// Entry point of glimpse: "glimpse scene.qel" shows the scene's script texts.
#include "platform/opengl/shell.h"

int main(int argc, char** argv) { return GlimpseMain(argc, argv); }
