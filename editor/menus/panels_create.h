// The face markings of the batch commands of "Object Functions": each sets the
// flags field of every face (1 = the face takes part) and says whether any face
// was found of the kind it looks for.
#pragma once

class CObject3D;

// 1 for faces whose texture is opaque under their mapping, 0 for those that
// show alpha; true when some face shows alpha. Null or faceless: false.
bool SetObjectAlpha(CObject3D* obj);
// The opposite marking: 1 for faces that show alpha.
bool SetObjectWithAlpha(CObject3D* obj);
// Sorts the faces by height (ReorderYFaces, window w), flags every face 1, then
// clears both faces of each double: a face with the same three positions in the
// opposite turning order (SMALLF apart at most, squared), searched among the
// faces still flagged in the 2w faces from max(0, k - 2w). True when any pair
// was found.
bool SetObjectDouble(CObject3D* obj);
