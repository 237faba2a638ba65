// Quick balls: a table of spheres a scene script fills every frame, splatted
// as soft sprites into a density image (secondary surface 7) and composed on
// the drawing surface as lit, gradient-mapped quads (liquids, smoke, clouds).
#pragma once

#include "foundation/vector.h"
#include "scriptapi/drawtargets.h"  // Required for: QuickBalls, nQuickBalls, QUICKBALLS_MAX

struct Variable;
class CVertexBuffer;

enum { QUICKBALLS_SPRITE = 1030, QUICKBALLS_BATCH = 64 };

// The box of the centres added since the last reset.
extern CVector QB_VolumMin, QB_VolumMax;
// The derivation step, the mapping strength and the free parameter of the composition.
extern CVector CST_QUICKBALLS;
extern float SCALE_QUICKBALLS;
extern int texture_sprite_quickballs;
extern unsigned char QUICKBALLS_DrawSilhouette, ENVIRONMENT_QUICKBALLS, init_quickballs;
extern float save_alpha_qz;
// The quad buffer and the effects: vbQZ, shaderQZ to shaderQZ3, basefxblack and
// basefxblackmorph (scriptapi/script_anim.h); the occluder effects in force.
extern int shaderQZ_pos, shaderQZ_locked, shaderQZ_value;
extern CVertexBuffer *fxblack, *fxblackmorph;
extern const char *shader_script_QZ, *shader_script_QZ_2, *shader_script_QZ_3, *shader_script_black,
    *shader_script_black_morph;
// The visible list of a draw: ball index, view depth, and the square of the silhouette pass.
extern int qbtab[QUICKBALLS_MAX];
extern float qbtabz[QUICKBALLS_MAX];
extern float qbtabV[QUICKBALLS_MAX][3];

// The built-in sprite's texel (i, j) value (its first three bytes).
int QuickBallSpriteValue(int i, int j);
// The first call builds the sprite, the quad buffer and the effects; later
// calls rebuild the sprite when the renderer dropped it. Either way the
// built-in occluder effects are put back in force.
void InitQuickBalls();
void DRAW_QUICKBALLS(int nt, float a, const CVector& light);
// Releases the sprite's buffer and the effects (they belong to the renderer that
// built them): the next draw or play start builds them again.
void FreeQuickBalls();
// Sorts entries lo to hi of qbtabz increasing, qbtab with them.
void QZ_QuickSort(int lo, int hi);
int QBInclusionAdded(int n);
// Installs InitQuickBalls as the play start's quick-ball reset.
void InstallQuickBalls();

// The settings a scene tab keeps.
struct QuickBallsTab {
  int count = 0, sprite = -1;
  float scale = 1.0f;
  unsigned char init = 1;
  int value = 0, pos = 0, locked = 0;
  float alpha = -1.0f;
};
void SaveQuickBallsTab(QuickBallsTab* t);
void LoadQuickBallsTab(const QuickBallsTab& t);

int script_reset_quickball(Variable* args);
int script_resetextra_quickball(Variable* args);
int script_setscale_quickball(Variable* args);
int script_setex_quickballs(Variable* args);
int script_setparams_quickball(Variable* args);
int script_setparamsextra_quickball(Variable* args);
int script_draw_quickball_setparams(Variable* args);
int script_add_quickball(Variable* args);
int script_addV_quickball(Variable* args);
int script_draw_quickball_zfight(Variable* args);
int script_draw_quickball_set_param(Variable* args);
int script_draw_quickball_setshader(Variable* args);
int script_draw_quickball_setshaderm(Variable* args);
int script_draw_quickball(Variable* args);
int script_draw_quickball_smoke(Variable* args);
int script_draw_quickball_smoke2(Variable* args);
int script_draw_quickball_owner(Variable* args);
