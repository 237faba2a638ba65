// The dialog bridges: with nothing queued each closes without a choice; queued
// answers are taken once each, in order, by whichever bridge comes next; every
// call is recorded.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "editor/dialogs/bridges.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/startup.h"

namespace {

enum Side { LOAD, SAVE };

struct BrowserCase {
  void (*open)();
  const char* name;
  Side side;
  bool mixamo;            // starts in the user data folder's Mixamo
  const char* extension;  // expected by a save browser
};

const BrowserCase BROWSERS[] = {
    {LoadTREEC, "LoadTREEC", LOAD, false, nullptr},      {SaveTREEC, "SaveTREEC", SAVE, false, "xml"},
    {LoadTREEDAC, "LoadTREEDAC", LOAD, true, nullptr},   {SaveTREEDAC, "SaveTREEDAC", SAVE, true, "dataanim"},
    {LoadANIMC, "LoadANIMC", LOAD, false, nullptr},      {SaveANIMC, "SaveANIMC", SAVE, false, "anim"},
};

struct DialogCase {
  void (*open)();
  const char* name;
  int nargs, a0, a1;
};

const DialogCase DIALOGS[] = {
    {[] { LightParamC(3); }, "LightParamC", 1, 3, 0},
    {[] { FactorParamC(); }, "FactorParamC", 0, 0, 0},
    {[] { AttributesC(1, 42); }, "AttributesC", 2, 1, 42},
    {[] { AnimInvertC(); }, "AnimInvertC", 0, 0, 0},
    {[] { TEXModifierC(0); }, "TEXModifierC", 1, 0, 0},
};

const char* Target(Side side) { return side == LOAD ? filename_load : filename_save; }

class Bridges : public ::testing::Test {
 protected:
  void SetUp() override {
    DialogAnswersClear();
    DialogCallsClear();
    snprintf(current_path, sizeof current_path, "/home/u/models");
    snprintf(parentdir, sizeof parentdir, "/home/u/.local/share/Velmora");
    snprintf(filename_load, sizeof filename_load, "untouched");
    snprintf(filename_save, sizeof filename_save, "untouched");
    MainFrame = 1;
  }
  void TearDown() override {
    DialogAnswersClear();
    DialogCallsClear();
  }
  const DialogCall& Last() {
    const DialogCall* c = DialogCallAt(DialogCallsKept() - 1);
    EXPECT_NE(c, nullptr);
    static DialogCall none{};
    return c ? *c : none;
  }
};

TEST_F(Bridges, BrowsersWithNothingQueuedCloseWithoutAChoice) {
  for (const BrowserCase& b : BROWSERS) {
    SCOPED_TRACE(b.name);
    finish_loadsave = 5;
    b.open();
    EXPECT_EQ(finish_loadsave, -1);
    EXPECT_STREQ(Target(b.side), "untouched");
    EXPECT_EQ(MainFrame, 1);
    EXPECT_STREQ(Last().bridge, b.name);
    EXPECT_EQ(Last().answered, DIALOG_ANSWER_CANCEL);
    EXPECT_FALSE(Last().fromQueue);
  }
  EXPECT_EQ(DialogCallCount(), 6);
}

TEST_F(Bridges, BrowsersListTheirFolderAndTakeAQueuedPath) {
  for (const BrowserCase& b : BROWSERS) {
    SCOPED_TRACE(b.name);
    const std::string path = std::string("/data/") + b.name + ".file";
    ASSERT_TRUE(DialogAnswerPath(path.c_str()));
    snprintf(filename_load, sizeof filename_load, "untouched");
    snprintf(filename_save, sizeof filename_save, "untouched");
    snprintf(str_extension_save, sizeof str_extension_save, "none");
    b.open();
    EXPECT_EQ(finish_loadsave, 1);
    EXPECT_EQ(Target(b.side), path);
    EXPECT_STREQ(Target(b.side == LOAD ? SAVE : LOAD), "untouched");
    EXPECT_STREQ(urlstart, b.mixamo ? "/home/u/.local/share/Velmora/Mixamo" : "/home/u/models");
    EXPECT_STREQ(tmp_current_path, "/home/u/models");
    EXPECT_STREQ(str_extension_save, b.side == SAVE ? b.extension : "none");
    EXPECT_EQ(Last().answered, DIALOG_ANSWER_PATH);
    EXPECT_TRUE(Last().fromQueue);
    EXPECT_EQ(DialogAnswersPending(), 0);
  }
}

TEST_F(Bridges, DialogsWithNothingQueuedCloseWithoutAChoice) {
  for (const DialogCase& d : DIALOGS) {
    SCOPED_TRACE(d.name);
    RETURNOFTHEREVENANT = 0;
    choice_value = 9;
    d.open();
    EXPECT_EQ(RETURNOFTHEREVENANT, 2);
    EXPECT_EQ(choice_value, 0);
    EXPECT_EQ(MainFrame, 1);
    const DialogCall& c = Last();
    EXPECT_STREQ(c.bridge, d.name);
    EXPECT_EQ(c.nargs, d.nargs);
    EXPECT_EQ(c.args[0], d.a0);
    EXPECT_EQ(c.args[1], d.a1);
    EXPECT_EQ(c.answered, DIALOG_ANSWER_CANCEL);
  }
}

TEST_F(Bridges, DialogsTakeAQueuedNumber) {
  for (const DialogCase& d : DIALOGS) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(DialogAnswerValue(2.5f));
    d.open();
    EXPECT_EQ(RETURNOFTHEREVENANT, 1);
    EXPECT_EQ(choice_value, 2.5f);
    EXPECT_EQ(Last().answered, DIALOG_ANSWER_VALUE);
  }
  // A choice of 0 is still a choice.
  DialogAnswerValue(0);
  FactorParamC();
  EXPECT_EQ(RETURNOFTHEREVENANT, 1);
  EXPECT_EQ(choice_value, 0);
}

// Answers go to the bridges in the order they were queued, once each; an
// answer of the other sort is used up and the bridge closes without a choice.
TEST_F(Bridges, AnswersAreTakenOnceInOrder) {
  ASSERT_TRUE(DialogAnswerPath("/a/walk.anim"));
  ASSERT_TRUE(DialogAnswerCancel());
  ASSERT_TRUE(DialogAnswerValue(3));
  ASSERT_TRUE(DialogAnswerPath("/a/tree.xml"));
  ASSERT_TRUE(DialogAnswerValue(7));       // a number for a browser
  ASSERT_TRUE(DialogAnswerPath("/a/x"));   // a path for a dialog
  EXPECT_EQ(DialogAnswersPending(), 6);

  LoadANIMC();
  EXPECT_EQ(finish_loadsave, 1);
  EXPECT_STREQ(filename_load, "/a/walk.anim");
  LoadTREEC();
  EXPECT_EQ(finish_loadsave, -1);
  EXPECT_STREQ(filename_load, "/a/walk.anim");
  LightParamC(0);
  EXPECT_EQ(RETURNOFTHEREVENANT, 1);
  EXPECT_EQ(choice_value, 3);
  SaveTREEC();
  EXPECT_EQ(finish_loadsave, 1);
  EXPECT_STREQ(filename_save, "/a/tree.xml");
  SaveANIMC();
  EXPECT_EQ(finish_loadsave, -1);
  EXPECT_STREQ(filename_save, "/a/tree.xml");
  AnimInvertC();
  EXPECT_EQ(RETURNOFTHEREVENANT, 2);
  EXPECT_EQ(DialogAnswersPending(), 0);
  LoadANIMC();  // the queue is empty again
  EXPECT_EQ(finish_loadsave, -1);

  const char* names[] = {"LoadANIMC", "LoadTREEC", "LightParamC", "SaveTREEC", "SaveANIMC", "AnimInvertC", "LoadANIMC"};
  const bool queued[] = {true, true, true, true, true, true, false};
  ASSERT_EQ(DialogCallCount(), 7);
  for (int i = 0; i < 7; i++) {
    EXPECT_STREQ(DialogCallAt(i)->bridge, names[i]) << i;
    EXPECT_EQ(DialogCallAt(i)->fromQueue, queued[i]) << i;
  }
  EXPECT_EQ(DialogCallAt(7), nullptr);
  EXPECT_EQ(DialogCallAt(-1), nullptr);
}

TEST_F(Bridges, DriveTextsAreCancelOkANumberOrAPath) {
  struct Case {
    const char* text;
    bool queued;
    DialogAnswerKind kind;
  } cases[] = {
      {"cancel", true, DIALOG_ANSWER_CANCEL}, {"2.5", true, DIALOG_ANSWER_VALUE},
      {"-1e3", true, DIALOG_ANSWER_VALUE},    {"/tmp/walk.anim", true, DIALOG_ANSWER_PATH},
      {"12abc", true, DIALOG_ANSWER_PATH},    {"nan", true, DIALOG_ANSWER_PATH},
      {"Cancel", true, DIALOG_ANSWER_PATH},   {"", false, DIALOG_ANSWER_CANCEL},
      // Where no window shows, an ok closes without a choice.
      {"ok", true, DIALOG_ANSWER_CANCEL},     {"OK", true, DIALOG_ANSWER_PATH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DialogAnswersClear();
    EXPECT_EQ(DialogAnswerText(c.text), c.queued);
    if (!c.queued) {
      EXPECT_EQ(DialogAnswersPending(), 0);
      continue;
    }
    // A browser and a dialog show which sort the text became.
    if (c.kind == DIALOG_ANSWER_PATH) {
      LoadANIMC();
      EXPECT_STREQ(filename_load, c.text);
    } else {
      FactorParamC();
      EXPECT_EQ(Last().answered, c.kind);
    }
  }
  EXPECT_FALSE(DialogAnswerText(nullptr));
}

TEST_F(Bridges, TheQueueAndThePathsAreBounded) {
  EXPECT_FALSE(DialogAnswerPath(nullptr));
  EXPECT_FALSE(DialogAnswerPath(""));
  const std::string longest(DIALOG_PATH_MAX - 1, 'a'), tooLong(DIALOG_PATH_MAX, 'a');
  EXPECT_FALSE(DialogAnswerPath(tooLong.c_str()));
  ASSERT_TRUE(DialogAnswerPath(longest.c_str()));
  SaveANIMC();
  EXPECT_EQ(strlen(filename_save), longest.size());

  for (int i = 0; i < DIALOG_ANSWERS_MAX; i++) ASSERT_TRUE(DialogAnswerValue((float)i));
  EXPECT_FALSE(DialogAnswerCancel());
  EXPECT_FALSE(DialogAnswerValue(1));
  EXPECT_EQ(DialogAnswersPending(), DIALOG_ANSWERS_MAX);
  FactorParamC();
  EXPECT_EQ(choice_value, 0);  // the first queued value
  EXPECT_TRUE(DialogAnswerCancel());
}

TEST_F(Bridges, TheCallRecordKeepsTheNewestCalls) {
  const int calls = DIALOG_CALLS_MAX + 44;
  for (int i = 0; i < calls; i++) LightParamC(i);
  EXPECT_EQ(DialogCallCount(), calls);
  EXPECT_EQ(DialogCallsKept(), DIALOG_CALLS_MAX);
  EXPECT_EQ(DialogCallAt(0)->args[0], 44);
  EXPECT_EQ(DialogCallAt(DIALOG_CALLS_MAX - 1)->args[0], calls - 1);
  EXPECT_EQ(DialogCallAt(DIALOG_CALLS_MAX), nullptr);
  DialogCallsClear();
  EXPECT_EQ(DialogCallCount(), 0);
  EXPECT_EQ(DialogCallAt(0), nullptr);
}

}  // namespace
