// The physics trace log: lines formatted with the current context name, kept in memory in
// order and written to a text file on demand.
#pragma once

#include "foundation/list.h"

struct CVector;
struct CQuaternion;

extern char __context[1024];      // current context name
extern CList<char*> Log_Physic;   // owned heap lines, in logging order

// Copies the text (cut to 1,023 characters) into the context name.
void PH_SetContext(const char* text);
// "[context]: text", then " (%d)", " (%3.3f)", " (x,y,z)" or " (s,x,y,z)"; each line is cut
// to 1,023 characters.
void PH_Log(const char* text);
void PH_Log(const char* text, int value);
void PH_Log(const char* text, float value);
void PH_Log(const char* text, const CVector& v);
void PH_Log(const char* text, const CQuaternion& q);
// Writes every line followed by a line feed. Returns 1 when every line was written and the
// file closed, 0 otherwise (also when it cannot be opened). The log is kept.
int PH_WriteLog(const char* path);
// Frees every line.
void PH_FreeLog();
