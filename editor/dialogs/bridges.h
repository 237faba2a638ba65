// The bridges through which the editor opens its dialogs and file browsers.
//
// A bridge whose controller is in the main interface file with a window opens
// it: frames pause (MainFrame 0), the bridge's globals are set (file filter,
// start folder, flags), the controller gets its preparation message by
// selector name, the window comes to the front at the floating level (centred
// at its first showing) and a browser gets "reload". A queued answer then acts
// on the window through the kit's driver (see the answer queue below).
//
// A bridge whose controller is missing records its call and takes the next
// queued answer (a path, a number or cancel) at once; with none queued it
// closes without a choice, writing its flag's cancelled value, so a caller
// that waits on the answer never spins. Nothing else changes, MainFrame
// included.
#pragma once

#include "editor/toolkit/filesystemnode.h"  // ExtBrowser, nExtBrowser

namespace kit {
struct DialogWindow;
struct TextField;
}  // namespace kit

// What a file browser answers: 0 while open, 1 accepted (the path is in
// filename_load or filename_save), -1 closed without a choice.
extern int finish_loadsave;
extern char filename_load[4096];
extern char filename_save[4096];
// Extension the last save browser expected ("anim", "dataanim", "xml").
extern char str_extension_save[256];
// Title of the export browsers, from the export format.
extern char title_export_window[256];

// What a value dialog answers: RETURNOFTHEREVENANT is 0 while it is open and
// non-zero once it closed (1 with a choice in choice_value, 2 closed without a
// choice, choice_value then 0).
extern int RETURNOFTHEREVENANT;
extern float choice_value;

// The other result flags, each written by its dialog (the waiting caller sets
// it before opening): overwrite_result 0 waiting, 1 overwrite, -1 do not;
// LOADIMGLINK 1 waiting, -1 accepted (the path in command_str), 0 otherwise;
// RAW_LOAD, TessBumpDialog, TessRoundDialog, ParamsValueDialog non-zero
// waiting, 0 closed; endappreflect 0 waiting, 1 closed.
extern int overwrite_result;
extern int overwrite_param;  // the deferred action AppOverwrite's OK starts (46, 47)
extern int LOADIMGLINK;
extern int RAW_LOAD;
extern int TessBumpDialog;
extern int TessRoundDialog;
extern int ParamsValueDialog;
extern int endappreflect;
extern int FlattenDialog;
// The texture modifier's mode (1: a texture is being set from it).
extern int settexturefrommodifier;
// The object bank open in the bank browser, negative for none.
extern int CG_BANK;
// The raw height map read for the landscape and rounding dialogs (owned by
// them), null for none.
extern unsigned char* InfosRaw_raw;

// Passes of a caller waiting for a dialog's answer: one pass of the loop that
// holds the frames (AppModalPass: the drive file's lines, the events, the
// windows drawn, the captures), as while any other dialog is shown; false,
// without it, once the application is asked to quit: the caller then writes
// the cancelled value and stops waiting.
bool DialogWaitPass();

// ---- Bridges ----

// File browsers (bone trees, bone animations, animations, shaders).
void LoadTREEC();
void SaveTREEC();
void LoadTREEDAC();
void SaveTREEDAC();
void LoadANIMC();
void SaveANIMC();
// Image, raw height map, video and picture browsers.
void LoadTEXC();
void LoadRAWC();
void SaveVideoC();
void LoadIMGC();
void LoadIMGC2();
void GenerateMovieC();
void GenerateAPKC();
void ImporterObjsC();

// Dialogs opened with an argument or none: a light's parameters, the bone
// factors, an object's attributes (added flag, index), the animation inversion,
// the texture modifier (mode 0, or 1 to set a texture).
void LightParamC(int light);
void FactorParamC();
void AttributesC(int added, int index);
void AnimInvertC();
void TEXModifierC(int mode);

// Arguments of the preparation messages that carry one (set:, set2:,
// setParam:, setText:): the bridge puts the number or the text here for the
// time of the send; the controller's action under that selector reads it.
struct BridgeArgument {
  int number = 0;
  const char* text = "";
};
const BridgeArgument& BridgeMessageArgument();

// The real window of a controller outlet of the main interface file, null when
// the controller or its window is missing (the bridge then takes its least
// form).
kit::DialogWindow* BridgeWindow(const char* outlet);

// The export table: applies export_file_format to ExtBrowser[0] (nExtBrowser
// 1) and title_export_window; formats 8, 19, 30, 31 and those outside 0 to 33
// leave both as they were.
void setExtensionExport();
// The extension of export_file_format's files, "" for none.
const char* GetExtensionExport();

// The field readers: the text's leading number ("%d", "%f" of sscanf); false,
// the variable unchanged, when the field is missing or its text does not
// begin with a number.
bool getIntFromTextField(kit::TextField* field, int* value);
bool getFloatFromTextField(kit::TextField* field, float* value);
// The field writers: a text, a number through a printf format taking a double,
// an int through one taking an int; nothing for a missing field.
void SetFieldText(kit::TextField* field, const char* text);
void SetFieldNumber(kit::TextField* field, const char* format, double value);
void SetFieldInt(kit::TextField* field, int value, const char* format = "%d");
// A button's or check box's state (1 on, 0 off), a slider's range and value;
// nothing for a missing control.
void SetButtonState(kit::Button* button, bool on);
void SetSliderRange(kit::Slider* slider, double lo, double hi, double value);

// ---- The answer queue ----
//
// Answers for dialogs nobody sits at (drive files, tests). A real window takes
// the next answer when it opens and acts on it through the kit's driver: a
// path is browsed to in "_browser" (load dialogs) or typed into "FileName"
// (save dialogs), a value goes into the window's first field, then the
// default button is pressed; a cancel presses the cancel button; an "ok"
// presses the default button with the fields as the window shows them (where
// no window shows, it closes without a choice). The presses are SDL events,
// delivered by the next pump.
enum DialogAnswerKind { DIALOG_ANSWER_PATH, DIALOG_ANSWER_VALUE, DIALOG_ANSWER_CANCEL, DIALOG_ANSWER_OK };
enum { DIALOG_ANSWERS_MAX = 256, DIALOG_CALLS_MAX = 256, DIALOG_PATH_MAX = 4096 };

// Each returns false, queueing nothing, when the queue holds DIALOG_ANSWERS_MAX
// answers already; a path must be non-empty and shorter than DIALOG_PATH_MAX.
bool DialogAnswerPath(const char* path);
bool DialogAnswerValue(float value);
bool DialogAnswerCancel();
bool DialogAnswerOk();
// A drive line's answer: "cancel", "ok", a number (the whole text), else a path.
bool DialogAnswerText(const char* text);
int DialogAnswersPending();
void DialogAnswersClear();

// One recorded bridge call and what it answered: DIALOG_ANSWER_PATH or _VALUE
// when a queued answer of the bridge's own sort was taken, DIALOG_ANSWER_CANCEL
// when it closed without a choice (cancel, an empty queue, or an answer of the
// other sort, which is used up all the same). For a real window: the kind of
// the answer taken for it (fromQueue), else DIALOG_ANSWER_CANCEL.
struct DialogCall {
  const char* bridge;  // the bridge's name
  int args[2];
  int nargs;
  DialogAnswerKind answered;
  bool fromQueue;  // an answer was taken from the queue
  bool shown;      // a real window was opened
};
// For bridges of other files, each recording its call under `bridge`: a file
// browser (load or save side, start folder, the save side's extension), a
// value dialog, and a dialog that uses up the next queued answer and closes.
// Each returns what it answered, as DialogCall::answered.
DialogAnswerKind DialogBrowser(const char* bridge, bool save, const char* start, const char* extension);
DialogAnswerKind DialogValue(const char* bridge, int nargs, int a0, int a1);
DialogAnswerKind DialogClosed(const char* bridge, int nargs, int a0, int a1);

// How a bridge opens a real window, in the order of the steps; null messages
// are not sent.
struct BridgeOpening {
  const char* bridge = nullptr;  // its name, recorded
  const char* outlet = nullptr;
  const char* message = nullptr;  // sent before showing
  const char* after = nullptr;    // sent after showing, before the level is raised
  bool reload = false;            // a browser: "reload" once shown
  bool save = false;              // a queued path is typed into FileName
  const char* fileName = nullptr; // put into FileName after reload
  BridgeArgument argument;        // of message or after
  int nargs = 0, args[2] = {0, 0};
};
// Runs the steps on the outlet's window (MainFrame 0 first; the caller sets
// its globals before) and applies a queued answer; false, doing nothing, when
// the controller or its window is missing.
bool OpenBridgeWindow(const BridgeOpening& opening);

// A file browser's real form: MainFrame 0, nExtBrowser and ExtBrowser from
// the extensions (at most 19), urlstart = start and tmp_current_path = back,
// then the steps with the message before showing and "reload" after it when
// asked; fileName, when given, goes into the FileName field after reload. False, nothing changed, when the outlet's controller is missing.
bool OpenFileBrowser(const char* bridge, const char* outlet, const char* const* extensions, int count,
                     const char* start, const char* back, bool save, const char* message, bool reload,
                     const char* fileName = nullptr);
// The same for the generic browsers ("appload", or "appsave" with the
// expected extension in str_extension_save), finish_loadsave 0, the folder
// put back being current_path.
bool OpenGenericBrowser(const char* bridge, bool save, const char* const* extensions, int count, const char* start,
                        const char* expected);
// An export browser: the export table applied, urlstart from current_path,
// FileName emptied and the title set to title_export_window before showing.
bool OpenExportBrowser(const char* bridge, const char* outlet);

// Calls since the last clear, oldest first; past DIALOG_CALLS_MAX only the
// newest are kept, while the count goes on.
int DialogCallCount();
// Call i of the kept ones (0 the oldest kept), null out of range.
const DialogCall* DialogCallAt(int i);
int DialogCallsKept();
void DialogCallsClear();
