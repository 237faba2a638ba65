// The placing tools' slots, empty until the program installs the tools.
#include "editor/state/extra_icons.h"

PlacingToolFunction AddSegmentHook = nullptr;
PlacingToolFunction AddPetOnFaceHook = nullptr;
PlacingToolFunction DrawSillyReplicateHook = nullptr;
PlacingToolFunction DrawImpostorHook = nullptr;
PlacingToolFunction DrawImpostorQuadHook = nullptr;
PlacingToolFunction DrawInflateHook = nullptr;
PlacingToolFunction PoseAddedDrawHook = nullptr;
