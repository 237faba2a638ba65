// Object projection, closeness, occlusion and angles for scripts: vertices,
// faces and objects in camera space and on the screen, the nearest, hidden or
// "TAG" added object, objects and spheres against the view, heading angles,
// copies to the clipboard, and the scene's boxes recomputed.
#pragma once

struct CVector;
struct Variable;

// Heading smoothing steps in degrees, the vector flattened to x and z.
float HeadingStep(const CVector& v, float angle);
float HeadingBlend(const CVector& v, float angle, float t);
float HeadingSet(const CVector& v);

int script_get_vector_object(Variable* args);
int script_get_vector_object_2d(Variable* args);
int script_get_vector_object_face(Variable* args);
int script_get_object(Variable* args);
int script_get_object_2d(Variable* args);
int script_world_copytoclipboard(Variable* args);
int script_added_copytoclipboard(Variable* args);
int script_world_occlusion(Variable* args);
int script_added_occlusion(Variable* args);
int script_occlusion(Variable* args);
int script_world_closer(Variable* args);
int script_added_closer(Variable* args);
int script_added_closer_undrawn_find(Variable* args);
int script_added_closer_undrawn(Variable* args);
int script_added_closer_tag_find(Variable* args);
int script_added_closer_tag_find2(Variable* args);
int script_added_closer_tag(Variable* args);
float script_added_distance(Variable* args);
float script_angle_vector(Variable* args);
float script_angle_vector_int(Variable* args);
float script_angle_vector_set(Variable* args);
int script_calc(Variable* args);
