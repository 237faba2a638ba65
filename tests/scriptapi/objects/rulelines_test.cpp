// Rule lines of added objects: the cursor over an object's text, labels, rule
// tests against registered conditions and actions, and the text helpers; the
// registered texts kept as copies, the current line kept whole and in a buffer
// of its own, the rule-line object re-checked at every call and dropped with
// the object, and the state kept with each scene tab.
#include <string.h>

#include "foundation/text.h"
#include "objects_fixture.h"
#include "scriptapi/objects/rulelines.h"
#include "scriptapi/sceneobjects.h"

namespace objects_test {
namespace {

class RuleLines : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    SCRIPT_RULES = RuleLineState();
    RegisterRuleLinesDrop();
  }
  void TearDown() override {
    SCRIPT_RULES = RuleLineState();
    ObjectsTest::TearDown();
  }
  // Added object holding text as its rules; made the rule-line object.
  int WithText(const std::string& text) {
    CObject3D* o = Cube();
    o->AnimString = strdup(text.c_str());
    const int n = AddAdded(o);
    script_set_script_added(Args().I(n).get());
    return n;
  }
  void Register() {
    script_reset_conditions(Args().get());
    script_reset_actions(Args().get());
    script_add_condition(Args().T("KEY").get());
    script_add_condition(Args().T("NEAR").get());
    script_add_action(Args().I(5).T("OPEN").get());
    script_add_action(Args().I(7).T("CLOSE").get());
  }
  int Line(int n) {
    script_get_nb_lines(Args().get());
    return script_set_line(Args().I(n).get());
  }
};

TEST_F(RuleLines, RuleTestsAgainstConditionsAndActions) {
  WithText("KEY NEAR : OPEN\nKEY FAR : OPEN\nKEY : JUMP\nINIT : CLOSE\nSTART : CLOSE\nno colon here\n");
  Register();
  const struct {
    int line;
    int test_case;
    int test_init;
  } rows[] = {{0, 5, -1}, {1, 0, -1}, {2, 1, -1}, {3, 0, 7}, {4, 0, -1}, {5, -1, -1}};
  for (const auto& r : rows) {
    EXPECT_EQ(Line(r.line), r.line + 1);
    EXPECT_EQ(script_test_case(Args().get()), r.test_case) << r.line;
    // A second test on the same line finds the line whole.
    EXPECT_EQ(script_test_case(Args().get()), r.test_case) << r.line;
    EXPECT_EQ(script_test_init(Args().get()), r.test_init) << r.line;
  }
  Line(0);
  EXPECT_EQ(script_test_string_condition(Args().T("NEAR").get()), 1);
  EXPECT_EQ(script_test_string_condition(Args().T("OPEN").get()), 0);
  EXPECT_EQ(script_test_string_action(Args().T("OPEN").get()), 1);
  EXPECT_EQ(script_test_string_action(Args().T("OPEN").get()), 1);
  EXPECT_EQ(script_test_string(Args().T("NEAR : OP").get()), 1);
  Args out;
  out.T("", 64).T("", 64);
  script_test_strings_actioncondition(out.get());
  EXPECT_EQ(out.Text(0), "KEY NEAR ");
  EXPECT_EQ(out.Text(1), " OPEN");
  Line(5);
  Args none;
  none.T("", 64).T("", 64);
  script_test_strings_actioncondition(none.get());
  EXPECT_EQ(none.Text(0), "no colon here");
  EXPECT_EQ(none.Text(1), "NONE");
  EXPECT_EQ(Error(), "");
}

TEST_F(RuleLines, CursorAndLabels) {
  WithText("first\r\nsecond\t line\r\n[start] here\nlast\n");
  EXPECT_EQ(script_get_nb_lines(Args().get()), 4);
  EXPECT_EQ(script_set_line(Args().I(0).get()), 1);
  EXPECT_EQ(script_set_line(Args().I(1).get()), 2);
  EXPECT_STREQ(SCRIPT_RULES.strline, "second  line");  // the tab a blank, the CR gone
  EXPECT_EQ(script_goto_label(Args().T("start").get()), 2);
  EXPECT_EQ(SCRIPT_RULES.line, 2);
  EXPECT_EQ(script_test_string(Args().T("here").get()), 1);
  EXPECT_EQ(script_set_line(Args().I(4).get()), 0);  // past the count
  EXPECT_EQ(SCRIPT_RULES.line, -1);
  EXPECT_EQ(script_test_string(Args().T("").get()), 0);
  EXPECT_EQ(script_goto_label(Args().T("missing").get()), 4);
  EXPECT_EQ(SCRIPT_RULES.has_line, 0);
  EXPECT_EQ(script_test_case(Args().get()), -1);
  EXPECT_EQ(Error(), "");
}

TEST_F(RuleLines, ALongLineEndsTheCount) {
  WithText("one\n" + std::string(300, 'x') + "\nthree\n");
  EXPECT_EQ(script_get_nb_lines(Args().get()), 1);
}

TEST_F(RuleLines, TheCurrentLineOutlivesOtherTextHelpers) {
  WithText("KEY NEAR : OPEN\n");
  Register();
  Line(0);
  int pos = 0;
  str_parse_rl("something else entirely\n", &pos);
  EXPECT_EQ(script_test_case(Args().get()), 5);
}

TEST_F(RuleLines, RegisteredTextsAreCopiesAndTheTablesHold32) {
  WithText("KEY NEAR : OPEN\n");
  script_reset_conditions(Args().get());
  script_reset_actions(Args().get());
  Args cond;
  cond.T("KEY");
  script_add_condition(cond.get());
  script_add_condition(Args().T("NEAR").get());
  script_add_action(Args().I(5).T("OPEN").get());
  strcpy(cond.get()[0].text, "XYZ");  // the script's variable changes afterwards
  Line(0);
  EXPECT_EQ(script_test_case(Args().get()), 5);
  for (int i = 2; i < 32; i++) EXPECT_EQ(script_add_condition(Args().T("C" + std::to_string(i)).get()), i + 1);
  EXPECT_EQ(script_add_condition(Args().T("OVER").get()), 0);
  EXPECT_NE(Error().find("32 of [0..32]"), std::string::npos) << Error();
  EXPECT_EQ(ErrorFn(), "addCondition");
  EXPECT_EQ(SCRIPT_RULES.nconditions, 32);
  ClearErrors();
  for (int i = 1; i < 32; i++) script_add_action(Args().I(i).T("A").get());
  EXPECT_EQ(script_add_action(Args().I(99).T("OVER").get()), 0);
  EXPECT_EQ(ErrorFn(), "addAction");
  EXPECT_EQ(SCRIPT_RULES.nactions, 32);
  // A text longer than 255 characters is kept shortened.
  ClearErrors();
  script_reset_conditions(Args().get());
  script_add_condition(Args().T(std::string(400, 'k'), 512).get());
  EXPECT_EQ(strlen(SCRIPT_RULES.conditions[0]), 255u);
}

TEST_F(RuleLines, TheRuleObjectIsCheckedAtEveryCallAndDroppedWithIt) {
  const int n = WithText("a\nb\n");
  EXPECT_EQ(script_get_nb_lines(Args().get()), 2);
  // Removed behind the rule lines' back: the count no longer holds it.
  Scene.nbAdded = 0;
  EXPECT_EQ(script_set_line(Args().I(0).get()), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setLine");
  ClearErrors();
  EXPECT_EQ(script_goto_label(Args().T("a").get()), 0);
  EXPECT_EQ(ErrorFn(), "gotoLabel");
  ClearErrors();
  EXPECT_EQ(script_get_nb_lines(Args().get()), 0);
  EXPECT_EQ(ErrorFn(), "getNbLine");
  Scene.nbAdded = 1;
  ClearErrors();
  // Released through the one release: the rule lines forget it.
  CObject3D* o = Scene.Added[n];
  Scene.Added[n] = Cube();
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, n, o);
  EXPECT_EQ(SCRIPT_RULES.nwoadd, -1);
  EXPECT_EQ(script_get_nb_lines(Args().get()), -1);
  EXPECT_EQ(Error(), "");
  // A text of one character is none.
  Scene.Added[n]->AnimString = strdup("x");
  script_set_script_added(Args().I(n).get());
  EXPECT_EQ(SCRIPT_RULES.nwoadd, -1);
  EXPECT_EQ(script_test_string_added_script(Args().I(n).T("x").get()), 0);
  free(Scene.Added[n]->AnimString);
  Scene.Added[n]->AnimString = strdup("open the door");
  EXPECT_EQ(script_test_string_added_script(Args().I(n).T("door").get()), 1);
  for (int bad : BadIndices(1)) {
    ClearErrors();
    EXPECT_EQ(script_test_string_added_script(Args().I(bad).T("door").get()), 0);
    EXPECT_EQ(ErrorFn(), "testStringScript");
    ClearErrors();
    script_set_script_added(Args().I(bad).get());
    EXPECT_EQ(ErrorFn(), "setScriptAdded");
  }
}

TEST_F(RuleLines, TextArgumentsAreWrittenWithinTheirCapacityAndNeverLiterals) {
  WithText("CONDITION WORDS : ACTION\n");
  Line(0);
  Args small;
  small.T("", 5).T("", 3);
  script_test_strings_actioncondition(small.get());
  EXPECT_EQ(small.Text(0), "COND");
  EXPECT_EQ(small.Text(1), " A");
  Args literal;
  literal.T("keep", 5, true).T("", 64);
  script_test_strings_actioncondition(literal.get());
  EXPECT_EQ(Error(), "Pointer is invalid.");
  EXPECT_EQ(literal.Text(0), "keep");
  EXPECT_EQ(literal.Text(1), "");
  ClearErrors();
  Args clean;
  clean.T(" a\tb c\n", 16);
  script_str_clean(clean.get());
  EXPECT_EQ(clean.Text(0), "abc");
  Args lit;
  lit.T(" a b", 5, true);
  script_str_clean(lit.get());
  EXPECT_EQ(lit.Text(0), " a b");
  EXPECT_EQ(Error(), "Pointer is invalid.");
  ClearErrors();
  EXPECT_EQ(script_str_clean(Args().NullText().get()), 0);
  EXPECT_EQ(script_test_string(Args().NullText().get()), 1);  // "" occurs in the current line
  EXPECT_EQ(Error(), "");
}

TEST_F(RuleLines, TheStateGoesWithItsTab) {
  WithText("a\nb\n");
  Register();
  Line(1);
  std::vector<char> block(static_cast<size_t>(RuleLinesTabBytes()));
  SaveRuleLinesTab(block.data());
  LoadRuleLinesTab(nullptr, 0);  // a fresh tab
  EXPECT_EQ(SCRIPT_RULES.nwoadd, -1);
  EXPECT_EQ(SCRIPT_RULES.nconditions, 0);
  LoadRuleLinesTab(block.data(), 1);
  EXPECT_EQ(SCRIPT_RULES.nwoadd, 0);
  EXPECT_EQ(SCRIPT_RULES.line, 1);
  EXPECT_STREQ(SCRIPT_RULES.strline, "b");
  EXPECT_EQ(SCRIPT_RULES.nactions, 2);
}

}  // namespace
}  // namespace objects_test
