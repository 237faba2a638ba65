// Editor entry points that the scene calls. The editor installs them at start-up;
// until then the calls do nothing.
#pragma once

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "render/texturestrip.h"     // Required for: the texture strip hooks

// Texture compression step of added object `index` of the editor scene.
typedef void (*ProcessCompressTexturesFunction)(int index);
extern ProcessCompressTexturesFunction ProcessCompressTexturesHook;
void ProcessCompressTextures(int index);

// Editor command dispatch (target 1, message 12 sets toolbar button id to value).
typedef void (*SendMessageFunction)(int target, int message, int id, int value);
extern SendMessageFunction SendMessageHook;
void SendMessage(int target, int message, int id, int value);

// Appends one line to the editor's edit log (ADDSCRIPT). The last line given
// is kept in EditLogLineText, for callers without the editor.
typedef void (*EditLogLineFunction)(const char* line);
extern EditLogLineFunction EditLogLineHook;
extern char EditLogLineText[256];
void EditLogLine(const char* line);

// Takes the editor's undo record (backup_undo) before a scene edit. The last id
// given is kept in UndoRecordId, for callers without the editor.
typedef void (*UndoRecordFunction)(int id, int value);
extern UndoRecordFunction UndoRecordHook;
extern int UndoRecordId;
void UndoRecord(int id, int value);
