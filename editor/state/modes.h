// The editor's modes: tool windows and painting (*_MANIA), deformations
// (GEOMETRY_*), selection and placement (TOGGLE_*), what is selected, and the
// play state that the keys and the mouse test before they act.
#pragma once

#include "foundation/globals.h"  // Required for: KEYFRAMER_KEYNUM
#include "foundation/vector.h"  // Required for: CVector

// Tool windows and painting modes, 0 off.
extern int SPRAY_MANIA;      // spray painting on the current texture
extern int SCULPT_MANIA;     // sculpting
extern int BRUSH_MANIA;      // brush
extern int MAPPEREDIT_MANIA; // mapping editor window
extern int UNDO_MANIA;       // undo window

// Deformations: 0 off, 1 to 3 the X, Y, Z axis, negative the same axes moving the other end.
extern int GEOMETRY_BLENDING;  // bend
extern int GEOMETRY_TAPING;    // taper
extern int BENDTAP;            // weight curve of both, 0 to 2 ("x" cycles it)

// Selection and placement modes, 0 off.
extern int TOGGLE_SELECTSHAPE;   // selection-shape tool
extern int TOGGLE_SELECTPATHS;   // selection-paths tool
extern int TOGGLE_GREEN;         // vegetation is edited (the current object is a vegetation item)
extern int TOGGLE_TREEEDIT;      // bone-tree edit mode
extern int TOGGLE_AMPOULES;      // lights are edited (some rules test 1, others non-zero)
extern int TOGGLE_POZADDED;      // placing added objects
extern int TOGGLE_POZGREEN;      // placing vegetation
extern int TOGGLE_TEMPNOADDED;   // one-command permission: the next choice acts on world objects

// What is selected or grabbed.
extern int BIDULE_SELECTED;               // a mode made a selection of its own (search, lights, bend)
extern int VEGETAL_SELECTED;              // selected vegetal, -1 none
extern int SELECTED_PIVOT;                // selected bone pivot, -1 none
extern int SelectedLight;                 // the edited light of the renderer's table, -1 none
extern int SELECT_VERTICES_COUNT_UNLOAD;  // vertex-edit snapshot throttle, reset by every undo
extern int SELECTSHAPE;                   // shaping-path point grab: -1 none, 1 grabbed
extern int SELECTION;                     // the edit handler registered a pick to resolve
extern int SELECTION_QUADSELECT;          // a rectangle selection is drawn (space held)
extern int SELECTION_ALPHA_QUADSELECT;    // -1 idle, 0 or more while an alpha lasso runs
extern int SELECTVERTEX;                  // vertex selection tool
extern int SELECT_FACES_MAPPING_COO;      // the select-by-mapping window is shown
extern CVector NORMALEXTRUDE;             // normal of the vertex selection
extern int ACTIVATE_TRANSFORM;            // gizmo handle dragged: 0 none, 1 to 3 X, Y, Z, 4 uniform, -1 after 4
extern int PROCESS_QUICK_EDIT;            // the gizmo is shown this frame
extern int MOVING_SUBWINDOWS;             // a tool window is being moved

// Mapping editor's view rectangle in texture space: two corners (u, v).
extern float MAPPEREDIT_XY1[2];
extern float MAPPEREDIT_XY2[2];
