// The editor commands that give the selected world object a biped or a
// quadruped skeleton fitted to its size.
#pragma once

// On Scene.Focus: nothing when it names no world object (a negative index,
// one past the world table, an added object in added-object mode), when the
// object already has a tree or has no vertices.
void NewBiped();
void NewQuadriped();
