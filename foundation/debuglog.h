// Developer log functions. Most do nothing; the others append plain-text lines
// to files under ExecutablePath, and write nowhere while it is empty.
#pragma once

void NewLog();
void AddLog(const char* text);
void Log(const char* text);
void aaLog(const char* text);
void ccLog(const char* text);
void LoG(const char* text);
void LOGGING(const char* text);
void LOGTRI(const char* text);
void fAddLog(const char* text);

// "[tag] text" lines in log.txt; safe from any thread.
void Logg(const char* tag, const char* text);
// "...text" lines in debug_log.txt, only while ANIM is set.
void LL(const char* text);
void aaLogging(const char* text);
// Always appends to debug_log.txt.
void ZOB(const char* text);
void FCCLog(const char* text);

// Formats a message into lines ("%c", "%d", "%f", "%s"; a line feed or "\n"
// ends a line), stores them and discards them.
void aaa(const char* format, ...);

enum { AAA_MAX_LINES = 8192, AAA_LINE_SIZE = 1024 };
extern char* array_str[AAA_MAX_LINES];
extern unsigned char value_array_str[AAA_MAX_LINES];
extern int n_array_str;
extern unsigned char tag_value_aaa;

// First-call flags: the first write of a pair empties its file.
extern unsigned char firstg;
extern unsigned char firsty;
