// Tessellation driven by the texture mapping: edge-length refinement with every
// face's mapping moved by whole texture repeats, and the turn of per-face
// mapping into per-vertex mapping.
#pragma once

class CObject3D;

// Three passes of TesselateLength2(2.0), then every face gets three vertices of
// its own with its mapping moved by whole units: u - (trunc(least u) + 1), and
// v alike. The result takes Name, Coo, Rot, Status and Layer from the source.
// Null for a missing object or face corners outside the vertex array; the
// caller owns the result.
CObject3D* mappingcoo_tesselate(CObject3D* obj);

// A new object whose vertices carry the faces' corner mapping: a vertex already
// used with a mapping more than SMALLF away from a corner's gets a copy for that
// corner. Vertices keep position, Map2 and Diffuse; faces keep their corners'
// mapping, ref, nT and nT2. Null for a missing object or face corners outside
// the vertex array.
CObject3D* ConvertMptoUV(CObject3D* obj);
