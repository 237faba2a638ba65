// Work queued for the next frame step: commands stored by menus, toolbar,
// panels and dialogs (which never run editor work in their callbacks), and the
// per-frame requests that any code sets and the next frame serves and clears.
// command_act and command_str are in foundation/globals.h, TAG_RELOAD_ICONS
// (every right-hand panel reloads its icons) in editor/toolkit/panel.h.
#pragma once

#include "foundation/runtime.h"       // Required for: load_another_qel
#include "scriptapi/world/passes.h"  // Required for: ResizeWidthHeightSecondarySurface

// Queued commands, -1 none.
extern int do_ID;                    // command id of a menu item, toolbar button or context menu
extern int do_EXEC;                  // scene module index (0 to 127) of the module menu
extern int COMMAND_CREATE_FUNCTION;  // command id of the "Create Objects" panel

// Per-frame requests, 0 none.
extern unsigned char UpdateStuffs;  // re-read the property texts of all added objects
extern int RELOAD_TEXTUREWINDOW;    // 1: open the texture modifier window
extern int FLAG_NEWOBJECT;          // animation update: 999 objects added, 888 objects changed, 1 running
extern int TAG_SNAPSHOT_OBJECT;     // snapshot request 1, 3, 11 or 33
extern int TAG_DUZOD_PROBE;         // non-zero: render one probe
extern int load_position;           // 1: the tool windows take their default places (1 at start)

// The pending sizes of the off-screen surfaces (ResizeWidthHeightSecondarySurface,
// a width of 1 or more a request, (-1, -1) none): scriptapi/world/passes.h.
