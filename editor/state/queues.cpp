// The queues and per-frame requests, empty at program load.
#include "editor/state/queues.h"

int do_ID = -1;
int do_EXEC = -1;
int COMMAND_CREATE_FUNCTION = -1;

unsigned char UpdateStuffs = 0;
int RELOAD_TEXTUREWINDOW = 0;
int FLAG_NEWOBJECT = 0;
int TAG_SNAPSHOT_OBJECT = 0;
int TAG_DUZOD_PROBE = 0;
int load_position = 1;

