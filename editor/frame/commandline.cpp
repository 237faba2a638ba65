// The command line.
#include "editor/frame/commandline.h"

void ManageCommandLine() {}
void CommandExec(char*) {}
const char* isprototype(const char*) { return nullptr; }
void DrawCommandLine(int, int, int, int) {}
void contextuals(char*, int, int, int, int) {}
void dotextfonducommand(int, int, int, int, int) {}
void UpdatingToolbarCOmmandTab() {}
