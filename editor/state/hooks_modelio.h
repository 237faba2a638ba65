// Slots for the model import, image loading and export operations, which the
// dialogs below them call (the program's entry installs them). Unset, a call
// shows "This operation is not available in this build." and changes nothing.
#pragma once

typedef void (*ModelPathFunction)(const char* path);
typedef void (*TextureLoadFunction)(int slot, const char* path);

// The chosen parts of the file read last, into the scene or the current bank.
extern ModelPathFunction ImportSubClassFileHook;
extern ModelPathFunction ImportBankSubClassFileHook;
// An image file into a texture slot (or its bump map), or into the raw grey map.
extern TextureLoadFunction LoadTextureFromDialogHook;
extern ModelPathFunction LoadRawHook;

// "This operation is not available in this build." in the information window.
void ModelIONotAvailable();

void ImportSubClassFileThroughHook(const char* path);
void ImportBankSubClassFileThroughHook(const char* path);
void LoadTextureFromDialogThroughHook(int slot, const char* path);
void LoadRawThroughHook(const char* path);
