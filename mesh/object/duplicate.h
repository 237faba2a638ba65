// Copies of a mesh object in parts, for the operations that fill its records
// themselves.
#pragma once

class CObject3D;

// A new object with everything Duplicate2 copies but the vertex and face records
// and the morph keys (their counts 0); o is only read.
CObject3D* DuplicateWithoutRecords(const CObject3D& o);

// What Duplicate2 of o gives, made by taking o's vertex and face records
// instead of copying them; o is deleted. Without pointFaces the faces' corner
// pointers are left as they are (the caller has them point at the vertices).
CObject3D* DuplicateTaking(CObject3D* o, bool pointFaces = true);
