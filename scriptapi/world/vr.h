// The head-mounted play built-ins without a headset: the mode queries answer
// 0, the settings are taken and ignored, and the hand answers from the camera
// and the mouse buttons, one hand held a unit in front of the eye; and the
// share of an added object that lies in an oriented box.
#pragma once

#include "foundation/vector.h"

class CObject3D;
struct Variable;

// The heading of view direction d in degrees: 90 along +z, 270 along -z,
// 360 along +x; 0 for a view straight up or down.
float VRHeading(const CVector& d);
// 1 as soon as more than pc of o's vertices, placed by rotation rot (degrees)
// and then position pos, lie strictly inside mini..maxi; else 0.
int InABox(const CObject3D* o, const CVector& rot, const CVector& pos, const CVector& mini, const CVector& maxi,
           float pc);

int script_is_vr(Variable* args);
int script_is_googlevr(Variable* args);
int script_is_googlevronly(Variable* args);
int script_toggle_hands(Variable* args);
int script_set_vr_scaling(Variable* args);
int script_set_vr_hands_scaling(Variable* args);
int script_get_vr_hand_matrix(Variable* args);
int script_get_vr_hand_matrix_orientation(Variable* args);
int script_get_vr_hand_eulers(Variable* args);
int script_get_vr_hands_position(Variable* args);
int script_get_vr_hands_infos(Variable* args);
int script_is_in_a_box(Variable* args);
