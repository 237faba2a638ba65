// Texture use across the editor's scene.
#pragma once

// Whether a face of a world object has texture nt, or a face of an added
// object has it as its texture or, when that object has an environment map,
// as its environment texture.
bool isThereAnObjectWithNT(int nt);
