// The edit log.
#include "editor/core/undo/editlog.h"

void ADDSCRIPT(const char*) {}
void ADDSCRIPT(const char*, CVector) {}
void ADDSCRIPT(const char*, float, float, float) {}
void ADDSCRIPT(const char*, int) {}
void ADDSCRIPT(const char*, const char*) {}
void ADDSCRIPT(const char*, int, int) {}
void ADDSCRIPT(const char*, int, int, int) {}
void ADDSCRIPT(const char*, float) {}
