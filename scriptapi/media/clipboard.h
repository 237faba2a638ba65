// A clock-seeded random number, text put on the system clipboard (plain or as
// lines of a C string literal, appended or replaced), the animation time, and
// two settings without further effect.
#pragma once

struct Variable;

enum { CLIPBOARD_BYTES = 32768, LITERAL_LINE = 1024 };

extern int initrand;
extern char bufferclip[CLIPBOARD_BYTES];
extern int clipboardln;
extern int RESTART_ENABLE;

// The string-literal line of text (a tab, a quote, the text, a backslash and
// n, a quote, a line feed) into out (LITERAL_LINE bytes), the text cut so that
// the line fits; with drop_last the text's last character is left out first.
void LiteralLine(const char* text, bool drop_last, char* out);

int script_getrandom(Variable* args);
int script_setclip(Variable* args);
int script_toggleclip(Variable* args);
int script_setstringclip(Variable* args);
int script_addstringclip(Variable* args);
int script_addstringclipln(Variable* args);
int script_setanimdt(Variable* args);
float script_getanimdt(Variable* args);
int script_toggle_restart(Variable* args);
int script_freedata_rt(Variable* args);
