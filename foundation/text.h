// Text helpers: cursor tokenisers, prefix and substring matchers, character
// finders, bracket extractors, in-place cleaners and file-name functions.
#pragma once

// Result buffers, one set per thread. A returned token stays valid until the
// next call on the same thread that writes the same buffer.
// Declared constant-initialised so that other files reach them directly rather
// than through GCC's thread-local init wrapper, which UBSan builds misreport.
#if defined(__GNUC__) && !defined(__clang__)
#define TEXT_CONSTINIT __constinit
#else
#define TEXT_CONSTINIT
#endif
extern thread_local TEXT_CONSTINIT char str_TemporaryString[1024];     // virg, virgkeep, rl, rln2, char, char_prths
extern thread_local TEXT_CONSTINIT char str_TemporaryString2[1024];    // virg2, char2
extern thread_local TEXT_CONSTINIT char str_TemporaryStringb[1024];    // str_parse
extern thread_local TEXT_CONSTINIT char str_TemporaryStringprt[1024];  // char_prt
extern thread_local TEXT_CONSTINIT char str_sname[4096];               // bracket and quote extractors
extern thread_local TEXT_CONSTINIT char temp_str[1024];                // getExt

// Lines found by str_parse_rl; the shader reader resets and reads it.
extern thread_local TEXT_CONSTINIT int VPLINEINSCRIPT;

// Tokenisers: copy one token of at most 256 characters into a buffer, advance
// *pos past the token and the separator that ended it, and return the buffer.
// Null at the end of the text, for a longer token or a missing separator.
// *pos is an offset within the text (a negative one gives null).
char* str_parse(const char* text, int* pos);
char* str_parse_virg(const char* text, int* pos);
char* str_parse_virg2(const char* text, int* pos);
char* str_parse_virgkeep(const char* text, int* pos);
char* str_parse_rl(const char* text, int* pos);
char* str_parse_rln2(const char* text, int* pos);
char* str_parse_char(const char* text, int* pos, char sep);
char* str_parse_char2(const char* text, int* pos, char sep);
char* str_parse_char_prt(const char* text, int* pos, char sep);
char* str_parse_char_prths(const char* text, int* pos, char sep);

// Matchers: 1 or 0.
int str_fixed_match(const char* s, const char* p);  // s begins with p
int str_match00(const char* s, const char* p);
int str_strcmp_match(const char* s, const char* p);
int str_mm(const char* s, const char* p);
int str_match0(const char* s, const char* name);    // s begins with name followed by '('
int str_match(const char* s, const char* p);        // p in s; never for an empty s
int str_cmp_match(const char* s, const char* p);    // p in s
int str_int(const char* s);
int str_valid(const char* s);
int str_parentheses(const char* s);

// Finders and counters: an index or -1, a count.
int str_char(const char* s, char c);
int str_char_count(const char* s, char c);
int str_char_prt(const char* s, char c);

// Extractors: text in str_sname; null when it does not fit.
char* str_return_parentheses(const char* s);  // empty text when there is no closed pair
char* str_return_crochets(const char* s);     // null when there is no closed pair
char* str_apostrophes(const char* s);         // null when there is no apostrophe

// In-place editors and file names.
void str_upcase(char* s);
void str_clean(char* s);
void str_clean2(char* s);
void str_cut(const char* src, int start, int n, char* dst);
int str_get_color(const char* s, float* r, float* g, float* b);
void str_parse_slash(char* path);
int fexist(const char* path);
char* getExt(const char* name);
void setExt(char* name, const char* ext);
