// The menu items' actions: one table of queuing actions and the special ones.
#include "editor/menus/actions.h"

#include <stdio.h>   // Required for: snprintf(), sscanf()
#include <string.h>  // Required for: strcmp()

#include "editor/dialogs/dialogs.h"  // Required for: UPDATE_WEB_PAGE
#include "editor/state/queues.h"     // Required for: do_ID, do_EXEC
#include "foundation/globals.h"      // Required for: parentdir
#include "platform/kit/app.h"        // Required for: Terminate()
#include "platform/kit/controls.h"
#include "platform/kit/log.h"       // Required for: LogLine()
#include "platform/kit/services.h"  // Required for: OpenWithDesktop()

const MenuAction kMenuActions[MENU_ACTIONS] = {
#include "editor/menus/data/actions.inc"
};

int MenuActionNumber(const char* selector) {
  if (!selector) return -1;
  for (const MenuAction& a : kMenuActions)
    if (!strcmp(a.selector, selector)) return a.number;
  return -1;
}

bool QueueMenuAction(const char* selector) {
  const int number = MenuActionNumber(selector);
  if (number < 0) return false;
  do_ID = number;
  return true;
}

void quit_app(void*, kit::Control*) { kit::Terminate(); }

void id_module(void* item, kit::Control*) {
  if (!item) return;
  const char* text = static_cast<kit::MenuItem*>(item)->represented;
  int index = -1;
  if (sscanf(text, "%d", &index) == 1) do_EXEC = index;
}

void id_tutos(void*, kit::Control*) {
  char path[sizeof parentdir + 32];
  snprintf(path, sizeof path, "%s/Tutorials/index.html", parentdir);
  kit::OpenWithDesktop(path);
}

void id_online(void*, kit::Control*) {
  if (!UPDATE_WEB_PAGE[0]) {
    kit::LogLine("menu", "Velmora Online: no web page is set");
    return;
  }
  kit::OpenWithDesktop(UPDATE_WEB_PAGE);
}
