// Editor state that the start-up and the frame step set and that other frame
// code also reads: the view's arrow, the temporary bone nodes, the freehand
// stroke, the capture's time step and the data folders made at start-up. (The
// clip planes, the added objects' drivers and the play marker are
// editor/state/extra_drawing.h's.)
#pragma once

#include "foundation/globals.h"  // Required for: VELMORA_PATH_SIZE
#include "foundation/list.h"     // Required for: CList

class CObject3D;
class CVertexBuffer;

// Temporary bone nodes of each world object (0 to 256): play does not start or
// stop while any object has some.
enum { TEMP_NODE_OBJECTS = 8192 };
extern int TempNodesCount[TEMP_NODE_OBJECTS];

// The texture chosen in the texture modifier window.
extern int TEXMODIFIER_NT;

// Freehand stroke: 0 off, 1 armed (the next press in the view starts it), 2
// drawing. Its points are the mesh-script host's shape_artistmesh.
extern int TOGGLE_ARTIST_MESH;

// Animation time added for each captured frame of a movie.
extern float SAVE_ANIM_DIRECTX_RENDERING_INCDT;
// Remaining time of the in-view message text, counted down like the tooltips.
extern float temp_str_tooltip_message_drawed;
// 1: the texture strip is drawn again at the next frame.
extern int TOGGLE_SHOWTEXTURES_DRAW;

// The 2D arrow of the view: its object (kept for the view's drawing) and buffer.
extern CObject3D* objArrow;
extern CVertexBuffer* vbArrow;

// Folders set at start-up: the scene browser's folder, the models folder at
// launch, the backups and the save backup's folder.
extern char qel_file_directory[VELMORA_PATH_SIZE];
extern char path_at_launch[VELMORA_PATH_SIZE];
extern char RepertoireBACKUP[VELMORA_PATH_SIZE];
extern char RepertoireQELTemporaire[VELMORA_PATH_SIZE];
