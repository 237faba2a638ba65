// The system clipboard as the program's shell offers it; each program (editor,
// glimpse) defines these two, tests define an in-memory clipboard.
#pragma once

// A heap copy (freed by the caller with free()) of the clipboard's text, one byte
// a character, zero-terminated; empty text when the clipboard is empty.
char* GetClipBoard();
// Keeps a copy of the zero-terminated text for the system clipboard.
void SetClipBoard(const char* text);
