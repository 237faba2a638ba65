// Model import into the current object bank: the chosen parts of the file read
// last merged into one bank object.
#pragma once

void ImportBankSubClassFile(const char* path);
