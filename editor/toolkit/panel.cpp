// Panel records: rows, icons, the row layout and the scroll queries of the
// panel column.
#include "editor/toolkit/panel.h"

#include <stdio.h>   // Required for: printf(), snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strcmp(), strlen(), memmove()

#include "editor/text/editinput.h"
#include "editor/toolkit/builtin_images.h"
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "render/api.h"

CList<WPanel> Panels;

float HEIGHT_PANEL_TITLEBAR = 19;
float FONT_SCALING = 1;
int DECAL_PANEL_X = 0, DECAL_PANEL_Y = 0;
int COLOR_PANELS_R = 100, COLOR_PANELS_G = 100, COLOR_PANELS_B = 100;
float SZ_ESPACE = 4;
int TAG_RELOAD_ICONS = 0;
int start_texture = 1900;
float CAC40 = 40, CAC60 = 60, CAC70 = 70;

static const char* const KIND_NAMES[] = {"PROP_TEXT",     "PROP_BUTTON",         "PROP_SEPARATOR",
                                         "PROP_3BUTTONS", "PROP_2BUTTONS",       "PROP_CTEXT",
                                         "PROP_CSTEXT",   "PROP_BUTTON_CHECK",   "PROP_3BUTTONS_CHECK",
                                         "PROP_2BUTTONS_CHECK", "PROP_SLIDER",   "PROP_SWITCH",
                                         "PROP_PLAINTEXT"};

static bool Unclickable(int kind) {
  return kind == PROP_TEXT || kind == PROP_SEPARATOR || kind == PROP_CTEXT || kind == PROP_CSTEXT;
}

void WItem::New() {
  panelTitle = nullptr;
  text = nullptr;
  id = -1;
  kind = 0;
  first = second = third = 0;
  value = 0;
  condition = 0;
  icons[0] = icons[1] = icons[2] = nullptr;
  command = -1;
}

void WItem::init(const char* title, const char* label, int itemId, int itemKind) {
  panelTitle = title;
  text = label;
  id = itemId;
  kind = itemKind;
  command = Unclickable(itemKind) ? itemId + 512 : itemId;
}

WPanel::WPanel() {
  for (int i = 0; i < PANEL_MAX_ICONS; ++i) {
    iconNames[i] = nullptr;
    iconTextures[i] = -1;
  }
}

void WPanel::init(const char* panelTitle, int t, int b, C3DAPIBASE* renderer, Fonte* f, Fonte* f2) {
  title = panelTitle;
  titleTexture = 2010 + t;
  bodyTexture = 2010 + b;
  render = renderer;
  panelFont = f;
  altFont = f2;
}

int WPanel::add(const char* text, int kind, int value, int first, int second, int third, unsigned int condition) {
  if (itemCount >= PANEL_MAX_ITEMS) return -1;
  const int index = itemCount++;
  WItem& it = items[index];
  it.New();
  it.init(title, text, nextItemId, kind);
  it.value = value;
  it.first = first;
  it.second = second;
  it.third = third;
  it.condition = condition;
  for (int k = 0; k < 3; ++k) it.icons[k] = pendingIcons[k];
  ++nextItemId;
  return index;
}

int WPanel::add(const char* text, int kind) { return add(text, kind, 0, 0, 0, 0, 0xFFFFFFFFu); }
int WPanel::add(const char* text, int kind, unsigned int condition) { return add(text, kind, 0, 0, 0, 0, condition); }
int WPanel::add(const char* text, int kind, int value, int first, int second, int third) {
  return add(text, kind, value, first, second, third, 0xFFFFFFFFu);
}
int WPanel::add(const char* text, int kind, int value, unsigned int condition) {
  return add(text, kind, value, 0, 0, 0, condition);
}

void WPanel::img(int which, const char* name) {
  if (which >= 0 && which <= 2) pendingIcons[which] = name;
}

// Decodes the icon from the current family and makes its texture in slot.
void WPanel::CreateIconTexture(int slot, const char* name) {
  char family[32];
  snprintf(family, sizeof family, "Icons%d", params_icons_family + 1);
  const unsigned char* bytes = nullptr;
  const int length = file_family_manager(family, name, &bytes);
  if (length == 0 || !bytes || !render) return;
  IMAGE_DATAS im = {};
  READ_PNG_FROM_MEM((const char*)bytes, length < 0 ? -length : length, &im, 0);
  if (!im.data) return;
  if (length < 0) {
    // Red accents become orange.
    for (long p = 0; p < (long)im.width * im.height; ++p) {
      unsigned char* px = im.data + 4 * p;
      if (px[1] * 3 < px[0]) {
        const int red = (px[0] < 235 ? px[0] : 235) + 20;
        px[0] = (unsigned char)red;
        px[1] = (unsigned char)(int)(red * 0.5f);
        px[2] = 0;
      }
    }
  }
  render->SetTextureGroup("ICONS");
  render->SetParams(7, 16);
  render->CreateTexture(slot, im.width, im.height, (char*)im.data, im.width, im.height, 1);
  render->SetParams(7, 15);
  render->SetTextureGroup(nullptr);
  free(im.data);
}

void WPanel::addIcon(const char* name) {
  if (!name) return;
  for (int i = 0; i < iconCount; ++i)
    if (iconNames[i] && strcmp(iconNames[i], name) == 0) return;
  if (iconCount >= PANEL_MAX_ICONS) return;
  iconNames[iconCount] = name;
  iconTextures[iconCount] = -1;
  char family[32];
  snprintf(family, sizeof family, "Icons%d", params_icons_family + 1);
  const unsigned char* bytes = nullptr;
  if (file_family_manager(family, name, &bytes) != 0 && render) {
    CreateIconTexture(start_texture, name);
    iconTextures[iconCount] = start_texture++;
  }
  ++iconCount;
}

int WPanel::getTexture(const char* name) const {
  if (!name) return -1;
  int slot = -1;
  for (int i = 0; i < iconCount; ++i)
    if (iconNames[i] && strcmp(iconNames[i], name) == 0) slot = iconTextures[i];
  return slot;
}

void WPanel::resetIcons() {
  for (int i = 0; i < PANEL_MAX_ICONS; ++i) {
    if (iconTextures[i] >= 0 && render) {
      render->SetTextureGroup("ICONS");
      render->FreeTexture(iconTextures[i]);
      render->SetTextureGroup(nullptr);
    }
    iconNames[i] = nullptr;
    iconTextures[i] = -1;
  }
  iconCount = 0;
}

void WPanel::reloadIcons() {
  for (int i = 0; i < iconCount; ++i) {
    if (iconTextures[i] < 0 || !render) continue;
    render->SetTextureGroup("ICONS");
    render->FreeTexture(iconTextures[i]);
    render->SetTextureGroup(nullptr);
    CreateIconTexture(iconTextures[i], iconNames[i]);
  }
}

float WPanel::LenString(const char* text) const {
  if (!panelFont || !text) return 0;
  return panelFont->LenString(text) * 0.45f * FONT_SCALING_TEMP;
}

void WPanel::conform_string(char* text) const {
  bool after = true;
  size_t n = strlen(text);
  while (LenString(text) < 64 && n + 1 < PANEL_LABEL_SIZE) {
    if (after) {
      text[n] = ' ';
      text[n + 1] = 0;
    } else {
      memmove(text + 1, text, n + 1);
      text[0] = ' ';
    }
    ++n;
    after = !after;
  }
}

bool WPanel::zone(int x0, int y0, int x1, int y1) const {
  const int x = xMouse - originX, y = yMouse - originY;
  return x0 < x && x < x1 && y0 < y && y < y1;
}

bool WPanel::HasIcon(const WItem& item) const {
  for (int k = 0; k < 3; ++k)
    if (getTexture(item.icons[k]) >= 0) return true;
  return false;
}

void WPanel::SetMeasures(float inset) {
  const float s = FONT_SCALING_TEMP;
  buttonPad = 4 * s;
  leftInset = inset;
  labelShift = 0;
  buttonGap = 4 * s;
  rightInset = 5 * s;
  CAC40 = 40 * s;
  CAC60 = 60 * s;
  CAC70 = 70 * s;
}

float WPanel::Layout(bool plainLines, float wrapWidth, float* offsets, float* heights) {
  const float TB = HEIGHT_PANEL_TITLEBAR;
  const float r = FONT_SCALING_TEMP / FONT_SCALING;
  float a = 0;
  for (int i = 0; i < itemCount; ++i) {
    const WItem& it = items[i];
    float h;
    if (HasIcon(it)) {
      offsets[i] = a - 36 * r;
      h = TB + 36 * r;
    } else if (it.kind == PROP_PLAINTEXT && plainLines) {
      offsets[i] = a;
      h = DrawPlainTextNbLines(it.text, wrapWidth) * TB;
    } else {
      offsets[i] = a;
      h = TB;
    }
    heights[i] = h;
    a += (5 * r - 5) + h;
  }
  offsets[itemCount] = a;
  return a;
}

float WPanel::height(float width) {
  const float TB = HEIGHT_PANEL_TITLEBAR;
  if (!open || itemCount == 0) return 2 * TB;
  if (panelFont) font_panels = panelFont;  // plain texts wrap with this panel's font
  float sum = 0;
  for (int i = 0; i < itemCount; ++i) {
    const WItem& it = items[i];
    if (HasIcon(it))
      sum += TB + 36;
    else if (it.kind == PROP_PLAINTEXT)
      sum += DrawPlainTextNbLines(it.text, width - 10) * TB;
    else
      sum += TB;
  }
  return 2 * TB + sum;
}

static float layoutOffsets[PANEL_MAX_ITEMS + 1], layoutHeights[PANEL_MAX_ITEMS + 1];

bool WPanel::next(float& y, unsigned int condition) {
  SetMeasures(FONT_SCALING_TEMP);
  Layout(false, 0, layoutOffsets, layoutHeights);
  if (!open) return false;
  for (int i = 0; i < itemCount; ++i)
    if (items[i].condition == condition && layoutOffsets[i] + y > 30) {
      y = 30 - layoutOffsets[i];
      return true;
    }
  return false;
}

bool WPanel::inside(float& y, float width, float mouseY) {
  SetMeasures(FONT_SCALING_TEMP);
  if (panelFont) font_panels = panelFont;
  Layout(true, width - 10, layoutOffsets, layoutHeights);
  float bottom = y;
  if (open && itemCount > 0)
    for (int i = 0; i < itemCount; ++i) {
      const float b = y + layoutOffsets[i] + layoutHeights[i];
      if (i == 0 || b > bottom) bottom = b;
    }
  if (bottom > mouseY && y < mouseY) {
    y = 30;
    return true;
  }
  return false;
}

void WPanel::log() const {
  for (int i = 0; i < itemCount; ++i) {
    const WItem& it = items[i];
    const char* name = it.kind >= 0 && it.kind <= PROP_PLAINTEXT ? KIND_NAMES[it.kind] : "?";
    printf("%d:\t%s\t\t%s->%d\n", i, name, it.text ? it.text : "", it.command);
  }
}
