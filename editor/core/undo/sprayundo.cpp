// sprayundo
