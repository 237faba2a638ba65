// The "Bones Edit" key frame commands: key editing, offsets and grounds, mini player ranges and hair-like chains.
// Each command function runs the command of value `code` when it is one of
// its group's and returns true; false, and nothing done, for any other value.
#pragma once

bool BoneKeyCommand(unsigned int code);
