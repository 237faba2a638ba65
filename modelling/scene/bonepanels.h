// The handlers of the "Bones Edit" (command_wotree) and "Bones and Props"
// (command_wotree_misc) panels; code is the clicked item's action id x 256 plus
// its button (1 to 3 for the buttons of a row, 0 for a single one).
#pragma once

void command_wotree(unsigned int code);
void command_wotree_misc(unsigned int code);
