// World generation lines: the parameter globals that the replication and
// procedural mesh operations share with their dialogs, and the readers of the
// lines that carry them. The bank index is BANK_OBJ_NUMBER
// (editor/state/extra_drawing.h).
#pragma once

#include "editor/dialogs/pmeshes.h"  // Required for: pmesh_var_keepmapping, pmesh_var_scale, ...
#include "editor/textcommands/lines.h"

// Populate: spacing percentage, lattice side N (N x N x N cells), percentage of
// the cells that get a copy, random values thrown away first.
extern int POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed;
// Fractal: tree levels, children per node, child size percentage, random values
// thrown away first.
extern int FRACTAL_DEPTH, FRACTAL_NUMBERS, FRACTAL_PERCENT, FRACTAL_SEED;

enum {
  POPULATED_MAX_SIDE = 10,     // a larger lattice side is refused, as its dialog does
  FRACTAL_MAX_BRANCHES = 128,  // room of a node for children
};

// GRID XYZ nx ny nz PC pc bank (words 1 and 5 are not read). False, *g partly
// written, when a count or the percentage is missing; a missing bank keeps
// BANK_OBJ_NUMBER.
struct GridLine {
  int nx, ny, nz, percent, bank;
};
bool ReadGridLine(const LineWords& w, GridLine* g);

// POPULATED scale nb density seed bank: each missing word keeps its global.
struct PopulatedLine {
  int scale, numbers, density, seed, bank;
};
PopulatedLine ReadPopulatedLine(const LineWords& w);

// FRACTAL depth nb pc seed orientation bank: each missing word keeps its global,
// the orientation is 0 when missing, the branch count is at most 128.
struct FractalLine {
  int depth, numbers, percent, seed, orientation, bank;
};
FractalLine ReadFractalLine(const LineWords& w);

// The impostor lines. Bank form (word 1 "BANK"): bank entry n, pc, pc2,
// density, iter, random from words 2 to 7; the keywords without NOUNDER place
// copies of the bank object lowered so that its top is at 0, as the dialog
// does, and every bank form passes 0 as the under flag; vertical is 0, 1 or 666
// for IMPOSTORS..., VERTICALIMPOSTORS..., VERTICALSINGLEIMPOSTORS....
// Grass form (IMPOSTORS and IMPOSTORSNOUNDER without "BANK"): texture n, pc,
// pc2, density, iter, tagx, tagz, random from words 1 to 8, under 1 for
// IMPOSTORSNOUNDER. Missing numbers read 0. False for any other line.
struct ImpostorLine {
  bool bank;
  bool lower;
  int n, pc, pc2, density, iter, tagx, tagz, random;
  int under, vertical;
};
bool ReadImpostorLine(const LineWords& w, ImpostorLine* out);

// PROCEDURALBANK1 to PROCEDURALBANK4 keep scale grid decal: the bank entry 0 to
// 3 and the four values, each missing word keeping its global. False for any
// other line.
struct ProceduralLine {
  int bank;
  int keepmapping, scale, grid, decal;
};
bool ReadProceduralLine(const LineWords& w, ProceduralLine* out);
