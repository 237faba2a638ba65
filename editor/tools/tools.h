// The interactive modelling tools the frame and the mouse call: the vertex to
// face selection copy, the brush and sculpt strokes, the edges of
// an object, the placing of added objects and the preview of one object.
#pragma once

class CObject3D;
class CVertexBuffer;

// While DOUBLE_SELECTION is set (0 at start), in the current object: the tag
// of every vertex i (in the vertex selection mode) and the selection of every
// face i (in the face selection mode) whose entry i of tag_faces_selected is 0
// are cleared. Runs at the end of every mouse call. The mask holds
// tag_faces_selected_count bytes (null and 0 at start); entries past it read 0.
extern int DOUBLE_SELECTION;
extern unsigned char* tag_faces_selected;
extern int tag_faces_selected_count;
void DoubleSelection();

// One frame of the tessellating brush: the keys, the image thumbnail, and while
// the left button is held a stroke on the current object under the mouse.
void Brushmania();
// Keeps BRUSH_MANIA as PREV_BRUSH_MANIA and returns it.
int ManageBrushMania();
// One frame of the sculpt tool (sculpt.h): the plane, the clicks and the keys.
void DoSculpt();
// Draws the edges of the object's faces as lines under the current world
// matrix, the view MVIEW and the view's projection with its near plane 8 x
// SMALLF farther (so the lines win the depth test over the faces), blending
// off; the near plane, the other states and the matrices are left as they were.
// Sets every face's under-the-mouse mark (tag3) to 1 and recomputes the radius.
// The lines are built once and kept in obj->EdgeLines, coloured (r, g, b) as that
// first call asked, until whoever changes the faces drops them. Nothing for a null object or one without faces; the last float is not
// read.
void DrawEdgesObj(CObject3D* obj, float r, float g, float b, float unused);
// On a click of the posing mode: a copy of replicate slot 1 is stored where the
// mouse points, as a new "SINGLE" added object or into the gathering one; an
// impostor's pose stores a 0.5 cube naming its source (poseadded.h).
void PoseAdded();
// Draws the object alone into the secondary surface with the given buffer
// (kept), framed to fit with its stored radius.
void QuickDrawSecondary(CObject3D* obj, CVertexBuffer* preview);
