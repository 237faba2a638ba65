// The button that refreshes the animation's start pose after an edit, and the
// restart of play from the first key.
#pragma once

// Runs the scene script's CLOSE then OPEN and restarts the time step.
void Replay();

// Serves a pending animation update (FLAG_NEWOBJECT 999 or 888): an animation
// of one frame takes the new start pose at once, one without frames drops the
// request, a longer one shows "Update Animation >" at the view's lower right
// corner until it is clicked. Drawn with alpha blending in view pixels.
void DrawAnimationPrompt();
// The current pose of every world and added object becomes the start pose.
void StoreStartPose();

// Phase of the button's pulse.
extern float SIN_FLAG_NEWOBJECT;
