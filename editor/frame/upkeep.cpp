// upkeep
