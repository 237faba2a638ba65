// The actions of the menu items: the queuing actions (a selector and the
// command number it stores in do_ID) and the four that do something else:
// quit, queue a scene module, open the tutorials, open the product's page.
#pragma once

namespace kit {
struct Control;
}  // namespace kit

struct MenuAction {
  const char* selector;  // as the menus name it, colon included ("idm_load:")
  int number;            // the command number it queues
};

enum { MENU_ACTIONS = 1152 };

// The queuing actions, by command number; a number two actions queue comes
// once for each.
extern const MenuAction kMenuActions[MENU_ACTIONS];

// The number the queuing action of that selector stores; -1 when none has that
// name (or for a null selector).
int MenuActionNumber(const char* selector);
// Runs the queuing action of that selector: do_ID takes its number, replacing
// whatever was queued. False, and nothing queued, when none has that name.
bool QueueMenuAction(const char* selector);

// The special actions, in the kit's action form; the target is the chosen item.
// quit_app: the application terminates (the settings are saved on the way).
void quit_app(void* item, kit::Control* sender);
// id_module: do_EXEC takes the item's represented value read as a decimal
// number; an item without one queues nothing.
void id_module(void* item, kit::Control* sender);
// id_tutos: opens "%s/Tutorials/index.html" of parentdir with the desktop's
// handler; a failure is ignored.
void id_tutos(void* item, kit::Control* sender);
// id_online: opens UPDATE_WEB_PAGE the same way; with no page set it only
// leaves a log line.
void id_online(void* item, kit::Control* sender);
