// Texture and bump-map slots brought to one fixed size: the "Pack to N x N"
// bounds of the texture table.
#pragma once

// Every present texture whose width exceeds w or whose height exceeds h is
// resampled to exactly w x h and rebuilt through the loader; then every present
// bump map likewise (its packed copies and normal map dropped, its renderer's
// maps rebuilt). Slots within both bounds are left as they are; nothing for a
// bound below 1.
void ResizeTexturesToFixedSize(int w, int h);
// The same for the slots that the faces of the scene's current object use (the
// active table's; nothing when the current index names no object).
void ResizeSelectedTexturesToFixedSize(int w, int h);
