// The glimpse viewer's small script-text family: the finders, cleaners and
// matchers its text editor uses on zero-terminated byte strings. The editor
// program keeps the script reader's own helpers (RSScript).
#pragma once

// Index of the first c, or -1 (also for an empty text or c = 0).
int rs_str_char(const char* text, char c);
// In place: the escapes \" \' (kept as two characters), \n (carriage return and
// line feed) and \t (tab); line ends dropped; blanks and tabs dropped outside
// double quotes.
void rs_str_clean(char* text);
// In place: the same escapes; tabs become blanks; line ends dropped; blanks kept.
void rs_str_clean2(char* text);
// Where the name before the last c starts: just after the nearest blank, "*" or
// "=" to its left, else 0 (also 0 when c is absent).
int rs_str_return_ptr_left_char(const char* text, char c);
// 1 when the text holds a "{" (a "}"), else 0.
int rs_str_is_begin(const char* text);
int rs_str_is_end(const char* text);
// 1 when the text starts with the word (an empty word matches).
int rs_str_matchbasic(const char* text, const char* word);
// 1 when the word occurs in the text; 0 for an empty text, else 1 for an empty word.
int rs_str_match(const char* text, const char* word);
// Index of the first occurrence; -1 for none or an empty text; 0 for an empty word.
int rs_i_str_match(const char* text, const char* word);
// 1 when the word occurs outside double-quoted parts; 0 for an empty text.
int rs_str_matchg(const char* text, const char* word);
// 1 when the text, blanks, tabs and line ends removed (its first 519 bytes kept),
// starts with the word; 1 for an empty word.
int rs_str_matching(const char* text, const char* word);
