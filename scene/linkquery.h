// Lookups in the editor scene's link records by object index.
#pragma once

// The position of the last link record of Scene whose parent is object n, or -1.
int HasChilds(int n);
