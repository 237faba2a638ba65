// Copies of one object at even steps along the shaping path (outlet shaped),
// and the bending of the selected objects along the path (outlet warp). Both
// log the whole path before the operation, so that the replay rebuilds it.
#pragma once

#include "platform/kit/controls.h"

class QEL;

// The copies' orientation of the shaped dialog (0 X, 1 Y, 2 Z) and the warp
// axis (0 X, 1 Y, 2 Z).
extern int orientationnement, orientationnementwarp;

// The segment of the shaping path that holds distance *d, its start distance
// in *start; -1 (and *start the path's length) when no
// segment holds it or the path has fewer than two points.
int posShape(float* d, float* start);
// Copies of the template along the path, one spacing of (percent + 100) % of
// its radius apart at most, their meshes turned by the orientation code (1 Y,
// 2 Z, 3 X after a half turn about X and Y across the path; others none).
// Nothing for a path shorter than one spacing or a spacing of 0 or less.
// Returns the copies made.
int SHAPED(int code, int percent);

// The current world object bent along the shaping path by the axis 'X', 'Y' or
// 'Z' (the WARP line's and the warp dialog's operation); nothing for another.
void WarpAlongPath(QEL* scene, char axis);

class AppShaped {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* percent = nullptr;
  kit::CheckBox *sX = nullptr, *sY = nullptr, *sZ = nullptr;
  void awakeFromNib();
  void check(int axis);
  void doOk();
  void doForget();
};

class AppWarp {
 public:
  kit::DialogWindow* window = nullptr;
  kit::CheckBox *sX = nullptr, *sY = nullptr, *sZ = nullptr;
  void awakeFromNib();
  void check(int axis);
  void doOk();
  void doForget();
};
