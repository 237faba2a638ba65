// The junction between two objects of the editor's scene chosen in vertex
// selection, and the "Junction Edges Closing" front that picks its objects
// from the selection and adds the strip to the scene.
#pragma once

class CObject3D;

// Joins welded copies of objects first and second of the added table (while
// TOGGLE_ADDED is set) or of the world table, along their selected open-border
// vertices, trying the swapped order when the first fails. The sources keep
// their geometry; their face selections are cleared. Null for indices that are
// equal, negative or outside the table, an empty slot, or no junction.
CObject3D* JunctionEdgesClose(int first, int second);

// The command: in multiple selection (TOGGLE_SELECTION) two selected world
// objects go to JunctionEdgesClose2, three to JunctionEdgesClose3, more are
// refused with a message; otherwise vertexSelection must be set and first and
// second name two objects for JunctionEdgesClose. The strip is placed at its
// box centre and appended to the active table. 1 when added, else 0.
int JunctionEdgesClosing(int vertexSelection, int first, int second);
