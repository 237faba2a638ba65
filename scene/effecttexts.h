// Built-in effect source texts of the scene's effects that other parts read
// directly (the shader editor starts a new shader file from one of them).
#pragma once

// Added objects under one point light: bump-mapped, light term not doubled.
extern const char* script_bump_wo_added;
