// The bank and replicate commands.
#include "editor/commands/commands.h"

void RegisterBankCommands() {}
