// The browsing dialogs' shared browser.
#include "editor/dialogs/browsing.h"

#include <sys/stat.h>  // Required for: stat()

#include <string.h>  // Required for: strlen(), memset()

#include "editor/dialogs/controller.h"
#include "foundation/globals.h"      // Required for: current_path, command_str
#include "foundation/hostwindows.h"  // Required for: urlstart, tmp_current_path, POK_INFO, ViewFocusC
#include "foundation/text.h"         // Required for: getExt()
#include "platform/duzod/startup.h"  // Required for: BrowserIcons, DARK_MODE
#include "platform/kit/window.h"     // Required for: CloseWindow()

static_assert((int)FILE_ICON_DIR == ICON_DIR && (int)FILE_ICON_TEXT == ICON_TEXT && (int)FILE_ICON_3D == ICON_3D &&
                  (int)FILE_ICON_BANK == ICON_BANK && (int)FILE_ICON_QEL == ICON_QEL &&
                  (int)FILE_ICON_QELVR == ICON_QELVR && (int)FILE_ICON_OTHER == ICON_OTHER &&
                  (int)FILE_ICON_PIC == ICON_PIC && (int)FILE_ICON_SHD == ICON_SHD &&
                  (int)FILE_ICON_SOUND == ICON_SOUND && (int)FILE_ICON_VIDEO == ICON_VIDEO &&
                  (int)FILE_ICON_FICHIERS == ICON_FICHIERS && (int)FILE_ICON_COUNT == ICON_COUNT,
              "the node's icons follow the resource icons' order");

namespace {

enum { ICON_SIDE = kit::BROWSER_ICON_SIZE };

// A picture shrunk (or grown) to 16 x 16 by averaging each cell's pixels,
// colours weighted by their alpha.
void ScaleIcon(const unsigned char* pixels, int w, int h, unsigned char* to) {
  for (int y = 0; y < ICON_SIDE; y++) {
    const int y0 = y * h / ICON_SIDE;
    int y1 = (y + 1) * h / ICON_SIDE;
    if (y1 <= y0) y1 = y0 + 1;
    for (int x = 0; x < ICON_SIDE; x++) {
      const int x0 = x * w / ICON_SIDE;
      int x1 = (x + 1) * w / ICON_SIDE;
      if (x1 <= x0) x1 = x0 + 1;
      unsigned long sum[3] = {0, 0, 0}, plain[3] = {0, 0, 0}, alpha = 0, count = 0;
      for (int sy = y0; sy < y1 && sy < h; sy++)
        for (int sx = x0; sx < x1 && sx < w; sx++) {
          const unsigned char* p = pixels + ((size_t)sy * (size_t)w + (size_t)sx) * 4;
          for (int c = 0; c < 3; c++) {
            sum[c] += (unsigned long)p[c] * p[3];
            plain[c] += p[c];
          }
          alpha += p[3];
          count++;
        }
      unsigned char* out = to + ((size_t)y * ICON_SIDE + (size_t)x) * 4;
      for (int c = 0; c < 3; c++)
        out[c] = (unsigned char)(alpha ? (sum[c] + alpha / 2) / alpha : count ? plain[c] / count : 0);
      out[3] = (unsigned char)(count ? (alpha + count / 2) / count : 0);
    }
  }
}

void* RootItem(void* context) { return static_cast<FileBrowsing*>(context)->rootItemForBrowser(); }

void BrowserDoubleAction(void* target, kit::Control*) {
  FileBrowsing* b = static_cast<FileBrowsing*>(target);
  if (b->style == BROWSE_SAVE)
    b->BrowserDoubleClickS();
  else
    b->BrowserDoubleClick();
}

void PathDoubleAction(void* target, kit::Control*) { static_cast<FileBrowsing*>(target)->PathControlDoubleClick(); }

unsigned NameColour() { return DARK_MODE == 1 ? 0xFFFFFFu : 0x808080u; }

}  // namespace

const unsigned char* BrowserIconPicture(FileIcon icon) {
  static unsigned char pictures[FILE_ICON_COUNT][ICON_SIDE * ICON_SIDE * 4];
  static bool made[FILE_ICON_COUNT];
  if ((int)icon < 0 || icon >= FILE_ICON_COUNT) return nullptr;
  if (!made[icon]) {
    const BrowserIcon& from = BrowserIcons[icon];
    if (!from.pixels || from.width < 1 || from.height < 1) return nullptr;
    ScaleIcon(from.pixels, from.width, from.height, pictures[icon]);
    made[icon] = true;
  }
  return pictures[icon];
}

void ScaleBrowserIcon(const unsigned char* rgba, int width, int height, unsigned char* out) {
  if (!out) return;
  if (!rgba || width < 1 || height < 1) {
    memset(out, 0, ICON_SIDE * ICON_SIDE * 4);
    return;
  }
  ScaleIcon(rgba, width, height, out);
}

std::string FolderOfPath(const char* path) {
  const std::string p = path ? path : "";
  const size_t cut = p.find_last_of("/\\");
  return cut != std::string::npos && cut > 0 ? p.substr(0, cut) : p;
}

std::string FileBrowsing::ChosenFile() const {
  struct stat st;
  if (FileDoubleClicked.empty() || (stat(FileDoubleClicked.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return "";
  return FileDoubleClicked;
}

bool PathFitsCommand(const char* path) {
  if (path && strlen(path) < sizeof command_str) return true;
  POK_INFO("Problem accessing file.");
  return false;
}

FileBrowsing::~FileBrowsing() { delete _rootNode; }

bool FileBrowsing::Connect(const char* outlet, void* object) {
  return dialogs::Connect("_browser", outlet, &_browser, object) ||
         dialogs::Connect("FilePath", outlet, &FilePath, object) ||
         dialogs::Connect("FileName", outlet, &FileName, object) ||
         dialogs::Connect("window", outlet, &window, object);
}

void SetUpChosenFilesTable(kit::TableView* table, void* source, kit::RowCountFunction rowCount,
                           kit::RowTextFunction rowText) {
  if (!table) return;
  table->dataSource = source;
  table->rowCount = rowCount;
  table->rowText = rowText;
  table->multipleSelection = true;
  table->columns = 1;
  table->headerView = false;
  table->columnEditable = false;
}

void FileBrowsing::Awake(void* owner_, BrowseStyle style_, char* folder_) {
  owner = owner_;
  style = style_;
  folder = folder_;
  delete _rootNode;
  _rootNode = nullptr;
  FileDoubleClicked.clear();
  FileIconPicture = BrowserIconPicture;
  if (_browser) {
    _browser->delegate = FileNodeDelegate(RootItem);
    _browser->context = this;
    _browser->delegateSet = true;
    kit::CopyText(_browser->cellClass, sizeof _browser->cellClass, "FileSystemBrowserCell");
    _browser->target = this;
    _browser->targetSet = true;
    _browser->doubleAction = BrowserDoubleAction;
    _browser->textColor = NameColour();
    if (_browser->columnCount < 1) _browser->columnCount = 1;  // the root's entries
  }
  if (FilePath) {
    FilePath->target = this;
    FilePath->targetSet = true;
    FilePath->doubleAction = PathDoubleAction;
  }
}

FileSystemNode* FileBrowsing::rootItemForBrowser() {
  if (!_rootNode) {
    _rootNode = new FileSystemNode(urlstart);
    if (FilePath) kit::CopyText(FilePath->url, sizeof FilePath->url, urlstart);
    if (FileName) FileName->SetString(urlstart);
  }
  return _rootNode;
}

FileSystemNode* FileBrowsing::NodeAt(int row, int column) {
  if (column < 0 || !_browser) return nullptr;
  void* item = row >= 0 ? _browser->ItemAt(column, row) : _browser->ParentOfColumn(column);
  return static_cast<FileSystemNode*>(item);
}

void FileBrowsing::BrowserDoubleClick() {
  if (!_browser) return;
  FileSystemNode* node = NodeAt(_browser->clickedRow, _browser->clickedColumn);
  if (!node) return;
  const std::string path = node->path();  // the file step may rebuild the nodes
  FileDoubleClicked = path;
  if (FileName) FileName->SetString(path.c_str());
  if (node->isDirectory()) {
    if (FilePath) kit::CopyText(FilePath->url, sizeof FilePath->url, path.c_str());
    return;
  }
  if (fileStep) fileStep(owner, path.c_str());
}

void FileBrowsing::BrowserDoubleClickS() {
  if (!_browser) return;
  FileSystemNode* node = NodeAt(_browser->clickedRow, _browser->clickedColumn);
  if (!node) return;
  const std::string path = node->path();
  FileDoubleClicked = path;
  if (node->isDirectory()) {
    kit::CopyText(current_path, sizeof current_path, path.c_str());
    if (FilePath) kit::CopyText(FilePath->url, sizeof FilePath->url, path.c_str());
    if (FileName) FileName->SetString(path.c_str());
    return;
  }
  kit::CopyText(current_path, sizeof current_path, FolderOfPath(path.c_str()).c_str());
  bool match = expected.empty();
  const std::string ext = getExt(path.c_str());
  for (size_t i = 0; i < expected.size() && !match; i++) match = NSS_UPCASE(expected[i].c_str()) == ext;
  if (match && FileName) FileName->SetString(path.c_str());
}

void FileBrowsing::PathControlDoubleClick() {
  if (!FilePath || !FilePath->clickedPath[0]) return;
  const std::string path = FilePath->clickedPath;
  if (path.size() >= sizeof urlstart) return;
  kit::CopyText(urlstart, sizeof urlstart, path.c_str());
  delete _rootNode;
  _rootNode = new FileSystemNode(path.c_str());
  if (_browser) _browser->ReloadColumn(0);
  kit::CopyText(FilePath->url, sizeof FilePath->url, path.c_str());
  if (FileName) FileName->SetString(path.c_str());
}

void FileBrowsing::reload() {
  delete _rootNode;
  _rootNode = new FileSystemNode(urlstart);
  if (FileName) FileName->SetString(urlstart);
  if (_browser) {
    _browser->textColor = NameColour();
    _browser->ReloadColumn(0);
  }
  if (FilePath) kit::CopyText(FilePath->url, sizeof FilePath->url, urlstart);
}

void FileBrowsing::Cancel() {
  if (folder) kit::CopyText(folder, VELMORA_PATH_SIZE, tmp_current_path);
  dialogs::CloseDialog(window);
}

std::vector<std::string> FileBrowsing::SelectedPaths() {
  std::vector<std::string> paths;
  if (!_browser || _browser->selectedColumn < 0) return paths;
  for (int row : _browser->selectedRows)
    if (FileSystemNode* node = NodeAt(row, _browser->selectedColumn)) paths.push_back(node->path());
  return paths;
}
