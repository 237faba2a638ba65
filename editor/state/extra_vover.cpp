// The navigation-mesh link table slot read by the view.
#include "editor/state/extra_vover.h"

int* NavigationLinksAdded = nullptr;
