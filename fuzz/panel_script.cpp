// Fuzzes the loading of a resource .panel script: the input (after its first
// byte) as the script file, loaded as the editor loads it at start-up (read,
// prepared against the panel table, OPEN run), then clicked as the column hands
// on a click to LOOP, with the code from byte 0. A script that loops is stopped
// by the host's poll, as closing the window stops it. The script always makes a
// panel with a terminated title and at most its room of items; everything it
// made is freed after each input, so that a leak shows.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "editor/text/editinput.h"  // Required for: Bouton
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"  // Required for: resourcedir, command_act
#include "harness_limits.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION
#include "scratch_folder.h"
#include "script/registry.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/stop.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The polls a run gets (about 20 ms apart) before it is stopped.
int pollsLeft = 0;

void StopPoll() {
  if (--pollsLeft <= 0) ScriptRequestStop();
}

const std::string& PanelsFolder() {
  static const std::string resources = [] {
    std::string r = scratch::MakeFolder("panel_script_");
    if (mkdir((r + "/Panels").c_str(), 0700) != 0) __builtin_trap();
    return r;
  }();
  return resources;
}

void CheckPanel(const WPanel* p) {
  Check(p != nullptr);
  if (p->title) Check(strnlen(p->title, 1 << 16) < (1 << 16));
  Check(p->itemCount >= 0 && p->itemCount <= PANEL_MAX_ITEMS);
  for (int i = 0; i < p->itemCount; i++)
    if (p->items[i].text) Check(strnlen(p->items[i].text, 1 << 16) < (1 << 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string& resources = PanelsFolder();
  snprintf(resourcedir, sizeof resourcedir, "%s", resources.c_str());
  const std::string path = resources + "/Panels/fuzz.panel";
  if (!WriteFile(path.c_str(), data + 1, size - 1)) __builtin_trap();
  ScriptSetStopPoll(StopPoll);
  pollsLeft = 3;
  command_act = 0;
  nscript_panel_commands = 0;
  TOGGLE_SELECTION = 0;

  const int made = LoadPanel("fuzz.panel");
  // Every text that fits the buffer becomes a panel, refused or not.
  Check(made == (size - 1 <= PANEL_SCRIPT_BUFFER - 6 ? 1 : 0));
  if (made) {
    Check(nPANELprog == 1);
    CheckPanel(PANEL_panels[0]);
    ScriptClearStop();
    pollsLeft = 3;
    Bouton[0] = 1;
    command_generic_panel(PANEL_panels[0], data[0] * 257);
    Bouton[0] = 0;
    CheckPanel(PANEL_panels[0]);
  }
  Check(nscript_panel_commands >= 0 && nscript_panel_commands <= PANEL_QUEUE_LINES);
  for (int i = 0; i < nscript_panel_commands; i++)
    Check(memchr(script_panel_command[i], 0, PANEL_QUEUE_LINE) != nullptr);

  ScriptSetStopPoll(nullptr);
  ScriptClearStop();
  FreeGenericPanels();
  Panels.Free();
  nscript_panel_commands = 0;
  command_act = 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  return 0;
}
