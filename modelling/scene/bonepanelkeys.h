// The "Bones Edit" key frame commands: key editing, offsets and grounds, mini player ranges and hair-like chains.
// Each command function runs the command of value `code` when it is one of
// its group's and returns true; false, and nothing done, for any other value.
#pragma once

// Acts on the selected world object's tree at the current key. The stretch
// commands, the repeats and the hair-like chain read the "Start" and "End"
// sliders (items 62, 63 of "Bones Edit"); "Copy Keys from Miniplay" and
// "Differences Start-End" read the mini player's start and end; "Reset
// Eulers;Reset Translate" read "Frms" (item 107 of "Bones and Props"). The
// "Key", "Start" and "End" sliders and the "MiniPlay;MiniStop" button are
// not commands (false). Without a selected world object nothing is done
// and nothing shown.
bool BoneKeyCommand(unsigned int code);
