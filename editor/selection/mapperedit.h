// The mapping edition mode: mapping coordinates of the current object selected,
// scaled, turned and moved with the mouse, and the face floods it and the face
// tools use.
#pragma once

#include "foundation/vector.h"  // Required for: CVector2

class CObject3D;

// The mode's frame: the region selection in the mapping window, the scale and
// turn handles of the selection box, the right-button moves of the mapping and
// the camera, and the face picks in the 3D view.
void Mappermania();

// Tags (tag 1) the part of obj connected to face: neighbours by shared vertex
// indices when byIndex is non-zero, else by coincident positions (which clears
// every tag first). Faces already tagged 1 spread too; faces of another
// non-zero tag are neither changed nor crossed. groupMark (tag3) is 1 on face
// alone. Nothing for a face outside the object.
void TAGCLOSE(CObject3D* obj, int face, int byIndex);
// The same growth from face over the neighbours already in place.
void TagCloseToCloseFaces(CObject3D* obj, int face);
// Sets groupMark (tag3) on the faces connected to face whose normal is
// parallel to that of face reference (degenerate normals pass); a face already
// marked stops the growth.
void TagCoplanarFaces4(CObject3D* obj, int face, int reference);

// True while the mode is open and the mouse lies in the mapping window with a
// margin of 32 pixels.
bool MapperManiaEdition();

// The current object of the active table (no calculation); null when the
// index is out of range or the slot empty.
CObject3D* MapperEditCurrent();

// Side in pixels of the square mapping area: 0.8 times the screen height.
float MapperEditSide();
// The screen point of mapping m, and the mapping at screen (x, y).
CVector2 MapperEditToScreen(CVector2 m);
// The same transform taken once for many points.
struct MapperEditTransform {
  float S, du, dv, x0, y0, u0, v0;
  MapperEditTransform();
  CVector2 operator()(const CVector2& m) const {
    CVector2 s;
    // An empty view rectangle shows nothing: its points lie far off the screen.
    s.x = du != 0 ? x0 + (m.u - u0) * S / du : -1e30f;
    s.y = dv != 0 ? y0 + (m.v - v0) * S / dv : -1e30f;
    return s;
  }
};
CVector2 MapperEditToMapping(float x, float y);

// The mode's committed copy of the mapping of obj's vertices (one entry per
// vertex), taken afresh whenever obj is not the object it was taken from; null
// for no object or no vertex.
CVector2* MapperEditSaved(CObject3D* obj);
// Copies every vertex's mapping into the committed copy.
void MapperEditCommit(CObject3D* obj);
// The edited set: one entry per vertex, 1 on the corners of the selected faces
// (tag2) once MapperEditVisible recomputes it. Null as MapperEditSaved.
unsigned char* MapperEditEdited(CObject3D* obj);
unsigned char* MapperEditVisible(CObject3D* obj);
// Opening the mode on obj: obj changed, every vertex untagged, the mapping
// committed, the corners of the selected faces edited and tagged.
void MapperEditOpen(CObject3D* obj);
