// Deferred actions: editor work that menus, panels, keys and dialogs queue as a
// code in command_act (with a path in command_str for scene files), run by the
// next frame step: fixed commands, scene load, save, new scene and export, and
// the animation and bone-tree files behind a file browser.
#pragma once

#include <stddef.h>  // Required for: size_t

#include "editor/state/extra_files.h"  // Required for: export_file_format, the load options, SELECTBYNAME_search_name

class CTree;

enum { DEFERRED_CODES = 52, EXPORT_FORMAT_MOVIE = 17 };

extern int LoadTreeOnlyAnim;  // a bone-tree file is read for its animation only
// The edit copy of each world object's bone tree, null when none.
enum { TREES_IN_EDIT = 8192 };
extern CTree* ActualTreeInEdit[TREES_IN_EDIT];

// Runs deferred action `code` (0 to 51); other codes do nothing. The caller
// clears command_act.
void RunDeferredAction(int code);

// The command a code stands for, -1 for a code that is no fixed command.
int DeferredCommand(int code);
// The text after the file name's last '.' (the whole name when there is none),
// in upper case, into out.
void FileExtensionUpper(const char* name, char* out, size_t size);
// name with "." and `extension` appended unless its extension already is that
// one (in any case); false, out empty, when it does not fit.
bool WithExtension(const char* name, const char* extension, char* out, size_t size);
// The folder part of a path (before its last '/' or '\'; empty when it has
// none) into out.
void FolderOf(const char* path, char* out, size_t size);
// Waits for the open file browser's answer, pumping input every millisecond;
// true when a file was accepted.
bool WaitForBrowser();

// The editor's drive-file lines (platform/kit/drive.h), applied before the
// pass's input: "frame N command ID" queues a command as a menu item does,
// "frame N act CODE [PATH]" a deferred action with its path (a relative one
// with a folder part from the working folder the file is read in, the folder
// the program started in), and "frame N answer PATH|VALUE|cancel|ok" the next
// dialog's answer. False when the kinds cannot be registered (already there,
// or no room).
bool RegisterEditorDriveKinds();
