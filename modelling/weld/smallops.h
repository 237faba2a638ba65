// Small operations on one object: rebuilding it from its faces, copying its
// attributes, marking the vertices that lie on another object's marked ones,
// rescaling the v mapping of one texture and selecting mirror partners.
#pragma once

class CObject3D;

// A new object of every face and the vertices they use (face tags become 0);
// a plain duplicate for an object without faces. Null for a null object or
// one whose faces have corners outside the vertex array.
CObject3D* Rebuild(CObject3D* obj);

// Copies the name, Coo, Rot and the attribute values (CopyObjectValues) from
// src to dst; geometry stays.
void Attribs(CObject3D* dst, CObject3D* src);

// World positions of both (Calculate); every vertex of a loses its tag2, then
// the vertices of a within squared distance SMALLF of a vertex of b with a
// non-zero tag2 get tag2 1.
void CloseTagTagged(CObject3D* a, CObject3D* b);

// The corners of the faces of the texture (vertex tag 1, others 0) get
// v = (max(fmod(v * high, high), low) - low) / (high - low) and the object is
// marked modified. False, with nothing changed, when high equals low, high is
// 0, a value is not a number, or a face corner lies outside the vertex array.
bool ScaleObjectMappingY(CObject3D* obj, int texture, float low, float high);

// Replace the vertex selection (tag2) by the vertices lying on the mirror image
// of a selected vertex across x = 0 (z = 0), within SMALLF3 * 0.25 * radius and
// inside the ordering window. Selected vertices are never partners. Reorders
// the object (ReorderY); vertex tags end equal to the new selection.
void SymetricX(CObject3D* obj);
void SymetricZ(CObject3D* obj);
