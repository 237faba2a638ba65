// The state of a model import or bank load run by the command lines, from its
// OPEN line to its CLOSE line.
#pragma once

struct CGenerator;

// The builder of the running import or bank load; null when none runs.
extern CGenerator* GT;
// 1: the running import's meshes are merged into one object; 1: its objects go
// to the added table. OPEN clears both.
extern int import3d_mergeall;
extern int import3d_added;
// The bank slot (0 to 3) and file of the running bank load; 1: its result is
// lifted onto y = 0.
extern int load_bank_number;
extern char load_bank_name[512];
extern int load_bank_top;
