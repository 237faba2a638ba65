// The choice of the view's context menu.
#include "editor/frame/contextmenu.h"

void process_context_menu_id() {}
int LoadMenu(int, int value) { return value; }
