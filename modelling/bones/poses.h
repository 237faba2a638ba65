// Vertex pose generators (vertex key frames that sway a plant or jitter loose
// pieces), the removal of vertex keys and the reversal of a range of bone keys.
#pragma once

struct CMatrix;
class CObject3D;
class CTree;

// Each creates count vertex keys, key k from m[k], on an object that has no
// vertex keys and owns its geometry; every call sets the key pair and the
// interpolant to 0, even when it refuses (keys present, another object's
// geometry, corners outside the vertex array, count outside 1..1024, no m).
// Hazard: pieces of flat faces move about their own centres, the bottom of a
// piece by the full transform, its top not at all.
void CalculatePosesHazard(CObject3D* obj, CMatrix* m, int count);
// Wind: a rotation about the object's origin weighted by height over the
// flagged vertices (the selected ones in vertex selection mode, else all).
void CalculatePosesWind(CObject3D* obj, CMatrix* m, int count, bool vertexSelectionMode);
// Wind with the weight varied by 0.5 + 0.5 sin(x) sin(pi z).
void CalculatePosesWind2(CObject3D* obj, CMatrix* m, int count, bool vertexSelectionMode);

// Positions of key 0 back into the vertices, the keys released; normals stay.
void Unkeying(CObject3D* obj);

// Keys start to end - 1 of every bone of the tree in reverse order, the four
// tracks together; the range is clamped to 0..1024 and an empty one does nothing.
void InvertAnimBones(CTree* tree, int start, int end);
