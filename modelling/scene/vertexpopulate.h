// Copies of a model scattered over the selected vertices of the current
// object: added objects named "IMPOSTOR", or, on a skinned world object,
// merged into the object with the skinning of the vertex each stands on.
#pragma once

class CObject3D;

// Added objects at most: copies beyond this room are refused.
enum { POPULATE_ADDED_ROOM = 4096 };

// The current object (the current added object when TOGGLE_ADDED, sign -1,
// never skinned; else the current world object, sign -1 for Status 0 and +1
// otherwise, skinned with a bone tree or a skinning count above 0) receives
// copies of model on a share of its selected vertices (tag2 non-zero): n =
// percent x count / 100, divided with thin by a factor growing with the
// vertex count; kept = (0.0025 Lmax n) / max(0.1 Lmax, Emin) (Lmax the
// target's largest side, Emin the model's smallest); the candidates drop
// rand() picks down to kept. Each copy stands on its vertex, its y axis along
// sign times the vertex normal. A skinned target takes every copy (each with
// its vertex's bones and weights) and the result is 1. Otherwise the copies
// become new added objects "IMPOSTOR" (selected in WorldObjectSelected,
// Status 2, Status2 10, Layer the scene's CurrentType): one merged object
// when kept > 256 without separate or when fewer than kept of the 4096 slots
// are free, else one per copy at the vertex; result 0. A divisor of 0 gives
// no copy; nothing is added when the added table would pass 8192 objects;
// null model or no current object: 0, nothing changed.
int PopulateVertices(CObject3D* model, int percent, int thin, int separate);
// The same, each copy's up axis tilted two thirds of the way towards the
// horizontal: d = normalise(0.34 d0 + 0.66 h), h the horizontal part of d0
// normalised (a vertical normal keeps its direction).
int PopulateVerticesHorizontal(CObject3D* model, int percent, int thin, int separate);
