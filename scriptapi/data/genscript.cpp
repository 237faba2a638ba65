// Collection of command lines from scene scripts, over the side panels' buffer.
#include "scriptapi/data/genscript.h"

#include <mutex>

#include "editor/toolkit/panel.h"  // Required for: nscript_panel_dropped, script_panel_genscriptaddop()
#include "foundation/debuglog.h"   // Required for: Logg()
#include "scriptapi/builtin.h"

namespace {

std::mutex g_lines_lock;  // script threads may collect lines too
bool g_drop_logged = false;

}  // namespace

int script_panel_genscriptclean(Variable*) {
  std::lock_guard<std::mutex> hold(g_lines_lock);
  script_panel_genscriptclean();
  g_drop_logged = false;
  return 0;
}

int script_panel_genscriptaddop(Variable* args) {
  const char* text = ArgText(args, 0);
  std::lock_guard<std::mutex> hold(g_lines_lock);
  const int before = nscript_panel_dropped;
  script_panel_genscriptaddop(text);
  if (nscript_panel_dropped != before && !g_drop_logged) {
    g_drop_logged = true;
    Logg("script", "GenScriptAdd: 512 command lines collected, the lines past them dropped");
  }
  return 0;
}
