// Scene modules run inside the editor (SCENEMODULE, foundation/globals.h; the
// items of a module's context menu, nContextMenuTmpItems, are the toolkit's) and
// the texture the strip offers them. No module is loaded yet.
#pragma once

extern int SELECTED_TEXTURE_MODULE;  // strip entry a module asks for

// Shows the nothing-to-do message; no module is loaded.
void LoadQELModule(const char* name, const char* path, int sharedTextures);
void PlayQELModule();
void StopQELModule();
// The texture slot of strip entry SELECTED_TEXTURE_MODULE, 0 when the entry
// is not in the strip.
int TextureFromWindowTexture();
