// Editor state of the keys and the mouse in the 3D view that other editor
// parts set or read: the face-selection modifiers of the face tools, the spray
// brush, the bone-key centring, the free rotation, the mouse switch of scripts,
// the marker objects, the object tooltip and the mapping editor's window drag.
#pragma once

#include "modelling/scene/boneeditor.h"  // Required for: TOGGLE_TRANSLATEBONES

// Face-selection modifiers, each 0 or 1: Space selects a connected group, left
// Control whole elements (left Shift adds to them), left Shift alone single faces.
extern int TOGGLE_SELECTGROUPFACES;
extern int TOGGLE_SELECTELEMENT;
extern int TOGGLE_SELECTELEMENT_ADD;
extern int TOGGLE_SELECTSINGLEFACE;

// The spray brush: width 1 to 64 (16 at start), opacity 0 to 1 (1 at start).
extern int SPRAY_WIDTH;
extern float SPRAY_OPACITY;

// 1: a bone-key change centres the camera target on the posed vertices.

// 1 while the current object follows the mouse in free rotation.
extern int EDITION_ROTATE_FREE;
// Marker objects (TAG, PLAYER, CAMERA, BOT) are drawn and clickable (1 at start).
extern int TOGGLE_INFOS_USER_FRIENDLY;
// 1 after a pick outside play: the object's information tooltip is shown.
extern int TAG_DRAW_TOOLTIP;
// Sub-mode of the added-object placing tool.
extern int POZADDED_SELECTMODE;

// The mapping editor's window: being dragged by its title bar; a region
// selection in it (0 none, 1 rectangle or click, 2 lasso).
extern int MAPPEREDIT_MANIA_MOVE_WINDOW;
extern int SELECTION_MAPPEREDIT;

// The mapping editor's mouse work: the screen corners of the selection box the
// window drew last, the corner handle dragged to scale (left button) or turn
// (right button), the scaled box's corners and the turn angle in radians, the
// right-button moves of the mapping or the camera, and the remembered mapping
// point of the keyed edits.
extern float MAPPEREDIT_MINBOX[2], MAPPEREDIT_MAXBOX[2];
extern int MAPPEREDIT_SCALEMIN, MAPPEREDIT_SCALEMAX;
extern int MAPPEREDIT_ROTATEMIN, MAPPEREDIT_ROTATEMAX;
extern float MAPPEREDIT_SCALE1[2], MAPPEREDIT_SCALE2[2];
extern float MAPPEREDIT_ANGLE;
extern int MOVING_MAPPING_MAPPEREDIT, MOVING_CAMERA_MAPPEREDIT;
extern float SaveCoo[2];
