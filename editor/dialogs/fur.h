// The fur dialog (outlet fur): densities, strand size, texture slot and the
// growth direction of the strands planted over the selected world object.
#pragma once

#include "foundation/vector.h"
#include "platform/kit/controls.h"

class QEL;

// 1: strands grow along four directions across the growth direction.
extern int axes4;

class AppFur {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *pc = nullptr, *pc2 = nullptr, *dens = nullptr, *sizex = nullptr, *sizey = nullptr,
                 *texture = nullptr;
  kit::TextField *dirx = nullptr, *diry = nullptr, *dirz = nullptr;
  kit::CheckBox* fouraxes = nullptr;
  void awakeFromNib();
  void set();
  void checkAxes();
  void doOk();
  void doForget();
};

// Length and width of a strand over an object of radius r, from furhazard and
// furseed.
void FurStrandSize(float r, float* length, float* width);

// The fur of the selected world object, as the dialog and the PLUME lines grow
// it: one strand of the object's size (FurStrandSize), planted along dir, or
// along four directions across and along it; with undoEach, an undo record
// before each planting after the first. False when there is no selected world
// object or no strand could be planted.
bool GrowFur(QEL* scene, const CVector& dir, int texture, bool fourAxes, bool undoEach);

void RegisterFurDialogs();
