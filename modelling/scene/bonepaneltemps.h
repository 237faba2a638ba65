// The "Bones Edit" temporary node commands and the "Nodes" buttons of both bone panels.
// Each command function runs the command of value `code` when it is one of
// its group's and returns true; false, and nothing done, for any other value.
#pragma once

bool TempNodeCommand(unsigned int code);
bool TempNodeStepFour(unsigned int code);
// bonesEdit: the "Bones Edit" form (its "No selected node." rule).
bool NodeStepCommand(unsigned int code, bool bonesEdit);
