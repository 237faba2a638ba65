// The procedural mesh dialog (outlet pmeshes): three generation values and the
// keep-mapping switch for covering the selected object with a mesh generated
// from an object bank.
#pragma once

#include "modelling/refine/relief.h"  // Required for: pmesh_var_keepmapping, pmesh_var_scale, ...
#include "platform/kit/controls.h"

// Covers the selected object of the edited table with a mesh generated from
// bank n (0 to 3), showing "PROCEDURAL MESH WITH BANK <n + 1>". Nothing for
// no selected object, n out of range or an empty bank.
void ApplyProceduralMesh(int n);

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
