#include "scriptapi/objects/rulelines.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strchr(), strcmp(), memcpy()

#include "foundation/text.h"  // Required for: str_parse_rl(), str_cmp_match(), str_clean()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"

RuleLineState SCRIPT_RULES;

namespace {

RuleLineState& R = SCRIPT_RULES;

void Copy(char* dst, size_t capacity, const char* src) {
  size_t n = src ? strlen(src) : 0;
  if (n > capacity - 1) n = capacity - 1;
  memcpy(dst, src ? src : "", n);
  dst[n] = 0;
}

void NoLine() {
  R.line = -1;
  R.has_line = 0;
  R.strline[0] = 0;
}

// Line cleaning: line breaks removed, tabs made blanks.
void CleanLine(char* s) {
  char* d = s;
  for (const char* p = s; *p; p++) {
    if (*p == '\r' || *p == '\n') continue;
    *d++ = *p == '\t' ? ' ' : *p;
  }
  *d = 0;
}

// The rule-line object's text ("" for none), or null with the table's message
// when the index no longer names an added object.
const char* RuleText(const char* name) {
  if (!AddedIndexOk(ActualScene, R.nwoadd, name)) return nullptr;
  const CObject3D* o = ActualScene->Added[R.nwoadd];
  return o && o->AnimString ? o->AnimString : "";
}

// The current line split at its first colon into copies: false without a
// current line or a colon.
bool Split(char* condition, char* action) {
  if (!R.has_line) return false;
  const char* colon = strchr(R.strline, ':');
  if (!colon) return false;
  const size_t n = size_t(colon - R.strline);
  memcpy(condition, R.strline, n);
  condition[n] = 0;
  Copy(action, RULE_LINE, colon + 1);
  return true;
}

bool IsCondition(const char* word) {
  for (int i = 0; i < R.nconditions; i++)
    if (strcmp(R.conditions[i], word) == 0) return true;
  return false;
}

// The number of the last registered action whose text occurs in action, or
// start when none does.
int LastAction(const char* action, int start) {
  int result = start;
  for (int i = 0; i < R.nactions; i++)
    if (str_cmp_match(action, R.actions[i])) result = R.int_actions[i];
  return result;
}

void DropRuleObject(const QEL* scene, int table, int index, const CObject3D*) {
  if (table != SCRIPT_ADDED_TABLE || scene != ActualScene || index != R.nwoadd || index < 0) return;
  R.nwoadd = -1;
  NoLine();
}

}  // namespace

long RuleLinesTabBytes() { return long(sizeof(RuleLineState)); }

void SaveRuleLinesTab(void* block) { memcpy(block, &R, sizeof R); }

void LoadRuleLinesTab(const void* block, int flag) {
  if (flag) memcpy(&R, block, sizeof R);
  else R = RuleLineState();
}

void RegisterRuleLinesDrop() { ScriptAddObjectDrop(DropRuleObject); }

int script_set_script_added(Variable* args) {
  const int add = ArgInt(args, 0);
  CObject3D* o = ScriptAddedObject(add, "setScriptAdded");
  if (!o) return 0;
  if (o->AnimString && strlen(o->AnimString) > 1) R.nwoadd = add;
  return 0;
}

int script_get_nb_lines(Variable*) {
  if (R.nwoadd < 0) return -1;
  const char* text = RuleText("getNbLine");
  if (!text) return 0;
  int pos = 0, n = 0;
  while (str_parse_rl(text, &pos)) n++;
  R.nblines = n;
  return n;
}

int script_set_line(Variable* args) {
  const int line = ArgInt(args, 0);
  if (R.nwoadd < 0) return 0;
  const char* text = RuleText("setLine");
  if (!text) return 0;
  if (line >= R.nblines) {
    NoLine();
    return 0;
  }
  if (line < 0) {
    R.line = line;
    return 0;
  }
  int pos = 0;
  const char* read = nullptr;
  for (int i = 0; i <= line; i++) {
    read = str_parse_rl(text, &pos);
    if (!read) break;
  }
  R.line = line;
  R.has_line = read ? 1 : 0;
  Copy(R.strline, sizeof R.strline, read);
  CleanLine(R.strline);
  return line + 1;
}

int script_goto_label(Variable* args) {
  const char* text = RuleText("gotoLabel");
  if (!text) return 0;
  char search[RULE_TEXT + 8];
  snprintf(search, sizeof search, "[%s]", ArgText(args, 0));
  int pos = 0, n = 0;
  while (const char* read = str_parse_rl(text, &pos)) {
    if (str_cmp_match(read, search)) {
      R.line = n;
      R.has_line = 1;
      Copy(R.strline, sizeof R.strline, read);
      CleanLine(R.strline);
      return n;
    }
    n++;
  }
  NoLine();
  return n;
}

int script_test_string_added_script(Variable* args) {
  const CObject3D* o = ScriptAddedObject(ArgInt(args, 0), "testStringScript");
  if (!o) return 0;
  return o->AnimString && strlen(o->AnimString) > 1 && str_cmp_match(o->AnimString, ArgText(args, 1)) ? 1 : 0;
}

int script_reset_conditions(Variable*) {
  R.nconditions = 0;
  return 0;
}

int script_add_condition(Variable* args) {
  if (R.nconditions >= RULE_ENTRIES) {
    ScriptRefuseOverbounds("addCondition", R.nconditions, RULE_ENTRIES);
    return 0;
  }
  Copy(R.conditions[R.nconditions], RULE_TEXT, ArgText(args, 0));
  return ++R.nconditions;
}

int script_reset_actions(Variable*) {
  R.nactions = 0;
  return 0;
}

int script_add_action(Variable* args) {
  if (R.nactions >= RULE_ENTRIES) {
    ScriptRefuseOverbounds("addAction", R.nactions, RULE_ENTRIES);
    return 0;
  }
  Copy(R.actions[R.nactions], RULE_TEXT, ArgText(args, 1));
  R.int_actions[R.nactions] = ArgInt(args, 0);
  return ++R.nactions;
}

int script_test_case(Variable*) {
  char condition[RULE_LINE], action[RULE_LINE];
  if (!Split(condition, action)) return -1;
  // Each blank ends a word: a leading blank or two in a row make an empty one.
  char word[RULE_LINE];
  int start = 0;
  for (int i = 0;; i++) {
    const char c = condition[i];
    if (c != ' ' && c) continue;
    if (c || i > start) {
      memcpy(word, condition + start, size_t(i - start));
      word[i - start] = 0;
      str_clean(word);
      if (!IsCondition(word)) return 0;
    }
    if (!c) break;
    start = i + 1;
  }
  return LastAction(action, 1);
}

int script_test_init(Variable*) {
  char condition[RULE_LINE], action[RULE_LINE];
  if (!Split(condition, action) || !str_cmp_match(condition, "INIT")) return -1;
  return LastAction(action, -1);
}

int script_test_string_condition(Variable* args) {
  char condition[RULE_LINE], action[RULE_LINE];
  return Split(condition, action) && str_cmp_match(condition, ArgText(args, 0)) ? 1 : 0;
}

int script_test_string_action(Variable* args) {
  char condition[RULE_LINE], action[RULE_LINE];
  return Split(condition, action) && str_cmp_match(action, ArgText(args, 0)) ? 1 : 0;
}

int script_test_string(Variable* args) {
  return R.has_line && str_cmp_match(R.strline, ArgText(args, 0)) ? 1 : 0;
}

int script_test_strings_actioncondition(Variable* args) {
  if (!R.has_line) return 0;
  char condition[RULE_LINE], action[RULE_LINE];
  if (!Split(condition, action)) {
    Copy(condition, sizeof condition, R.strline);
    Copy(action, sizeof action, "NONE");
  }
  const char* name = "getStringsActionCondition";
  if (ArgTextCapacity(args, 0) <= 0 || ArgTextCapacity(args, 1) <= 0) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return 0;
  }
  ArgWriteText(args, 0, condition, name);
  ArgWriteText(args, 1, action, name);
  return 0;
}

int script_str_clean(Variable* args) {
  if (!args[0].text) return 0;
  if (ArgTextCapacity(args, 0) <= 0) {
    ScriptRefuse("strClean", kScriptPointerInvalid);
    return 0;
  }
  str_clean(args[0].text);
  return 0;
}
