// The bones panels' handlers: no bone-tree editing command is built yet, so a
// click changes nothing (and leaves the mouse press in place).
#include "modelling/bonepanels.h"

void command_wotree(unsigned int) {}
void command_wotree_misc(unsigned int) {}
