// The editor's command entry: runs numbered commands and sets toolbar states.
#pragma once

// Target 0, message 666: runs command `id`; target 1, message 12: the state of
// the toolbar button of `id` becomes `value`. Installed as SendMessageHook.
void EditorSendMessage(int target, int msg, int id, int value);

extern int recurs;               // 1 while a command runs
extern int FUSIONMERGE_OPTION;   // left Shift as a boolean command started
