// User messages.
#include "editor/state/messages.h"

char str_Attention[ATTENTION_SIZE] = "";
unsigned char DEFER = 0;
float WAIT_TOOLTIP = 0;
