// The host program's information, progress and focus bridges with their
// do-nothing defaults, and the file browsers' folders.
#include "foundation/hostwindows.h"

#include <stdio.h>  // Required for: snprintf()

InfoFunction POK_INFOHook = nullptr;
char POK_INFO_Text[1024];

void POK_INFO(const char* message) {
  snprintf(POK_INFO_Text, sizeof POK_INFO_Text, "%s", message ? message : "");
  if (POK_INFOHook) POK_INFOHook(POK_INFO_Text);
}

ProgressFunction SetProgressBarCHook = nullptr;
HostStepFunction InitProgressBarCHook = nullptr, CloseProgressBarCHook = nullptr;
int ProgressBarOpen = 0;
int ProgressBarCalls = 0;
char ProgressBarText[256];
float ProgressBarFraction = 0.0f;

void InitProgressBarC() {
  ProgressBarOpen = 1;
  ProgressBarCalls = 0;
  if (InitProgressBarCHook) InitProgressBarCHook();
}

void SetProgressBarC(const char* text, float fraction) {
  ++ProgressBarCalls;
  snprintf(ProgressBarText, sizeof ProgressBarText, "%s", text ? text : "");
  ProgressBarFraction = fraction;
  if (SetProgressBarCHook) SetProgressBarCHook(text, fraction);
}

void CloseProgressBarC() {
  ProgressBarOpen = 0;
  if (CloseProgressBarCHook) CloseProgressBarCHook();
}

char urlstart[1024];
char tmp_current_path[1024];

HostStepFunction ViewFocusCHook = nullptr;
int ViewFocusCalls = 0;

void ViewFocusC() {
  ++ViewFocusCalls;
  if (ViewFocusCHook) ViewFocusCHook();
}
