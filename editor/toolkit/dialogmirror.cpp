// Native windows for the dialogs of a scene module: one control per dialog item,
// laid out in bottom-left window coordinates; actions write back into the items
// and reach the script through ProcessMessageFromDialog.
#include "editor/toolkit/dialogmirror.h"

#include <ctype.h>     // Required for: toupper()
#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: malloc(), free()
#include <string.h>    // Required for: strcmp(), strncmp(), strchr()
#include <sys/stat.h>  // Required for: stat()

#include <string>
#include <vector>

#include "editor/toolkit/toolkit.h"
#include "foundation/hostwindows.h"  // Required for: urlstart
#include "platform/kit/view.h"

DialogItem* AppDialogs::ItemAt(int tag) const {
  if (!dlg || !dlg->item_list || tag < 0 || tag >= dlg->item_list->child_count) return nullptr;
  return dlg->item_list->children[tag];
}

// ---------------------------------------------------------------------------
// The file browser: FileSystemNode's columns, clicks sent with the clicked
// entry's path and the paths selected in its column.

namespace {

void* MirrorRoot(void* context) { return static_cast<AppDialogs*>(context)->rootItemForBrowser(); }

// The clicked entry's path and the selected paths of the browser.
const char* ClickedPath(const kit::Browser* b, std::vector<std::string>* selected) {
  const FileSystemNode* node = static_cast<const FileSystemNode*>(b->ItemAt(b->clickedColumn, b->clickedRow));
  for (int row : b->selectedRows)
    if (const FileSystemNode* n = static_cast<const FileSystemNode*>(b->ItemAt(b->selectedColumn, row)))
      selected->push_back(n->path());
  return node ? node->path() : nullptr;
}

void SendBrowserClick(void* target, kit::Control* sender, bool twice) {
  kit::Browser* b = static_cast<kit::Browser*>(sender);
  std::vector<std::string> selected;
  const char* path = ClickedPath(b, &selected);
  if (!path) return;
  const std::string chosen = path;  // a folder's listing may go on the click
  std::vector<const char*> names;
  for (const std::string& s : selected) names.push_back(s.c_str());
  AppDialogs* app = static_cast<AppDialogs*>(target);
  if (twice)
    app->browserDoubleClick(chosen.c_str(), names.data(), (int)names.size());
  else
    app->browserSimpleClick(chosen.c_str(), names.data(), (int)names.size());
}

void BrowserClicked(void* target, kit::Control* sender) { SendBrowserClick(target, sender, false); }
void BrowserDoubleClicked(void* target, kit::Control* sender) { SendBrowserClick(target, sender, true); }

void PathDoubleClicked(void* target, kit::Control* sender) {
  const char* clicked = static_cast<kit::PathControl*>(sender)->clickedPath;
  // The segment before the path proper ("file:") is no folder.
  if (strncmp(clicked, "file://", 7) && clicked[0] != '/') return;
  static_cast<AppDialogs*>(target)->pathControlDoubleClick(clicked);
}

// The controls' actions: each reaches its item through the mirror.
void ControlAction(void* target, kit::Control* sender) { static_cast<AppDialogs*>(target)->messaging(sender->tag); }

void FieldAction(void* target, kit::Control* sender) {
  static_cast<AppDialogs*>(target)->textDidEndEditing(sender->tag, static_cast<kit::TextField*>(sender)->value);
}

void TableAction(void* target, kit::Control* sender) {
  const kit::TableView* t = static_cast<const kit::TableView*>(sender);
  static_cast<AppDialogs*>(target)->tableViewSelectionDidChange(t->tag, t->selectedRows.data(),
                                                                (int)t->selectedRows.size());
}

int TableRows(void* source, const kit::TableView* table) {
  return static_cast<AppDialogs*>(source)->numberOfRowsInTableView(table->tag);
}

const char* TableRow(void* source, const kit::TableView* table, int row) {
  return static_cast<AppDialogs*>(source)->rowText(table->tag, row);
}

}  // namespace

// A control's outlet: item<n>, a message box's button ok.
static void Outlet(char* out, int size, int item, bool ok) {
  if (ok)
    kit::CopyText(out, size, "ok");
  else
    snprintf(out, (size_t)size, "item%d", item);
}

static void FileUrl(char* out, int size, const char* path) {
  kit::CopyText(out, size, "file://");
  kit::CopyText(out + 7, size - 7, path);
}

void AppDialogs::run(bwDialog* dialog) {
  loaded = false;
  dlg = dialog;
  ntexts = nbutns = nsliders = nboxes = ntables = 0;
  has_image = false;
  files = nullptr;
  idfiles = -1;
  for (int& n : num) n = -1;
  if (!dialog) return;

  const double W = dialog->size.w, H = dialog->size.h;
  const kit::Screen* screen = kit::MainScreen();
  window.content.w = W;
  window.content.h = H;
  window.content.x = (double)(int)((screen->width - W) / 2);
  window.content.y = (double)(int)((screen->height - H) / 2);
  window.styleMask = 0x101;
  window.backing = 0;
  window.deferred = false;
  window.hasShadow = true;
  kit::CopyText(window.title, sizeof window.title, dialog->text);
  // The outlets drive files name: script<slot> item<n>, a message box scriptbox ok.
  const bool box = dialog->native_slot >= 0 && dialog->native_slot == SCRIPT_BOX_SLOT;
  if (box)
    kit::CopyText(window.outlet, sizeof window.outlet, "scriptbox");
  else
    snprintf(window.outlet, sizeof window.outlet, "script%d", dialog->native_slot);
  window.controls = 0;

  const int n = dialog->item_list ? dialog->item_list->child_count : 0;
  for (int i = 0; i < n && i < DIALOG_MAX_ITEMS; ++i) {
    DialogItem* e = dialog->item_list->children[i];
    if (!e) continue;
    const double x = e->pos.x, y = e->pos.y, w = e->size.w, h = e->size.h;
    const kit::Rect frame = {x, H - y - h, w, h};
    switch (e->kind) {
      case DLG_STATIC_TEXT:
      case DLG_TEXT: {
        if (ntexts >= MIRROR_CONTROLS) break;  // more than a window takes: ignored
        kit::TextField& t = texts[ntexts];
        t = kit::TextField();
        t.SetString(e->text);
        if (e->kind == DLG_STATIC_TEXT) {
          t.bezeled = t.drawsBackground = t.selectable = t.editable = false;
          t.frame = frame;
        } else {
          t.targetSet = true;
          t.target = this;
          t.action = FieldAction;
          t.frame = static_cast<bwTextCtrl*>(e)->multi_line ? frame : kit::Rect{x, H - y - 24, w, 24};
        }
        t.tag = i;
        Outlet(t.outlet, sizeof t.outlet, i, box && e->kind == DLG_BUTTON);
        num[i] = ntexts++;
        ++window.controls;
        break;
      }
      case DLG_CHECK:
      case DLG_BUTTON: {
        if (nbutns >= MIRROR_CONTROLS) break;
        kit::Button& b = butns[nbutns];
        b = kit::Button();
        kit::CopyText(b.title, sizeof b.title, e->text);
        if (e->kind == DLG_CHECK) {
          b.buttonType = kit::BUTTON_TYPE_SWITCH;
          b.state = 0;
        } else {
          b.bezelStyle = w < h ? 2 : 1;
        }
        b.targetSet = true;
        b.target = this;
        b.action = ControlAction;
        b.frame = frame;
        b.tag = i;
        Outlet(b.outlet, sizeof b.outlet, i, box && e->kind == DLG_BUTTON);
        num[i] = nbutns++;
        ++window.controls;
        break;
      }
      case DLG_BOX: {
        if (nboxes >= MIRROR_CONTROLS) break;
        kit::Box& b = boxes[nboxes];
        b = kit::Box();
        kit::CopyText(b.title, sizeof b.title, e->text);
        b.frame = frame;
        b.tag = i;
        Outlet(b.outlet, sizeof b.outlet, i, box && e->kind == DLG_BUTTON);
        num[i] = nboxes++;
        ++window.controls;
        break;
      }
      case DLG_BITMAP: {
        unsigned char white[16 * 16 * 4];
        memset(white, 255, sizeof white);
        image.SetImage(white, 16, 16);
        image.imageScaling = 1;
        image.frame = frame;
        image.tag = i;
        Outlet(image.outlet, sizeof image.outlet, i, box && e->kind == DLG_BUTTON);
        num[i] = 0;
        if (!has_image) ++window.controls;
        has_image = true;
        break;
      }
      case DLG_SLIDER: {
        if (nsliders >= MIRROR_CONTROLS) break;
        kit::Slider& s = sliders[nsliders];
        s = kit::Slider();
        s.minValue = e->min_value;
        s.maxValue = e->max_value;
        s.value = e->value;
        s.targetSet = true;
        s.target = this;
        s.action = ControlAction;
        s.frame = frame;
        s.tag = i;
        Outlet(s.outlet, sizeof s.outlet, i, box && e->kind == DLG_BUTTON);
        num[i] = nsliders++;
        ++window.controls;
        break;
      }
      case DLG_FILE: {
        bwFileCtrl* f = static_cast<bwFileCtrl*>(e);
        files = f;
        idfiles = f->id;
        FilePath = kit::PathControl();
        FilePath.frame = {x, H - y - 20, w, 20};
        FilePath.targetSet = true;
        infos = kit::TextField();
        infos.frame = {x, H - y - 40, w, 16};
        infos.SetString(f->text);
        infos.bezeled = infos.drawsBackground = infos.selectable = infos.editable = false;
        browser = kit::Browser();
        Outlet(browser.outlet, sizeof browser.outlet, i, false);
        browser.frame = {x, H - (h + y) + 32, w, h - 64};
        browser.minColumnWidth = w / 3;
        kit::CopyText(browser.cellClass, sizeof browser.cellClass, "FileSystemBrowserCell");
        browser.delegate = FileNodeDelegate(MirrorRoot);
        browser.context = this;
        browser.delegateSet = true;
        browser.target = this;
        browser.targetSet = true;
        browser.action = BrowserClicked;
        browser.doubleAction = BrowserDoubleClicked;
        browser.columnCount = 1;  // the root's entries
        browser.multipleSelection = f->multi_select;
        FilePath.target = this;
        FilePath.doubleAction = PathDoubleClicked;
        FileName = kit::TextField();
        FileName.frame = {24, H - (h + y), w, 24};
        FileName.SetString(" ");
        FileName.targetSet = true;
        FileName.tag = -1;
        delete rootNode;
        rootNode = nullptr;
        FileDoubleClicked[0] = 0;
        nExtBrowser = 0;
        for (int k = 0; k < f->wildcard_count && k < FILECTRL_MAX_PATTERNS && k < EXT_BROWSER_ENTRIES; ++k) {
          const char* dot = strchr(f->wildcards[k], '.');
          const char* ext = dot ? dot + 1 : f->wildcards[k];
          int c = 0;
          for (; ext[c] && c < EXT_BROWSER_SIZE - 1; ++c) ExtBrowser[nExtBrowser][c] = (char)toupper((unsigned char)ext[c]);
          ExtBrowser[nExtBrowser][c] = 0;
          ++nExtBrowser;
        }
        kit::CopyText(urlstart, sizeof urlstart, f->directory);
        rootItemForBrowser();
        num[i] = 0;
        window.controls += 4;
        break;
      }
      case DLG_LIST: {
        if (ntables >= MIRROR_CONTROLS) break;
        kit::ScrollView& s = scrolls[ntables];
        s = kit::ScrollView();
        s.frame = frame;
        s.tag = i;
        Outlet(s.outlet, sizeof s.outlet, i, box && e->kind == DLG_BUTTON);
        s.verticalScroller = true;
        s.autohidesScrollers = false;
        s.table.tag = i;
        s.table.targetSet = true;
        s.table.target = this;
        s.table.action = TableAction;
        s.table.dataSource = this;
        s.table.rowCount = TableRows;
        s.table.rowText = TableRow;
        s.table.headerView = false;
        s.table.columnSelection = false;
        s.table.columns = 1;
        s.table.columnEditable = false;
        s.table.multipleSelection = static_cast<bwListBox*>(e)->multi_select;
        num[i] = ntables++;
        ++window.controls;
        break;
      }
      default: break;  // no native control for this kind
    }
  }
  loaded = true;
  update();
  window.visible = true;
  window.level = 24;
  res();
}

void AppDialogs::update() {
  if (!dlg || !dlg->item_list) return;
  for (int i = 0; i < dlg->item_list->child_count && i < DIALOG_MAX_ITEMS; ++i) {
    DialogItem* e = dlg->item_list->children[i];
    if (!e) continue;
    const int k = num[i];
    if (e->changed && k >= 0) {
      switch (e->kind) {
        case DLG_STATIC_TEXT: texts[k].SetString(e->text); break;
        case DLG_TEXT: texts[k].SetString(static_cast<bwTextCtrl*>(e)->buffer); break;
        case DLG_CHECK: butns[k].state = e->value != 0 ? 1 : 0; break;
        case DLG_SLIDER: sliders[k].value = e->value; break;
        case DLG_LIST: ++scrolls[k].table.reloads; break;
        case DLG_BITMAP: {
          bwBitmapButton* b = static_cast<bwBitmapButton*>(e);
          if (!b->image || !b->image->pixels) break;
          const int w = b->image->size.w, h = b->image->size.h;
          const size_t n = (size_t)w * (size_t)h;
          unsigned char* rgba = (unsigned char*)malloc(n * 4);
          if (!rgba) break;
          memcpy(rgba, b->image->pixels, n * 4);
          for (size_t p = 0; p < n; ++p) rgba[p * 4 + 3] = 255;
          image.SetImage(rgba, w, h);
          image.imageScaling = 1;
          free(rgba);
          break;
        }
        default: break;
      }
    }
    if (e->kind == DLG_FILE) FileName.SetString(static_cast<bwFileCtrl*>(e)->chosen_path);
    e->changed = false;
  }
}

void AppDialogs::messaging(int tag) {
  if (!loaded) return;
  DialogItem* e = ItemAt(tag);
  if (!e) return;
  if (e->kind == DLG_SLIDER && num[tag] >= 0)
    e->value = (int)sliders[num[tag]].value;
  else if (e->kind == DLG_CHECK)
    e->value = e->value ? 0 : 1;
  ProcessMessageFromDialog(dlg->native_slot, e->id);
  update();
}

void AppDialogs::stop() {
  window.visible = false;
  window.closed = true;
}

void AppDialogs::textDidEndEditing(int tag, const char* value) {
  if (!loaded) return;
  DialogItem* e = ItemAt(tag);
  if (!e || e->kind != DLG_TEXT) return;
  static_cast<bwTextCtrl*>(e)->SetText(value);
  ProcessMessageFromDialog(dlg->native_slot, e->id);
}

static bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static const char* BaseName(const char* path) {
  const char* b = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') b = p + 1;
  return b;
}

// Multi-selection: the flags of the files whose names are selected.
static void MarkSelected(bwFileCtrl* f, const char* const* selected, int n) {
  for (int i = 0; i < f->file_count && i < FILECTRL_MAX_ENTRIES; ++i) f->file_selected[i] = 0;
  for (int s = 0; s < n; ++s) {
    if (!selected[s]) continue;
    const char* name = BaseName(selected[s]);
    for (int i = 0; i < f->file_count && i < FILECTRL_MAX_ENTRIES; ++i)
      if (f->files[i] && strcmp(f->files[i], name) == 0) f->file_selected[i] = 1;
  }
}

void AppDialogs::browserSimpleClick(const char* path, const char* const* selected, int nselected) {
  if (!loaded || !files || !path) return;
  kit::CopyText(FileDoubleClicked, sizeof FileDoubleClicked, path);
  if (IsDirectory(path)) {
    FileUrl(FilePath.url, sizeof FilePath.url, path);
    files->SetDirectory(path);
  }
  if (files->multi_select) MarkSelected(files, selected, nselected);
}

void AppDialogs::browserDoubleClick(const char* path, const char* const* selected, int nselected) {
  if (!loaded || !files || !path) return;
  kit::CopyText(FileDoubleClicked, sizeof FileDoubleClicked, path);
  if (IsDirectory(path)) {
    FileUrl(FilePath.url, sizeof FilePath.url, path);
    files->SetDirectory(path);
    return;
  }
  if (files->multi_select) {
    MarkSelected(files, selected, nselected);
    return;
  }
  CopyCut(files->chosen_path, sizeof files->chosen_path, path);
  ProcessMessageFromDialog(dlg->native_slot, idfiles);
  update();
}

void AppDialogs::pathControlDoubleClick(const char* url) {
  if (!loaded || !url || !url[0]) return;
  const char* path = strncmp(url, "file://", 7) == 0 ? url + 7 : url;
  if (strlen(path) > FILE_NODE_PATH_MAX) return;
  kit::CopyText(urlstart, sizeof urlstart, path);
  delete rootNode;
  rootNode = new FileSystemNode(path);
  browser.ReloadColumn(0);
  FileUrl(FilePath.url, sizeof FilePath.url, path);
  FileName.SetString(path);
}

FileSystemNode* AppDialogs::rootItemForBrowser() {
  if (!rootNode) {
    rootNode = new FileSystemNode(urlstart);
    FileUrl(FilePath.url, sizeof FilePath.url, urlstart);
    FileName.SetString(urlstart);
  }
  return rootNode;
}

int AppDialogs::numberOfRowsInTableView(int tag) const {
  const DialogItem* e = ItemAt(tag);
  return e && e->kind == DLG_LIST ? static_cast<const bwListBox*>(e)->entry_count : 0;
}

const char* AppDialogs::rowText(int tag, int row) const {
  const DialogItem* e = ItemAt(tag);
  if (!e || e->kind != DLG_LIST) return "";
  const bwListBox* l = static_cast<const bwListBox*>(e);
  if (row < 0 || row >= l->entry_count || !l->entries[row]) return "";
  return l->entries[row];
}

void AppDialogs::tableViewSelectionDidChange(int tag, const int* rows, int nrows) {
  if (!loaded || nrows <= 0 || !rows) return;
  DialogItem* e = ItemAt(tag);
  if (!e || e->kind != DLG_LIST) return;
  bwListBox* l = static_cast<bwListBox*>(e);
  if (!l->multi_select) {
    l->selection = rows[0];
    ProcessMessageFromDialog(dlg->native_slot, l->id);
    if (num[tag] >= 0) ++scrolls[num[tag]].table.reloads;
    return;
  }
  for (int i = 0; i < l->entry_count && i < LISTBOX_MAX_ENTRIES; ++i) l->entry_selected[i] = 0;
  for (int k = 0; k < nrows; ++k)
    if (rows[k] >= 0 && rows[k] < l->entry_count) l->entry_selected[rows[k]] = 1;
}
