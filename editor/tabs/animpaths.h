// The camera and target paths of the animation in the view.
#pragma once

// Draws the paths and tags their points inside the rectangle: no path is
// drawn or tagged yet.
void SelectVerticesPaths(int x0, int y0, int x1, int y1);
