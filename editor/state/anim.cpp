// The editor scene's key-frame animation record.
#include "editor/state/anim.h"

anim_class Anim;
