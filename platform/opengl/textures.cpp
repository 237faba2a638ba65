// Textures as OpenGL texture objects: creation with three or four channels,
// clamped or repeated edges and a GLU mip-map chain, rectangle updates, deletion
// and binding to a texture unit (negative ids name off-screen surfaces).
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <stdlib.h>  // Required for: malloc(), free()

#include "platform/opengl/glinternal.h"

namespace gl_backend {

int AddTextureFormat(void* rgba, int width, int height, int levels, int alpha, int clamp) {
  if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return -1;
  const size_t texels = (size_t)width * (size_t)height;
  const unsigned char* in = (const unsigned char*)rgba;
  unsigned char* rgb = nullptr;
  if (alpha != 1) {
    // Three channels: the fourth byte of each texel is dropped.
    rgb = (unsigned char*)malloc(texels * 3);
    if (!rgb) return -1;
    for (size_t i = 0; i < texels; i++) rgb[i * 3] = in[i * 4], rgb[i * 3 + 1] = in[i * 4 + 1], rgb[i * 3 + 2] = in[i * 4 + 2];
  }
  const GLenum format = alpha == 1 ? GL_RGBA : GL_RGB;
  const void* data = rgb ? (const void*)rgb : rgba;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glEnable(GL_TEXTURE_2D);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels > 0 ? levels : 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levels > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  const GLint wrap = clamp == 1 ? GL_CLAMP : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (levels > 0)
    gluBuild2DMipmaps(GL_TEXTURE_2D, (GLint)format, width, height, format, GL_UNSIGNED_BYTE, data);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)format, width, height, 0, format, GL_UNSIGNED_BYTE, data);
  free(rgb);
  return (int)name;
}

int AddTexture(void* rgba, int width, int height) { return AddTextureFormat(rgba, width, height, 0, 1, 0); }

int AddTextureMipMap(void* rgba, int width, int height, int levels) {
  return AddTextureFormat(rgba, width, height, levels, 1, 0);
}

// Level 0 only: the other levels of a chain keep their texels.
void UpdateTexture(int id, int x, int y, int width, int height, char* rgba) {
  if (id <= 0 || !rgba || width <= 0 || height <= 0) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, (GLuint)id);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void FreeTexture(int id) {
  if (id <= 0) return;
  const GLuint name = (GLuint)id;
  glDeleteTextures(1, &name);
}

void SetTexture(int stage, int id) {
  if (stage < 0 || stage >= 16) return;
  GLuint name = 0;
  if (id >= 0) {
    name = (GLuint)id;
  } else if (id >= -kSurfaces) {
    name = S().surfaces[-1 - id].colour;
  }
  SelectUnit(stage);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  if (stage + 1 > S().unitsInUse) S().unitsInUse = stage + 1;
}

}  // namespace gl_backend
