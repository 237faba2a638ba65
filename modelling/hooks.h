// What the mesh operations show the user: a message, the wait cursor and the
// outline of an oriented box in the view. The editor installs its own at
// start-up; until then a message is only kept in ModellingMessageText, the
// wait calls are counted, the progress value is kept in ModellingProgressValue
// and no box is shown.
#pragma once

class CObject3D;
struct CPOB;

typedef void (*ModellingMessageFunction)(const char* text);
typedef void (*ModellingWaitFunction)();
typedef void (*ModellingShowBoxFunction)(int slot, CObject3D* obj, CPOB* box);
typedef void (*ModellingProgressFunction)(const char* title, float value, int state);
extern ModellingMessageFunction ModellingMessageHook;
extern ModellingWaitFunction ModellingWaitHook;
extern ModellingShowBoxFunction ModellingShowBoxHook;
// Progress window: state 0 opens it with title, 1 sets value, 2 closes it.
extern ModellingProgressFunction ModellingProgressHook;
extern char ModellingMessageText[1024];
extern int ModellingWaitCalls;
extern float ModellingProgressValue;  // the last value set

void ModellingMessage(const char* text);
void ModellingWait();
// Shows box, placed by obj, in display slot 0 to 4 (a null box shows nothing).
void ModellingShowBox(int slot, CObject3D* obj, CPOB* box);

void ModellingProgressInit(const char* title);
void ModellingProgressSet(float value);
void ModellingProgressEnd();
