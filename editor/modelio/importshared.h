// What the scene and bank imports share.
#pragma once

class BASIC3D;

// The animation takes the length of the longest chosen mesh of `model`: the
// largest frame count among the chosen meshes with frames. When above 0 the
// animation's last key becomes that count minus 1 and the render panel's key
// sliders and speed are shown again. Returns the count (0: none).
int ImportAnimationLength(BASIC3D* model);
