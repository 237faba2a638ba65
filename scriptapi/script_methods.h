// Per-frame methods of a scene: script functions attached to its added and
// world objects and to its clones, run once a frame after LOOP, and the lists of
// textures each added object uses.
#pragma once

class QEL;

// What the running method's first argument indexes: 1 an added object, -1 a
// world object, 666 a clone (its own method), -2 a clone of a world object (the
// world object's method), 2 a clone of an added object (the added object's).
extern int tag_clone_or_added;

// The methods of one frame, in this order: added objects (switch 0), world
// objects (switch 1), the acting scene's clones' own methods, then per clone its
// source's world or added method (switches 3 and 2). A hidden object's method
// runs only with its switch at 258. Each method gets (index, position, rotation)
// as far as it takes parameters of those shapes; one that takes others is
// skipped. A clone that is free or whose source lies outside its table is skipped.
void ProcessAddedMethods(QEL* scene);

// The scene's method tables and four switches cleared, with the acting scene's
// clone methods and their switch.
void ResetAddedMethods(QEL* scene);

// Each added object's list of texture slots its faces use whose slot has bit 0
// of its details set, in slot order (the first 256).
void ResetNbTexsScene(QEL* scene);
