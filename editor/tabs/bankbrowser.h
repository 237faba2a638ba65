// The bank browser's choices: moving between banks and taking a bank object
// as the current replicate object (ReplicateAdded, editor/state/banks.h).
#pragma once

struct BANK;

// The bank shown after "Previous Bank" (step -1) or "Next Bank" (step +1): the
// shown bank is marked as left and BankFolderIndex moves, wrapping at both
// ends. An index past the list acts as an empty list: nothing moves. The new
// index, -1 with no bank.
int BankStep(int step);
// The shown bank, null when the list is empty or the index names no bank.
BANK* ShownBank();
// Takes the bank's selected object: its textures are found in the edited scene
// or copied into its first free slots, and a duplicate whose faces name those
// slots becomes ReplicateAdded (the four replicate objects shift, the oldest
// is released). 0 with nothing selected, no object, or no free slot left for
// a texture (nothing changes then); 1 when taken.
int TakeBankObject(BANK* bank);
