// The 3D view's interaction state: the camera helpers, the measure, the last
// pick, the selection rectangle, the mouse history of the drags and the clocks
// of the view. The camera itself (Camera, Target, MVIEW) is in
// foundation/globals.h and its orbit (CamXDep, CamYDep, CamZoom) in the scene.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

// Render targets of the view: the screen and the mapper's off-screen surface.
enum { PRIMARY = 13, SECONDARY7 = 50044 };

// Camera helpers.
extern CVector Decalage;     // offset of the camera target from the current object's position
extern float velZoom;        // speed of the orbit radius, in distance per time step

// Measure: the two picked points in world space; ToggleMeasure 0 idle, 1 first point, 2 both.
extern CVector MeasureA, MeasureB;
extern int ToggleMeasure;

// The last pick: the point relative to the object's position, and in world space.
extern CVector PointerDecalage, PointerDecalageWorld;

// Start corner of the selection rectangle or circle.
extern int SelX, SelY;
// How a vertex shape combines with the earlier selection: 0 replace, 1
// intersect, 2 add, 666 subtract.
extern int LASTQ;
// Screen centre of the last face-selection shape.
extern float CenterSelected[2];

// Mouse and key history.
extern int aBouton[2];                // buttons as the frame copied them after the previous call
extern int axMouse, ayMouse;          // mouse at the last drag step
extern int MegaBoutonGaucheReleased;  // drag guard: -20 after a camera drag, back to 0 while the button is up
extern int oldMegaBoutonGauche;       // left button at the end of the previous dispatcher call
extern int actMegaBoutonGauche;       // 1 in the dispatcher call that finds the left button released
extern int POS_XDEPYDEP;              // non-zero when a drag turned the camera this frame (which drag)
extern int PREVIOUS_CLICK;            // frames left to resolve a registered pick
extern char activated;                // this call consumed the mouse
extern int Oldx, Oldy;                // mouse when the space bar flipped a deformation mode
extern int TA_last;                   // 1 after a key release; 0 once a transform ran with space held

// Clocks and marks of the view.
extern float TIME_WATER;  // running clock of water and other animated effects
extern int drawVRICON;    // the VR icon is drawn this frame
