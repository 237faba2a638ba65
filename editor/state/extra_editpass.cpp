// Editor state of the edit view's object pass.
#include "editor/state/extra_editpass.h"

int prevsceneadded = -1;
int AddedPlayFirst[ADDED_PLAY_SLOTS];
int AddedPlaySecond[ADDED_PLAY_SLOTS];
int AddedPlayThird[ADDED_PLAY_SLOTS];
