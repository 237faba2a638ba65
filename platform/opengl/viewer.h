// The glimpse viewer's main program: reading a scene file's header and script
// texts, the zoom setting file, and the frame loop that shows the texts.
#pragma once

#include <stdio.h>  // Required for: FILE

enum {
  VIEWER_HEADER_SIZE = 360,
  VIEWER_TEXTS = 4,
};

// The script texts read from a scene file: each present one is a heap copy,
// zero-terminated; length is its byte count without the terminator.
struct ViewerTexts {
  char* text[VIEWER_TEXTS];
  unsigned int length[VIEWER_TEXTS];
  int format;   // header byte 338
  int damaged;  // 1 when the file ended or broke before the script block was read whole
  int cut;      // 1 when a text longer than the editor holds was shortened
};

// Reads the 360-byte header field by field into record; 1 when it was read
// whole, 0 when the file ends inside it (record zero-filled past the end).
int LoadHeader(unsigned char* record, FILE* file);

// Reads the header, the two optional skipped blocks and the script block of an
// open scene file (formats 1 to 5). Every length is checked against the bytes
// left in the file; a text longer than the editor's capacity keeps its first
// part. A damaged file keeps the texts read before the damage. Returns 1 when
// the script block was read whole, 0 when damaged. Free the texts with
// FreeViewerTexts.
int ReadViewerTexts(FILE* file, ViewerTexts* out);
// The same for a file name; an unreadable file gives no text and 0.
int ReadViewerTextsFile(const char* name, ViewerTexts* out);
void FreeViewerTexts(ViewerTexts* texts);

// The text F1 shows after index: the next present text, wrapping to 0; 0 when
// none is present; -1 for an index outside 0 to VIEWER_TEXTS - 1.
int NextViewerText(int index, const ViewerTexts* texts);

// The zoom read from a settings file ("zoom %d"): the number times 0.01, kept
// between 1.0 and 2.0; 1.0 when the file has no number; current when the
// file cannot be opened.
float ReadZoomSetting(const char* name, float current);
// The same for an open settings file.
float ReadZoomFrom(FILE* file);
// Writes "zoom %d\n" (zoom x 100, truncated) under a temporary name, then
// renames it over name. 1 on success, 0 (nothing changed) otherwise, also for
// a zoom that is not a number between 1.0 and 2.0.
int WriteZoomSetting(const char* name, float zoom);

// The settings file "%s/vwredit.cfg" under ExecutablePath, into the text
// editor's zoom. SaveCFG writes only once the main program has set
// ExecutablePath to the user data folder.
void LoadCFG();
void SaveCFG();

// Runs the viewer on ShaderName until Escape is held or the window closes.
// 0 at a normal end; 1 when the editor's font or an off-screen surface could
// not be set up (the message is on standard error).
int GAMES_PROGRAMME_PRINCIPAL();
