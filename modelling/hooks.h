// What the mesh operations show the user: a message and the wait cursor. The
// editor installs its own at start-up; until then a message is only kept in
// ModellingMessageText and the wait calls are counted.
#pragma once

typedef void (*ModellingMessageFunction)(const char* text);
typedef void (*ModellingWaitFunction)();
extern ModellingMessageFunction ModellingMessageHook;
extern ModellingWaitFunction ModellingWaitHook;
extern char ModellingMessageText[1024];
extern int ModellingWaitCalls;

void ModellingMessage(const char* text);
void ModellingWait();
