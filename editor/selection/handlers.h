// The per-frame mouse handlers of the selection, painting and mapping tools,
// and the selection shapes. Each acts on its own mode flags and the mouse.
#pragma once

#include "editor/selection/mapperedit.h"      // IWYU pragma: export
#include "editor/selection/objectselection.h"  // IWYU pragma: export
#include "editor/selection/selectmodes.h"      // IWYU pragma: export

#include "editor/selection/alphacut.h"       // IWYU pragma: export
#include "editor/selection/mapperwindow.h"   // IWYU pragma: export
#include "editor/selection/mappingselect.h"  // IWYU pragma: export
#include "editor/selection/spray.h"          // IWYU pragma: export

#include "editor/selection/facecreation.h"  // Required for: CreateFace

// Selects faces near the face under the mouse.
void DrawSelectClose();
// Draw and apply the selection shapes (the first two lasso arguments are not read).
void DrawSelectedVerticesLasso(int unused1, int unused2, int x, int y);
void DrawSelectedVerticesCircle(int x0, int y0, int x, int y);
void DrawSelectedVerticesQuad(int x0, int y0, int x, int y);
