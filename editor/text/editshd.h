// The shader editor `EditShd`: a flat text buffer with a table of line starts,
// caret, selection, undo snapshots and clipboard operations, for the shader text
// and the read-only compile-message view.
#pragma once

#include "foundation/list.h"

class Fonte;

enum {
  EDITSHD_TEXT_SIZE = 262144,  // bytes of each buffer, terminator included
  EDITSHD_MAX_LINES = 16384,   // line table entries, the end mark included
  EDITSHD_HIT_ROWS = 128,      // rows and characters a frame records for the mouse
  EDITSHD_HIT_COLUMNS = 256,
};

class EditShd {
 public:
  Fonte* textFont = nullptr;
  char* text = nullptr;
  char* loadedText = nullptr;
  char* clipText = nullptr;
  int cursorLine = 0, cursorColumn = 0;
  int selStartLine = -1, selStartColumn = -1, selEndLine = -1, selEndColumn = -1;
  char** lineStart = nullptr;
  int* lineLength = nullptr;
  int lineCount = 0;
  int textLength = 0;
  float blinkTimer = 0;
  int firstLine = 0;
  int mouseSelecting = 0, shiftSelecting = 0;
  unsigned char insertMode = 1;
  int cursorOffset = 0;
  int selStartOffset = 0, selEndOffset = 0;
  int clipLength = 0;
  int marginWidth = 0;
  int longestLine = 0;
  int scrollX = 0;
  int visibleLines = 0;
  void (*onCompile)() = nullptr;
  unsigned char findMode = 0;
  char findText[1027] = {};
  int findCursor = 0;
  char hintWord[1024] = {};
  unsigned char fixed = 0;
  int errorLine = -1;
  CList<char*> undoTexts;
  CList<int> undoOffsets;
  int scrollDrag = -1;
  float zoom = 1.0f;
  int hitRows = 0;  // text rows drawn by the last frame

  EditShd();
  ~EditShd();
  EditShd(const EditShd&) = delete;
  EditShd& operator=(const EditShd&) = delete;

  // Stores the font (not owned) and sets marginWidth to the width of "9999".
  void Init(Fonte* font);
  void setFixed() { fixed = 1; }
  void setFunc(void (*f)()) { onCompile = f; }
  // Loads a text without its carriage returns, cut at 262,143 characters and
  // 16,383 lines.
  void setText(const char* t);
  char* getText() { return text; }
  void zero();
  void clearUndo();

  void backupundo();
  void undo();
  void formatText();
  int selection();
  char* getLine(int line);
  void InsertCar(char c, int mode);
  void DeleteCar(int backwards);
  void Cut();
  void Copy();
  void Paste();
  // The first word of the shader language's word table that begins with word,
  // copied into hintWord; null when none.
  char* ReturnVars(const char* word);
  // The letters that complete the last word of a line from the word table (the
  // word hint), or null.
  const char* hint(int line);

  // One frame over the rectangle (x1, y1)-(x2, y2) in view pixels: draws the editor,
  // then takes the wheel, mouse and keys. Returns 1 when it highlighted a selection,
  // handled input, had the mouse over a text row or shows the find field.
  unsigned char draw(float x1, float y1, float x2, float y2, float dt, float alpha);
  unsigned char draw(float x2, float y2, float dt, float alpha);

 private:
  bool roomFor(char c) const;
  int offsetOf(int line, int column) const;
  void clearSelection();
  void moveLines(int delta);
  void blockIndent(bool outdent);
  int shiftKeys();
  int navigationKeys();
  int editingKeys();
  void findField(float x1, float y1, float x2, float S, float g, float c);
};

// From the last c of the text, steps left to the nearest ' ', '*' or '=' and
// returns the index after it (0 when there is none, or no c).
int ed_str_return_ptr_left_char(const char* text, char c);

// Colour class of the character at position n of a shader line: 0 plain, 1
// number, 2 quotes and built-in words, 4 member words after '.', 5 punctuation and
// section words, 6 control and type words.
int defshd(const char* line, int n);
// The letters word at the position when it directly follows a '.', else empty.
char* wordstrmodifiers(const char* line, int position);
// Code of a word in the shader language's word table (5 types, 1 built-ins, 4
// sections), or -1; and the table's row count without its end row.
int ColorPredef(const char* word);
int DefvarsRowCount();

extern EditShd ShaderEditor, DebugEditor;
