// The banks between runs and the bank browser: no bank file yet, no browser.
#include "editor/tabs/banks.h"

CObject3D* LoadBank(int) { return nullptr; }

void SaveBank(int) {}

bool drawBankAdded() { return false; }
