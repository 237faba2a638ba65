// Script message boxes: a dialog of one text and an "Ok" button, built in one
// call, centred and scaled for the desktop, closed by its own "Ok"; the boxes
// open are tracked, the newest named by DLG_MESSAGEBOX.
#pragma once

class Program;
struct Variable;

enum { MESSAGEBOX_OK = 6666667, MESSAGEBOX_TEXT = 4095, MESSAGEBOX_MIN_WIDTH = 100 };

// The dialog slot of the newest open message box, -1 when none.
extern int DLG_MESSAGEBOX;

// The unscaled text area of a message in the interface font: width w and
// height h, the height doubled past half the view's width, the width at least
// MESSAGEBOX_MIN_WIDTH.
void MessageBoxMeasure(const char* message, int* w, int* h);
// A dialog slot freed or about to be: the box it held is forgotten.
void MessageBoxForget(int slot);
// Forgets every box (a script's start and stop).
void MessageBoxReset();

int script_newmessagebox(Variable* args, Program* program);
int script_newmessagebox_handling(Variable* args);
int script_messagebox_status(Variable* args);
