// The drawing view, its window and the main screen.
#include "platform/kit/view.h"
