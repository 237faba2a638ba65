// The banks and replicate objects, empty at program load; the start-up fills
// the banks from their files.
#include "editor/state/banks.h"

CObject3D* Bank_Object[BANK_SLOTS] = {nullptr, nullptr, nullptr, nullptr};
CObject3D* ReplicateAdded = nullptr;
CObject3D* ReplicateAdded2 = nullptr;
CObject3D* ReplicateAdded3 = nullptr;
CObject3D* ReplicateAdded4 = nullptr;

int VIEW_BANK_OBJECTS = 0;
int VIEW_REPLICATE_ADDED = 0;
int toggle_bank_select = 0;
