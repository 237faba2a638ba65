// Bump displacement: a mesh subdivided, then every vertex of its tagged faces
// pushed along its normal by the grey of its face's bump map at its mapping.
#pragma once

class CObject3D;

// A new object: obj (not changed) tessellated passes - 1 times on its faces of
// tag 1, each vertex of a face whose tag is not 0 moved along its normal by
// radius x -0.2 x strength x grey / 255 of the scene's bump slot of that face;
// with borders the corners of open edges stay. Null for a null object,
// corners outside its vertex array or passes past 2,000,000 faces.
CObject3D* TextureBump(int passes, float strength, CObject3D* obj, int borders);

// The bump displacement the editor makes of object o (for the caller to put in
// its place): o's face tags 1 when all is set, else its selected faces (all
// when none is); strength -scale / 100, + for a world object whose kind is
// not 0. Null as TextureBump.
CObject3D* TextureBumpObject(CObject3D* o, bool world, int passes, int scale, int borders, bool all);
