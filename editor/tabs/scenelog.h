// The scene reports: what the scene holds ("%s.txt") and the files it includes
// ("%s.files.txt", with their copy into a release folder).
#pragma once

// Not written yet: both show the nothing-to-do message and write no file.
void LogScene(const char* name);
void LogSceneIncludes(const char* name, int copy);
