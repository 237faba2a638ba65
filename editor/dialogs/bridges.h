// The bridges through which the editor opens its dialogs and file browsers,
// and the answers they give. No native dialog is shown yet: each bridge records
// its call and takes the next queued answer (a path, a number or cancel); with
// none queued it closes without a choice at once, so a caller that waits on
// the answer never spins.
#pragma once

// What a file browser answers: 0 while open, 1 accepted (the path is in
// filename_load or filename_save), -1 closed without a choice.
extern int finish_loadsave;
extern char filename_load[4096];
extern char filename_save[4096];
// Extension the last save browser expected ("anim", "dataanim", "xml").
extern char str_extension_save[256];

// What a value dialog answers: RETURNOFTHEREVENANT is 0 while it is open and
// non-zero once it closed (1 with a choice in choice_value, 2 closed without a
// choice, choice_value then 0).
extern int RETURNOFTHEREVENANT;
extern float choice_value;

// File browsers (bone trees, bone animations, animations).
void LoadTREEC();
void SaveTREEC();
void LoadTREEDAC();
void SaveTREEDAC();
void LoadANIMC();
void SaveANIMC();

// Dialogs opened with an argument or none: a light's parameters, the bone
// factors, an object's attributes (added flag, index), the animation inversion,
// the texture modifier (mode 0, or 1 to set a texture).
void LightParamC(int light);
void FactorParamC();
void AttributesC(int added, int index);
void AnimInvertC();
void TEXModifierC(int mode);
// The generator parameters and the clouds choice dialogs (value dialogs), the
// vegetation and the index dialogs (modeless: they record the call and close).
void GeneratedC();
void CloudsC();
void GreenC();
void ChangeIndexC();

// The answer queue.
enum DialogAnswerKind { DIALOG_ANSWER_PATH, DIALOG_ANSWER_VALUE, DIALOG_ANSWER_CANCEL };
enum { DIALOG_ANSWERS_MAX = 256, DIALOG_CALLS_MAX = 256, DIALOG_PATH_MAX = 4096 };

// Each returns false, queueing nothing, when the queue holds DIALOG_ANSWERS_MAX
// answers already; a path must be non-empty and shorter than DIALOG_PATH_MAX.
bool DialogAnswerPath(const char* path);
bool DialogAnswerValue(float value);
bool DialogAnswerCancel();
// A drive line's answer: "cancel", a number (the whole text), else a path.
bool DialogAnswerText(const char* text);
int DialogAnswersPending();
void DialogAnswersClear();

// One recorded bridge call and what it answered: DIALOG_ANSWER_PATH or _VALUE
// when a queued answer of the bridge's own sort was taken, DIALOG_ANSWER_CANCEL
// when it closed without a choice (cancel, an empty queue, or an answer of the
// other sort, which is used up all the same).
struct DialogCall {
  const char* bridge;  // the bridge's name
  int args[2];
  int nargs;
  DialogAnswerKind answered;
  bool fromQueue;  // an answer was taken from the queue
};
// Calls since the last clear, oldest first; past DIALOG_CALLS_MAX only the
// newest are kept, while the count goes on.
int DialogCallCount();
// Call i of the kept ones (0 the oldest kept), null out of range.
const DialogCall* DialogCallAt(int i);
int DialogCallsKept();
void DialogCallsClear();
