// The formula table TranslateZ: the small script API that implicit surfaces and
// procedural textures are compiled against (one constant, forty built-ins), and
// the procedural images and alpha the texture built-ins read and write.
#pragma once

#include "script/translation.h"

enum { FORMULA_TABLE_SIZE = 44, FORMULA_FUNCTIONS = 40 };

extern float ePI;
extern const TranslationVars TranslateZ[FORMULA_TABLE_SIZE];
extern const TranslationClass ClassZ[1];

// The procedural program's images (four bytes a pixel, R G B A) and the address
// of its alpha variable's int value; sizes -1 when unset.
extern unsigned char* textureraw;
extern int texturew, textureh;
extern unsigned char* bumpraw;
extern int bumpw, bumph;
extern int* alphavar;

class Program;

// Reads and compiles a program text against the formula table with debug
// messages collected (left on after success). False when it does not read or
// compile: collection is switched off, the program released and the messages
// cleared.
bool FormulaPrepare(Program& program, const char* text);

// Fractional part in (0, 1] for negative values: 1 for 0 and negative integers.
float modulo1(float v);
// Two-stage bilinear blend of four channel values, truncated at each stage.
int bilinear(int a, int b, int c, int d, float tx, float ty);

int script_randx(Variable* a);
float script_sup(Variable* a);
float script_inf(Variable* a);
float script_int(Variable* a);
float script_th(Variable* a);
float script_sh(Variable* a);
float script_ch(Variable* a);
int script_bump(Variable* a);
int script_bump_global(Variable* a);
int script_texR(Variable* a);
int script_texG(Variable* a);
int script_texB(Variable* a);
int script_texA(Variable* a);
int script_tex_globalR(Variable* a);
int script_tex_globalG(Variable* a);
int script_tex_globalB(Variable* a);
int script_tex_globalA(Variable* a);
int script_tex3D_globalR(Variable* a);
int script_tex3D_globalG(Variable* a);
int script_tex3D_globalB(Variable* a);
int script_tex3D_globalA(Variable* a);
int script_rgb(Variable* a);
int script_alpha(Variable* a);
float script_clamp(Variable* a);
float script_mod(Variable* a);
float script_fact(Variable* a);
float script_exp(Variable* a);
float script_log(Variable* a);
float script_abs(Variable* a);
float script_floor(Variable* a);
float script_fract(Variable* a);
float script_pow(Variable* a);
float script_inv(Variable* a);
float script_sat(Variable* a);
float script_square(Variable* a);
float script_scie(Variable* a);
float script_dirac(Variable* a);
// InteriorAdded, InteriorScene and InteriorWorld are in interior.h.
