// Texture strip state that editor folders below the frame read: the armed drag
// of a texture onto a face, and the copy of the selected strip entry that scene
// scripts read.
#pragma once

extern int DROP_TEXTURE;             // 1 while a drag that began on the strip is armed
extern int SELECTED_TEXTURE_MODULE;  // SELECTED_TEXTURE as the last strip drawing saw it
