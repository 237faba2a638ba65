// The scene file's opening sections, right after the header: comment, thumbnail,
// script block, world-object lighting modes and the link list.
#include <stdlib.h>
#include <string.h>

#include "scene/sceneio.h"

// Writing ----------------------------------------------------------------------

static void WriteText(SceneOutput* out, const char* text) {
  if (!text) {
    out->PutInt(0);
    return;
  }
  int length = (int)strlen(text) + 1;
  out->PutInt(length);
  out->Put(text, (size_t)length);
}

void SceneWriteOpening(QEL* q, SceneOutput* out) {
  const SceneHeader& h = q->Header;
  if (h.CommentFlag) {
    q->Comment[SCENE_COMMENT - 1] = 0;
    size_t used = strlen(q->Comment);
    memset(q->Comment + used, 0, SCENE_COMMENT - used);
    out->Put(q->Comment, SCENE_COMMENT);
  }
  if (h.ThumbnailFlag) {
    out->PutInt(q->Thumbnail.Size);
    out->Put(q->Thumbnail.Data, (size_t)q->Thumbnail.Size);
  }
  if (h.ScriptLayout == 5) {
    WriteText(out, q->ScriptTexts[0]);
    for (int k = 0; k < 16; ++k) out->PutInt(q->ScriptParameters[k]);
    for (int k = 1; k < 4; ++k) WriteText(out, q->ScriptTexts[k]);
  }
  if (h.LightingModesLayout == 2) out->Put(q->WorldLightingMode, SCENE_OBJECTS);
  if (h.LinksLayout == 2) {
    int count = q->nbLinks < 0 ? 0 : q->nbLinks > (int)SCENE_LINKS ? (int)SCENE_LINKS : q->nbLinks;
    out->PutInt(count);
    for (int i = 0; i < count; ++i) {
      const LinkRecord& l = q->Links[i];
      int n = l.nbChildren < 0 ? 0 : l.nbChildren > (int)SCENE_LINK_CHILDREN ? (int)SCENE_LINK_CHILDREN : (int)l.nbChildren;
      unsigned head = (unsigned short)l.Parent | (unsigned)(unsigned short)l.Children[0] << 16;
      out->PutInt((int)head);
      out->PutShort((short)n);
      out->PutShort((short)l.IsWorld);
      out->Put(l.Children, (size_t)n * 2);
      for (int c = 0; c < n; ++c) out->PutShort(0);  // the unused half of the child list
      out->Put(l.Offsets, (size_t)n * 12);
    }
  }
}

// Reading ----------------------------------------------------------------------

// One stored text of `length` bytes into a fresh buffer, always zero-ended.
static char* ReadTextBuffer(SceneReader* in, int length, const char* what) {
  if (length < 0 || length > SCENE_SCRIPT_BUFFER) {
    in->Fail(what, "has a length out of range");
    return nullptr;
  }
  if (length > in->Left()) {
    in->Fail(what, "runs past the end of the file");
    return nullptr;
  }
  char* text = (char*)malloc((size_t)(length < 16 ? 16 : length) + 1);
  if (!text) {
    in->Fail(what, "does not fit in memory");
    return nullptr;
  }
  if (!in->Read(text, length, what)) {
    free(text);
    return nullptr;
  }
  text[length] = 0;
  return text;
}

static void SetText(QEL* q, int k, char* text) {
  free(q->ScriptTexts[k]);
  q->ScriptTexts[k] = text;
}

static void EmptyText(QEL* q, int k) {
  if (!q->ScriptTexts[k]) q->ScriptTexts[k] = (char*)calloc(16, 1);
  if (q->ScriptTexts[k]) q->ScriptTexts[k][0] = 0;
}

static void ReadScripts(QEL* q, SceneReader* in, int layout) {
  const char* what = "script block";
  bool drop = q->ImportFlag != 0;
  char* texts[4] = {nullptr, nullptr, nullptr, nullptr};
  bool given[4] = {false, false, false, false};
  int parameters[16];
  bool hasParameters = layout >= 3;
  if (layout >= 1 && layout <= 3) {
    texts[0] = ReadTextBuffer(in, layout == 1 ? 8192 : 131072, what);
    given[0] = texts[0] != nullptr;
  } else {
    int length = 0;
    if (in->ReadInt(&length, what) && length != 0) {
      texts[0] = ReadTextBuffer(in, length, what);
      given[0] = texts[0] != nullptr;
    } else if (layout == 4) {
      given[0] = true;  // an empty scene script
    }
  }
  if (hasParameters)
    for (int k = 0; k < 16; ++k) in->ReadInt(&parameters[k], what);
  if (layout == 5)
    for (int k = 1; k < 4; ++k) {
      int length = 0;
      if (in->ReadInt(&length, what) && length != 0) texts[k] = ReadTextBuffer(in, length, what);
    }
  if (in->Failed() || drop) {
    for (int k = 0; k < 4; ++k) free(texts[k]);
    return;
  }
  if (given[0] && texts[0])
    SetText(q, 0, texts[0]);
  else if (given[0] || !q->ScriptTexts[0])
    EmptyText(q, 0);
  for (int k = 1; k < 4; ++k) {
    if (texts[k])
      SetText(q, k, texts[k]);
    else
      EmptyText(q, k);
  }
  if (hasParameters) memcpy(q->ScriptParameters, parameters, sizeof parameters);
}

static void ReadLinkEntries(QEL* q, SceneReader* in, int layout, LinkRecord* links, int count);

static void ReadLinks(QEL* q, SceneReader* in, int layout) {
  const char* what = "link list";
  int count = 0;
  if (!in->ReadInt(&count, what)) return;
  if (count < 0 || count > SCENE_LINKS || (long long)count * 8 > in->Left()) {  // 8: head and count
    in->Fail(what, "has a link count out of range");
    return;
  }
  // Filled whole before the scene's table changes.
  LinkRecord* links = (LinkRecord*)calloc(SCENE_LINKS, sizeof(LinkRecord));
  if (!links) {
    in->Fail(what, "does not fit in memory");
    return;
  }
  ReadLinkEntries(q, in, layout, links, count);
  if (!in->Failed()) {
    memcpy(q->Links, links, sizeof(LinkRecord) * (size_t)count);
    q->nbLinks = count;
  }
  free(links);
}

static void ReadLinkEntries(QEL* q, SceneReader* in, int layout, LinkRecord* links, int count) {
  const char* what = "link list";
  for (int i = 0; i < count; ++i) {
    LinkRecord& l = links[i];
    l.IsWorld = q->Links[i].IsWorld;  // layout 1 keeps the value the entry had
    int head = 0;
    int n = 0;
    if (!in->ReadInt(&head, what)) return;
    if (layout == 1) {
      if (!in->ReadInt(&n, what)) return;
      n = (short)(n & 0xFFFF);
    } else {
      short n16 = 0;
      short value = 0;
      if (!in->ReadShort(&n16, what) || !in->ReadShort(&value, what)) return;
      n = n16;
      l.IsWorld = value;
    }
    if (n < 0 || n > SCENE_LINK_CHILDREN) {
      in->Fail(what, "has a child count out of range");
      return;
    }
    short scratch[2 * SCENE_LINK_CHILDREN];
    if (!in->Read(scratch, (long long)n * 4, what)) return;
    l.Parent = (short)(head & 0xFFFF);
    l.Children[0] = (short)((unsigned)head >> 16);
    if (n > 0) memcpy(l.Children, scratch, (size_t)n * 2);
    l.nbChildren = (short)n;
    if (layout == 2 && !in->Read(l.Offsets, (long long)n * 12, what)) return;
  }
}

void SceneReadOpening(QEL* q, SceneReader* in) {
  const SceneHeader& h = q->Header;
  // Comment.
  if (!q->ImportFlag) memset(q->Comment, 0, SCENE_COMMENT);
  if (h.CommentFlag) {
    if (q->ImportFlag) {
      in->Skip(SCENE_COMMENT, "comment");
    } else {
      in->Read(q->Comment, SCENE_COMMENT, "comment");
      q->Comment[SCENE_COMMENT - 1] = 0;
    }
  }
  // Thumbnail.
  if (h.ThumbnailFlag && !in->Failed()) {
    int size = 0;
    if (in->ReadInt(&size, "thumbnail")) {
      if (size < 0 || size > in->Left()) {
        in->Fail("thumbnail", "has a size out of range");
      } else {
        unsigned char* image = (unsigned char*)malloc(size > 0 ? (size_t)size : 1);
        if (!image) {
          in->Fail("thumbnail", "does not fit in memory");
        } else if (!in->Read(image, size, "thumbnail")) {
          free(image);
        } else {
          free(q->Thumbnail.Data);
          q->Thumbnail.Data = image;
          q->Thumbnail.Size = size;
        }
      }
    }
  }
  // Script block.
  if (h.ScriptLayout && !in->Failed()) {
    if (h.ScriptLayout > 5)
      in->Fail("script block", "has an unknown layout");
    else
      ReadScripts(q, in, h.ScriptLayout);
  }
  // Lighting modes.
  if (!in->Failed()) {
    if (h.LightingModesLayout == 2) {
      unsigned char modes[SCENE_OBJECTS];
      if (in->Read(modes, SCENE_OBJECTS, "lighting-mode table")) memcpy(q->WorldLightingMode, modes, SCENE_OBJECTS);
    } else if (h.LightingModesLayout == 1) {
      unsigned char modes[2048];
      if (in->Read(modes, sizeof modes, "lighting-mode table")) {
        memset(q->WorldLightingMode, 0, SCENE_OBJECTS);
        memcpy(q->WorldLightingMode, modes, sizeof modes);
      }
    } else {
      memset(q->WorldLightingMode, 0, SCENE_OBJECTS);
    }
  }
  // Links.
  if (!in->Failed() && (h.LinksLayout == 1 || h.LinksLayout == 2)) ReadLinks(q, in, h.LinksLayout);
  else if (h.LinksLayout > 2) in->Fail("link list", "has an unknown layout");
}
