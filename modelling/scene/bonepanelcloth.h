// The "Bones and Props" clothing animation, stick puppets and bank poses.
// Each command function runs the command of value `code` when it is one of
// its group's and returns true; false, and nothing done, for any other value.
#pragma once

bool ClothCommand(unsigned int code);
bool StickCommand(unsigned int code);
bool GetBankCommand(unsigned int code);
