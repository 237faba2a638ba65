// The move and turn steps on the tagged keys of the animation paths.
#pragma once

// Action 0 to 11 on the tagged keys 0 to nbFrames: 0 to 5 move x, y, z down and
// up (camera, target and the selected object's positions), 6 to 11 turn the
// selected object's keys about x, y, z. The step is 0.05 and 1 degree, 0.5
// and 10 while key 32 is down. Returns the step applied; 0 for another action.
// Clears the mouse buttons. The second argument is not used.
float DoACTPaths(int action, int object);
