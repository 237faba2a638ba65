// The command line at the bottom of the 3D view.
#pragma once

void ManageCommandLine();
void CommandExec(char* line);
// The first prototype that begins with text; null when none.
const char* isprototype(const char* text);
void DrawCommandLine(int x, int y, int w, int h);
void contextuals(char* line, int x, int y, int w, int h);
void dotextfonducommand(int i, int x, int y, int w, int h);
void UpdatingToolbarCOmmandTab();
