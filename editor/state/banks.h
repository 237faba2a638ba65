// The object banks and the replicate objects, with the overlays that show them.
// The bank files are "%s/bank%d.tmp" in ExecutablePath (read and written by the
// bank functions of the scene tabs).
#pragma once

class CObject3D;

enum { BANK_SLOTS = 4 };
extern CObject3D* Bank_Object[BANK_SLOTS];  // the four banks, null when empty
// The four replicate objects, null when absent; ReplicateAdded is also the
// placing preview (a 2 x 2 x 2 cube after the start-up).
extern CObject3D* ReplicateAdded;
extern CObject3D* ReplicateAdded2;
extern CObject3D* ReplicateAdded3;
extern CObject3D* ReplicateAdded4;

extern int VIEW_BANK_OBJECTS;     // 1 while the bank overlay is requested
extern int VIEW_REPLICATE_ADDED;  // 1 while the replicate overlay is requested
extern int toggle_bank_select;    // the bank browser (F9) is shown
