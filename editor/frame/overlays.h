// Small overlays over the 3D view: measure line, spray cursor, bend and taper
// hints, vertex hover, selection-shape labels, debug warning, last-action hint.
#pragma once

void DrawMeasureLine();
void DrawSprayCursor();
void DrawBendTaperHints();
void DrawVertexHover();
void DrawSelectionShapes();
void DrawDebugMode();
void DrawUndoHint();
