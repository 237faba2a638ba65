// The handlers of the "Bones Edit" (command_wotree) and "Bones and Props"
// (command_wotree_misc) panels; code is the clicked row's id x 256 + button.
#pragma once

// The bone-tree editing commands are not built yet: both do nothing.
void command_wotree(unsigned int code);
void command_wotree_misc(unsigned int code);
