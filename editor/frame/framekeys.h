// Keys the drawn frame serves itself, each at its own point of the frame: the
// replay, the bend curve, the shadow method, the command-line fade, copy and
// paste, the object banks, the selection modes, the object list and bank
// browser, the selection cycling and the frame delay. A key that acts clears
// its entries in TabKeys; outside its condition it stays down.
#pragma once

// Upkeep keys, in the order the upkeep meets them.
void ReplayKey();            // left Shift + Tab while playing
void BendTaperKey();         // x: the bend and taper curve
void CloneFacesKey();        // a + w + p: the face count of the added clones
void CommandLineFadeKey();   // F8: the command line fades in or out
void ShadowMethodKeys();     // F7, Shift + F7: the next or previous shadow method
void CopyPasteKeys();        // Command + c, Command + v

// View keys.
void BankKeys();             // right Shift + digit creates from a bank, left Shift + digit stores
void SelectionModeKeys();    // the Shift + Command chords and the mapping key
void PublicShaderVariablesKeys();  // Control + Space while playing

// After the view.
void ListAndBankKeys();      // i: object list, F9: bank browser, @: impostors
void BankOverlay();          // the bank browser while it is open
void SelectionCycling();     // Tab
void FrameDelayKey();        // left Shift + F11: the "MS" delay between 10 and 0

// The operations behind the keys.
// World object from bank slot n (0 to 3) at the creation point; false when the
// slot is empty (the nothing-to-do message) or the world table is full.
bool CreateFromBank(int n);
// The current object's copy into bank slot n; false without a current object.
bool StoreIntoBank(int n);
void VertexSelectionMode();
void FaceSelectionMode();
void ClearAllTags();
void NextShadowMethod();
void PreviousShadowMethod();
