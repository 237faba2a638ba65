// Render-to-texture probes: the six-face cross image and its placement, the
// cube face table, reflections and object shots into texture slots, and the
// real-time probes warped into polar environment maps on off-screen surfaces.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "image/imagedata.h"

class CObject3D;
class CVertexBuffer;

// The cross of six faces (3 x 4 cells of size_probic pixels, RGBA) and its face side.
extern IMAGE_DATAS probic;
extern int size_probic;

// The view that every probe, reflection and shot saves first and puts back last:
// the interface's view matrix, drawing surface, focal distance, projection size and
// display scale, and ROLL, Camera, Target and MVIEW. Saving sets the display scale to 1.
class C3DAPIBASE;

struct ProbeSavedView {
  CMatrix view;
  int surface = 13;
  float focal = 0;
  int projSize[2] = {0, 0};
  float displayScale = 1;
  float roll = 0;
  CVector camera, target;
  CMatrix mview;  // MVIEW: the frame loads it again after its script functions
};
ProbeSavedView ProbeSaveView();
void ProbeRestoreView(const ProbeSavedView& saved);

// The surface that shots of objects and probe faces are drawn into, at its full size.
enum { SHOT_SURFACE = 50043 };
// The editor's render view height that a shot's focal distance is scaled by.
int ShotViewHeight(const C3DAPIBASE* api);
// Makes the shot surface (w x h) the target, cleared, with the shot's render
// states, viewport, focal distance and projection.
void ShotSurfaceBegin(C3DAPIBASE* api, int w, int h);

// One view rendered into surface code `surface` (w x h) with focal distance focal,
// from eye along dir: target set up and cleared, Camera/Target/ROLL/MVIEW set, the
// scene's camera moved, then `function` run through the scene hook (a compiled
// script function) or, when null, the whole scene drawn.
void ProbeRenderView(int surface, int w, int h, float focal, const CVector& eye, const CVector& dir,
                     void* function);

// Cube faces 0..5 (+Z, -Z, +X, -X, +Y, -Y): direction, cross cell and mirrors.
struct ProbeCubeFace {
  CVector direction;
  int cellX, cellY;
  int mirrorX, mirrorY;
};
extern const ProbeCubeFace ProbeCubeFaces[6];

// Places one face (size_probic squared RGBA pixels, malloc'ed; freed here) into
// cell (x, y) of probic, mirrored as asked, alpha 255. Refused (pixels still
// freed, nothing written) without a cross of the current size or for a cell
// outside it; false then.
bool setDataToProbe(unsigned char* pixels, int x, int y, int mirrorX, int mirrorY);
// The n x n image turned by 180 degrees (alpha 255); the input is freed.
unsigned char* flippy(unsigned char* pixels, int n);
// A new n x n RGBA polar map of the cross (malloc'ed; the caller frees it):
// row i at latitude pi/2 - i pi / n, column k at longitude k 2 pi / (n - 1);
// the direction's strictly largest axis picks the cell, sampled at the nearest
// pixel clamped to the cell; alpha 255. Null for n below 1 or without a cross.
unsigned char* CalculateEnvMapFromProbe(int n);

// The face an orientation text names ("+Z" 0 ... "-Y" 5; anything else 0).
int ProbeOrientationFace(const char* orientation);
// Camera at p looking along face's direction: its view matrix, cell, mirrors,
// camera and target. A face outside 0..5 is taken as 0.
void ProbeParams(const CVector& p, CMatrix* view, int face, int* cellX, int* cellY, int* mirrorX, int* mirrorY,
                 CVector* camera, CVector* target);

// One view from p along N (surface 50043, 90-degree field) into texture slot nt,
// resampled to its size; nt < 0 takes the first free slot, and then save also
// writes "probe_relfection.png" into ExecutablePath. The slot written; -1, with
// nothing drawn or written, when no slot is free, nt is above 447 or its slot
// holds no pixels, or the surface has no size.
int CreateNewTextureReflection(int nt, const CVector& p, const CVector& N, void* function, int save);
// The probe-to-texture operation of the texture tools, debug output off; -1 and
// nothing drawn until they install it.
typedef int (*ProbeTextureFunction)(int nt, const CVector& p, void* function, int save);
extern ProbeTextureFunction CreateNewTextureProbeHook;
int CreateNewTextureProbe(int nt, const CVector& p, void* function);

// A shot of one mesh into image (surface 50043's size, RGBA, alpha flag 1; its
// earlier pixels are not freed), from camera towards target, or with bound set
// towards the centre of the mesh's box from the distance that frames it. Without
// a mesh or a surface size the record is left empty and nothing is drawn.
void CreateNewTextureFromObjectSingle(CObject3D* obj, IMAGE_DATAS* image, const CVector& camera,
                                      const CVector& target, int colourMode, int bound);
// The mesh drawn once with the shot effects at its position and rotation; its
// vertex colours are set first: lit by the day light (colourMode > 0, or < 0 for
// an exterior mesh) or white.
void DrawSingleObject(CObject3D* obj, int colourMode, float k);
// Grows min and max (as the caller starts them) over the placed vertices and
// the mesh's position.
void BoxCalcC(CObject3D* obj, CVector& min, CVector& max);

// The editor's input as the object shot reads it: whether a key-table entry
// ('w' 119, 'W' 87) is held, and the height of the editor's render view. The
// editor installs them; unset, no key is held and the height is the interface's
// window height.
typedef int (*ProbeKeyHeldFunction)(int key);
typedef int (*ProbeViewHeightFunction)();
extern ProbeKeyHeldFunction ProbeKeyHeldHook;
extern ProbeViewHeightFunction ProbeViewHeightHook;

// The stored polar warp mesh: vertices {x, y, u, v} and triangles {a, b, c, face}.
extern const int nv_warp_polaris, nf_warp_polaris;
const float* WarpPolarisVertices();  // nv_warp_polaris x 4 floats
const int* WarpPolarisFaces();       // nf_warp_polaris x 4 ints

// The real-time six-face probe's faces 0..5 (-Z, +X, +Z, -X, +Y, -Y): view
// direction and the mirrors of its warp; the four-face probe's directions (not
// normalised: they are where used).
struct ProbeRealtimeFace {
  CVector direction;
  int mirrorX, mirrorY;
};
extern const ProbeRealtimeFace ProbeRealtimeFaces[6];
extern const CVector ProbeTetraDirections[4];
// The warp effect text of both real-time probes.
extern const char shader_hll_quadic_probe[];

// The warp mesh of one face as a vertex buffer (table vertices in first-use
// order); null for a face outside 0..5.
CVertexBuffer* ProbeFace(int face);
void InitRealtimeProbe();
void DrawRealtimeProbeFace(int face, int w, int h, int mirrorX, int mirrorY);
void DrawRealtimeProbeFace4(int face, int w, int h, int mirrorX, int mirrorY);
// Six (or four) views from pos rendered into surf and warped into surfto. 0;
// nothing drawn when either code is not an off-screen surface (50038..50061)
// or names one without a size.
int DrawSecondaryProbe(int surfto, int surf, const CVector& pos, void* function);
int DrawSecondaryProbe4(int surfto, int surf, const CVector& pos, void* function);

// The lazily made effects and meshes (kept for the program's life).
extern CVertexBuffer* vbshot1;
extern CVertexBuffer* vbshot;
extern CVertexBuffer* vb_rt_probe[6];
extern CVertexBuffer* vb_shader_rt_probe;
extern CVertexBuffer* vb_shader_rt_probe4;
