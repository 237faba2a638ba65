// The tail keywords of the command language, the undoable ones among them, and
// the compaction of the edit log that drops each undone line with its UNDO.
#include <string.h>  // Required for: strcmp()

#include "editor/state/editlog.h"  // Required for: ScriptEdit_Log, ScriptEditLogRemove
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"

// The order is the index that the tail dispatch and the compaction use.
const char* const script_strings[SCRIPT_STRINGS + 1] = {
    "UNDO",
    "ADD CUBE",
    "ADD CYLINDER",
    "ADD TUNNEL",
    "ADD STAIRS1",
    "ADD STAIRS2",
    "ADD SPHERE",
    "ADD GRID",
    "ADD PRISM",
    "ADD ARC",
    "ADD SPHERETRI",
    "ADD ENVIRO",
    "ADD HALFPIPE",
    "ADD CONE",
    "ADD TORUS",
    "ADD OBJ1",
    "ADD OBJ2",
    "ADD OBJ3",
    "ADD OBJ4",
    "ADD VEGETAL",
    "BOOLEAN ADD",
    "BOOLEAN SUB",
    "OPTIMIZE",
    "MERGE",
    "MERGEADDED",
    "INVNORMALS",
    "CENTERED",
    "TESSELATE",
    "TESSELATEROUND",
    "TESSELATELENGTH",
    "TESSELATECOOMAP",
    "RTPATCH",
    "LINEAR",
    "DUPLICATE",
    "FACES DEL",
    "FACES TESSELATE",
    "FACES SET TEXTURE",
    "FACES SET REFLECTION",
    "FACES SET TEXTURE GROUND",
    "VERTICES MERGE SINGLE",
    "ROT X",
    "ROT Y",
    "ROT Z",
    "SCALE MUL",
    "DELETE",
    "SET POS1",
    "SET POS2",
    "SET POS3",
    "SET POS4",
    "GET POS1",
    "GET POS2",
    "GET POS3",
    "GET POS4",
    "APPLY",
    "TEXTURE",
    "REFLECTION RESET",
    "TAGS RESET",
    "IMPORT",
    "TPOSX",
    "TNEGX",
    "TPOSY",
    "TNEGY",
    "TPOSZ",
    "TNEGZ",
    "RPOSX",
    "RNEGX",
    "RPOSY",
    "RNEGY",
    "RPOSZ",
    "RNEGZ",
    "SPOSX",
    "SNEGX",
    "SPOSY",
    "SNEGY",
    "SPOSZ",
    "SNEGZ",
    "FACES SELECT",
    "VERTICES SELECT",
    "LIGHT SET",
    "LIGHT EDIT",
    "ADDED EDIT",
    "GREEN EDIT",
    "GHOST",
    "FULLBOOL",
    "NURBS",
    "NURBSLOW",
    "SETEMPTY",
    "SETPLAIN",
    "SETEXTERIOR",
    "ATTR",
    nullptr,
};

int script_getIdstr(const char* text) {
  if (!text) return -666;
  for (int i = 0; script_strings[i]; ++i)
    if (script_strings[i][0] == text[0] && strcmp(script_strings[i], text) == 0) return i;
  return -666;
}

bool test_undo_ok(int index) {
  return (index >= 20 && index <= 28) || (index >= 32 && index <= 35) || (index >= 40 && index <= 44) ||
         index == 53 || (index >= 58 && index <= 75) || index == 89;
}

namespace {

// The two-word keywords of the table; every other line is keyed by its first word.
bool KeyedByTwoWords(const char* word) {
  static const char* const firsts[] = {"ADD", "SELECTED", "BOOLEAN", "ROT", "SCALE", "MAPPER"};
  for (const char* f : firsts)
    if (strcmp(word, f) == 0) return true;
  return false;
}

int LineIndex(LineWords& w, const char* line) {
  w.Split(line);
  return KeyedByTwoWords(w[0]) ? TwoWordIndex(w) : script_getIdstr(w[0]);
}

}  // namespace

void script_clean() {
  LineWords w;
  int i = 0;
  while (i < nScriptEdit_Log) {
    const bool undone = i + 1 < nScriptEdit_Log && ScriptEdit_Log[i + 1] && strcmp(ScriptEdit_Log[i + 1], "UNDO") == 0;
    if (undone && test_undo_ok(LineIndex(w, ScriptEdit_Log[i])))
      ScriptEditLogRemove(i, 2);  // position i is examined again
    else
      ++i;
  }
}
