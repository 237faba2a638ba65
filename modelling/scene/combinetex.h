// Cylindrical re-texturing with a combined texture: the object gets a fresh
// cylindrical mapping and a new texture, a copy of a pattern slot over which
// each face is painted with the colours its old texture showed at its corners.
#pragma once

class CObject3D;

// The object's old mapping goes to each vertex's light-map pair (over any bone
// indices there), CylindricalMappingOrtho gives the new one, and a copy of the
// pattern slot's pixels is painted face by face (TriMapColor) with the colours
// of the first face's old texture at the old mapping: mode 1 (any non-zero)
// multiplies them by the pattern texel's brightness, mode 0 averages them with
// it. The copy goes into the first free slot, which every face then uses; the
// object is marked modified. Returns that slot, or -1 with nothing changed: a
// null object, one without faces or with a corner outside its vertex array, a
// pattern slot without pixels, no free slot ("Can not insert a new texture."),
// or a failed allocation or upload (the mappings are put back).
int RemodelizeCombineTex(CObject3D* obj, int pattern, int mode);
