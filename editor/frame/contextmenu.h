// The choice of the view's context menu.
#pragma once

// Stores the number of the menu the next right click shows in contextmenuvalue.
void process_context_menu_id();
int LoadMenu(int menu, int value);
