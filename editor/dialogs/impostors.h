// The bank impostor dialogs: copies of the current object of an object bank
// scattered over the selected world object (outlet impbank), and the single
// vertical form without the split count (outlet impbankS). The scattering
// globals are shared with the grass impostor dialog (generation.h).
#pragma once

#include "platform/kit/controls.h"

class CObject3D;

// Scattering parameters, kept between uses (CG_BANK, the bank, is in bridges.h).
extern int impostors_vertical;  // 0, 1 (vertical) or 666 (single vertical)
extern int CG_pc, CG_pc2, CG_dens;
extern int CG_iter;    // split count; 1 for the single vertical form
extern int CG_RANDOM;  // values skipped in the reproducible random table first
extern int CG_X, CG_Z; // blade planes, set by the grass dialog
extern int ground_impostor;  // 1: the object is first lowered so its top is at 0

class AppMeshImpBank {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *pc = nullptr, *pc2 = nullptr, *dens = nullptr, *split = nullptr, *force = nullptr;
  kit::CheckBox* ground = nullptr;
  void awakeFromNib();
  void checkground();
  void doOk();
  void doForget();
};

class AppMeshImpBankS {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *pc = nullptr, *pc2 = nullptr, *dens = nullptr, *force = nullptr;
  kit::CheckBox* ground = nullptr;
  void awakeFromNib();
  void checkground();
  void doOk();
  void doForget();
};

// The message of a scatter's result (ScatterResult): none when made.
void ScatterMessage(int result);

// The edit-log line of a bank scattering as the globals stand: the keyword of
// ground_impostor and impostors_vertical, then CG_BANK, CG_pc, CG_pc2, CG_dens,
// CG_iter and CG_RANDOM. The bytes it needs, as snprintf.
int ImpostorBankLine(char* out, int size);

// A copy of o lowered so that its highest vertex is at height 0 (the search
// starts at -100000, so a mesh entirely below that is raised by 100000); the
// caller releases it with DeleteObject. Null for no object or no memory.
CObject3D* GroundedImpostorSource(CObject3D* o);

void RegisterImpostorDialogs();
