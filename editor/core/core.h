// The least editor core the shell runs until the editor's own lands: start-up
// (the rendering interface on the view, then the splash goes), one frame (the
// input read, the start-up environment picture uploaded once it is decoded, and
// the view cleared to the window frame colour), the end (which also releases the
// start-up environment picture); the
// data copy of the start-up; the update check, which does nothing yet. The
// settings file is editor/core/interface/settings.h's.
#pragma once

void GAMES_PROGRAMME_PRINCIPAL_INIT();
// One editor frame; 1 ends the main loop.
int GAMES_PROGRAMME_PRINCIPAL_PLAY();
void GAMES_PROGRAMME_PRINCIPAL_KILL();

// Makes the folder to/name (0700) and copies the tree from/name into it:
// regular files and real folders only (links and devices are left out), each
// file only when its copy is missing, of another size or older than the source,
// written under a temporary name and renamed. Paths are absolute and bounded;
// the working folder is not changed. Returns the number of files written, or
// -1 when a path is too long or the target cannot be made.
int CopyDirectoryIfChanged(const char* from, const char* to, const char* name);

// No update check yet: no update host by default.
bool isThereANewVersionOfVelmora();
