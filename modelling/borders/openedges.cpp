// Filled in as the operations land.
