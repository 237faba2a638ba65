// Texture slots marked for a new upload by the painting and texture tools.
#pragma once

// Marks texture slot `slot` (its bump map while TAG_BUMP_TEXTURE is 1) for
// upload at the next frame; slots outside the scene's table are ignored.
void AddNT(int slot);
