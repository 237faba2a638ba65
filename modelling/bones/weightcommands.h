// The weight commands of the bone panel: resets and attributions by selection,
// binding by mapping islands, the blend along single-child nodes, the
// ordering, cleaning and renumbering of the four binding slots, the weight
// dump and the selection of faces and vertices by their main bone.
// A vertex's selection is its seltag (tag2), a face's too. The kernels leave
// objects whose faces name corners outside the vertex array unchanged and
// read every Index value (0..65535) without using it to reach a table.
#pragma once

class CObject3D;
class CNode;
class CTree;

// Results of the kernels that depend on the selection mode.
enum {
  WEIGHTS_DONE = 1,
  WEIGHTS_NOTHING = 0,    // nothing to change (no object, refused mesh)
  WEIGHTS_NO_MODE = -1,   // neither face nor vertex selection mode
};

// Every vertex bound to node 0 alone: Index (0, 0, 0, 0), Weight (1, 0, 0, 0).
// Sets Modified.
void ResetAttribution(CObject3D* obj);
// Binds to node: in face mode the corners of the selected faces, then in
// vertex mode the selected vertices. Sets Modified.
void AttributeSelection(CObject3D* obj, int node, int faceMode, int vertexMode);
// Binds to node every vertex of every mapping island holding a selected face;
// islands are the faces joined by edges with the same mapping coordinates on
// both sides (neighbours across coincident vertices). Sets Modified.
void MappingCoordAffectWeights(CObject3D* obj, int node);
// Weight 0 and 1 at 0.5 for every vertex (vertex mode) or every vertex used by
// a face (face mode); indices and the other weights stay. Sets Modified.
int PosedHalf(CObject3D* obj, int faceMode, int vertexMode);
// Index 0 and 1 exchanged, once per vertex, on the same vertices as PosedHalf.
// Sets Modified.
int InvertIndicesSelected(CObject3D* obj, int faceMode, int vertexMode);
// Each node k with exactly one child C blends into it along k's axis: for the
// vertices with Index 0 equal to k, at s = (Stok - pivot) . axis, nothing when
// s <= 0, a second slot on k itself below a quarter of the length, else the
// share t = (s - L/4) / (3L/4) clamped to 0..1 on C. Sets Modified.
void SmoothWeightsNormalPlanes(CObject3D* obj, CNode** nodes, short count);
// Per vertex: the four slots sorted by weight, largest first (equal weights
// keep their order), then the two heaviest kept, the second carrying the
// whole secondary share. Sets Modified.
void OptimizeWeights(CObject3D* obj);
// Slots 1 to 3 name the main bone and Weight becomes (1, 0, 0, 0), on the
// corners of the selected faces, else on the selected vertices, else on every
// vertex. Sets Modified.
void CleanSecondaryWeights(CObject3D* obj);
// Renumbers the tree's ids densely and every vertex's four indices with them
// (indices naming no bone stay). 1 when renumbered (Modified set), else 0.
int SanitizeTreeIndices(CObject3D* obj, CTree* tree);
// Writes "Bones: nodes" and one line per vertex with its four indices and
// weights to path, through a replaced file. 1 when written, 0 when the file
// could not be written (an existing file is then left as it was).
int DumpWeights(const CObject3D* obj, int nodes, const char* path);
// Selects (seltag 1) the faces with a corner whose Index 0 is target, or the
// vertices whose Index 0 is target; without add the selection is cleared
// first. A target outside 0..65535 changes nothing.
void SelectFacesWeights(CObject3D* obj, int target, bool add);
void SelectVerticesWeights(CObject3D* obj, int target, bool add);
