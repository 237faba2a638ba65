// Entry points of higher subsystems that the scene calls. The script reader
// installs them at start-up; until then they answer with their safe defaults.
#pragma once

// The text between the first double quote and the closing one, with the escapes
// of script strings resolved, in a shared buffer; null without a double quote.
typedef char* (*QuotedTextFunction)(const char* text);
extern QuotedTextFunction SceneQuotedTextHook;
// Calls the installed function; null when none is installed or text is null.
char* SceneQuotedText(const char* text);
