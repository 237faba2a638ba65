// The per-frame mouse handlers of the selection, painting and mapping tools,
// and the selection shapes. Each acts on its own mode flags and the mouse.
#pragma once

#include "editor/selection/mapperedit.h"      // IWYU pragma: export
#include "editor/selection/objectselection.h"  // IWYU pragma: export
#include "editor/selection/selectmodes.h"      // IWYU pragma: export

#include "editor/selection/facecreation.h"  // Required for: CreateFace

void Spraymania();
// Selects faces near the face under the mouse.
void DrawSelectClose();
// Draw and apply the selection shapes (the first two lasso arguments are not read).
void DrawSelectedVerticesLasso(int unused1, int unused2, int x, int y);
void DrawSelectedVerticesCircle(int x0, int y0, int x, int y);
void DrawSelectedVerticesQuad(int x0, int y0, int x, int y);
// Face selection over the mapping view.
void SelectFacesByMappingCoord();
// Alpha-paint selection while an alpha lasso runs.
void SelectingForAlphaLasso();
// The mapping editor's toolbar icons into their texture slots.
void LoadGfxMapperMania();
