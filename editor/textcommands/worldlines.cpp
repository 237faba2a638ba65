// World generation lines: grids, population and fractal replication of a bank
// object or the selection, impostors and grass over the selected world object,
// and procedural meshes from a bank object. The lines are read and checked
// here; the replications run the dialogs' operations, the others come with
// world generation, and until then a line that passes its checks answers as
// not available.
#include "editor/textcommands/worldlines.h"

#include <string.h>  // Required for: strncmp()

#include "editor/dialogs/pmeshes.h"       // Required for: ApplyProceduralMesh(), pmesh_var_scale...
#include "editor/state/banks.h"          // Required for: Bank_Object, BANK_SLOTS
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER
#include "editor/state/messages.h"       // Required for: EditorInfos()
#include "scene/qel.h"                  // Required for: SCENE_SLOTS

bool ReadGridLine(const LineWords& w, GridLine* g) {
  if (!g) return false;
  g->bank = BANK_OBJ_NUMBER;
  ReadInt(w[7], &g->bank);
  return ReadInt(w[2], &g->nx) && ReadInt(w[3], &g->ny) && ReadInt(w[4], &g->nz) && ReadInt(w[6], &g->percent);
}

PopulatedLine ReadPopulatedLine(const LineWords& w) {
  PopulatedLine p{POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed, BANK_OBJ_NUMBER};
  ReadInt(w[1], &p.scale);
  ReadInt(w[2], &p.numbers);
  ReadInt(w[3], &p.density);
  ReadInt(w[4], &p.seed);
  ReadInt(w[5], &p.bank);
  return p;
}

FractalLine ReadFractalLine(const LineWords& w) {
  FractalLine f{FRACTAL_DEPTH, FRACTAL_NUMBERS, FRACTAL_PERCENT, FRACTAL_SEED, 0, BANK_OBJ_NUMBER};
  ReadInt(w[1], &f.depth);
  ReadInt(w[2], &f.numbers);
  ReadInt(w[3], &f.percent);
  ReadInt(w[4], &f.seed);
  ReadInt(w[5], &f.orientation);
  ReadInt(w[6], &f.bank);
  if (f.numbers > FRACTAL_MAX_BRANCHES) f.numbers = FRACTAL_MAX_BRANCHES;
  return f;
}

bool ReadImpostorLine(const LineWords& w, ImpostorLine* out) {
  static const struct {
    const char* word;
    int vertical;
    bool noUnder;
  } kForms[] = {
      {"IMPOSTORS", 0, false},
      {"IMPOSTORSNOUNDER", 0, true},
      {"VERTICALIMPOSTORS", 1, false},
      {"VERTICALIMPOSTORSNOUNDER", 1, true},
      {"VERTICALSINGLEIMPOSTORS", 666, false},
      {"VERTICALSINGLEIMPOSTORSNOUNDER", 666, true},
  };
  if (!out) return false;
  for (const auto& k : kForms) {
    if (!w.Is(0, k.word)) continue;
    ImpostorLine m{};
    m.bank = w.Is(1, "BANK");
    if (!m.bank && k.vertical != 0) return false;  // the vertical forms exist with a bank only
    const int first = m.bank ? 2 : 1;
    int* const bankWords[] = {&m.n, &m.pc, &m.pc2, &m.density, &m.iter, &m.random};
    int* const grassWords[] = {&m.n, &m.pc, &m.pc2, &m.density, &m.iter, &m.tagx, &m.tagz, &m.random};
    if (m.bank)
      for (int i = 0; i < 6; ++i) ReadInt(w[first + i], bankWords[i]);
    else
      for (int i = 0; i < 8; ++i) ReadInt(w[first + i], grassWords[i]);
    m.lower = m.bank && !k.noUnder;
    m.under = m.bank ? 0 : (k.noUnder ? 1 : 0);
    m.vertical = k.vertical;
    *out = m;
    return true;
  }
  return false;
}

bool ReadProceduralLine(const LineWords& w, ProceduralLine* out) {
  const char* k = w[0];
  if (!out || strncmp(k, "PROCEDURALBANK", 14) != 0 || k[14] < '1' || k[14] > '4' || k[15]) return false;
  ProceduralLine p{k[14] - '1', pmesh_var_keepmapping, pmesh_var_scale, pmesh_var_grid, pmesh_var_decal};
  ReadInt(w[1], &p.keepmapping);
  ReadInt(w[2], &p.scale);
  ReadInt(w[3], &p.grid);
  ReadInt(w[4], &p.decal);
  *out = p;
  return true;
}

namespace {

// A bank index of a line: the selection (negative) where the line allows it,
// or one of the four banks.
bool BankIndex(int bank, bool selectionToo) { return bank < BANK_SLOTS && (selectionToo || bank >= 0); }

int Grid(const LineWords& w, QEL*) {
  GridLine g;
  if (!ReadGridLine(w, &g) || !BankIndex(g.bank, true)) return 1;
  BANK_OBJ_NUMBER = g.bank;
  GRID(g.nx, g.ny, g.nz, g.percent);
  return 1;
}

// The lattice side feeds a shuffle of M x M x (M - 1) / 2 draws (M = N cubed):
// a side above 10 is refused, as the dialog refuses it.
int Populated(const LineWords& w, QEL*) {
  const PopulatedLine p = ReadPopulatedLine(w);
  if (p.numbers > POPULATED_MAX_SIDE) {
    EditorInfos("You cannot apply those parameters.");
    return 1;
  }
  if (p.numbers < 0 || p.density < 0 || !BankIndex(p.bank, true)) return 1;
  POPULATED_scale = p.scale;
  POPULATED_numbers = p.numbers;
  POPULATED_density = p.density;
  POPULATED_seed = p.seed;
  BANK_OBJ_NUMBER = p.bank;
  POPULATED();
  return 1;
}

int Fractal(const LineWords& w, QEL*) {
  const FractalLine f = ReadFractalLine(w);
  if (!BankIndex(f.bank, true)) return 1;
  FRACTAL_DEPTH = f.depth;
  FRACTAL_NUMBERS = f.numbers;
  FRACTAL_PERCENT = f.percent;
  FRACTAL_SEED = f.seed;
  orientationnementfractal = f.orientation;
  BANK_OBJ_NUMBER = f.bank;
  FRACTALIZED(f.orientation);
  return 1;
}

bool BankForm(const LineWords& w, const QEL*) { return w.Is(1, "BANK"); }

// The bank forms need an object in a bank; the grass forms a texture slot.
int Impostors(const LineWords& w, QEL*) {
  ImpostorLine m;
  if (!ReadImpostorLine(w, &m)) return LINE_GOES_ON;
  if (m.bank && (!BankIndex(m.n, false) || !Bank_Object[m.n])) return 1;
  if (!m.bank && (m.n < 0 || m.n >= SCENE_SLOTS)) return 1;
  return NotAvailable(w[0]);
}

// PROCEDURALBANKk keep scale grid decal: the relief settings, then the
// selected object rebuilt carrying the relief of bank object k, as the
// dialog's OK does; a rebuild that gives nothing keeps the object.
int Procedural(const LineWords& w, QEL* scene) {
  ProceduralLine p;
  if (!ReadProceduralLine(w, &p)) return LINE_GOES_ON;
  pmesh_var_keepmapping = p.keepmapping;
  pmesh_var_scale = p.scale;
  pmesh_var_grid = p.grid;
  pmesh_var_decal = p.decal;
  ApplyProceduralMesh(scene, p.bank);
  return 1;
}

}  // namespace

const CommandRow kWorldRows[] = {
    {"GRID", nullptr, Grid},
    {"POPULATED", nullptr, Populated},
    {"FRACTAL", nullptr, Fractal},
    {"IMPOSTORS", nullptr, Impostors},
    {"IMPOSTORSNOUNDER", nullptr, Impostors},
    {"VERTICALIMPOSTORS", BankForm, Impostors},
    {"VERTICALIMPOSTORSNOUNDER", BankForm, Impostors},
    {"VERTICALSINGLEIMPOSTORS", BankForm, Impostors},
    {"VERTICALSINGLEIMPOSTORSNOUNDER", BankForm, Impostors},
    {"PROCEDURALBANK1", nullptr, Procedural},
    {"PROCEDURALBANK2", nullptr, Procedural},
    {"PROCEDURALBANK3", nullptr, Procedural},
    {"PROCEDURALBANK4", nullptr, Procedural},
    {nullptr, nullptr, nullptr},
};
