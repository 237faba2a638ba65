// The "Bones Edit" commands of bone posing, bone naming, the virtual ground and morph compilation.
// Each command function runs the command of value `code` when it is one of
// its group's and returns true; false, and nothing done, for any other value.
#pragma once

bool BonePosingCommand(unsigned int code);
bool BoneNamingCommand(unsigned int code);
bool VirtualGroundCommand(unsigned int code);
bool MorphCompileCommand(unsigned int code);
