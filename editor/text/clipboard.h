// The system clipboard as the program's shell offers it. Each shell installs its
// reader and writer at start-up; until then, and in programs without a shell,
// the clipboard keeps its text in memory.
#pragma once

// A heap copy (freed by the caller with free()) of the clipboard's text, one byte
// a character, zero-terminated; empty text when the clipboard is empty.
typedef char* (*ClipboardReadFunction)();
// Keeps a copy of the zero-terminated text (null: empty) for the clipboard.
typedef void (*ClipboardWriteFunction)(const char* text);

// Null for either puts back the in-memory clipboard.
void InstallClipboard(ClipboardReadFunction read, ClipboardWriteFunction write);

char* GetClipBoard();
void SetClipBoard(const char* text);
