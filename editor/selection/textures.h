// Texture slots marked for a new upload by the painting and texture tools.
#pragma once

// Marks texture slot `slot` (its bump map while TAG_BUMP_TEXTURE is 1) for
// upload at the next frame; slots outside the scene's table are ignored.
void AddNT(int slot);

// Whether a face needing `count` samples along one direction is sampled in a
// width x height texture: at most twice the larger side. A larger count means
// a mapping far beyond the texture, which would be sampled below one sample a
// texel anyway.
bool FaceSampleCountFits(double count, int width, int height);
// The message-log line of face `face` skipped by `tool` for its count.
void LogSkippedFace(const char* tool, int face, double count);
