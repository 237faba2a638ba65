// The family of the object under the mouse, read by the object draws with TMPSELWO.
#pragma once

// 0 when TMPSELWO names a world object, 1 when it names an added object.
extern int STATE_TOGGLE_ADDED;
