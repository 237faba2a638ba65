// The fusion merge of the current and the previous world object of a scene:
// each keeps its part outside the other, trimmed and cleaned, and a band of
// faces joins the two parts.
#pragma once

class QEL;

// Runs the merge on the scene (after the command's undo record); trim: the
// left Shift key's state. True when the scene changed.
bool FusionMerge(QEL* scene, int trim);
