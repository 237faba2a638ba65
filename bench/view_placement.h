// The 640 x 480 editor view the selection benchmarks pick and tag in, set as
// the frame sets it: the eye at target - dir, looking along dir.
#pragma once

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: Camera, MVIEW
#include "foundation/matrix.h"
#include "render/api.h"

inline void PlaceBenchView(const CVector& target, const CVector& dir) {
  Camera = target - dir;
  CMatrix view;
  view.View(Camera, dir, 0);
  Render.SetViewport(0, 0, 640, 480);
  Render.SetProjection();
  Render.LoadViewMatrix(view);
  MVIEW = view;
  RENDERX = 640;
  RENDERY = 480;
}
