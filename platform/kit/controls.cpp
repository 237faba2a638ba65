// Control records of the native dialog windows.
#include "platform/kit/controls.h"
