// dialogedits
