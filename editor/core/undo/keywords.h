// The keyword table of the edit log: the command ids that produce a log line,
// the lookup of an id's row and the formatting of a row's line.
#pragma once

enum {
  SCRIPT_COMMAND_ROWS = 131,  // 0 "UNDO", 1 to 129, and the end row {"SELECTED", -1}
  SCRIPT_UNKNOWN = -666,
};

struct ScriptCommandRow {
  const char* keyword;
  int id;
};
extern const ScriptCommandRow script_commands[SCRIPT_COMMAND_ROWS];

// The first row whose id is id (the end row never matches); SCRIPT_UNKNOWN when none.
int script_getId(int id);

// The log line of a row of script_commands (0 to 130), of -1 ("SELECTED" and
// the scene's current index) or of -2 ("TOK" and text): a new pool string sized
// to the line, null for another type. The primitive rows 1 to 14 carry the
// values of PGActif; the step rows carry the key suffixes of the space,
// Control and Return keys.
char* script_log(int type, const char* text);
