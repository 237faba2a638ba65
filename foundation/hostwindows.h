// The host program's windows as every library may use them: the information
// window, the progress window, the focus back to the 3D view, and the folders
// its file browsers start in and put back. The program's shell installs the
// windows at start-up; until then the calls only keep what they were given.
#pragma once

typedef void (*HostStepFunction)();

// Information window: the message is kept in POK_INFO_Text (the last one shown)
// and passed to the installed window, if any.
typedef void (*InfoFunction)(const char* message);
extern InfoFunction POK_INFOHook;
extern char POK_INFO_Text[1024];
void POK_INFO(const char* message);

// Progress window bridges: the calls are counted and the last text and fraction
// kept, then passed to the installed window, if any.
typedef void (*ProgressFunction)(const char* text, float fraction);
extern ProgressFunction SetProgressBarCHook;
extern HostStepFunction InitProgressBarCHook, CloseProgressBarCHook;
extern int ProgressBarOpen;   // 1 between InitProgressBarC and CloseProgressBarC
extern int ProgressBarCalls;  // SetProgressBarC calls since the last InitProgressBarC
extern char ProgressBarText[256];
extern float ProgressBarFraction;
void InitProgressBarC();
void SetProgressBarC(const char* text, float fraction);
void CloseProgressBarC();

// Start folder of the next file browser, and the folder a dialog puts back into
// current_path when it closes.
extern char urlstart[1024];
extern char tmp_current_path[1024];

// Focus back to the 3D view when a dialog closes: the calls are counted and
// passed to the installed view, if any.
extern HostStepFunction ViewFocusCHook;
extern int ViewFocusCalls;
void ViewFocusC();
