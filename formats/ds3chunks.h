// A walk over the chunks of a 3DS image before lib3ds reads it. lib3ds leaks
// and keeps growing an internal text whenever it gives up on a file part-way,
// so it is only handed images that this walk proves it can read whole: every
// chunk inside its parent, every count inside its chunk, every name ended
// inside its chunk and short enough for lib3ds's buffer, face and material
// group indices in range, and key-frame nodes that form a tree of earlier
// nodes. Chunks lib3ds would parse in a way not checked here refuse the file.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <vector>

enum {
  DS3_MAX_MATERIALS = 4096,  // material entries (each costs lib3ds a few KB)
  DS3_MAX_OBJECTS = 8192,    // named objects
  DS3_MAX_MESHES = 2048,     // triangle meshes (each becomes a CObject3D of some 12 KB)
  DS3_MAX_NODES = 4096,      // key-frame nodes
  DS3_MAX_NODE_DEPTH = 256,  // parent links from a root node
};

// What the walk found: counts of an accepted image, or the reason it refused.
struct DS3_ChunkReport {
  const char* error;  // null when the image is accepted
  size_t offset;      // where the refused chunk starts
  int materials;
  int objects;
  int meshes;
  int nodes;
};

// True when lib3ds may read the image; otherwise report->error tells why.
bool DS3_CheckChunks(const unsigned char* data, size_t size, DS3_ChunkReport* report);

// The image without its viewport layouts (chunks 0x7000, 0x7001 and 0x3000 of
// the editor and key-frame sections), which the import does not use and the
// walk does not model: true with the shortened image in `out`, the enclosing
// lengths reduced; false, `out` untouched, when there is none to drop or the
// sections' lengths do not hold (the walk then judges the image as it is).
bool DS3_DropViews(const unsigned char* data, size_t size, std::vector<unsigned char>* out);
