// The script commands' steps that the paste and shader commands share.
#pragma once

// Opens the shader file browser, waits for its answer and opens the chosen
// file in the shader editor. Returns COMMON_END.
int LoadShaderFromBrowser();
