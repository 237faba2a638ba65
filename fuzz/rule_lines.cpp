// The rule lines of an added object: its text, the registered conditions and
// actions from the input, then the cursor moves and rule tests in an order the
// input chooses. No call may fault or read past a text.
// Input: [text length][text][count][count x (op, argument bytes)].
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/expression.h"
#include "script/program.h"
#include "scriptapi/objects/rulelines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t p = 0;
  auto byte = [&]() -> uint8_t { return p < size ? data[p++] : 0; };
  auto text = [&](size_t n) {
    std::string t;
    while (n-- && p < size) t += char(data[p++]);
    return t;
  };
  const size_t n = size_t(byte()) * 4;
  const std::string rules = text(n);
  CObject3D* o = new CObject3D;
  o->AnimString = static_cast<char*>(malloc(rules.size() + 1));
  memcpy(o->AnimString, rules.c_str(), rules.size() + 1);
  Scene.Added[0] = o;
  Scene.nbAdded = 1;
  ActualScene = &Scene;
  SCRIPT_RULES = RuleLineState();
  const int ops = byte();
  for (int k = 0; k < ops && p < size; k++) {
    const uint8_t op = byte();
    Variable args[2];
    char a[300], b[300];
    const std::string w = text(byte() % 40);
    snprintf(a, sizeof a, "%s", w.c_str());
    b[0] = 0;
    args[0].text = a;
    args[0].size = int(1 + byte() % sizeof a);
    args[0].ival = int(int8_t(byte()));
    args[1].text = b;
    args[1].size = int(1 + byte() % sizeof b);
    args[1].ival = args[0].ival;
    for (Variable& v : args) v.owns = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    switch (op % 17) {
      case 0: script_set_script_added(args); break;
      case 1: script_get_nb_lines(args); break;
      case 2: script_set_line(args); break;
      case 3: script_goto_label(args); break;
      case 4: script_test_string_added_script(args); break;
      case 5: script_reset_conditions(args); break;
      case 6: script_add_condition(args); break;
      case 7: script_reset_actions(args); break;
      case 8: args[1].text = a, args[1].size = args[0].size, script_add_action(args); break;
      case 9: script_test_case(args); break;
      case 10: script_test_init(args); break;
      case 11: script_test_string_condition(args); break;
      case 12: script_test_string_action(args); break;
      case 13: script_test_string(args); break;
      case 14: script_test_strings_actioncondition(args); break;
      case 15: script_str_clean(args); break;
      default: Scene.nbAdded = Scene.nbAdded ? 0 : 1; break;  // the object leaves the table and comes back
    }
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  Scene.Added[0] = nullptr;
  Scene.nbAdded = 0;
  DeleteObject(o);
  SCRIPT_RULES = RuleLineState();
  return 0;
}
