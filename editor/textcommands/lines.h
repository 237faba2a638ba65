// What the keyword families of the command language share inside this folder:
// the words of one line, the number readers, the active table and the
// handlers the interpreter tries in turn.
#pragma once

#include <string.h>  // Required for: strchr(), strcmp()

#include <string>
#include <vector>

class CObject3D;
class QEL;

enum {
  LINE_WORDS = 4096,      // words kept of one line
  LINE_WORD_SIZE = 128,   // a word keeps at most 127 characters
  LINE_TOKEN_MAX = 256,   // a longer token ends the split
  LINE_GOES_ON = -1,      // a handler's answer: not this handler's line, or its work let the dispatch go on
};

// The words of one line; words the line does not supply read as "".
class LineWords {
 public:
  // Tabs, CR and LF are dropped from the line first. The buffers keep their
  // room from one line to the next.
  void Split(const char* line);
  int Count() const { return (int)starts_.size(); }
  const char* operator[](int k) const { return k >= 0 && k < Count() ? text_.c_str() + starts_[k] : ""; }
  bool Is(int k, const char* word) const {
    const char* a = (*this)[k];
    return a[0] == word[0] && strcmp(a, word) == 0;  // most words differ at once
  }

 private:
  std::string text_;  // the line without its tabs, CR and LF, a NUL after each word
  std::vector<int> starts_, ends_;
};

// The index in script_strings of words 0 and 1 joined by one space, or -666.
int TwoWordIndex(const LineWords& w);

// Calls emit(index, first character, length) for each word of the line by the
// language's splitting rule and returns the word count. Lengths are those of the
// tokens (at most LINE_TOKEN_MAX); callers cut them to their word size.
template <typename Emit>
int SplitWords(const char* line, Emit emit);

// A number at the start of a word ("%d", "%f" readings): false, with *v unchanged,
// when the word does not start with one. Reals that are not finite are refused.
bool ReadInt(const char* word, int* v);
bool ReadFloat(const char* word, float* v);

// The active table of the scene (added objects while TOGGLE_ADDED is non-zero).
int ActiveCount(const QEL* scene);
CObject3D* ActiveObject(QEL* scene, int i);  // null outside the table or for an empty slot
// The object at the scene's current index in the active table, or null.
CObject3D* SelectedObject(QEL* scene);

// The families, in dispatch order. Each answers 0 or 1 for a line it ends, or
// LINE_GOES_ON.
int SelectionStateLine(const LineWords& w, QEL* scene);  // POS1 ... SELECTLIGHT
int PrimitiveLine(const LineWords& w, QEL* scene);       // ADD
int TransformLine(const LineWords& w, QEL* scene);       // ROT, FLIP, SCALE, BOOLEAN, WAZABOOL, INVNORMALS
int SelectedLine(const LineWords& w, QEL* scene);        // SELECTED
int TableSelectionLine(const LineWords& w, QEL* scene);  // ALLWORLD, ALLADDED, INVSELECTION, WOS
// The index-driven commands of script_strings (DELETE).
int TailLine(int index, const LineWords& w, QEL* scene);

// The split itself, shared by LineWords and str_parse_space2. A space outside
// parentheses (level 0 or below, counted from the token's first character) ends
// a token; a space at the cursor is an empty word, a space at the very end is none.
template <typename Emit>
int SplitWords(const char* line, Emit emit) {
  if (!line) return 0;
  if (!strchr(line, ' ')) {
    int n = 0;
    while (line[n]) ++n;
    emit(0, line, n > LINE_TOKEN_MAX ? LINE_TOKEN_MAX : n);
    return 1;
  }
  int count = 0;
  const char* t = line;
  while (*t && count < LINE_WORDS) {
    int n = 0, level = 0;
    while (t[n] && !(t[n] == ' ' && level <= 0)) {
      if (n == LINE_TOKEN_MAX) return count;  // this token and the rest are dropped
      if (t[n] == '(') ++level;
      if (t[n] == ')') --level;
      ++n;
    }
    emit(count++, t, n);
    t += n;
    if (*t) ++t;  // past the one space
  }
  return count;
}
