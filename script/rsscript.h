// RSScript: the script language's text helpers (cleaners, finders, extractors,
// operator pickers, encoded-text range scanners) with their scratch texts and
// their pool of short texts.
#pragma once

#include <string.h>  // Required for: strnlen(), memcpy()

// Operator codes of the reader and compiler, indexes of sOP.
enum {
  OP_NONE = 0,
  OP_EQ = 1,        // ==
  OP_LE = 2,        // <=
  OP_GE = 3,        // >=
  OP_LT = 4,        // <
  OP_GT = 5,        // >
  OP_INC = 6,       // ++
  OP_DEC = 7,       // --
  OP_ADD = 8,       // +=
  OP_SUB = 9,       // -=
  OP_MUL = 10,      // *=
  OP_DIV = 11,      // /=
  OP_ASSIGN = 12,   // =
  OP_TILDE = 13,    // ~
};
extern const char* const sOP[14];

// Sizes of the scratch texts.
enum {
  RS_SHORT = 512,
  RS_TOKEN = 1024,
  RS_LONG = 32768,
  RS_WORK = 512,
  RS_WORKS = 5,
  RS_POOL = 8192,
  RS_POOL_TEXT = 256,
  RS_SCRATCH = 17,
  RS_SCRATCH_TEXT = 512,
  RS_EXTRA_LONG = 1024,
  RS_EXTRA_SHORT = 512,
};

class Fonction;
struct OpNode;
struct VirtualTextFile;

struct RSVector {
  float x, y, z;
};

// The letter that the encoded expression text follows by one byte of any value
// (named apart from the test framework's TEST).
inline bool IsTCode(char c) { return c == 'T'; }

// Copies text (null: none) into out (capacity bytes, at least 1), cut to
// capacity - 1 characters, as snprintf(out, capacity, "%s", text) does.
inline void ScriptCopyText(char* out, size_t capacity, const char* text) {
  size_t n = text ? strnlen(text, capacity - 1) : 0;
  if (n) memcpy(out, text, n);
  out[n] = 0;
}

class RSScript {
 public:
  RSScript();
  // The empty state of a program or function part: no texts of its own yet.
  struct NoBuffers {};
  explicit RSScript(NoBuffers);
  ~RSScript();
  RSScript(const RSScript&) = delete;
  RSScript& operator=(const RSScript&) = delete;

  unsigned char owns_buffers;
  int shared_buffers;  // 1 borrowed from a program, 0 own, -1 own ones freed
  char* short_result;  // RS_SHORT
  char* token;         // RS_TOKEN
  RSVector vector_value;
  char* long_result;   // RS_LONG
  char* long_result2;  // RS_LONG
  char* work_text[RS_WORKS];
  char** tab_strings;  // RS_POOL texts of RS_POOL_TEXT bytes
  int tab_strings_count;
  char* scratch_text[RS_SCRATCH];
  int scratch_depth;
  char* extra_long;    // RS_EXTRA_LONG
  char* extra_short;   // RS_EXTRA_SHORT

  // Allocates the scratch texts and the pool table (a no-op when they exist).
  void AllocateBuffers();
  // Frees the pool texts, the scratch texts and the pool table.
  void FreeBuffers();
  // Points this object's scratch texts and pool table at those of another.
  void BorrowBuffers(const RSScript& owner);

  // Cleaning, in place.
  static void rs_str_clean(char* s);
  static void rs_str_clean_gui(char* s);
  static void rs_str_clean2(char* s);
  static void rs_str_clean21(char* s);
  static void rs_str_clean00(char* s);
  static void rs_str_upcase(char* s);
  // The text must have room for two more characters; null (and no change)
  // for a text over 517 characters.
  static char* rs_str_add_parentheses(char* s);

  // Finding: an index or -1.
  static int rs_str_char(const char* s, char c);
  static int rs_str_char_count(const char* s, char c);
  static int rs_str_char_from(const char* s, int from, char c);
  static int rs_str_char_prths_from(char* s, int from, char c);
  static int rs_str_char_gui(const char* s, char c);
  static int rs_str_char_gui2(const char* s, char c);
  static int rs_str_char_prths(const char* s, char c);
  static int rs_str_char_prths_guil(const char* s, char c);
  static int rs_str_char_fn_left(const char* s);
  static int rs_str_return_ptr_left_char(const char* s, char c);
  static int rs_str_return_ptr_left_char_nostar(const char* s, char c);
  static int rs_str_getpos_last_string(const char* s);
  static int rs_i_str_match(const char* s, const char* word);
  static void rs_str_interval_get(const char* s, int* a, int* b);
  static int rs_str_interval_get_end_ptr(const char* s, int p);

  // Tests: 1 or 0.
  static int rs_str_match(const char* s, const char* word);
  static int rs_str_matchg(const char* s, const char* word);
  static int rs_str_matchtab(const char* s, const char* word);
  // word occurs as a whole word: the characters on either side are not letters,
  // digits or underscores (quotes are not considered).
  static int rs_str_match_word(const char* s, const char* word);
  static int rs_str_is_begin(const char* s);
  static int rs_str_is_end(const char* s);
  static int rs_str_is_parentheses_englobant(const char* s);
  static int rs_str_test_if_valid(const char* s);
  static int isnumb(const char* s);
  static int rs_str_text_void(const char* s);

  // Extracting into the result texts; null when absent or too long.
  char* rs_str_return_parentheses(const char* s);
  char* rs_str_parentheses_return_str2(const char* s);
  char* rs_str_parentheses_return_str3(const char* s);
  char* rs_str_return_crochets(const char* s);
  char* rs_str_return_crochets_dim2(const char* s);
  char* rs_str_return_guillemet(const char* s);
  char* rs_str_apostrophes_return_str(const char* s);
  char* rs_str_return_char(const char* s);
  // Copies n characters from start (fewer at the end of the text) into out.
  static void rs_str_cut(const char* s, int start, int n, char* out);
  RSVector* rs_str_get_vector(const char* s);
  RSVector* rs_str_get_pixel(const char* s);
  // A new pool text holding a then b; null when the pool is full or the text
  // would exceed 255 characters.
  char* rs_str_add(const char* a, const char* b);

  // Operators.
  static int rs_str_return_operator(const char* s);
  static int rs_str_test_operateur(const char* s);
  static int rs_str_return_operator_if(const char* s);
  // New 256-byte texts (release with free), empty when there is no operator.
  static char* rs_str_return_operator_left(const char* s);
  static char* rs_str_return_operator_right(const char* s);
  static char* rs_str_return_operator_left2(const char* s);
  static char* rs_str_return_operator_right2(const char* s);

  // Encoded-text ranges [start, start + len): a position or -1.
  static int poslenrs_str_char(const char* s, int start, int len, char c);
  static int poslenrs_str_charX(const char* s, int start, int len, char c);
  static int poslenrs_str_char2(const char* s, int start, int len, char c1, char c2);
  static int poslenrs_str_char_prths(const char* s, int start, int len);
  static int poslenrs_str_chartutu(const char* s, int start, int len, char c);
  static int rs_str_charprthsgui_e(const char* s, char c);

  // Balance of a line: 0, or -1 brackets, -2 string, -3 character literal,
  // -4 parentheses left open.
  static int BadUseFunction(const char* line);
  // The reader's message for a BadUseFunction result; null for 0.
  static const char* BadUseMessage(int code);

  // Constant expressions in plain text (numeric.cpp). Windows are (start,
  // length) ranges of the text; the parenthesis routines narrow them in place.
  // Angles of cos, sin and tan are multiplied by angle_factor (1: radians).
  float angle_factor;
  static int Evictprth(const char* s, int* start, int* len);
  static int EvictprthQ(const char* s, int* start, int* len);
  static int evalueexpressionsimple(const char* s, int start, int len);
  float evalueexpressionsimplefloat(const char* s, int start, int len);
  static int TraitementParenthesesOperations3(const char* s, int* start, int* len, int basic = 0);
  int evaluebooleanexpressionsimple(const char* s, int start, int len);
  int evaluebooleanexpressionsimplebasic(const char* s, int start, int len);

  // Pool of 256-byte texts; memstring gives null when the pool is full.
  char* memstring();
  void InitTabStrings();
  void ResetTabStrings();
  void FreeTabStrings();

  static void RES(const char* s);

  // Numeric literal test of operands: empty, "-", or an optional leading minus
  // then digits and points only.
  static bool str_is_value(const char* s);
  // Character constants ('A', '\0', '\n') become decimal codes, in place;
  // false (text unchanged) when the result would not fit capacity bytes.
  static bool ConvertApostrophesToNumber(char* s, int capacity = RS_POOL_TEXT);
  // Strips enclosing parentheses of an encoded range; bit 0 when some were
  // removed, then one bit per operator outside parentheses: + 2, - 4, * 8,
  // / 16, # 32, ^ 64, | 128.
  static int TraitementParenthesesOperations(const char* s, int* start, int* len);
  // Address of the structure field an encoded V, P or G operand names; null
  // without a field code, for another letter or outside the variable.
  void* PointerToFIeldStructure(const char* s, Fonction* fn);

  // Argument chain of a call (linked through sub), one node per argument of
  // the encoded argument text, checked against the callee's parameters; null
  // for an empty text. The Args form serves built-ins with a variable list and
  // attaches 16 argument records to the head; null when more than 16 arguments.
  static OpNode* CompileNodeParamsFonctions(Fonction* caller, Fonction* callee, const char* args);
  static OpNode* CompileNodeParamsFonctionsArgs(Fonction* caller, Fonction* callee, const char* args);
  // An encoded argument that is a string: a literal, a string variable or a
  // string field.
  static bool TypeCharParam(Fonction* fn, const char* arg);
  // An encoded argument that is a whole structure or a nested vector, matrix
  // or pixel field.
  static bool TypeStructureParam(Fonction* fn, const char* arg);

  // For builders outside the readers: the structure element that the next
  // braced block of the text writes through the loop index, e.g. "p[i]" of
  // the first line like "p[i].x = ...;" (in the first work text); the file
  // is left after that line. Null when no line of the block up to its first
  // closing brace does so, or index_name is a number; the file's position and
  // line count are then as at the call.
  char* OptimizeStruct(VirtualTextFile* file, const char* index_name);
};

// Helpers used outside any program; one per thread.
extern thread_local RSScript RSS;

// RSS.rs_str_return_guillemet as a plain function, for the hook slots of lower
// subsystems (the scene's quoted-text hook).
char* RSSQuotedText(const char* text);
