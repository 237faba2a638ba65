// Object links: parent records with up to 32 children at offsets, kept
// consistent when objects are deleted or renamed, and the depth tagging below a
// link root.
#include "foundation/debuglog.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"

enum { ANY_KIND = -1, ADDED_KIND = 0, WORLD_KIND = 1 };

static bool OfKind(const LinkRecord& r, int kind) {
  return kind == ANY_KIND || (kind == WORLD_KIND ? r.IsWorld != 0 : r.IsWorld == 0);
}

// Highest record of that kind whose parent is `parent`, or -1.
static int FindRecord(QEL* q, int parent, int kind) {
  for (int r = q->nbLinks - 1; r >= 0; --r)
    if (q->Links[r].Parent == parent && OfKind(q->Links[r], kind)) return r;
  return -1;
}

// Record r takes the last record's place.
static void RemoveByMovingLast(QEL* q, int r) {
  int last = q->nbLinks - 1;
  if (r != last) q->Links[r] = q->Links[last];
  q->Links[last].nbChildren = 0;
  q->nbLinks = last;
}

// Records after r move down by one.
static void RemoveByClosingGap(QEL* q, int r) {
  for (int k = r; k + 1 < q->nbLinks; ++k) q->Links[k] = q->Links[k + 1];
  q->nbLinks--;
  q->Links[q->nbLinks].nbChildren = 0;
}

static void RemoveChildClosingGap(LinkRecord& rec, int k) {
  for (int m = k; m + 1 < rec.nbChildren; ++m) {
    rec.Children[m] = rec.Children[m + 1];
    rec.Offsets[m] = rec.Offsets[m + 1];
  }
  rec.nbChildren--;
}

static int SetLink(QEL* q, int parent, int child, CVector offset, int isWorld) {
  int r = FindRecord(q, parent, ANY_KIND);
  if (r < 0) {
    if (q->nbLinks >= SCENE_LINKS) {
      Logg("scene", "link refused: the table holds 256 records");
      return -1;
    }
    r = q->nbLinks++;
    q->Links[r].Parent = static_cast<short>(parent);
    q->Links[r].IsWorld = isWorld;
    q->Links[r].nbChildren = 0;
  }
  LinkRecord& rec = q->Links[r];
  for (int k = 0; k < rec.nbChildren; ++k)
    if (rec.Children[k] == child) return 0;
  if (rec.nbChildren >= SCENE_LINK_CHILDREN) {
    Logg("scene", "link refused: the parent has 32 children");
    return -1;
  }
  rec.Offsets[rec.nbChildren] = offset;
  rec.Children[rec.nbChildren] = static_cast<short>(child);
  rec.nbChildren++;
  return 0;
}

int QEL::setlink(int parent, int child, CVector offset) { return SetLink(this, parent, child, offset, 0); }

int QEL::setlink(int parent, int child, CVector offset, float world) {
  return SetLink(this, parent, child, offset, static_cast<int>(world));
}

static int Unlink(QEL* q, int parent, int child, int kind) {
  int r = FindRecord(q, parent, kind);
  if (r < 0) return 0;
  if (child < 0) {
    RemoveByMovingLast(q, r);
    return 666;
  }
  LinkRecord& rec = q->Links[r];
  int k = -1;
  for (int m = rec.nbChildren - 1; m >= 0 && k < 0; --m)
    if (rec.Children[m] == child) k = m;
  if (k < 0) return 1;
  int last = rec.nbChildren - 1;
  rec.Children[k] = rec.Children[last];
  rec.Offsets[k] = rec.Offsets[last];
  rec.nbChildren = static_cast<short>(last);
  if (rec.nbChildren > 0) return 1;
  RemoveByMovingLast(q, r);
  return 666;
}

int QEL::unlink(int parent, int child) { return Unlink(this, parent, child, ADDED_KIND); }

int QEL::unlinkWorld(int parent, int child) { return Unlink(this, parent, child, WORLD_KIND); }

static int SingleUpdate(QEL* q, int n, int kind) {
  for (int r = 0; r < q->nbLinks; ++r) {
    LinkRecord& rec = q->Links[r];
    if (!OfKind(rec, kind) || rec.nbChildren < 1) continue;
    if (rec.Parent == n) {
      RemoveByMovingLast(q, FindRecord(q, n, kind));
      return 666;
    }
    for (int k = 0; k < rec.nbChildren; ++k)
      if (rec.Children[k] == n) return Unlink(q, rec.Parent, n, kind);
  }
  return 0;
}

int QEL::SingleUpdateLinks(int n) { return SingleUpdate(this, n, ADDED_KIND); }

int QEL::SingleUpdateLinksWorld(int n) { return SingleUpdate(this, n, WORLD_KIND); }

// Removes every record of the kind whose parent is n and n from every child list.
static void CleanOf(QEL* q, int n, int kind) {
  for (int r = 0; r < q->nbLinks;) {
    if (OfKind(q->Links[r], kind) && q->Links[r].Parent == n)
      RemoveByClosingGap(q, r);
    else
      ++r;
  }
  for (int r = 0; r < q->nbLinks; ++r) {
    LinkRecord& rec = q->Links[r];
    if (!OfKind(rec, kind)) continue;
    for (int k = 0; k < rec.nbChildren;) {
      if (rec.Children[k] == n)
        RemoveChildClosingGap(rec, k);
      else
        ++k;
    }
  }
}

static void Rename(QEL* q, int from, int to, int kind) {
  for (int r = 0; r < q->nbLinks; ++r) {
    LinkRecord& rec = q->Links[r];
    if (!OfKind(rec, kind)) continue;
    if (rec.Parent == from) rec.Parent = static_cast<short>(to);
    for (int k = 0; k < rec.nbChildren; ++k)
      if (rec.Children[k] == from) rec.Children[k] = static_cast<short>(to);
  }
}

// Object n is deleted and the last of `count` objects takes its index.
static void UpdateAfterDelete(QEL* q, int n, int count, int kind) {
  CleanOf(q, n, kind);
  if (count < 2)
    CleanOf(q, count - 1, kind);
  else
    Rename(q, count - 1, n, kind);
}

void QEL::UpdateLinks(int n) { UpdateAfterDelete(this, n, nbAdded, ADDED_KIND); }

void QEL::UpdateLinksWorld(int n) { UpdateAfterDelete(this, n, nbWorld, WORLD_KIND); }

void QEL::CleanHierarchicalLinks(int n) { CleanOf(this, n, WORLD_KIND); }

void QEL::CleanHierarchicalLinksAdded(int n) { CleanOf(this, n, ADDED_KIND); }

void QEL::ReplaceHierarchicalLinks(int from, int to) { Rename(this, from, to, WORLD_KIND); }

void QEL::ReplaceHierarchicalLinksAdded(int from, int to) { Rename(this, from, to, ADDED_KIND); }

void QEL::TagAddedLink(int depth, int n) {
  if (n < 0 || n >= nbAdded || n >= SCENE_OBJECTS || !Added[n]) return;
  if (Added[n]->LinkDepth != 0) return;
  Added[n]->LinkDepth = depth;
  for (int r = 0; r < nbLinks; ++r) {
    if (Links[r].Parent != n) continue;
    for (int k = 0; k < Links[r].nbChildren; ++k) TagAddedLink(depth + 1, Links[r].Children[k]);
  }
}

// Both lookups read the added objects' records only, within the table's bounds;
// the last record that matches wins.
static int Records(const QEL* q) { return q->nbLinks < 0 ? 0 : q->nbLinks > SCENE_LINKS ? (int)SCENE_LINKS : q->nbLinks; }

static int Children(const LinkRecord& r) {
  return r.nbChildren < 0 ? 0 : r.nbChildren > SCENE_LINK_CHILDREN ? (int)SCENE_LINK_CHILDREN : r.nbChildren;
}

int QEL::Ancestor(int n) {
  for (int r = Records(this) - 1; r >= 0; --r) {
    const LinkRecord& rec = Links[r];
    if (!OfKind(rec, ADDED_KIND)) continue;
    for (int k = 0; k < Children(rec); ++k)
      if (rec.Children[k] == n) return rec.Parent;
  }
  return -1;
}

CVector QEL::Pivotfc(int parent, int child) {
  for (int r = Records(this) - 1; r >= 0; --r) {
    const LinkRecord& rec = Links[r];
    if (!OfKind(rec, ADDED_KIND) || rec.Parent != parent) continue;
    for (int k = Children(rec) - 1; k >= 0; --k)
      if (rec.Children[k] == child) return rec.Offsets[k];
  }
  return CVector{0, 0, 0};
}
