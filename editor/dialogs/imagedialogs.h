// The image browsers: the texture browser (a slot's texture, bump map or the
// raw grey map), the raw height-map browser and the picture picker, each with
// a 512 x 512 preview of the double-clicked picture and its size. Selectors
// they answer: "reload", "_browserDoubleClick:", "_pathControlDoubleClick:",
// "doLoad:", "doForget:", and "set:" (loadtex, loadimg: the slot number from
// the bridge's message argument).
#pragma once

#include "editor/dialogs/browsing.h"
#include "image/imagedata.h"  // IMAGE_DATAS
#include "platform/kit/controls.h"

// The picture being previewed; it holds pixels only during a double click.
extern IMAGE_DATAS loadtexim;
// Set by the texture table: the texture browser loads a bump map (grey preview).
extern unsigned char bumpload;
// 1 while the texture table is open: the texture browser leaves the focus to it.
extern int texturemodifier;

// What the three browsers share: the browser, the description, the preview.
class ImagePreviewBrowser {
 public:
  FileBrowsing browsing;
  kit::DialogWindow* window = nullptr;
  kit::TextField* Desc = nullptr;
  kit::ImageView* Image = nullptr;
  kit::TextField* Tex = nullptr;  // the slot number (texture browser and picker)

  void awakeFromNib();
  void reload() { browsing.reload(); }
  // Tex shows the number.
  void set(int slot);
  // The 512 x 512 preview of a double-clicked picture and its description;
  // grey (0.3 R + 0.6 G + 0.1 B) when greyPreview. A file that does not
  // decode leaves the placeholder and the path without a size.
  void preview(const char* path, bool greyPreview);
};

class AppLoadTEX : public ImagePreviewBrowser {
 public:
  void doLoad();
  void doForget();
};

class AppLoadRAW : public ImagePreviewBrowser {
 public:
  void doLoad();
  void doForget();
};

// The picture picker: LOADIMGLINK -1 with the path in command_str, 0 when
// closed without one.
class AppLoadImg : public ImagePreviewBrowser {
 public:
  void doLoad();
  void doForget();
};

// Opens the picture picker and waits until it closes: true with the chosen
// path in command_str. A picker that is not shown, or an application asked to
// quit, ends the wait as a cancel (LOADIMGLINK 0).
bool PickPicture();
