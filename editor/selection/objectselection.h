// Objects selected from the view: the region selection from empty space,
// the multiple-selection toggles, vegetal posing, focus and the free rotation.
#pragma once

// The multiple-selection toggles, each frame.
void ToggleSelection();
// Vegetal posing, each frame.
void PoseGreenVegetals();
// One frame of the free rotation (EDITION_ROTATE_FREE).
void RotateFree();
