// The native window bridge: what the engine shows outside the 3D view (the
// information and progress windows, tooltips, script dialogs as windows), the
// pointer's visibility, the toolbar and main-menu refresh, the file browsers'
// start folder, the clipboard and the string conversions.
#pragma once

class bwDialog;

// Bridge state.
extern unsigned char loadqelprogress;
extern char qelfname[4096];
extern unsigned char single;
extern char ssi[256];
extern float pg_act;
extern int offsetid;
extern unsigned char TOOLTIP;
extern char* textforclipboard;
extern char loadqel_fname[1024];
extern char loadqel_fname2[4096];
enum { MENU_ELEMENTS = 32 };
extern char NSSTRINGS[MENU_ELEMENTS][256];
extern int nNSSTRINGS;

// The text clipboard (the system's, through the kit).
class ClipBoard {
 public:
  void writeToPasteBoard(const char* latin1);
  // A heap copy of the clipboard's text (Latin-1), empty when none.
  char* readFromPasteBoard();
};
extern ClipBoard* CB;

// Information and progress.
void InitInfosC(const char* text);
void DialogInfos(const char* text);
// The shell's side of InitProgressBarC, SetProgressBarC and CloseProgressBarC
// (the editor's calls reach them through its hooks).
void BridgeInitProgressBarC();
void BridgeSetProgressBarC(const char* text, float fraction);
void BridgeCloseProgressBarC();
void InitProgressBarLoadC(const char* name);
void SetProgressBarFastC(const char* text, float fraction);
void InitProgressBar(const char* title);
void InitProgressBar();
void InitProgressBarQEL(const char* name);
void SetValueProgressBar(float fraction);
void SetValueProgressBarFast(float fraction);
void SetNameProgressBar(const char* text);
void EndProgressBar();

// Tooltips.
void ToolTipC(const char* text);
void ToolTipC2(const char* text);
void KillToolTipC();

// A script dialog as a window, modal until the dialog closes.
void CreateDialogC(bwDialog* dialog);

// Pointer.
void SetMouseCursor(int show);
void SetArrowMouseCursorC();
void SetWaitMouseCursorC();

// Toolbar, menus, folders.
void UpdateToolbarC();
void UpdateMainMenuC();
void UpdateDirectoryC();
void SetLoadURLC(const char* folder);

// Clipboard: SetClipBoard and GetClipBoard are editor/text/clipboard.h's; this
// shell's pair goes there once installed.
void InstallShellClipboard();
void UpdateClipBoard();

// Conversions. Strings are UTF-8 texts here.
char* str_nsstring(const char* string);
char* str_nsstring2(const char* string);
const char* osstring(const char* string);
const char* stringos(const char* text);
char* rework(const char* name);
int str_c(char* text);

// Programs and the log.
void RunAppC(const char* name);
void ExecuteSHADERSC(const char* path);
void SET(const char* text);

// The menu bar builder (the editor's menus install it; unset: no menus).
extern void (*SetScriptMainMenuHook)();
