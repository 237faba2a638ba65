// The object a clone slot shows (a world or added object, plain or as a
// morph), a clone's tighter occlusion sphere computed once per object, and the
// 64 banks in which a script saves the clone table and puts it back.
#pragma once

struct Clone;
struct Variable;

enum { CLONE_BANKS = 64 };

// A saved clone table: copies of the records, each with its own copy of its
// palette (lengths[i] matrices) and no physics body.
struct CloneBank {
  Clone* records = nullptr;
  int* lengths = nullptr;
  int count = 0;
};
extern CloneBank bnksclns[CLONE_BANKS];

// Every bank freed; installed as the runtime's CleanBanksClonesHook.
void FreeCloneBanks();
void InstallCloneBankHooks();

int script_set_wo_clone(Variable* args);
int script_set_wo_clone_as_morph(Variable* args);
int script_set_wo_clone_as_added(Variable* args);
int script_set_woadd_clone_as_morph(Variable* args);
int script_set_wo_clone_as_optimizedoclusion(Variable* args);
int script_set_clone_bank(Variable* args);
int script_get_clone_bank(Variable* args);
int script_free_clone_bank(Variable* args);
