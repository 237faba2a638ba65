// framestep
