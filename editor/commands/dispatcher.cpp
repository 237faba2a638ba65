// The editor's command entry: the frame around every command body.
#include "editor/commands/dispatcher.h"

#include "editor/commands/commands.h"

int recurs = 0;
int FUSIONMERGE_OPTION = 0;

void EditorSendMessage(int, int, int, int) {}
