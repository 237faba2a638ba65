// The four object banks (Bank_Object, editor/state/banks.h) and the bank
// browser. The banks live while the editor runs; they are not yet kept in
// files between runs.
#pragma once

class CObject3D;

// Bank n (0 to 3) as its file holds it: none is read yet (null).
CObject3D* LoadBank(int n);
// Bank n into its file: nothing is written yet.
void SaveBank(int n);
// The bank browser: nothing is drawn; false (closed).
bool drawBankAdded();
