// The texture strip along the bottom of the window: one thumbnail per texture
// slot the scene holds, the texture picker of the face and painting tools.
#pragma once

// 2 after a click on the strip released over the strip (the next press on the
// same entry opens the texture dialog), 0 otherwise.
extern int TEXTURE_SELECTED_PREVIOUS_CLIK;

// The strip list rebuild: the entries, the scroll clamp, and their count (also
// kept in NBRE_TEXTURES_TRENDER). Callers use InitTRenderTextures of
// render/texturestrip.h, which forwards here once the program installs this as
// InitTRenderTexturesHook.
int TRenderTexturesRebuild();
// TOGGLE_SHOWTEXTURES, for TextureStripShownHook of render/texturestrip.h.
int TextureStripShownSwitch();
// The rebuild, then the strip's own background, red and white textures (2031 to
// 2033, the background darker in dark mode).
int InitTRenderTexturesStart();
// A strip scrolled past the end of its first n entries goes back to its start.
void MargeTexturePanel(int n);
// Rebuilds the list and draws the strip (when shown) under the view.
void RenderTextureMenu();
// The strip entry under view x (strictly inside its hit range, scroll applied),
// or -1; a hit also shows the entry's slot in the "NT" row of the "Modes" panel.
int GetTextureNumPanel(int x);
// Selects the entry that shows the slot and scrolls it to a third of the view;
// a slot no entry shows leaves the selection (within range) and the scroll.
void SetTextureNumPanel(int slot);
// The strip's press and release handling, once per frame.
void InteractTexturesWindow();
// Whether a face of the scene uses the slot: any face texture of a world or
// added object, or the environment texture of an environment-mapped added object.
bool SceneTextureUsed(int slot);
// The object using the slot nearest the camera target becomes the current one.
void SelectObjectwithTexture(int slot);

// Thumbnail width in view pixels of a w x h texture at the interface scale
// (96 x scale high, the texture's aspect kept); 0 for an empty size.
int StripThumbnailWidth(int w, int h);
// Repeat of the checkerboard behind a w x h thumbnail, so that its squares stay square.
void StripCheckerRepeat(int w, int h, int* s, int* t);
