// The scene load, save and new-scene dialogs. None of them loads, saves or
// clears the scene: each confirms with a deferred action in command_act (41
// load, 46 save, 42 new scene) and the path in command_str, run by the next
// frame. Selectors they answer: loadqel "reset", "reload", "doParam1:",
// "doParam2:", "doParamdown:", "doLoad:", "doForget:"; saveqel "setthumb",
// "reload", "doParam1:" to "doParam9:", "doThumb:", "doSplash:", "doSave:",
// "doSaveWithFiles:", "doForget:"; newqel "doParam1:" to "doParam7:", "doOk:",
// "doForget:"; the browsers also the double-click selectors of browsing.h.
#pragma once

#include "editor/dialogs/browsing.h"
#include "platform/kit/controls.h"

// The 16 x 16 picture whose 1024 bytes are all 64, shown before any preview.
void ShowPreviewPlaceholder(kit::ImageView* view);

class AppLoadQEL {
 public:
  FileBrowsing browsing;
  kit::DialogWindow* window = nullptr;
  kit::TextField* Desc = nullptr;
  kit::ImageView* Image = nullptr;
  kit::Button* loadopt1 = nullptr;
  kit::Button* loadopt2 = nullptr;
  kit::Button* texturesdown = nullptr;

  void awakeFromNib();
  // Both load options off.
  void reset();
  void reload() { browsing.reload(); }
  // The preview of a double-clicked scene file: its thumbnail, rounded up to
  // multiples of 128, and its description.
  void preview(const char* path);
  void doParam1();
  void doParam2();
  void doParamdown();
  void doLoad();
  void doForget();
};

class AppSaveQEL {
 public:
  FileBrowsing browsing;
  kit::DialogWindow* window = nullptr;
  kit::Button* light = nullptr;
  kit::TextField* splash = nullptr;
  kit::Button* search = nullptr;
  kit::Button* thumb = nullptr;

  void awakeFromNib();
  // A thumbnail by default: thumbnailoption 1, the view captured now.
  void setthumb();
  // The browser again, then the lighting switch: forced on for a scene whose
  // lighting is calculated.
  void reload();
  // Save option k (1 to 9) turned over.
  void doParam(int k);
  void doThumb();
  // The thumbnail picture chosen in the picture browser, waited for here.
  void doSplash();
  void doSave();
  // As doSave, after storing in the scene the files its script names that lie
  // in the target's folder.
  void doSaveWithFiles();
  void doForget();

 private:
  // FileName into command_str and splash into thumbnails_filename; false,
  // with the message shown, when either does not fit.
  bool takeNames();
  void save();
};

class AppNewQEL {
 public:
  kit::DialogWindow* window = nullptr;

  void awakeFromNib();
  // Keep option k (1 to 7) turned over.
  void doParam(int k);
  void doOk();
  void doForget();
};
