// Ribbons from face strips: the centre line of a strip of faces, walked across
// the edges its consecutive faces share, smoothed, and rebuilt as a ribbon of
// uniform width or handed out as the points of a path.
#pragma once

#include <vector>

#include "foundation/vector.h"

class CObject3D;

// One point of the walked centre line: the midpoint of a crossed edge and the
// normalised mean of its two vertex normals.
struct RibbonRecord {
  CVector Pos;
  CVector Norm;
};

// The walked line of one call. Records holds room for two records a face of
// the source; nribbon counts the records written; ribbonclosed is 1 while the
// strip counts as closed.
struct RibbonLine {
  std::vector<RibbonRecord> Records;
  int nribbon = 0;
  int ribbonclosed = 1;
};

// Walks the strip from face start (callers pass it as previous too), marking
// the faces it passes in their tag and appending one record per edge crossed;
// the next face is the first untagged neighbour across a-b, b-c, c-a. Clears
// ribbonclosed when the last face has no neighbour but the one it came from.
// Needs the face neighbours (SetF012Near) and cleared face tags; a start face
// outside the object, or a full record array, ends the walk.
void ParseRecObj(RibbonLine* line, CObject3D* object, int start, int previous);

// One smoothing pass: mode 0 the odd records, mode 1 the even ones, each
// between its two neighbours (the record at nribbon is the closing copy the
// callers make). A record whose normal turns away from its neighbours' is left.
// Other modes, or fewer than two records, do nothing.
void SmoothRibbon(RibbonLine* line, int mode);

// The strip rebuilt as a ribbon 2 x factor x its mean edge length wide, one
// pair of vertices per second record, mapped 0..1 across and k / N along,
// joined back to its start when the strip is closed, welded (SMALLF, SMALLF2).
// The walk starts at a face drawn with rand; an open strip is walked again
// from its last end face. The source's face tags end 0, its neighbours set
// and its light-map indices (nL) kept.
// Null for a null source, one without faces or with a face corner outside its
// vertex array, and for a walk too short to give a face.
CObject3D* MakeRibbon(CObject3D* source, float factor);

// The smoothed centre line as points in the source's local frame (a new array,
// released by the caller with delete[]), walked as MakeRibbon walks it (an open
// strip from its last end face, whatever face rand drew); a closed strip repeats
// its first point at the end. count takes the number of points. Null, with count 0, for
// the sources MakeRibbon refuses and for an open strip of fewer than two
// records.
CVector* MakeRibbonShape(CObject3D* source, int* count);
