// The edit log: one keyword line per editing action, replayable by the
// keyword command interpreter.
#pragma once

#include "foundation/vector.h"

// Appends one line (formats as named by each overload).
void ADDSCRIPT(const char* text);
void ADDSCRIPT(const char* keyword, CVector v);
void ADDSCRIPT(const char* keyword, float a, float b, float c);
void ADDSCRIPT(const char* keyword, int n);
void ADDSCRIPT(const char* keyword, const char* text);
void ADDSCRIPT(const char* keyword, int n, int m);
void ADDSCRIPT(const char* keyword, int n, int m, int k);
void ADDSCRIPT(const char* keyword, float v);
