// The script editor `Edit`: its text buffer, line table, undo history, saved
// positions, name tables and completion entries (the text model of the editor
// drawn over the 3D view; the glimpse viewer uses the same class).
#pragma once

#include "editor/toolkit/fonte.h"
#include "foundation/list.h"

struct TranslationVars;
struct EditWordIndex;

enum {
  EDIT_TEXT_SIZE = 1048576,  // bytes of the text buffer, terminator included
  EDIT_MAX_LINES = 131072,   // line table entries (65,536 used in glimpse)
  EDIT_MAX_FUNCTIONS = 8192,
  EDIT_MAX_SECTIONS = 4096,
  EDIT_MAX_NAMES = 4096,
  EDIT_NAME_SIZE = 64,
  EDIT_RING = 128,
  EDIT_LINE_SIZE = 1024,  // line_str and the other word buffers
  EDIT_FIND_SIZE = 1027,
  EDIT_HIT_ROWS = 256,     // rows and characters a row kept for hit testing
  EDIT_HIT_COLUMNS = 384,
};

// One row of the frame's layout.
struct EditRow {
  int kind;  // 0 message above line 0, 1 text line, 2 message, 3 completion, 4 description
  int line;
  struct ScriptMessage* message;
  struct CompletionEntry* entry;
};

struct ScriptMessage {
  char text[1024];
  char line[1024];
  int number;  // 0: above the first line
  unsigned char shown;
  unsigned char exact;
};

struct CompletionEntry {
  char signature[1024];
  char name[1024];
  char description[1024];
  int kind;  // 0 built-in, 1 secondary scene, 2 compiled scene script
};

struct DefineName {
  char name[128];
  char nameF[128];  // the name with "f" appended
};

struct NameTable {
  char names[EDIT_MAX_NAMES][EDIT_NAME_SIZE];
  unsigned short lengths[EDIT_MAX_NAMES];
  int count;
};

class Edit {
 public:
  Fonte editorFont;
  char* text = nullptr;
  char* clipText = nullptr;
  int cursorLine = 0, cursorColumn = 0;
  int selStartLine = -1, selStartColumn = -1, selEndLine = -1, selEndColumn = -1;
  char** lineStart = nullptr;
  int* lineLength = nullptr;
  unsigned char* lineInComment = nullptr;
  unsigned short* lineFlags = nullptr;  // characters of note on each line (EDIT_LINE_* bits)
  int lineCount = 0;
  int textLength = 0;
  float blinkTimer = 0, pulseTimer = 0;
  int firstLine = 0;
  int mouseSelecting = 0, shiftSelecting = 0;
  unsigned char insertMode = 1;
  int cursorOffset = 0;
  int selStartOffset = 0, selEndOffset = 0;
  int clipLength = 0;
  int marginWidth = 0;
  float zoom = 1.0f;
  int longestLine = 0;
  int scrollX = 0;
  int visibleLines = 0;
  void (*onCompile)() = nullptr;
  unsigned char findMode = 0;
  char findText[EDIT_FIND_SIZE] = {};
  int findCursor = 0;
  int positionRing[EDIT_RING][4] = {};
  int positionIndex = 0;
  const TranslationVars* apiTable = nullptr;
  char lookupResult[1024] = {};
  CList<char*> undoTexts[4];
  CList<int> undoOffsets[4];
  int slot = 0;
  CList<ScriptMessage> messages;
  CList<CompletionEntry> functionList;
  int contextHelp = 1;
  int completionFirst = 0;
  int completionTop = 0, completionBottom = 0;
  unsigned char doubleClicked = 0;
  int clickTimer = 0;
  int contextState = 0;
  char pickedWord[1024] = {};
  unsigned char copied = 0;
  int extraRows = 0;
  int scrollDrag = -1;
  int sectionListOpen = 0, sectionListFirst = 0;
  unsigned char completionHidden = 0;
  int pressInside = 0;
  float flashAlpha = 0;
  char currentFunction[1024] = {};
  unsigned char rebuildFunctions = 1;
  int builtinCount = 0;
  char* functionNames[EDIT_MAX_FUNCTIONS] = {};
  char* functionParams[EDIT_MAX_FUNCTIONS] = {};
  int functionNameCount = 0;
  int sectionLines[EDIT_MAX_SECTIONS] = {};
  int sectionDepths[EDIT_MAX_SECTIONS] = {};
  char* sectionLabels[EDIT_MAX_SECTIONS] = {};
  int sectionCount = 0;
  CList<DefineName> defineList, classList;
  NameTable* apiFunctionNames = nullptr;
  NameTable* apiConstantNames = nullptr;
  NameTable* structNames = nullptr;
  char lastFind[512] = {};
  unsigned int findCount = 0;
  char lastFunctionName[1024] = {};
  char funcHeader[1024] = {};  // the header buffer isFUNC answers in
  char* functionScratch = nullptr;  // 65,536 bytes
  EditWordIndex* wordIndex = nullptr;  // the name tables as one lookup, made when lines are coloured

  // Frame state: the hit table of the drawn rows and the chosen completion.
  float (*hitX)[EDIT_HIT_COLUMNS] = nullptr;
  int hitCount[EDIT_HIT_ROWS] = {};
  float hitEnd[EDIT_HIT_ROWS] = {};
  EditRow rows[EDIT_HIT_ROWS] = {};
  int rowCount = 0;
  int chosenWordLength = -1;
  char chosenName[1024] = {};

  Edit();
  ~Edit();
  Edit(const Edit&) = delete;
  Edit& operator=(const Edit&) = delete;

  // Set-up. Init returns 1, or 0 when "%s/Edit/consola.ttf" of ExecutablePath
  // cannot be loaded (the font then has no glyphs). The font name is not used.
  int Init(const char* fontName, const TranslationVars* api);
  int Reload();
  int Free();
  void setFunc(void (*f)()) { onCompile = f; }
  void zero();
  void setText(const char* t);
  char* getText() { return text; }
  char* getLine(int line);
  void clearUndo();

  // Editing (insertion refuses characters past the text capacity).
  void InsertCar(int c, int mode);
  void DeleteCar(int mode);
  int selection();
  void backupundo();
  void undo();
  void savePosition();
  void loadPosition(int direction);
  void Cut();
  void Copy();
  void Paste();
  void Paste(const char* t);
  void Paste(const char* const* parts);
  void Paste(const char* const* parts, const char* name);

  // One frame: input, then drawing (width, height, time step, opacity). Returns 1
  // when the editor took this frame's input.
  unsigned char draw(float width, float height, float dt, float alpha);

  // Language services.
  void formatText();
  void localize();
  char* isFUNC(const char* line);
  int isBEGIN(const char* line);
  int isEND(const char* line);
  int def(const char* line, int position);
  // The class def gives each character of a line (up to its newline or end),
  // made in one pass over the line: classes needs room for its length. called[i]
  // is set where a letter or digit belongs to a word that names a completion
  // entry of a scene (kind 1 or 2). beginColouring reads those entries again:
  // once a frame, before the lines.
  void beginColouring();
  void colourLine(const char* line, unsigned char* classes, unsigned char* called);
  int TypeVars(const char* word);
  void ConvertInner();
  int numinnerfn(const char* word);
  void Seer();
  char* CompletionFunc(const char* prefix);
  char* CompletionFuncParams(const char* prefix);
  char* ReturnVars(const char* prefix);
  char* ReturnVarsMethods(const char* prefix);
  int Okish(const char* word);
  void GotoDecl();

 private:
  int lineCapacity() const;
  int undoSlot() const;
  void insertAt(int c);  // one character at the cursor, no rebuild
  void insertRun(const char* s, int n, bool toFind);
  void pasteText(const char* s, int n);
  void freeDeclarations();
  void dropWordIndex();
  void clearUndoSlot(int s);
  // Steps of the frame.
  void rebuildCompletion();
  void layoutRows(int maxRows);
  bool completionWord(char* word, int size);
  int keysBefore(float width);
  int keysNavigate();
  int keysAfter();
  void findBar(float width, float S, float B);
  void sectionList(float width, float height, float S, float B, bool jumpOnly);
  void moveVertical(int delta);
};

// The scene script's name from its "#name " line; "..." when none.
extern char NAME_OF_THE_SCRIPT[1024];
// Shared line buffer of getLine.
extern char line_str[EDIT_LINE_SIZE];
// The script editor.
extern Edit TextEditor;
// An untextured quad (texture 1023) of the 2D layer.
void EditBox(C3DAPIBASE* api, float x, float y, float w, float h, float r, float g, float b, float a);
// Draws TextEditor over the view with an opacity, as the editor's frame does.
void DrawScriptEditor(float alpha);
