// Placement and pivot lines.
#include "editor/textcommands/lines.h"
#include "scene/qel.h"

namespace {

int Selected(const LineWords& w, QEL* scene) {
  if (!w.Is(0, "SELECTED")) return LINE_GOES_ON;
  // No range test: the index is the one the editor had when it logged the line.
  scene->FocusOld = scene->Focus;
  ReadInt(w[1], &scene->Focus);
  return 1;
}

}  // namespace

const CommandRow kPlacementRows[] = {
    {"SELECTED", nullptr, Selected},
    {nullptr, nullptr, nullptr},
};
