// The procedural mesh dialog (outlet pmeshes): three generation values and the
// keep-mapping switch for covering the selected object with a mesh generated
// from an object bank.
#pragma once

#include "modelling/refine/relief.h"  // Required for: pmesh_var_keepmapping, pmesh_var_scale, ...
#include "platform/kit/controls.h"

class QEL;

// Covers the current object of the edited table of scene with a mesh made from
// bank object n (0 to 3) under the pmesh settings, showing "PROCEDURAL MESH
// WITH BANK <n + 1>": the dialog's OK and the PROCEDURALBANK line. False, the
// object in its slot, for no current object, n out of range, an empty bank,
// or no mesh made.
bool ApplyProceduralMesh(QEL* scene, int n);

class AppPMeshes {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Slider *slider1 = nullptr, *slider2 = nullptr, *slider3 = nullptr;
  kit::TextField *text1 = nullptr, *text2 = nullptr, *text3 = nullptr;
  kit::Button* keep = nullptr;
  void awakeFromNib();
  void change();
  void doKeep();
  void doOk();
  void doForget();
};

void RegisterProceduralMeshDialog();
