// The toolbar's button states.
#pragma once

// Recomputes the enabled states of the toolbar's buttons from the modes.
void SetEnablingStateToolBar();
