// Box meshes made from oriented boxes, and the navigation and proxy meshes of
// scene objects built from their box trees.
#pragma once

class CObject3D;
struct CPOB;
struct CGenerator;
struct CMetaballs;

// While non-zero, box meshes are 75 % of their box (1.5 x the half sizes),
// else the whole box. 0 at start.
extern unsigned char genpobmeshscale;

// A new box mesh (CObject3D::Cube2) along the box's axes about its centre,
// its world positions (Calc) through the object's rotation and position; its
// world normals are the cube's own. Null for a null object or box.
CObject3D* genPOBMesh(CObject3D* obj, CPOB* box);
// False for a null box or a half size below SMALLF2 in magnitude.
bool POBValid(CPOB* box);
// Appends to the set a tube along each of the box's largest axes (two or three
// when they tie), through its centre in the world, end to end across the box,
// of value 0.6 x that half size at both ends.
void AddPOBMeta(CMetaballs* set, CObject3D* obj, CPOB* box);

// The boxes a navigation mesh is made of, at most 16, from the tree of a
// centre split: the root when it has no children; its four grandchildren when
// all exist and are valid (mode 0 each itself, other modes each replaced by
// their children, and a child by its two valid children); else its two
// children when the existing ones are valid; else the root. Returns the count.
int GatherNavMeshBoxes(CPOB* root, int mode, CPOB* boxes[16]);

// CGenerator::AddCalc of obj after growing the generator's arrays to hold the
// whole object; false, with nothing appended, when the room cannot be made.
bool AddCalcGrowing(CGenerator* g, CObject3D* obj);

// Takes a finished navigation mesh (result) of the object at index (added: 1
// for an added object, 0 for a world object) into the scene and answers true,
// or false when it cannot (the caller then frees it). Installed by the scene.
typedef bool (*NavMeshAppendFunction)(CObject3D* result, int index, int added);
extern NavMeshAppendFunction NavMeshAppendHook;

// The faces that take part are those whose selection mark (tag2) is 1, or all
// when none is marked; the face tags keep the marks. Mode 0 joins the box
// meshes of a tree of depth 2, mode 1 of depth 4; mode 2 welds the metaball
// surface about the boxes of a depth-4 tree (iso-level 36 / radius, cells of a
// seventh of the radius; the object's radius is stored) and adds nothing when
// the surface is empty. The result, in the object's own frame with its position
// and rotation, goes to NavMeshAppendHook (freed when unset or refused). Other
// modes add nothing.
void CreateNavMeshPOB(int index, CObject3D* obj, int mode, int added);
// Mode 1: as CreateNavMeshPOB mode 1 with box meshes of 75 % of their box.
// Mode 2: four crossed double-sided planes over the object's bounds, each quad
// mapped over the unit square. Other modes add nothing.
void CreateNavMeshPOB2(int index, CObject3D* obj, int mode, int added);
