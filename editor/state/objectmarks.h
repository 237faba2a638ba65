// Small clean-ups that object creations share: the face marks of an object and
// the bump map of a texture slot.
#pragma once

class CObject3D;

// Clears the tag and both marks of every face (nothing for null).
void CleanTags(CObject3D* object);
// Gives texture slot `slot` of the scene a flat bump map.
void BumpMapZero(int slot);
