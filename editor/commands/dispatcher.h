// The editor's command entry: runs numbered commands and sets toolbar states.
#pragma once

// Target 0, message 666: runs command `id` inside the frame (refusal while a
// scene module runs, the texture wait, the animation-refresh flag, the creation
// point, the snapshot and log line, the boolean and creation paths, the body,
// the common end). Target 0 with another message: only the toolbar enabling.
// Target 1, message 12: the state of the toolbar button of `id` becomes
// `value`; any target-1 call refreshes the toolbar. A target-0 call while a
// command runs, or while processing_world_illumination is above 0, is dropped.
// Installed as SendMessageHook.
void EditorSendMessage(int target, int msg, int id, int value);

extern int recurs;               // 1 while a command runs
extern int FUSIONMERGE_OPTION;   // left Shift as a boolean command started

// The label of each element socket (command 1500 + i); "<none>" marks an empty
// socket, which the element command refuses.
enum { ELEMENT_SOCKETS = 32, ELEMENT_LABEL_SIZE = 512 };
extern char ELEMENT_LABELS[ELEMENT_SOCKETS][ELEMENT_LABEL_SIZE];

// The frame's tables, by command id.
// One of the 171 commands that wait for deferred texture loading first.
bool WaitsForTextures(int id);
int TextureWaitIdCount();
// The tooltip shown before an align command or an axis-mode command; null
// for other ids.
const char* AlignTooltip(int id);
const char* AxisModeTooltip(int id);
// True when the id lies in a range whose commands have bodies (230-1473,
// 15000-16497, 40002-40305, 46000-46103, 57000-57287, 58000-58004) or is one of
// 45000, 45001, 45100 and 45101.
bool DispatchedId(int id);
