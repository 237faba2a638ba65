// Scene objects packed into the text of a script variable and read back:
// added objects with their child, world objects with their bone tree, the
// int and float patches at byte offsets, and the table of saved texts.
#pragma once

#include <stdint.h>

struct Variable;

enum { BUFFER_STACK = 1024 };

// Added to the texture index of every face of the objects read.
extern int16_t texture_offset_unpack;
// Saved copies of script texts (malloc, owned by the table) and their lengths.
extern char* bufferstackptr[BUFFER_STACK];
extern int bufferstacklength[BUFFER_STACK];

// Frees the saved texts and empties the table. It is the body of
// initbufferstackptr (foundation/runtime.h), run before every script start,
// whose hook this library installs.
void ClearBufferStack();

int script_pakadded(Variable* args);
int script_pakworld(Variable* args);
int script_unpakadded(Variable* args);
int script_unpakworld(Variable* args);
int script_unpakadded2(Variable* args);
int script_unpakworld2(Variable* args);
int script_unpak_getint(Variable* args);
float script_unpak_getfloat(Variable* args);
int script_unpak_setint(Variable* args);
int script_unpak_setfloat(Variable* args);
int script_unpak_settexofs(Variable* args);
int script_setcharptr(Variable* args);
int script_getcharptr(Variable* args);
