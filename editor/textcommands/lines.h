// What the keyword families of the command language share inside this folder:
// the words of one line, the number readers, the active table and the
// handlers the interpreter tries in turn.
#pragma once

#include <string.h>  // Required for: strchr(), strcmp()

#include <string>
#include <vector>

#include "scene/qel.h"        // Required for: QEL (ForEachTarget)
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

class CObject3D;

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
// The number word k starts with, or `fallback` when it starts with none.
inline int IntOr(const LineWords& w, int k, int fallback) {
  ReadInt(w[k], &fallback);
  return fallback;
}
inline float RealOr(const LineWords& w, int k, float fallback) {
  ReadFloat(w[k], &fallback);
  return fallback;
}

// The active table of the scene (added objects while TOGGLE_ADDED is non-zero).
int ActiveCount(const QEL* scene);
CObject3D* ActiveObject(QEL* scene, int i);  // null outside the table or for an empty slot
// The object at the scene's current index in the active table, or null.
CObject3D* SelectedObject(QEL* scene);

// One row of the dispatch table. A row matches a line whose word 0 is `word`
// and, when `test` is set, for which it holds (further words, modes). The
// handler answers 1 when it ended the command, 0 when it refused or ended it
// without effect, or LINE_GOES_ON to let the walk go on to the later rows (a
// row that acts and goes on answers 1 once it acted).
typedef int (*LineHandler)(const LineWords& w, QEL* scene);
struct CommandRow {
  const char* word;
  bool (*test)(const LineWords& w, const QEL* scene);
  LineHandler run;
};

// Each family's rows, ended by a row without a word; the walk takes the tables
// in this order and each table in its own.
extern const CommandRow kBevelRows[];         // BEVEL, ALLEXTERIOR, draw flags, face marking
extern const CommandRow kKindRows[];          // kinds, shapes and names
extern const CommandRow kStateRows[];         // generator words, toggles, SETSEL, SELECTLIGHT
extern const CommandRow kBakeRows[];          // APPLY, REPLACE1-4, MERGEVERTICES, SET TO CALC
extern const CommandRow kRebuildRows[];       // DEGEN, REMESH, REBUILD, REDUCE, LINEAR, LINEARIZE...
extern const CommandRow kModellingRows[];     // SMOOTHNORMALS, COMPLETE, BORDER, WARP...
extern const CommandRow kAlterRows[];         // ALTER, FLATTEN
extern const CommandRow kMapTextureRows[];    // SETALLOVERGLOW, SET MAPPING, TRUNCATE...
extern const CommandRow kLodRows[];           // LOD
extern const CommandRow kMarkerRows[];        // CREATETAG, ADDLIGHT, REPLACE LIGHTS/VEGETALS, fur
extern const CommandRow kPrimitiveRows[];     // ADD
extern const CommandRow kConversionRows[];    // CONVERT...
extern const CommandRow kImportRows[];        // IMPORT3D, LOADBANK, GETBANK
extern const CommandRow kPlacementRows[];     // SELECTED, MOVETO, EULERS, pivots
extern const CommandRow kTransformRows[];     // ROT, FLIP, SCALE, BOOLEAN, WAZABOOL, INVNORMALS
extern const CommandRow kTessellationRows[];  // TESSELATE..., FACES DEL, VERTICES..., NURBS
extern const CommandRow kDetachRows[];        // DETACH, EXTRACT, fractures
extern const CommandRow kTagRows[];           // TAG, UNTAG, TAGCLOSE, FACES/VERTICES SELECT, TAGS RESET
extern const CommandRow kMapperRows[];        // MAPPER
extern const CommandRow kFaceTextureRows[];   // TEXTURE, TEXTUREENV, REFLECT, TEXTURE GROUP
extern const CommandRow kRandomRows[];        // RANDOMIZE, ALPHATESS, ORIENTATION VERTICAL
extern const CommandRow kCloudRows[];         // CLOUDS
extern const CommandRow kAlignRows[];         // ALIGN...
extern const CommandRow kNameSelectionRows[]; // SELECTBYNAMES, SELECTBYTEXTURE, SELECTADDEDBASE...
extern const CommandRow kTableSelectionRows[];// WOS, ALLWORLD, ALLADDED, SELECTEXTERIOR, XCHG...
extern const CommandRow kWorldRows[];         // GRID, POPULATED, FRACTAL, impostors, grass
extern const CommandRow kShapingRows[];       // BACKUPSHAPE, RESTORESHAPE, RESETSHAPE, SHAPE, SHAPED
extern const CommandRow kSceneScaleRows[];    // SCENEDISPLACE, FULLSCENESCALING
extern const CommandRow kSceneLightRows[];    // DAYLIGHT, AMBIENT, LINK, UNLINK
extern const CommandRow kTagGeneratorRows[];  // SETTAG...
extern const CommandRow kFaceReflectRows[];   // FACES SETTEXREF, SETWATERREFLECT, SETREFLECT, TEXTURE GROUND
extern const CommandRow kRenderFlagRows[];    // render flags and options
extern const CommandRow kSubdivisionRows[];   // CREATEFACE

// Every row, in walk order.
std::vector<const CommandRow*> AllRows();
// The rows matching the line in walk order: the whole ordered walk, or the
// rows found through the index by word 0. Both give the same list.
std::vector<const CommandRow*> MatchingRows(const LineWords& w, const QEL* scene, bool indexed);

// The step modifiers the log appends after a tail keyword: 10 when word 1 is
// "++" or "SPACE", else 1; Control when word 1 or 2 is "CTRL".
struct TailModifiers {
  int step;
  bool large;
  bool control;
};
// A command found by the index of word 0 in script_strings.
typedef int (*TailHandler)(int index, const LineWords& w, QEL* scene, const TailModifiers& m);
struct TailRow {
  int index;
  TailHandler run;
};
// Each family's tail rows, ended by a row without a handler.
extern const TailRow kMergeTailRows[];       // MERGE, MERGEADDED, DUPLICATE, DELETE
extern const TailRow kStepTailRows[];        // TPOSX ... RNEGZ
extern const TailRow kRenderFlagTailRows[];  // GHOST, FULLBOOL, ATTR
extern const TailRow kSubdivisionTailRows[]; // OPTIMIZE
// The index-driven commands of script_strings; 0 for an index without one.
int TailLine(int index, const LineWords& w, QEL* scene);

// Calls each(object, index) on the line's default targets: with multiple
// selection every flagged object of the active table in increasing index (the
// count read again after each), else the selected object. Returns how many.
template <typename Each>
int ForEachTarget(QEL* scene, Each each) {
  int n = 0;
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveObject(scene, i)) each(o, i), ++n;
  } else if (CObject3D* o = SelectedObject(scene)) {
    each(o, scene->Focus), ++n;
  }
  return n;
}

// A line whose words are out of range: "WORDS: why" in the information window,
// nothing changed, result 0; script_refused() then tells the caller.
int RefuseLine(const LineWords& w, const char* why);
// The line that ran last counts as refused (script_refused() holds): it was
// taken back after its message.
void MarkLineRefused();

// Appending to a table of the scene: false, with "Number of -World Objects- is
// overpassed." (or "-Additionnals-") shown, when the table is full.
bool WorldRoom(const QEL* scene);
bool AddedRoom(const QEL* scene);
bool ActiveRoom(const QEL* scene);
// The object in slot i of the active table is replaced by `made` (null: nothing)
// and released.
void ReplaceActive(QEL* scene, int i, CObject3D* made);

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
