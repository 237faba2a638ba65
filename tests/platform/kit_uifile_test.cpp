// The interface-file loader on tests/fixtures/kit/test.ui: registered classes
// made, outlets connected (missing ones null), actions found, awakeFromNib in
// order; malformed files refused whole; radio buttons, text views, browsers'
// and path controls' double actions, a window's default and cancel buttons.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/kit/controls.h"
#include "platform/kit/uifile.h"

namespace {

std::vector<std::string> events;

struct TestInfos {
  kit::DialogWindow* window = nullptr;
  kit::Label* status = nullptr;
  kit::Button* ok = nullptr;
  kit::CheckBox* remember = nullptr;
  int presses = 0;
};

struct TestDelegate {
  TestInfos* infos = nullptr;
  void* nowhere = reinterpret_cast<void*>(1);  // must stay as it is: no such controller
};

kit::ControllerClass InfosClass() {
  kit::ControllerClass c;
  c.name = "TestInfos";
  c.create = []() -> void* {
    events.push_back("create infos");
    return new TestInfos;
  };
  c.destroy = [](void* p) { delete static_cast<TestInfos*>(p); };
  c.setOutlet = [](void* p, const char* outlet, void* object) {
    TestInfos* t = static_cast<TestInfos*>(p);
    if (!strcmp(outlet, "window")) t->window = static_cast<kit::DialogWindow*>(object);
    else if (!strcmp(outlet, "status")) t->status = static_cast<kit::Label*>(object);
    else if (!strcmp(outlet, "ok")) t->ok = static_cast<kit::Button*>(object);
    else if (!strcmp(outlet, "remember")) t->remember = static_cast<kit::CheckBox*>(object);
    else return false;
    return true;
  };
  c.action = [](const char* name) -> kit::ActionFunction {
    if (!strcmp(name, "pressOk")) return [](void* p, kit::Control*) { static_cast<TestInfos*>(p)->presses++; };
    return nullptr;
  };
  c.awakeFromNib = [](void* p) {
    events.push_back(static_cast<TestInfos*>(p)->window ? "awake infos with window" : "awake infos");
  };
  return c;
}

kit::ControllerClass DelegateClass() {
  kit::ControllerClass c;
  c.name = "TestDelegate";
  c.create = []() -> void* {
    events.push_back("create delegate");
    return new TestDelegate;
  };
  c.destroy = [](void* p) { delete static_cast<TestDelegate*>(p); };
  c.setOutlet = [](void* p, const char* outlet, void* object) {
    if (strcmp(outlet, "infos") != 0) return false;
    static_cast<TestDelegate*>(p)->infos = static_cast<TestInfos*>(object);
    return true;
  };
  c.awakeFromNib = [](void* p) {
    events.push_back(static_cast<TestDelegate*>(p)->infos ? "awake delegate with infos" : "awake delegate");
  };
  return c;
}

class KitUIFile : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ForgetControllerClasses();
    ASSERT_TRUE(kit::RegisterControllerClass(InfosClass()));
    ASSERT_TRUE(kit::RegisterControllerClass(DelegateClass()));
    events.clear();
  }
  void TearDown() override { kit::ForgetControllerClasses(); }
};

TEST_F(KitUIFile, MakesConnectsAndWakesTheRegisteredControllers) {
  char error[256];
  kit::InterfaceFile* file = kit::LoadInterfaceFile(FixturePath("kit/test.ui").c_str(), error, sizeof error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(kit::MainInterfaceFile(), file);
  const std::vector<std::string> order = {"create delegate", "create infos", "awake infos with window",
                                          "awake delegate with infos"};
  EXPECT_EQ(events, order);

  TestDelegate* delegate = static_cast<TestDelegate*>(kit::InterfaceDelegate(file));
  ASSERT_NE(delegate, nullptr);
  TestInfos* infos = static_cast<TestInfos*>(kit::InterfaceController(file, "infos"));
  EXPECT_EQ(delegate->infos, infos);
  EXPECT_EQ(delegate->nowhere, reinterpret_cast<void*>(1));  // no such controller made: left alone
  EXPECT_EQ(kit::InterfaceController(file, "nowhere"), nullptr);
  EXPECT_NE(strstr(kit::InterfaceWarnings(file), "TestMissing nowhere"), nullptr);

  ASSERT_NE(infos->window, nullptr);
  EXPECT_STREQ(infos->window->title, "Information");
  EXPECT_STREQ(infos->window->outlet, "infos");
  EXPECT_EQ(infos->window->level, 24);
  EXPECT_FALSE(infos->window->visible);
  EXPECT_EQ(infos->window->viewCount, 4);
  EXPECT_EQ(infos->window->content.w, 300);
  ASSERT_NE(infos->status, nullptr);
  EXPECT_STREQ(infos->status->value, "Ready: \xE9t\xE9");  // UTF-8 in the file, Latin-1 in the control
  EXPECT_EQ(infos->status->kind, kit::KIND_LABEL);
  EXPECT_FALSE(infos->status->editable);
  ASSERT_NE(infos->ok, nullptr);
  EXPECT_EQ(infos->ok->frame.x, 200);
  EXPECT_STREQ(infos->ok->title, "OK");
  ASSERT_NE(infos->remember, nullptr);
  EXPECT_EQ(infos->remember->buttonType, kit::BUTTON_TYPE_SWITCH);

  // The button's action reaches its controller; the unknown action "toggle" is none.
  infos->ok->PerformClick();
  infos->ok->PerformClick();
  EXPECT_EQ(infos->presses, 2);
  infos->remember->PerformClick();
  EXPECT_EQ(infos->remember->state, 1);
  EXPECT_EQ(infos->remember->action, nullptr);

  kit::Control* bar = kit::InterfaceControl(file, "infos", "bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->kind, kit::KIND_PROGRESS);
  EXPECT_EQ(kit::InterfaceControl(file, "infos", "none"), nullptr);
  EXPECT_EQ(kit::InterfaceWindow(file, "nowhere"), nullptr);
  kit::FreeInterfaceFile(file);
  EXPECT_EQ(kit::MainInterfaceFile(), nullptr);
}

TEST_F(KitUIFile, MalformedFilesAreRefusedWholeWithTheirLine) {
  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"controller TestInfos infos\n", "no delegate"},
      {"delegate TestDelegate\nwindow \"W\" 0 0 10 10\n", "line 2: a window outside a controller"},
      {"delegate TestDelegate\ncontroller TestInfos infos\ncontrol button ok 0 0 1 1 \"OK\" -\n",
       "line 3: a control outside a window"},
      {"delegate TestDelegate\ncontroller TestInfos infos\nwindow \"W 0 0 10 10\n", "line 3: unterminated text"},
      {"delegate TestDelegate\ncontroller TestInfos infos\nwindow \"W\" 0 0 -10 10\n", "line 3: expected"},
      {"delegate TestDelegate\ncontroller TestInfos infos\nwindow \"W\" 0 0 10 10\n"
       "control knob k 0 0 1 1 \"\" -\n",
       "line 4: expected"},
      {"delegate TestDelegate\ncontroller TestInfos a\ncontroller TestInfos a\n", "line 3: a second controller"},
      {"delegate TestDelegate\ndelegate TestDelegate\n", "line 2: a second delegate"},
      {"delegate Test Delegate\n", "line 1: expected"},
      {"delegate TestDelegate\nmenu x\n", "line 2: unknown statement"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    char error[256] = "";
    events.clear();
    EXPECT_EQ(kit::LoadInterfaceText(row.text, (int)strlen(row.text), error, sizeof error), nullptr);
    EXPECT_EQ(strncmp(error, row.error, strlen(row.error)), 0) << error;
    EXPECT_TRUE(events.empty());  // nothing of a refused file is made
  }
  char error[256];
  EXPECT_EQ(kit::LoadInterfaceFile("/nonexistent/x.ui", error, sizeof error), nullptr);
  EXPECT_NE(strstr(error, "cannot be read"), nullptr);
}

TEST_F(KitUIFile, QuotedTextsAndCommentsAndUnregisteredDelegate) {
  const char* text =
      "# comment\n"
      "delegate Nobody\n"
      "controller TestInfos infos\n"
      "window \"Say \\\"hi\\\" \\\\ there\" 0 0 10 10\n"
      "  control field name 1 2 3 4 \"\" -\n";
  char error[256];
  kit::InterfaceFile* file = kit::LoadInterfaceText(text, (int)strlen(text), error, sizeof error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(kit::InterfaceDelegate(file), nullptr);
  EXPECT_NE(strstr(kit::InterfaceWarnings(file), "delegate Nobody"), nullptr);
  kit::DialogWindow* w = kit::InterfaceWindow(file, "infos");
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->title, "Say \"hi\" \\ there");
  EXPECT_EQ(kit::InterfaceControl(file, "infos", "name")->kind, kit::KIND_TEXT_FIELD);
  kit::FreeInterfaceFile(file);
}

TEST_F(KitUIFile, ClassTableRefusesNamelessClassesAndReplacesByName) {
  kit::ControllerClass nameless;
  nameless.create = []() -> void* { return nullptr; };
  EXPECT_FALSE(kit::RegisterControllerClass(nameless));
  kit::ControllerClass again = InfosClass();
  again.awakeFromNib = nullptr;
  EXPECT_TRUE(kit::RegisterControllerClass(again));
  EXPECT_EQ(kit::FindControllerClass("TestInfos")->awakeFromNib, nullptr);
  EXPECT_EQ(kit::FindControllerClass("Other"), nullptr);
}

TEST_F(KitUIFile, NewKindsDoubleActionsAndTheDefaultAndCancelButtons) {
  const char* text =
      "delegate TestDelegate\n"
      "controller TestInfos infos\n"
      "window \"Load\" 0 0 400 300\n"
      "control browser _browser 10 100 380 180 \"\" pressOk\n"
      "control path FilePath 10 280 380 20 \"/home\" pressOk\n"
      "control radio shdedges 10 70 120 20 \"Edges\" pressOk\n"
      "control textview comment 10 40 200 28 \"Some notes\" -\n"
      "control button ok 300 10 80 28 \"OK\" pressOk\n"
      "control button doForget 210 10 80 28 \"Cancel\" -\n"
      "default ok\n"
      "cancel doForget\n"
      "controller TestInfos other\n"
      "window \"Other\" 0 0 100 100\n"
      "default missing\n";
  char error[256];
  kit::InterfaceFile* file = kit::LoadInterfaceText(text, (int)strlen(text), error, sizeof error);
  ASSERT_NE(file, nullptr) << error;
  TestInfos* infos = static_cast<TestInfos*>(kit::InterfaceController(file, "infos"));
  kit::DialogWindow* w = kit::InterfaceWindow(file, "infos");
  ASSERT_NE(w, nullptr);
  auto* browser = static_cast<kit::Browser*>(kit::InterfaceControl(file, "infos", "_browser"));
  auto* path = static_cast<kit::PathControl*>(kit::InterfaceControl(file, "infos", "FilePath"));
  auto* radio = static_cast<kit::RadioButton*>(kit::InterfaceControl(file, "infos", "shdedges"));
  auto* view = static_cast<kit::TextView*>(kit::InterfaceControl(file, "infos", "comment"));
  ASSERT_TRUE(browser && path && radio && view);
  EXPECT_EQ(browser->kind, kit::KIND_BROWSER);
  EXPECT_EQ(path->kind, kit::KIND_PATH);
  EXPECT_EQ(radio->kind, kit::KIND_RADIO);
  EXPECT_EQ(view->kind, kit::KIND_TEXT_VIEW);
  EXPECT_STREQ(path->url, "/home");
  EXPECT_STREQ(radio->title, "Edges");
  EXPECT_EQ(view->text, "Some notes");
  // A browser's and a path's file action is their double action; a radio's its click.
  EXPECT_EQ(browser->action, nullptr);
  ASSERT_NE(browser->doubleAction, nullptr);
  ASSERT_NE(path->doubleAction, nullptr);
  EXPECT_EQ(path->action, nullptr);
  ASSERT_TRUE(path->DoubleClickComponent(1));
  radio->PerformClick();
  EXPECT_EQ(radio->state, 0);  // only the action
  EXPECT_EQ(infos->presses, 2);
  EXPECT_EQ(w->defaultButton, kit::InterfaceControl(file, "infos", "ok"));
  EXPECT_EQ(w->cancelButton, kit::InterfaceControl(file, "infos", "doForget"));
  EXPECT_EQ(kit::InterfaceWindow(file, "other")->defaultButton, nullptr);
  EXPECT_NE(strstr(kit::InterfaceWarnings(file), "default missing of other: no such control"), nullptr);
  kit::FreeInterfaceFile(file);

  const struct {
    const char *text, *error;
  } bad[] = {
      {"delegate TestDelegate\ncontroller TestInfos infos\ndefault ok\n", "line 3: a default or cancel button outside"},
      {"delegate TestDelegate\ncontroller TestInfos infos\nwindow \"W\" 0 0 9 9\ncancel\n", "line 4: expected"},
      {"delegate TestDelegate\ncontroller TestInfos infos\nwindow \"W\" 0 0 9 9\ndefault a b\n", "line 4: expected"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(kit::LoadInterfaceText(b.text, (int)strlen(b.text), error, sizeof error), nullptr);
    EXPECT_EQ(strncmp(error, b.error, strlen(b.error)), 0) << error;
  }
}

}  // namespace
