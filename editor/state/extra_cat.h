// Editor state that the panels' start-up sets: the status line
// that timed operations fill.
#pragma once

// The editor's status comment line, shown by the "Informations" panel ("..." at
// start-up; also declared with the scene loader, which fills it).
extern char str_comment_velmora[1024];
