// Animated GIFs played into scene textures and bump maps: 32 slots of decoded
// animations, the frame to show at a time, and frames resized to a slot (as
// they are, with a luminance or a constant alpha, or as grey heights) or mapped
// into a quadrilateral of a texture.
#pragma once

struct GIF_FRAMES;
struct Variable;

enum { GIF_SLOTS = 32 };

extern GIF_FRAMES* animated_gif[GIF_SLOTS];

// The frame of an animation to show time sixtieths of a second from its start,
// looping over the frames' delays.
int GifFrameAt(const GIF_FRAMES* gif, float time);

// Frees every slot.
void FreeAllGifs();

int script_loadgif(Variable* args);
int script_freegif(Variable* args);
int script_freeallgifs(Variable* args);
int script_numframegif(Variable* args);
int script_framegif(Variable* args);
int script_framedarkgif(Variable* args);
int script_framegif_alpha(Variable* args);
int script_framegif_bump(Variable* args);
int script_framegifmap(Variable* args);
int script_framegifmapf(Variable* args);
