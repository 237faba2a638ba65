#include "dialogs_fixture.h"

#include <stdlib.h>  // Required for: system()

#include <fstream>
#include <sstream>

#include "editor/dialogs/dialogs.h"
#include "platform/duzod/input.h"    // Required for: ReadEvents()
#include "platform/duzod/startup.h"  // Required for: AppDelegate, MainFrame, AppWnd
#include "platform/kit/drive.h"
#include "platform/kit/window.h"

void DialogTest::SetUp() {
  ASSERT_TRUE(h.Open()) << h.error();
  RegisterDialogControllers();
  kit::ControllerClass test;
  test.name = "DialogTestDelegate";
  test.create = []() -> void* { return new int(0); };
  test.destroy = [](void* p) { delete (int*)p; };
  kit::RegisterControllerClass(test);
  std::ifstream in(VELMORA_UI);
  std::stringstream text;
  text << in.rdbuf();
  std::string ui = text.str();
  const std::string line = "delegate AppMacDelegate";
  const size_t at = ui.find(line);
  ASSERT_NE(at, std::string::npos);
  ui.replace(at, line.size(), "delegate DialogTestDelegate");
  char error[512] = "";
  file = kit::LoadInterfaceText(ui.c_str(), (int)ui.size(), error, sizeof error);
  ASSERT_NE(file, nullptr) << error;
  for (int i = 0; i < APP_DELEGATE_OUTLET_COUNT; i++) {
    const char* name = AppMacDelegate::OutletName(i);
    if (void* c = kit::InterfaceController(file, name)) delegate.SetOutlet(name, c);
  }
  AppDelegate = &delegate;
  MainFrame = 1;
}

void DialogTest::TearDown() {
  AppDelegate = nullptr;
  kit::ForgetWindows();
  kit::FreeInterfaceFile(file);
  file = nullptr;
  h.Close();
}

void* DialogTest::Controller(const char* outlet) const { return kit::InterfaceController(file, outlet); }
kit::DialogWindow* DialogTest::Window(const char* outlet) const { return kit::InterfaceWindow(file, outlet); }
kit::Control* DialogTest::Control(const char* outlet, const char* control) const {
  return kit::InterfaceControl(file, outlet, control);
}

void DialogTest::Pump(int n) {
  for (int i = 0; i < n; i++) ReadEvents();
}

bool DialogTest::Press(const char* outlet, const char* control) {
  kit::DialogWindow* w = Window(outlet);
  kit::Control* c = Control(outlet, control);
  if (!w || !c || !w->visible || !kit::DriverClickControl(w, c)) return false;
  Pump();
  return true;
}

std::string DialogTest::Folder(const char* name) const {
  const std::string path = h.base() + "/" + name;
  const std::string cmd = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
  return system(cmd.c_str()) == 0 ? path : std::string();
}
