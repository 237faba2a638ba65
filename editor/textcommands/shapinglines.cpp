// Shaping path lines: the path kept aside and given back, emptied, rebuilt
// point by point, and the shaped replication replayed on it.
#include <vector>

#include "editor/dialogs/shaped.h"      // Required for: SHAPED()
#include "editor/state/banks.h"          // Required for: BANK_SLOTS
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER, SHAPING
#include "editor/textcommands/lines.h"
#include "editor/tools/shaping.h"        // Required for: ResetShapping()
#include "foundation/vector.h"

// The one backup of the path. It grows with the path, so that a path of any
// length is given back whole.
std::vector<CVector> baklist;
int nbak = 0;

namespace {

// The tags name points by index: a replaced path keeps none.
void EmptyPath() {
  SHAPING.Free();
  ResetShapping();
}

int Shaping(const LineWords& w, QEL*) {
  if (w.Is(0, "BACKUPSHAPE")) {
    const int n = SHAPING.Count() < 0 ? 0 : SHAPING.Count();
    baklist.assign((size_t)n, CVector{0, 0, 0});
    for (int i = 0; i < n; ++i)
      if (const CVector* p = SHAPING[i]) baklist[(size_t)i] = *p;
    nbak = n;
    return 1;
  }
  if (w.Is(0, "RESTORESHAPE")) {
    EmptyPath();
    for (int i = 0; i < nbak && i < (int)baklist.size(); ++i) SHAPING.Add(baklist[(size_t)i]);
    return 1;
  }
  if (w.Is(0, "RESETSHAPE")) {
    EmptyPath();
    return 1;
  }
  if (w.Is(0, "SHAPE")) {
    SHAPING.Add(CVector{RealOr(w, 1, 0), RealOr(w, 2, 0), RealOr(w, 3, 0)});
    return 1;
  }
  // SHAPED bank percent code: a bank outside the four is refused.
  const int bank = IntOr(w, 1, BANK_OBJ_NUMBER);
  if (bank >= BANK_SLOTS) return 1;
  BANK_OBJ_NUMBER = bank;
  SHAPED(IntOr(w, 3, 0), IntOr(w, 2, 50));
  return 1;
}

}  // namespace

const CommandRow kShapingRows[] = {
    {"BACKUPSHAPE", nullptr, Shaping}, {"RESTORESHAPE", nullptr, Shaping}, {"RESETSHAPE", nullptr, Shaping},
    {"SHAPE", nullptr, Shaping},       {"SHAPED", nullptr, Shaping},       {nullptr, nullptr, nullptr},
};
