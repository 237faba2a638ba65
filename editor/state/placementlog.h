// The edit-log lines that give objects of the active table the placement they
// have now, for the commands that move or turn several objects at once.
#pragma once

#include <string>
#include <vector>

// The lines that, replayed, give each object of `objects` (indexes of the
// active table) its present position and rotation, float for float. Outside
// multiple selection, for the current object alone: MOVETO and EULERS. With
// multiple selection the placements are made outside it (TOGGLE SELECTION,
// then SELECTED, MOVETO and EULERS for each object), the selection is taken
// again with its flags (TOGGLE SELECTION, WOS) and the current and previous
// objects become `focus` and `focusOld` again. No line when no object of
// `objects` is in the table.
std::vector<std::string> PlacementLines(const std::vector<int>& objects, int focus, int focusOld);
// SELECTED focusOld, then SELECTED focus: the current and previous objects as
// they were (an index outside the table is left out).
std::vector<std::string> FocusLines(int focus, int focusOld);
// The same, appended to the edit log.
void LogPlacements(const std::vector<int>& objects, int focus, int focusOld);
// "SCALE MUL f" with f written so that the line gives it back float for float.
std::string ScaleLine(float f);
