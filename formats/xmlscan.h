// Plain text rules for the line-based XML readers: quoted values, attribute
// positions and values, and the id and count of an element's opening line.
// Only the double quote delimits a value; escapes, comments and CDATA are not
// known. The value taken out lands in one shared buffer, overwritten by every
// call (main thread only).
#pragma once

#define STR_GUIL_TEXT_SIZE 1024

// The value taken out by the last str_guil, str_valueeq or readtag.
extern char str_guil_text[STR_GUIL_TEXT_SIZE];

// First quoted value of the text (the rest of the text when the quote never
// closes); null when the text holds no double quote.
char* str_guil(const char* text);
// Position of the first character of the value of the first occurrence of
// name in the text (a plain substring test); -1 when absent or no quote follows.
int str_positioneq(const char* text, const char* name);
// Value of that occurrence; null when str_positioneq gives -1.
char* str_valueeq(const char* text, const char* name);
// 1 when the line holds "<" followed by element: the id value goes to id ("" when
// absent; at most idSize - 1 characters) and the count value, when it holds a
// number, to *count. 0 otherwise, both left as they were.
int readtag(const char* line, const char* element, char* id, int* count, int idSize = STR_GUIL_TEXT_SIZE);
