// Quads on object faces for scripts: a ray from a base point along a direction
// against one object, all world or added objects, or the tagged ones, and the
// square lying flat on the face it hits first; the getters of the last quad and
// of the last collision result, and a direction's tangent and binormal.
#pragma once

struct CVector;
class CObject3D;
struct Variable;

// The last quad: the face hit (-1 before a hit), the squared distance bound of
// the search (10000 at the start of each quad built-in), the normal and the two
// in-plane axes; the hit point is GFOBD_Pointer (scriptapi/script_anim.h).
extern int GFOBD_FACE;
extern float GFOBD_distance;
extern CVector GFOBD_NORM, GFOBD_T, GFOBD_B;

// 1 when the ray from base along dir hits a face of obj (turned towards base
// for s 1, away for s -1) nearer than GFOBD_distance, which it lowers.
int GetFaceObjectBaseDir(CObject3D* obj, CVector base, CVector dir, float s);

float script_calcworld_quad3d(Variable* args);
float script_calcadded_quad3d(Variable* args);
float script_calcworld_quad3d_all(Variable* args);
float script_calcadded_quad3d_all(Variable* args);
float script_calcworld_quad3d_tag(Variable* args);
float script_calcadded_quad3d_tag(Variable* args);
int script_pointQuadPOINT(Variable* args);
int script_pointQuadNORM(Variable* args);
int script_pointQuadT(Variable* args);
int script_pointQuadB(Variable* args);
int script_vector_tangent(Variable* args);
int script_vector_binormal(Variable* args);
int script_pointI(Variable* args);
int script_normalI(Variable* args);
int script_faceI(Variable* args);
int script_worldI(Variable* args);
int script_addedI(Variable* args);
int script_resultI(Variable* args);
