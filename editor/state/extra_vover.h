// The navigation-mesh links of the added objects, as the view's tooltip reads them.
#pragma once

// Per added object, the index of its "NAVADD<i>" object or -1; null until the
// play and load code installs its table.
extern int* NavigationLinksAdded;
// Entries of that table.
enum { NAVIGATION_LINKS = 8192 };

