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
// One frame of the bank's decoding: while not leaving and at most 3 workers
// run, a worker starts on slot unpackNext when its job is idle and unpackNext
// moves on; finished jobs are handed over; a bank left while workers still run
// is marked not loaded (freed and loaded again when next shown). The number of
// jobs handed over.
int BankDecodeStep(BANK* bank);
// Takes the bank's selected object: its textures are found in the edited scene
// or copied into its first free slots, and a duplicate whose faces name those
// slots becomes ReplicateAdded (the four replicate objects shift, the oldest
// is released). 0 with nothing selected, no object, or no free slot left for
// a texture (nothing changes then); 1 when taken.
int TakeBankObject(BANK* bank);

// Places of the browser in a view of W x R pixels: thumbnail size u, the
// window's left, top, width and height, the close mark's side, a button's
// height, the strips' tops and the buttons' tops.
struct BankLayout {
  float u, x0, y0, PW, PH, mark, bar, objectsY, texturesY, takeY, stepY;
};
BankLayout BankBrowserLayout(int W, int R);
