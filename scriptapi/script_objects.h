// The script API's objects and modelling: the freehand-stroke mesh and the
// mesh-generation scripts.
#pragma once

// Builds a mesh from the freehand stroke with the artist-mesh generation
// script (segments: the second segment count of the active primitive
// parameters). No generation script runs in this build: the information
// window says "There is nothing to do with your selection." and nothing is
// built.
void ArtistMesh(float segments, int mode);

// Loads and compiles the mesh-generation script of that file name: 1 when it
// is ready. None can be loaded in this build: 0, nothing loaded.
int LoadMeshScripts(const char* name);
