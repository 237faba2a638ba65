// Pictures that an import takes out of a model file (embedded media, packed
// pictures) or makes up (plain colour textures). None of them is written beside
// the model: each becomes a new file of a private folder under the user data
// folder, which the import's texture records name by their full path.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <string>

struct BASIC3D_TEXTURE;

// A name taken from a file may name a kept picture: not empty, not "." or
// "..", no folder separator or control character, and an image or video
// extension.
bool ImportMediaNameAllowed(const char* name);

// Keeps the bytes as a new file of the private folder, under the name (a
// number put before it); returns its full path, or "" (with a log line) when
// the name is refused, there is no user data folder, or the file cannot be
// made. Nothing that exists is written over, and no link is followed.
std::string KeepImportMedia(const char* name, const void* data, size_t size);

// The texture record names the kept file: its full path, marked as a private
// copy that goes with the record (BASIC3D::Free).
void NameKeptMedia(BASIC3D_TEXTURE* texture, const std::string& path);

// Removes a kept file (a path outside the private folder is left alone).
void DropImportMedia(const char* path);

// The private folder (made on first use, 0700, removed with its files at
// exit); "" when the user data folder is not set.
const std::string& ImportMediaFolder();
