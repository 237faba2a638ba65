// Bone display switches and selections that the view's bone markers read.
#pragma once

#include "modelling/scene/boneeditor.h"  // Required for: TOGGLE_SHOWBONESANDJOINTS

extern int PREV_SELECTED_PIVOT;        // the pivot selected before SELECTED_PIVOT, -1 none
extern int SELECTED_TEMP_NODE;         // node chosen in bone editing, -1 none
