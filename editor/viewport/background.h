// The picture behind the 3D view: loaded into texture slot 900 when its name
// in the settings changes, drawn as a full-view quad before the scene.
#pragma once

enum { BACKGROUND_SLOT = 900 };

// Draws the background (nothing while BACKGROUND is 0): the picture, loaded
// first when its name changed, or the script's slot SETBACKGROUND when that is
// not negative.
void DrawBack();
// Loads the wanted picture when its name differs from the last one accepted,
// or when none was ever loaded and the view's size changed. A wanted file
// that is missing or does not decode is refused: the old name comes back and
// slot 900 keeps its picture.
void InitBack();
// Loads the wanted picture whatever was loaded before (refused the same way).
void LoadBack();
// Frees slot 900 while the background is on.
void FreeBack();
