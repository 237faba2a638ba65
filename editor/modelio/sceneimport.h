// Model import, second half: the chosen parts of the file read last become
// world or added objects of the scene (or one merged object), with their
// textures, bone trees and animation length, logged in the edit log.
#pragma once

// Folder of the imported file (the path up to its last separator).
extern char local_path[1024];

void ImportSubClassFile(const char* path);
