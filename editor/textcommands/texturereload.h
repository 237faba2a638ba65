// The reload of a scene texture slot from the image data the scene keeps for it,
// with the darkened or tinted copy that reflections draw.
#pragma once

class QEL;

enum { REFLECTION_TEXTURE_OFFSET = 512 };  // renderer number of a slot's reflection copy, above the slot's own

// Decodes slot `slot` of the scene again from its PNG copy (else its JPEG 2000
// copy), gives images without alpha the alpha opacity x 255 / 100 (PNG_Opacity),
// stores size, alpha flag, opacity (0 to 100), mode and colour r + 16 g + 256 b
// (each 0 to 15) in the slot and creates the slot's renderer texture and its
// reflection copy (ReflectionPixels) at slot + 512. Pixels the slot held before
// are released when the slot owns them. Nothing for a slot outside 0..447 or
// one without a stored copy that decodes.
void GetTextureScene(QEL* scene, int slot, int opacity, int mode, int r, int g, int b);

// The reflection copy of width x height RGBA pixels (malloc, the caller frees
// it; null for an empty image): each colour byte c / 255 becomes f(c) x 255
// truncated, alpha copied; f is c^4 in mode 0, c^3 in mode 1, c^2 in mode 2, c
// times the channel's component r, g or b in mode 3 (saturating at 255), and c
// itself in modes 4 and above.
unsigned char* ReflectionPixels(const unsigned char* rgba, int width, int height, int mode, int r, int g, int b);
