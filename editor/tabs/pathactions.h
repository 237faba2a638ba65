// The actions on the tagged keys of an object's camera and target paths.
#pragma once

// Action `action` (0 to 11) on the tagged path keys of object `object`: the
// paths hold no keys yet, so nothing changes.
void DoACTPaths(int action, int object);
