// The commands' dialog bridges: scene and export files become deferred
// actions, the choice dialogs answer values, the others record and close, and
// a choice dialog never waits on a bridge that cannot answer.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "editor/commands/commands.h"
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "foundation/globals.h"

namespace {

class CommandBridges : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    DialogAnswersClear();
    DialogCallsClear();
    command_act = -1;
    command_str[0] = 0;
    RETURNOFTHEREVENANT = 0;
    choice_value = 0;
  }
  static std::string LastBridge() {
    const DialogCall* c = DialogCallAt(DialogCallsKept() - 1);
    return c ? c->bridge : "";
  }
};

enum Queued { NONE, PATH, VALUE, CANCEL };

void Queue(Queued q) {
  if (q == PATH) DialogAnswerPath("/scenes/a.qel");
  if (q == VALUE) DialogAnswerValue(2.5f);
  if (q == CANCEL) DialogAnswerCancel();
}

}  // namespace

TEST_F(CommandBridges, FileBrowsersQueueTheirDeferredAction) {
  struct Row {
    const char* name;
    void (*bridge)();
    Queued queued;
    int act;  // -1: nothing queued
  } rows[] = {
      {"LoadC", LoadC, PATH, 41},       {"SaveC", SaveC, PATH, 46},       {"NewC", NewC, PATH, 42},
      {"Export0C", Export0C, PATH, 47}, {"Export1C", Export1C, PATH, 47}, {"Export2C", Export2C, PATH, 47},
      {"LoadC", LoadC, NONE, -1},       {"SaveC", SaveC, CANCEL, -1},     {"Export2C", Export2C, VALUE, -1},
  };
  for (const Row& r : rows) {
    Clear();
    Queue(r.queued);
    r.bridge();
    EXPECT_EQ(LastBridge(), r.name);
    EXPECT_EQ(DialogAnswersPending(), 0) << r.name;
    EXPECT_EQ(command_act, r.act) << r.name << " " << r.queued;
    EXPECT_STREQ(command_str, r.act < 0 ? "" : "/scenes/a.qel") << r.name;
  }
}

TEST_F(CommandBridges, PathLongerThanTheDeferredPathQueuesNothing) {
  const std::string longPath = "/" + std::string(sizeof command_str, 'a');
  ASSERT_TRUE(DialogAnswerPath(longPath.c_str()));
  LoadC();
  EXPECT_EQ(command_act, -1);
  EXPECT_STREQ(command_str, "");
}

TEST_F(CommandBridges, RecentFileOfTwoCharactersOrMoreLoads) {
  char saved[VELMORA_PATH_SIZE];
  memcpy(saved, recent_file_3, sizeof saved);
  struct Row {
    int k;
    const char* text;
    bool loads;
  } rows[] = {{3, "/s/b.qel", true}, {3, "ab", true}, {3, "a", false}, {3, "", false}, {0, "/x", false},
              {11, "/x", false}};
  for (const Row& r : rows) {
    Clear();
    snprintf(recent_file_3, sizeof recent_file_3, "%s", r.text);
    EXPECT_EQ(RecentFileC(r.k), r.loads) << r.k << " '" << r.text << "'";
    EXPECT_EQ(command_act, r.loads ? 41 : -1);
    EXPECT_STREQ(command_str, r.loads ? r.text : "");
  }
  memcpy(recent_file_3, saved, sizeof saved);
}

TEST_F(CommandBridges, ValueDialogsAnswerTheirValueElseClose) {
  struct Row {
    void (*bridge)();
    Queued queued;
    float value;
    int closed;
  } rows[] = {{GeneratedC, VALUE, 2.5f, 1}, {CloudsC, VALUE, 2.5f, 1}, {ScaleC, VALUE, 2.5f, 1},
              {LenghtC, VALUE, 2.5f, 1},    {ScaleC, NONE, 0, 2},      {LenghtC, CANCEL, 0, 2},
              {CloudsC, PATH, 0, 2}};
  for (const Row& r : rows) {
    Clear();
    Queue(r.queued);
    choice_value = 9;
    r.bridge();
    EXPECT_EQ(choice_value, r.value) << LastBridge();
    EXPECT_EQ(RETURNOFTHEREVENANT, r.closed) << LastBridge();
  }
}

TEST_F(CommandBridges, RecordingBridgesCloseWithTheFlagTheirCallerWaitsOn) {
  SettingsC();
  EXPECT_EQ(LastBridge(), "SettingsC");
  EXPECT_NE(exit_settings, 0);

  finish_loadsave = 0;
  Queue(PATH);  // the shader browser cannot answer yet: the path is used up all the same
  LoadSHADERSC();
  EXPECT_EQ(finish_loadsave, -1);
  EXPECT_EQ(DialogAnswersPending(), 0);

  choice_value = 3;
  SculptValidateC();
  EXPECT_EQ(RETURNOFTHEREVENANT, 2);
  EXPECT_EQ(choice_value, 0);

  LandDialog = 1;
  LandC();
  EXPECT_EQ(LandDialog, 0);

  struct Row {
    const char* name;
    void (*bridge)();
  } rows[] = {{"ChangeIndexC", ChangeIndexC},   {"MetaC", MetaC},           {"ImporterC", ImporterC},
              {"ImporterBankC", ImporterBankC}, {"CommentC", CommentC},     {"ScriptEditC", ScriptEditC},
              {"ListMeshesC", ListMeshesC},     {"GeneralViewC", GeneralViewC}, {"SprayC", SprayC},
              {"CalculateC", CalculateC},       {"GreenC", GreenC},         {"AboutC", AboutC}};
  for (const Row& r : rows) {
    Clear();
    Queue(VALUE);
    r.bridge();
    EXPECT_EQ(LastBridge(), r.name);
    const DialogCall* c = DialogCallAt(DialogCallsKept() - 1);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->fromQueue) << r.name;
    EXPECT_EQ(c->answered, DIALOG_ANSWER_CANCEL) << r.name;
    EXPECT_EQ(command_act, -1) << r.name;
    EXPECT_EQ(RETURNOFTHEREVENANT, 0) << r.name;
  }
}

TEST_F(CommandBridges, ChoiceDialogTakesAPositiveAnswerAndNeverWaitsOnAClosedBridge) {
  struct Row {
    void (*bridge)();
    Queued queued;
    float value;
    bool answered;
  } rows[] = {{ScaleC, VALUE, 2.5f, true}, {ScaleC, NONE, 0, false}, {ChangeIndexC, VALUE, 0, false},
              {nullptr, NONE, 0, false}};
  for (const Row& r : rows) {
    Clear();
    Queue(r.queued);
    EXPECT_EQ(ChoiceDialog("Choose Scale !", r.bridge), r.answered);
    EXPECT_STREQ(choicevalue_str, "Choose Scale !");
    EXPECT_EQ(choice_value, r.value);
    EXPECT_NE(RETURNOFTHEREVENANT, 0);
  }
  Clear();
  DialogAnswerValue(-1.0f);
  EXPECT_FALSE(ChoiceDialog("Choose Length !", LenghtC)) << "an answer of 0 or less ends the command";
}
