// The "Bones Edit" weight commands: attribution, smoothing, sanitizing,
// optimising and cleaning of the binding, the dump, the poke dialog and the
// selection by binding, on the selected world object.
// WeightCommand runs the command of value `code` when it is one of the group's
// and returns true (also when the command refuses or does nothing); false, and
// nothing done, for any other value.
#pragma once

bool WeightCommand(unsigned int code);
