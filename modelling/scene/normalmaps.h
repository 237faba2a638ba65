// Normal maps in the texture slots: every used texture moved so that the slot
// after it holds its normal map, the command around that move, the smoothing
// of a bump slot and the switch that asks texture transfers for a bump map.
#pragma once

// Non-zero (the start): the colour-reference texture transfer also bakes a
// bump map.
extern int CalculateBumpMapColorRef;

// CalculateBumpMapColorRef = 1 when option is non-zero and the left Shift key
// (leftShift) is not held, else 0.
void SetBumpOption(int option, bool leftShift);

// Gives every texture that a face of a world or added object uses a pair of
// consecutive free slots: the texture and its bump map go to the first slot
// (e), the normal map made from its heights becomes the texture of e + 1 (left
// empty without a bump map), and the faces follow (each object is marked
// changed, every face tag is cleared). A texture that no face uses keeps its
// slot. When some used texture would find no pair among the 448 slots it shows
// "Can not insert a new texture." and returns false with nothing changed.
bool convertTextureHeightMaps2NormalMaps();

// The menu command: refused with "Can not proceed in this Render mode." while
// the multiple selection or the scene's mode flag is on; otherwise the
// conversion, then the effects read each normal map from the next texture slot
// (NotBumpFromHeight). True when the conversion ran.
bool ExtendSceneToSeparateNormalMaps();

// Smooths the heights of bump slot `slot` (big: the 7 x 7 kernel, else 3 x 3)
// in place; the caller re-uploads the slot. False, unchanged, for a slot
// outside 0..447 or without a bump map.
bool SmoothBumpSlot(int slot, bool big);
