// Text functions shared by the in-view editors: character and word helpers, the
// word extractors of the colouring, the matchers, and the clipboard bridge.
#pragma once

// Shared word buffer of the word extractors, and whether the last wordstr3 word
// is followed by ".".
extern char s_keyword[1024];
extern unsigned char definewithpointaftername;

// Puts the first length characters on the clipboard, a carriage return before each
// newline; a text that would pass the 1 MiB buffer is cut there.
void SetClip(const char* text, int length);
// Filters the clipboard's text (Latin-1) into dst (room for size bytes, terminator
// included): carriage returns dropped, the other bytes kept unchanged when they are
// a tab, a newline or of the clipboard character set (in the editor also every
// byte from 128 up), dropped otherwise. Returns the characters written.
int GetClip(char* dst, int size);

int delcar(char* text, int length, int position);
int ed_str_char(const char* text, char c);
int str_nbchar(const char* text, char c);
int strlen2(const char* text);
int matching(const char* word, const char* text, int offset);
int offsetaccolade(const char* text, int start, int end);
int numbonly(const char* text);
char char_upcase(int c);
bool alpha(int c);
int ab(const char* text, char c);

// Word extractors: each answers in s_keyword (empty when the character at the
// position is not part of such a word).
char* wordstr(const char* line, int position);
char* wordstr2(const char* text, int position);
char* wordstr00(const char* line, int position);
char* wordstr2b(const char* text, int position);
char* wordstrmethod(const char* text, int position);  // null when neither letter nor digit
char* wordstr3(const char* line, int position);
char* wordstrstrc(const char* line, int position);
char* wordstrX(const char* line, int ignored, int column);
char* wordstrXpos(const char* line, int ignored, int column, int* start, int* end);
int structure(const char* line, int position);

int str_match_start(const char* a, const char* b);
int str_match_secondz(const char* a, const char* b);
int str_match_second(const char* a, const char* b);
int _str_fixed_match(const char* data, const char* s);
int _str_match(const char* line, const char* s);
void _str_clean(char* text);
int lessy(char a, char b);
int iss1lesss2(const char* a, const char* b);
int isafunction(const char* line);
int seek_beginI(const char* line);
int seek_endI(const char* line);
void underscore(char* dst, const char* src, int size);
