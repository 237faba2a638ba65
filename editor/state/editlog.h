// The edit log: one keyword line per editing action, replayable by the
// keyword command interpreter, and the string pool that keyword lines and
// loaders take their texts from.
#pragma once

#include "foundation/vector.h"

// The lines, oldest first: nScriptEdit_Log of them, each a string of its own
// length owned by the log (never a pool string). posScriptEdit_Log is the line
// being replayed or written out. Lines are added and removed only through the
// functions below, which grow the table as needed.
extern char** ScriptEdit_Log;
extern int nScriptEdit_Log;
extern int posScriptEdit_Log;

// The string pool: every string GetMemoryStr handed out since the last reset,
// MemoryStrPos of them. It grows as needed; the log never points into it.
extern char** MemoryStr;
extern int MemoryStrPos;

// A new pool string of size bytes (at least one), zero-filled; null only when
// memory runs out.
char* GetMemoryStr(int size);
// Frees every pool string.
void MemoryStrReset();
void MemoryStrFree();
// Forgets the pool's strings without freeing them (the argument is not used).
void MemoryStrInit(int unused);
void DoBackup(const char* text);
// Told the bytes left free in a keyword line; nothing to do with lines sized to
// their text.
void SetMemoryOptim(int freeBytes);

// Appends one line (formats as named by each overload). A line that is
// exactly "UNDO" is never appended: the undo it asks for removes the undone
// command's own lines instead.
void ADDSCRIPT(const char* text);
void ADDSCRIPT(const char* keyword, CVector v);                 // "%s %.3f %.3f %.3f"
void ADDSCRIPT(const char* keyword, float a, float b, float c);  // "%s %.3f %.3f %.3f"
void ADDSCRIPT(const char* keyword, int n);                      // "%s %d"
void ADDSCRIPT(const char* keyword, const char* text);           // "%s %s"
void ADDSCRIPT(const char* keyword, int n, int m);               // "%s %d %d"
void ADDSCRIPT(const char* keyword, int n, int m, int k);        // "%s %d %d %d"
void ADDSCRIPT(const char* keyword, float v);                    // "%s %3.3f"
// "%s %.9g %.9g %.9g": a vector that the line gives back float for float.
void ADDSCRIPTEXACT(const char* keyword, CVector v);

// A copy of the line as the next line; false (nothing appended) for a null
// line, the line "UNDO", or when memory runs out.
bool ScriptEditLogAdd(const char* line);
// Removes count lines from first on (clipped to the log); later lines move down.
// Each removed line goes to the message log as "editlog-removed LINE".
void ScriptEditLogRemove(int first, int count);
// Frees every line: count and position 0.
void ScriptEditLogReset();

// A whole log as a scene tab keeps it. Save hands the live log to the tab
// (the live log is then empty and the tab owns the lines); Load frees the live
// log and takes the tab's (the tab is left empty); Free releases a tab's log.
struct ScriptEditLogBlock {
  char** lines;
  int capacity;
  int count;
  int pos;
};
void ScriptEditLogSave(ScriptEditLogBlock* tab);
void ScriptEditLogLoad(ScriptEditLogBlock* tab);
void ScriptEditLogFree(ScriptEditLogBlock* tab);
