// Texture scripts: the file reader, the statement runner and its patterns,
// blurs and composites, and the word and number splitters of its lines.
#include "modelling/texture/script.h"

#include <ctype.h>   // Required for: isspace()
#include <limits.h>  // Required for: INT_MAX, INT_MIN
#include <math.h>    // Required for: sinf(), fabsf()
#include <stdio.h>   // Required for: fopen(), fgets(), fgetc()
#include <stdlib.h>  // Required for: malloc(), calloc(), free(), rand()
#include <string.h>  // Required for: memcpy(), memset(), strcmp(), strlen()
#include <sys/stat.h>  // Required for: stat()

#include "foundation/text.h"  // Required for: str_parse_char(), str_return_parentheses()
#include "image/png.h"        // Required for: READ_PNG()
#include "mesh/object/object3d.h"  // Required for: CRGBA, the gradient entries

long long TextureScriptWorkLimit = 0;

namespace texturescript {

constexpr int kLineMax = 256;    // a longer statement line ends the run
constexpr int kPieceBytes = 512;  // the file is read in pieces of 511 characters
constexpr int kLayers = 4;
constexpr int kGradients = 8;
// Work units of a blurred pixel and of a random draw (a visited pixel is one).
constexpr long long kBlurSteps = 4;
constexpr long long kDrawSteps = 2;

// A decimal integer as "%d" reads it: blanks, a sign, digits (at least one).
// Values past the int range saturate. Advances *s past what was read.
bool ReadDecimal(const char** s, int* out) {
  const char* p = *s;
  while (isspace((unsigned char)*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    if (v <= (long long)INT_MAX + 1) v = v * 10 + (*p - '0');
  }
  if (negative) v = -v;
  *out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
  *s = p;
  return true;
}

// "%d,%d,..." from inside the outermost parentheses: the count read.
int ReadTuple(const char* text, int** outs, int count) {
  if (!text) return 0;
  const char* inner = str_return_parentheses(text);
  if (!inner) return 0;
  int read = 0;
  for (; read < count; read++) {
    if (read > 0 && *inner++ != ',') break;
    int v;
    if (!ReadDecimal(&inner, &v)) break;
    *outs[read] = v;
  }
  return read;
}

bool WordInt(const char* word, int* out) { return ReadDecimal(&word, out); }

// A whitespace-delimited word of the file, kept to cap - 1 characters; *cut
// tells a longer one.
void ReadFileWord(FILE* f, char* word, int cap, bool* cut) {
  int n = 0, c;
  *cut = false;
  while ((c = fgetc(f)) != EOF && isspace(c)) {
  }
  for (; c != EOF && !isspace(c); c = fgetc(f)) {
    if (n < cap - 1) {
      word[n++] = (char)c;
    } else {
      *cut = true;
    }
  }
  word[n] = 0;
  // The blank that ended the word stays with the rest of the line.
  if (c != EOF) ungetc(c, f);
}

// Removes tabs, carriage returns and line feeds (and spaces when blanks is set).
void DropChars(char* s, bool blanks) {
  char* d = s;
  for (; *s; s++) {
    if (*s == '\t' || *s == '\r' || *s == '\n' || (blanks && *s == ' ')) continue;
    *d++ = *s;
  }
  *d = 0;
}

bool HasOption(char (*words)[TEXTURE_SCRIPT_WORD_BYTES], int count, const char* name) {
  for (int k = 8; k <= 10 && k <= count; k++) {
    if (strcmp(words[k - 1], name) == 0) return true;
  }
  return false;
}

// The working state of one run: the layers, the gradients, the mask choice.
struct ScriptRun {
  CTextureGeneration* gen = nullptr;
  unsigned char* given[kLayers] = {};
  int givenWidth = 0, givenHeight = 0;
  unsigned char* layers[kLayers] = {};
  bool owned[kLayers] = {};
  CRGBA (*gradients)[256] = nullptr;
  int maskLayer = 0;  // 1 to 4 once MASK chose one
  long long work = 0;

  ~ScriptRun() {
    ReleaseLayers();
    free(gradients);
  }

  int W() const { return gen->width; }
  int H() const { return gen->height; }
  size_t Pixels() const { return (size_t)gen->width * (size_t)gen->height; }
  bool Formatted() const { return gen->pixels != nullptr; }

  // False when the steps would pass the run's limit: the run ends.
  bool Spend(long long steps) {
    if (TextureScriptWorkLimit > 0 && work + steps > TextureScriptWorkLimit) return false;
    work += steps;
    return true;
  }

  void ReleaseLayers() {
    for (int i = 0; i < kLayers; i++) {
      if (owned[i]) free(layers[i]);
      layers[i] = nullptr;
      owned[i] = false;
    }
  }

  // The layer numbered by word (1 to 4), or null.
  unsigned char* Layer(const char* word) const {
    int n;
    if (!WordInt(word, &n) || n < 1 || n > kLayers) return nullptr;
    return layers[n - 1];
  }

  CRGBA* Gradient(const char* word) const {
    int g;
    if (!WordInt(word, &g) || g < 1 || g > kGradients) return nullptr;
    return gradients[g - 1];
  }

  // Each statement returns false when the run must end.
  bool Format(const char* size) {
    int w = 0, h = 0;
    if (str_parse_couplet(size, &w, &h) != 2 || w < 1 || h < 1) return true;
    const size_t bytes = ImageBytes(w, h, 4);
    if (bytes == 0) return true;
    if (!Spend((long long)w * h)) return false;
    const size_t pixels = (size_t)w * (size_t)h;
    unsigned char* out = (unsigned char*)calloc(bytes, 1);
    unsigned char* planes[kLayers] = {};
    bool mine[kLayers] = {};
    bool ok = out != nullptr;
    for (int i = 0; i < kLayers && ok; i++) {
      if (given[i] && givenWidth == w && givenHeight == h) {
        planes[i] = given[i];
      } else {
        planes[i] = (unsigned char*)calloc(pixels, 1);
        mine[i] = true;
        ok = planes[i] != nullptr;
      }
    }
    if (!ok) {
      free(out);
      for (int i = 0; i < kLayers; i++)
        if (mine[i]) free(planes[i]);
      return true;
    }
    ReleaseLayers();
    free(gen->pixels);
    gen->pixels = out;
    gen->width = w;
    gen->height = h;
    for (int i = 0; i < kLayers; i++) {
      layers[i] = planes[i];
      owned[i] = mine[i];
    }
    return true;
  }

  bool Image(char (*word)[TEXTURE_SCRIPT_WORD_BYTES], int count) {
    const char* none = "";
    const char* op = count >= 3 ? word[2] : none;
    const char* w4 = count >= 4 ? word[3] : none;
    const char* w5 = count >= 5 ? word[4] : none;
    unsigned char* plane = Formatted() && count >= 2 ? Layer(word[1]) : nullptr;
    if (!plane) return true;
    const int w = W(), h = H();
    const size_t n = Pixels();
    if (strcmp(op, "BOIS") == 0) {
      if (!Spend(2 * (long long)n)) return false;
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
          const float u = (float)x / (float)w, v = (float)y / (float)h;
          const float s = sinf(25.132742f * u) * sinf(6.2831855f * v) * sinf(6.2831855f * (u + v));
          plane[(size_t)y * w + x] = (unsigned char)(int)(fabsf(s) * 255.0f);
        }
      }
    } else if (strcmp(op, "SMOOTH") == 0) {
      if (!Spend(2 * kBlurSteps * (long long)n)) return false;
      CTextureGeneration::smooth(plane, w, h);
      CTextureGeneration::smooth(plane, w, h);
    } else if (strcmp(op, "IMAGE") == 0) {
      const unsigned char* other = Layer(w4);
      const bool mul = strcmp(w5, "MUL") == 0, add = strcmp(w5, "ADD") == 0;
      if (!other || !(mul || add)) return true;
      if (!Spend((long long)n)) return false;
      for (size_t i = 0; i < n; i++) {
        const int a = plane[i], b = other[i];
        plane[i] = (unsigned char)(mul ? a * b / 255 : (a + b > 255 ? 255 : a + b));
      }
    } else if (strcmp(op, "RANDOM") == 0) {
      int r;
      if (!WordInt(w4, &r) || r <= 0) return true;
      if (!Spend(kDrawSteps * (long long)n)) return false;
      for (int x = 0; x < w; x++) {
        for (int y = 0; y < h; y++) plane[(size_t)y * w + x] = (unsigned char)(rand() % r);
      }
    } else if (strcmp(op, "RAIN") == 0 || strcmp(op, "RAINX") == 0) {
      const bool across = op[4] == 'X';
      int c, k;
      if (!WordInt(w4, &c) || c <= 0 || !WordInt(w5, &k)) return true;
      if (!Spend((long long)n + (3 * kDrawSteps + 40) * (long long)(k > 0 ? k : 0))) return false;
      memset(plane, 0, n);
      for (int i = 0; i < k; i++) {
        const int x = rand() % w;
        const int y = rand() % h;
        const unsigned char value = (unsigned char)(rand() % c);
        for (int j = 0; j < 40; j++) {
          if (across) {
            plane[(size_t)y * w + (x + j) % w] = value;
          } else {
            plane[(size_t)((y + j) % h) * w + x] = value;
          }
        }
      }
    }
    return true;
  }

  bool Gradiant(char (*word)[TEXTURE_SCRIPT_WORD_BYTES], int count) {
    CRGBA* g = count >= 3 ? Gradient(word[1]) : nullptr;
    if (!g) return true;
    if (strcmp(word[2], "RANDOMIZE") == 0) {
      if (!Spend(kDrawSteps * 65536)) return false;
      for (int i = 0; i < 256; i++) {
        for (int j = 0; j < 256; j++) {
          if (rand() % 100 > 50) {
            const CRGBA t = g[i];
            g[i] = g[j];
            g[j] = t;
          }
        }
      }
    } else if (strcmp(word[2], "DEGRADE") == 0) {
      int c[6];
      if (count < 5 || str_parse_triplet(word[3], &c[0], &c[1], &c[2]) != 3 ||
          str_parse_triplet(word[4], &c[3], &c[4], &c[5]) != 3)
        return true;
      if (!Spend(256)) return false;
      float f[6];
      for (int i = 0; i < 6; i++) f[i] = (float)(c[i] < 0 ? 0 : c[i] > 255 ? 255 : c[i]) / 255.0f;
      for (int i = 0; i < 256; i++) {
        const float t = (float)i / 256.0f, s = 1.0f - t;
        g[i] = {f[0] * s + f[3] * t, f[1] * s + f[4] * t, f[2] * s + f[5] * t, 1.0f * s + 1.0f * t};
      }
    }
    return true;
  }

  bool Mask(char (*word)[TEXTURE_SCRIPT_WORD_BYTES], int count) {
    int n;
    if (!Formatted() || count < 3 || !WordInt(word[2], &n) || n < 1 || n > kLayers) return true;
    maskLayer = n;
    return true;
  }

  bool Result(char (*word)[TEXTURE_SCRIPT_WORD_BYTES], int count) {
    int v;
    if (!Formatted() || maskLayer == 0 || count < 7 || !WordInt(word[2], &v)) return true;
    const unsigned char* layer = Layer(word[4]);
    const CRGBA* g = Gradient(word[6]);
    if (!layer || !g) return true;
    const bool shadow = HasOption(word, count, "SHADOW"), shadow2 = HasOption(word, count, "SHADOW2");
    const bool bevel = HasOption(word, count, "BEVEL"), bevel2 = HasOption(word, count, "BEVEL2");
    const int blurs = (shadow ? 1 : 0) + (shadow2 ? 1 : 0) + (bevel ? 2 : 0) + (bevel2 ? 4 : 0);
    const size_t n = Pixels();
    if (!Spend((long long)n * (3 + kBlurSteps * blurs))) return false;
    unsigned char* maskPlane = (unsigned char*)calloc(n, 1);
    unsigned char* shadowPlane = (unsigned char*)malloc(n);
    if (!maskPlane || !shadowPlane) {
      free(maskPlane);
      free(shadowPlane);
      return true;
    }
    const unsigned char* source = layers[maskLayer - 1];
    const int w = W(), h = H();
    for (size_t i = 0; i < n; i++)
      if (source[i] == v) maskPlane[i] = 255;
    memset(shadowPlane, 255, n);
    // Shadows fall 10 (or 5) rows down; none wraps onto the top rows.
    for (int pass = 0; pass < 2; pass++) {
      if (!(pass == 0 ? shadow : shadow2)) continue;
      const int drop = pass == 0 ? 10 : 5;
      for (int x = 0; x < w; x++) {
        for (int y = 10; y < h; y++)
          if (source[(size_t)(y - drop) * w + x] == v) shadowPlane[(size_t)y * w + x] = 128;
      }
      CTextureGeneration::smooth(shadowPlane, w, h);
    }
    for (int i = 0; i < (bevel ? 2 : 0) + (bevel2 ? 4 : 0); i++) CTextureGeneration::smooth(maskPlane, w, h);
    unsigned char* out = gen->pixels;
    for (size_t i = 0; i < n; i++) {
      const float m = (float)maskPlane[i] / 255.0f, s = (float)shadowPlane[i] / 255.0f;
      const CRGBA& c = g[layer[i]];
      const float colour[3] = {c.r, c.g, c.b};
      for (int k = 0; k < 3; k++) {
        const float kept = (float)(int)((float)out[i * 4 + k] * s);
        const float paint = (float)(int)(colour[k] * 255.0f);
        const int value = (int)(kept * (1.0f - m) + paint * m);
        out[i * 4 + k] = (unsigned char)(value < 0 ? 0 : value > 255 ? 255 : value);
      }
      out[i * 4 + 3] = 255;
    }
    free(maskPlane);
    free(shadowPlane);
    return true;
  }

  // Runs one line; false when the run ends there.
  bool Statement(const char* line) {
    char words[TEXTURE_SCRIPT_WORDS][TEXTURE_SCRIPT_WORD_BYTES];
    const int count = str_parse_space(line, words);
    if (count < 1) return true;
    const char* key = words[0];
    if (strcmp(key, "END") == 0) return false;
    if (strcmp(key, "FORMAT") == 0) return Format(count >= 2 ? words[1] : "");
    if (strcmp(key, "MASK") == 0) return Mask(words, count);
    if (strcmp(key, "IMAGE") == 0) return Image(words, count);
    if (strcmp(key, "GRADIANT") == 0) return Gradiant(words, count);
    if (strcmp(key, "RESULT") == 0) return Result(words, count);
    return true;
  }
};

}  // namespace texturescript

void CTextureGeneration::readScript(const char* text, unsigned char* layer1, unsigned char* layer2,
                                    unsigned char* layer3, unsigned char* layer4, int planeWidth,
                                    int planeHeight) {
  free(pixels);
  pixels = nullptr;
  width = height = 0;
  if (!text) return;
  texturescript::ScriptRun run;
  run.gen = this;
  unsigned char* given[texturescript::kLayers] = {layer1, layer2, layer3, layer4};
  memcpy(run.given, given, sizeof given);
  run.givenWidth = planeWidth;
  run.givenHeight = planeHeight;
  run.gradients = (CRGBA(*)[256])calloc(texturescript::kGradients, sizeof(CRGBA[256]));
  if (!run.gradients) return;
  size_t length = 0;
  while (length < (size_t)TEXTURE_SCRIPT_TEXT_BYTES && text[length]) length++;
  for (size_t pos = 0; pos < length;) {
    size_t end = pos;
    while (end < length && text[end] != '\n') end++;
    const size_t n = end - pos;
    if (n > (size_t)texturescript::kLineMax) break;
    char line[texturescript::kLineMax + 1], bare[texturescript::kLineMax + 1];
    memcpy(line, text + pos, n);
    line[n] = 0;
    pos = end + 1;
    memcpy(bare, line, n + 1);
    texturescript::DropChars(bare, true);
    if (!bare[0]) continue;
    if (strcmp(bare, "END") == 0 || !run.Statement(line)) break;
  }
  // Pixels stay; the planes go with the run.
}

void CTextureGeneration::smooth(unsigned char* plane, int w, int h) {
  const size_t n = plane ? ImageBytes(w, h, 1) : 0;
  if (n == 0) return;
  unsigned char* copy = (unsigned char*)malloc(n);
  if (!copy) return;
  for (int y = 0; y < h; y++) {
    const unsigned char* up = plane + (size_t)(y > 0 ? y - 1 : h - 1) * w;
    const unsigned char* row = plane + (size_t)y * w;
    const unsigned char* down = plane + (size_t)(y + 1 < h ? y + 1 : 0) * w;
    for (int x = 0; x < w; x++) {
      const int l = x > 0 ? x - 1 : w - 1, r = x + 1 < w ? x + 1 : 0;
      const int sum = up[l] + 2 * up[x] + up[r] + 2 * row[l] + 3 * row[x] + 2 * row[r] + down[l] + 2 * down[x] +
                      down[r];
      copy[(size_t)y * w + x] = (unsigned char)(sum / 15);
    }
  }
  memcpy(plane, copy, n);
  free(copy);
}

char* CTextureGeneration::loadScript(const char* path) {
  Free();
  maskName[0] = 0;
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  char* text = (char*)malloc(TEXTURE_SCRIPT_TEXT_BYTES + 1);
  if (!text) {
    fclose(f);
    return nullptr;
  }
  text[0] = 0;
  char first[TEXTURE_SCRIPT_WORD_BYTES];
  bool cut;
  texturescript::ReadFileWord(f, first, sizeof first, &cut);
  if (strcmp(first, "END") == 0 && !cut) {
    fclose(f);
    return text;
  }
  char name[TEXTURE_SCRIPT_PATH_BYTES + 1];
  texturescript::ReadFileWord(f, name, sizeof name, &cut);
  // The folder ends at the last separator; one in the first character does not count.
  size_t folder = 0;
  for (size_t i = 1; path[0] && path[i]; i++)
    if (path[i] == '/' || path[i] == '\\') folder = i;
  const size_t nameLength = strlen(name);
  if (name[0] && !cut && folder + 1 + nameLength <= (size_t)TEXTURE_SCRIPT_PATH_BYTES) {
    memcpy(maskName, path, folder);
    maskName[folder] = '/';
    memcpy(maskName + folder + 1, name, nameLength + 1);
  }

  size_t used = 0;
  char piece[texturescript::kPieceBytes];
  while (fgets(piece, sizeof piece, f)) {
    texturescript::DropChars(piece, false);
    const size_t n = strlen(piece);
    if (used + n + 1 > (size_t)TEXTURE_SCRIPT_TEXT_BYTES) break;
    memcpy(text + used, piece, n);
    text[used + n] = '\n';
    used += n + 1;
    text[used] = 0;
    texturescript::DropChars(piece, true);
    if (strcmp(piece, "END") == 0) break;
  }
  fclose(f);
  // Only a regular file: a device or a pipe named by a script is not read.
  struct stat info;
  if (maskName[0] && stat(maskName, &info) == 0 && S_ISREG(info.st_mode)) READ_PNG(maskName, &mask, 0);
  const bool grey = mask.data && mask.grayscale == 1;
  readScript(text, grey ? mask.data : nullptr, nullptr, nullptr, nullptr, grey ? mask.width : 0,
             grey ? mask.height : 0);
  return text;
}

unsigned char* CTextureGeneration::TakePixels() {
  unsigned char* p = pixels;
  pixels = nullptr;
  return p;
}

void CTextureGeneration::Free() {
  free(pixels);
  pixels = nullptr;
  width = height = 0;
  ImageFree(&mask);
}

int str_parse_space(const char* text, char (*words)[TEXTURE_SCRIPT_WORD_BYTES]) {
  if (!text || !words) return 0;
  char copy[texturescript::kPieceBytes];
  const size_t n = strnlen(text, sizeof copy - 1);
  memcpy(copy, text, n);
  copy[n] = 0;
  int pos = 0, count = 0;
  while (count < TEXTURE_SCRIPT_WORDS) {
    const char* word = str_parse_char(copy, &pos, ' ');
    if (!word) break;
    const size_t n = strnlen(word, TEXTURE_SCRIPT_WORD_BYTES - 1);
    memcpy(words[count], word, n);
    words[count++][n] = 0;
  }
  return count;
}

int str_parse_couplet(const char* text, int* a, int* b) {
  int* outs[2] = {a, b};
  return texturescript::ReadTuple(text, outs, 2);
}

int str_parse_triplet(const char* text, int* a, int* b, int* c) {
  int* outs[3] = {a, b, c};
  return texturescript::ReadTuple(text, outs, 3);
}

unsigned char* LoadTextureScriptPixels(const char* path, int* width, int* height) {
  CTextureGeneration gen;
  free(gen.loadScript(path));
  unsigned char* p = gen.width > 0 && gen.height > 0 ? gen.TakePixels() : nullptr;
  if (width) *width = p ? gen.width : 0;
  if (height) *height = p ? gen.height : 0;
  return p;
}

void ReadTextureScript(const char* path, IMAGE_DATAS* image, int /*mode*/) {
  if (!image) return;
  int w = 0, h = 0;
  image->data = LoadTextureScriptPixels(path, &w, &h);
  image->width = w;
  image->height = h;
  image->alpha = 0;
  image->grayscale = 0;
}
