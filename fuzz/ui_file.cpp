// Fuzzes the interface-file loader: the input as a .ui file, loaded with two
// registered controller classes (one with a toolbar, one taking any outlet),
// then every controller messaged with the actions the file names. A refused
// file names its reason in a terminated text and leaves nothing made; a loaded
// one connects only objects it made, and everything is freed after each input,
// so that a leak shows.
#include <stdint.h>
#include <string.h>

#include <set>
#include <string>

#include "harness_limits.h"
#include "platform/kit/controls.h"
#include "platform/kit/uifile.h"
#include "scratch_folder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

int live = 0;     // controller instances not yet destroyed
int actions = 0;  // actions run

struct Instance {
  kit::Toolbar bar;
  std::set<std::string> outlets;
};

void Act(void* instance, kit::Control*) {
  Check(instance != nullptr);
  actions++;
}

kit::ControllerClass Class(const char* name, bool toolbar) {
  kit::ControllerClass c;
  c.name = name;
  c.create = []() -> void* {
    live++;
    return new Instance;
  };
  c.destroy = [](void* p) {
    live--;
    delete static_cast<Instance*>(p);
  };
  c.setOutlet = [](void* p, const char* outlet, void* object) {
    Check(p != nullptr && outlet != nullptr && object != nullptr);
    Check(strnlen(outlet, 1 << 16) < (1 << 16));
    static_cast<Instance*>(p)->outlets.insert(outlet);
    return outlet[0] != 'x';
  };
  c.action = [](const char* action) -> kit::ActionFunction { return action[0] == 'a' ? Act : nullptr; };
  c.awakeFromNib = [](void* p) { Check(p != nullptr); };
  if (toolbar) c.toolbar = [](void* p) { return &static_cast<Instance*>(p)->bar; };
  return c;
}

const std::string& Path() {
  static const std::string path = [] {
    kit::ForgetControllerClasses();
    Check(kit::RegisterControllerClass(Class("Tools", true)));
    Check(kit::RegisterControllerClass(Class("Any", false)));
    return scratch::MakeFolder("ui_file_") + "/fuzz.ui";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = Path();
  if (!WriteFile(path.c_str(), data, size)) __builtin_trap();
  char error[256];
  memset(error, 'x', sizeof error);
  kit::InterfaceFile* file = kit::LoadInterfaceFile(path.c_str(), error, sizeof error);
  if (!file) {
    Check(memchr(error, 0, sizeof error) != nullptr && error[0] != 0);
    Check(live == 0 && kit::MainInterfaceFile() == nullptr);
    return 0;
  }
  Check(kit::MainInterfaceFile() == file);
  const char* warnings = kit::InterfaceWarnings(file);
  Check(warnings != nullptr);
  // Every controller the file may name, messaged with actions of both kinds.
  for (const char* outlet : {"a", "b", "c", "window", "x"})
    for (const char* message : {"a", "act:", "b"}) kit::SendControllerMessage(file, outlet, message);
  kit::FreeInterfaceFile(file);
  Check(live == 0 && kit::MainInterfaceFile() == nullptr);
  return 0;
}
