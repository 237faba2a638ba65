// The play camera built-ins: the eye, the target and the roll, views built for
// off-screen passes, the focal distance and the near and far planes, the stereo
// eye, the scene-switch function; and the focus and tracking that attach the
// eye or the target to an added object, a clone or a point, the scene's orbit
// and an orbit of the script's own.
#pragma once

#include "foundation/vector.h"

class Fonction;
struct Variable;

// The eye and target that setCameraV and setTargetV replaced.
extern CVector TMP_Camera666, TMP_Target666;
// The backup resetViewForRendering goes back to (nothing writes it: zero).
extern CVector BAKCamera, BAKTarget, ACBAKCamera, ACBAKTarget;
// The eye and target kept with the scene tab shown; restoreViewForRendering's.
extern CVector Camera_old, Target_old;
// The near and far planes the render targets put back (0.01 and 6666).
extern float FRONT, BACK;
// The script's single-eye drawing function (null none) and the eye drawn.
extern Fonction* function_singleeye_draw;
extern int EYE_TYPE_VR;

// The script function of that name in the program of the running function f
// (the first of the name in its list), or null.
Fonction* ScriptFunctionNamed(Fonction* f, const char* name);

// The camera and view.
int script_setcameratarget(Variable* args);
int script_setCT(Variable* args);
int script_setcamera(Variable* args);
int script_settarget(Variable* args);
int script_retrieve(Variable* args);
int script_retrieve2(Variable* args);
int script_set_value_camera(Variable* args);
int script_set_value_target(Variable* args);
int script_get_camera(Variable* args);
int script_get_target(Variable* args);
int script_get_camera_gen(Variable* args);
int script_get_target_gen(Variable* args);
int script_get_camera_intrinsics(Variable* args);
int script_get_vector_intrinsics(Variable* args);
int script_set_roll(Variable* args);
int script_restore_rendering(Variable* args);
int script_set_view_for_rendering(Variable* args);
int script_set_matrix_view_for_rendering(Variable* args);
int script_reset_view_for_rendering(Variable* args);
int script_setfov(Variable* args);
int script_setfovbase(Variable* args);
int script_setdistance(Variable* args);
float script_getdistance(Variable* args);
int script_set_distance(Variable* args);
int script_setnearfar(Variable* args);
int script_set_frontback(Variable* args);
int script_set_draw_singleeye(Variable* args);
int script_get_stereodecals(Variable* args);
int script_get_eye(Variable* args);
int script_render_vr_x(Variable* args);
int script_render_vr_y(Variable* args);
int script_set_execute_qel(Variable* args);

// Focus and tracking.
int script_camera_focus(Variable* args);
int script_camera_focus_added(Variable* args);
int script_camera_focus_clone(Variable* args);
int script_camera_focus_xyz(Variable* args);
int script_camera_follow_clone(Variable* args);
int script_camera_added(Variable* args);
int script_target_added(Variable* args);
int script_camera_track(Variable* args);
int script_no_camera_tack(Variable* args);
int script_camera_track_added_x(Variable* args);
int script_camera_track_added_y(Variable* args);
int script_camera_track_added_z(Variable* args);
int script_camera_track_camera_x(Variable* args);
int script_camera_track_camera_y(Variable* args);
int script_camera_track_camera_z(Variable* args);
int script_camera_getx(Variable* args);
int script_camera_gety(Variable* args);
float script_camera_getzoom(Variable* args);
int script_camera_xy(Variable* args);
int script_camera_zoom(Variable* args);
int script_camera_rotation(Variable* args);
int script_camera_rotation2(Variable* args);
int script_camera_normal(Variable* args);
int script_view_update(Variable* args);
