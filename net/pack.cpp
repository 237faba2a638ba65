// Packing scene objects into script texts and reading them back.
