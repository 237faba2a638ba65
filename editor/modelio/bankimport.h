// Model import into the current object bank: the chosen parts of the file read
// last merged into one bank object.
#pragma once

// Capacity of the merge: meshes that would pass it are left out, with the
// limit message once a call.
enum { BANK_IMPORT_VERTICES = 150000, BANK_IMPORT_FACES = 50000 };

// The chosen parts of the model read last for path (PreLoadImport) become the
// object of bank slot BANK_OBJ_NUMBER (the one there is released): with
// IMPORT_MERGEALL the chosen meshes merged in world coordinates, or for MD2 and
// MD3 files a copy of the model posed at the first chosen frame. Import is
// emptied and the edit log gets "IMPORTBANK OPEN (path)", a GET line a chosen
// part and "IMPORTBANK CLOSE". Without anything merged the slot keeps its
// object; the slot's object ends with its vertex and face marks cleared.
void ImportBankSubClassFile(const char* path);
