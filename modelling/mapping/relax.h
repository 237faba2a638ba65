// Whole-object mapping edits: relaxation of the whole mapping, relaxation and
// layout of the connected parts on a grid of cells over the unit square, the
// plain layout of the parts' present mapping, and the fit of one tag's
// mapping into a rectangle. All work in place on the vertices' Map.
#pragma once

class CObject3D;

// The grid of columns c and rows d for parts parts: a table up to 16, above
// it c = floor(sqrt(parts)) and d = parts / c + 1.
void PartGrid(int parts, int* c, int* d);
// The cell (e, r) of part i (1 for the first) on a grid of c columns: the
// parts fill the rows in order.
void PartCell(int i, int c, int* e, int* r);

// Relaxes the whole mapping (the relaxer's group 0, 16 passes of 4
// relaxations) and centres it on (0, 0). Face and vertex tags end at 0. False,
// with nothing changed, for a null object or a face corner outside the
// vertex array.
bool MappingDoradove(CObject3D* obj);
// Relaxes the mapping of the selected faces (the relaxer's group 1, 16 passes
// of 4), fits it into the unit square and writes it back less the mean over
// all vertices; vertices of no selected face keep their mapping. Face and
// vertex tags end at 0. False as MappingDoradove.
bool MappingDoradovePartial(CObject3D* obj);
// Numbers the connected parts (face and vertex tags; the face selection is
// cleared), relaxes each (8 passes of 4) and fits it into its cell. A part
// whose relaxed u or v does not vary takes its cell's low end in that
// coordinate. False as MappingDoradove.
bool MappingDoradove2(CObject3D* obj);
// The same layout without relaxing: each part's present mapping is stretched
// to fill its cell. A part whose u or v does not vary keeps its mapping.
// Returns the tagging result n (parts + 1; below 2 nothing is laid out), or 0
// with nothing changed for a refused object as above. Sets Modified.
int MappingParts(CObject3D* obj);
// Fits the mapping of the vertices whose tag is tag into (u0, v0)-(u1, v1);
// nothing when their u or v does not vary, or no vertex has the tag.
void DecalMapping(CObject3D* obj, int tag, float u0, float v0, float u1, float v1);
