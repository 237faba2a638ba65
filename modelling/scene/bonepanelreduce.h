// The "Bones Edit" skeleton reduction commands.
// Each command function runs the command of value `code` when it is one of
// its group's and returns true; false, and nothing done, for any other value.
#pragma once

bool ReductionCommand(unsigned int code);
