// The message log: one line per text the interface shows (information and
// progress texts, tooltips, the window title, captures), read by tests and by
// unattended runs. Lines are "<kind> <text>", the text Latin-1 with line breaks
// turned into spaces.
#pragma once

namespace kit {

// Appends a line; when a log file is set the line is also written there.
void LogLine(const char* kind, const char* text);
int LogCount();
// Line index (oldest first), null when out of range. The log keeps the latest
// 4096 lines.
const char* LogLineAt(int index);
// The latest line starting with "<kind> ", null when none.
const char* LastLogLine(const char* kind);
void ClearLog();
// Also appends every line to a file (null stops); false when it cannot be opened.
bool SetLogFile(const char* path);

}  // namespace kit
