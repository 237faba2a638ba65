// The rule lines of added objects as scripts walk them: the added object whose
// text is read, the line cursor and the current line (a buffer of its own),
// and the registered conditions and actions (copies of the script's texts).
// One state for the process, kept with each scene tab.
#pragma once

class CObject3D;
class QEL;
struct Variable;

enum { RULE_ENTRIES = 32, RULE_TEXT = 256, RULE_LINE = 257 };

struct RuleLineState {
  int nwoadd = -1;    // the added object whose text is read; -1 none
  int nblines = 0;    // the count getNbLine found
  int line = 0;       // the current line's number; -1 none
  int has_line = 0;   // the current line's text is set
  char strline[RULE_LINE] = {};
  char conditions[RULE_ENTRIES][RULE_TEXT] = {};
  int nconditions = 0;
  char actions[RULE_ENTRIES][RULE_TEXT] = {};
  int int_actions[RULE_ENTRIES] = {};
  int nactions = 0;
};
extern RuleLineState SCRIPT_RULES;

// The tab part of the state: its bytes, saved into a tab's block and put back
// (flag 1) or reset for a fresh tab (flag 0).
long RuleLinesTabBytes();
void SaveRuleLinesTab(void* block);
void LoadRuleLinesTab(const void* block, int flag);

// Registers the drop that forgets the rule-line object when it is released.
void RegisterRuleLinesDrop();

int script_set_script_added(Variable* args);
int script_get_nb_lines(Variable* args);
int script_set_line(Variable* args);
int script_goto_label(Variable* args);
int script_test_string_added_script(Variable* args);
int script_reset_conditions(Variable* args);
int script_add_condition(Variable* args);
int script_reset_actions(Variable* args);
int script_add_action(Variable* args);
int script_test_case(Variable* args);
int script_test_init(Variable* args);
int script_test_string_condition(Variable* args);
int script_test_string_action(Variable* args);
int script_test_string(Variable* args);
int script_test_strings_actioncondition(Variable* args);
int script_str_clean(Variable* args);
