// Model import into the current bank.
#include "editor/modelio/bankimport.h"

void ImportBankSubClassFile(const char*) {}
