// The clean-up after a boolean or a cut: repeated welds with coplanar merges,
// a weld that keeps face groups apart, and the removal of defective faces.
// Each returns a new object that the caller owns (or null) and never frees its
// argument; they keep no state, so they may run on several threads at once on
// distinct objects.
#pragma once

class CObject3D;

// Welds (SMALLF x weldFactor, SMALLF2) and merges coplanar faces again and
// again while the face count falls; a merge that would raise the count is
// refused and the weld kept. Never more faces than the argument. Layer copied.
// Null when a weld leaves nothing or a face corner lies outside the vertex
// array.
CObject3D* OptimizeCP(CObject3D* obj, float weldFactor = 1.0f);

// OptimizeCP, then every face's tag takes its group number (nL) and
// ConvertLinearTag (SMALLF, SMALLF2) welds within the groups. Layer copied.
CObject3D* PostBoolCP(CObject3D* obj);

// A weld inside groups of faces. Each vertex takes the tag of the last face
// that uses it; vertices in one grid cell (radius / 256 per axis) within dist
// and mapDist merge when their tags agree, otherwise the later one is moved
// exactly onto the earlier and both stay. Faces keep their tag, texture
// indices, ref, shadow and nL, with tag2 and corner mapping cleared. The
// result takes name, placement and values, and the property text moves to it.
// The source keeps its positions; its vertex tag is the group work mark and
// tag2 its result index. Null for a face corner outside the vertex array.
CObject3D* ConvertLinearTag(CObject3D* obj, float dist, float mapDist);

// The weld and coplanar merge without the degenerate faces (edges not longer
// than SMALLF, corners on a line within SMALLF2, short normals, folds against a
// neighbour, repeated corners), welded and merged again. Layer copied; null when
// a weld leaves nothing.
CObject3D* DEF_Function(CObject3D* obj);

// Closes the small gaps a boolean leaves between pieces of a surface that
// should meet. Corners within weld of one another count as one point and take
// its earliest corner's place; the points on edges left open (used in one
// direction only, once split at the points lying on them) that lie within gap
// of one another go onto the earliest, and an open point near the inside of an
// open edge goes onto the edge. Faces left without area go, then the vertices
// no face uses. In place, and only when fewer edges stay open: returns the
// number of corners moved and faces dropped, 0 when the object is left as it
// was (also for a face corner outside the vertex array).
int CloseGaps(CObject3D* obj, float weld, float gap);

// Fills the slits a cut leaves in a surface that should be closed: the loops
// of open edges (as CloseGaps finds them) that lie in one plane within width
// and are on average at most width across get faces, triangulated in their
// plane, with the attributes of a face on their rim. The points of a loop
// narrower than a weld that lie within weld of its longest edge first go onto
// that edge. In place, each loop only when fewer edges stay open: returns the
// number of faces added and corners moved, 0 when the object is left as it
// was (also for a face corner outside the vertex array).
int FillSlits(CObject3D* obj, float weld, float width);

// Closes a surface cut through by the plane of plate's first face from its own
// open edges (as CloseGaps finds them): the open edges whose ends lie within
// width of the plane must close into loops (a gap narrower than width between
// two chains is bridged; an edge used once more one way than the other is open
// that way); loops turning against the largest are holes, each joined to the
// smallest outline around it; each outline is triangulated in the plane
// against the rim, no new edge passing within weld of a loop point. The new
// faces take the plate face's attributes, their corners new vertices copied
// from the plate's first corner, at the loops' points, mapped by where they
// lie on the plate. Returns the faces added, and in *left (when given) the
// open edges it leaves: those off the plane and the gaps bridged. 0 leaves the
// object as it was (no open edge in the plane, one left out of the loops or
// used two more times one way than the other, a hole in no outline, a face
// corner outside either vertex array).
int CapCut(CObject3D* obj, const CObject3D* plate, float weld, float width, int* left = nullptr);

// Settles the edges of a closed surface that meet other than once each way
// once every edge is split at the points lying within weld of its inside:
// faces without area and pairs laid back to back go; the faces on such edges
// take the points on their edges, triangulated again in their plane, where a
// corner's two edges meet one point that point takes the corner's place, and
// the ends of such an edge at most reach long come together. Each step is kept
// only when fewer edges are bad and none more is used more often one way than
// the other, and eight steps at most are tried. In place: returns the number
// of faces dropped and corners moved or added, 0 when the object is left as it
// was (also for a face corner outside the vertex array).
int SettleEdges(CObject3D* obj, float weld, float reach);

// Makes a surface that closes within weld close exactly: the corners within
// weld of one another take the place of the earliest, faces whose corners
// meet go, and every edge not used once each way takes the open points lying
// within weld of its inside as corners of its own (its face cut into a fan; a
// point within weld of two edges of a face goes onto the nearer); faces on
// such edges that then lie back to back on the same three points go, in
// pairs. In place, and only when fewer edges stay open by place: returns the
// number of faces dropped, corners moved and corners added, 0 when the object
// is left as it was (also for a face corner outside the vertex array).
int SealSurface(CObject3D* obj, float weld);

// Makes the open rims of two parts that meet there (the two parts of a
// boolean) meet point for point, their corners at one place taken as one
// point: b's open points within reach of an open point of a take its place
// (the nearest; through both placements), then each part's open edges take
// the other's open points and its own lying within reach of their inside as
// corners of their own. In place: returns the number of corners moved and added, 0 when
// both are left as they were.
int MeetRims(CObject3D* a, CObject3D* b, float reach);
