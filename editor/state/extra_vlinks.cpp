// The key tags of the animation paths and their edge-drawing slot.
#include "editor/state/extra_vlinks.h"

int tag_anim_camera[ANIM_TAG_KEYS];
int tag_anim_target[ANIM_TAG_KEYS];
int tag_anim_world[ANIM_TAG_KEYS];
int tag_anim_added[ANIM_TAG_KEYS];

EdgesColourFunction DrawEdgesColourHook = nullptr;
