// Editor state of the metaball settings that the view's preview and the scene
// loader both read.
#pragma once

// The "Iter" setting of the metaball generation panel (0 to 20; 4 after a scene load).
extern int METABALLS_ITER;
