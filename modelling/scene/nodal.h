// The nodal generators and the attachment on the scene's world objects: the
// object's temporary nodes are generated from its selected faces, or another
// object joins its skin.
#pragma once

class CObject3D;
class QEL;

// The trunk and branch generator on world object index of scene (depth 1 to 4,
// 32 for the dragon body). Without a selected face it shows "You must select
// the nodal base faces." and changes nothing; a bad index or an object with a
// face corner outside its vertex array changes nothing. The object's previous
// temporary nodes are released before the new ones are stored.
void NodalFromSelectedFaces(int index, QEL* scene, int depth);
// The spike generator (spike depth 1 or 2), the same way; its refusal is
// "You must select nodal ball center base faces.".
void NodalForSpike(int index, QEL* scene, int depth);
// Merges x into the global Scene's world object index and binds its vertices
// to the nearest of that object's temporary nodes. x is released in every
// case; a bad index changes nothing.
void AddObjectToBones(int index, CObject3D* x);
