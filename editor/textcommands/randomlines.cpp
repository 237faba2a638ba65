// Randomising, alpha tessellation and vertical orientation lines. Their
// operations belong to the mesh operations that are not part of the editor
// yet: each line answers that it is not available and changes nothing.
#include "editor/textcommands/lines.h"

namespace {

int Waiting(const LineWords& w, QEL*) { return NotAvailable(w[0]); }
int OrientationVertical(const LineWords&, QEL*) { return NotAvailable("ORIENTATION VERTICAL"); }
bool VerticalWord(const LineWords& w, const QEL*) { return w.Is(1, "VERTICAL"); }

}  // namespace

const CommandRow kRandomRows[] = {
    {"RANDOMIZE", nullptr, Waiting},
    {"RANDOMIZE2", nullptr, Waiting},
    {"RANDOMIZE4", nullptr, Waiting},
    {"RANDOMIZE05", nullptr, Waiting},
    {"ALPHATESSHIGH", nullptr, Waiting},
    {"ALPHATESS", nullptr, Waiting},
    {"ORIENTATION", VerticalWord, OrientationVertical},
    {nullptr, nullptr, nullptr},
};
