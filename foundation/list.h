// CList, CMap and CMapSort: doubly linked lists that own their nodes and hold
// each element by value, with a walking cursor and a cached position.
#pragma once

template <class T>
struct CElement {
  T data;
  CElement* next;
  CElement* prev;
};

template <class T>
class CList {
 public:
  CElement<T>* First = nullptr;
  CElement<T>* Last = nullptr;
  CElement<T>* Current = nullptr;  // walking cursor
  int Length = 0;
  int CachedIndex = -1;  // position of CachedElement, -1 when no position is cached
  CElement<T>* CachedElement = nullptr;

  CList() = default;
  CList(const CList& other) { CopyFrom(other); }
  CList(CList&& other) noexcept { Take(other); }
  CList& operator=(const CList& other) {
    if (this != &other) {
      Free();
      CopyFrom(other);
    }
    return *this;
  }
  CList& operator=(CList&& other) noexcept {
    if (this != &other) {
      Free();
      Take(other);
    }
    return *this;
  }
  ~CList() { Free(); }

  int Count() const { return Length; }

  // Appends a value-initialised element and returns it.
  T* InsertLast() { return &Link(new CElement<T>{T(), nullptr, nullptr})->data; }
  // Appends a copy of v and returns the stored element.
  T* Add(const T& v) { return &Link(new CElement<T>{v, nullptr, nullptr})->data; }

  // Element at position i: at or below 0 the first, at or past the end the last,
  // null for an empty list. Walks from the cached position when there is one.
  T* operator[](int i) {
    CElement<T>* e = ElementAt(i);
    return e ? &e->data : nullptr;
  }
  CElement<T>* ElementAt(int i) {
    if (!First) return nullptr;
    if (i <= 0) return Cache(0, First);
    if (i >= Length - 1) return Cache(Length - 1, Last);
    int k = 0;
    CElement<T>* e = First;
    if (CachedIndex >= 0 && CachedElement) {
      k = CachedIndex;
      e = CachedElement;
    }
    while (k < i && e->next) e = e->next, ++k;
    while (k > i && e->prev) e = e->prev, --k;
    return Cache(k, e);
  }

  // Walking with the cursor.
  T* GetFirst() {
    Current = First;
    return Current ? &Current->data : nullptr;
  }
  T* GetNext() {
    if (Current) Current = Current->next;
    return Current ? &Current->data : nullptr;
  }
  T* GetCurrent() { return Current ? &Current->data : nullptr; }

  // Removes the node at position i (0 or below: the first); past the end nothing.
  // The cursor is left as it is.
  void Del(int i) {
    CachedIndex = -1;
    CachedElement = nullptr;
    if (!First) return;
    CElement<T>* e = First;
    for (int k = 0; k < i && e; ++k) e = e->next;
    if (e) Unlink(e);
  }

  // Removes a given node of this list. The cursor is left as it is.
  void DelEl(CElement<T>* e) {
    CachedIndex = -1;
    CachedElement = nullptr;
    if (!First || !e) return;
    Unlink(e);
  }

  // Inserts v after the cursor (before the first node when there is no cursor);
  // the new node becomes the cursor.
  T* InsertCurrent(const T& v) {
    CachedIndex = -1;
    CachedElement = nullptr;
    CElement<T>* e = new CElement<T>{v, nullptr, nullptr};
    if (!Current) {
      e->next = First;
      if (First) First->prev = e;
      First = e;
      if (!Last) Last = e;
    } else {
      e->prev = Current;
      e->next = Current->next;
      if (Current->next) Current->next->prev = e;
      else Last = e;
      Current->next = e;
    }
    Current = e;
    ++Length;
    return &e->data;
  }

  // Removes the node under the cursor and moves the cursor to the next one,
  // returning it (null when the removed node was the last).
  T* DeleteAndGetNext() {
    CachedIndex = -1;
    CachedElement = nullptr;
    if (!Current) return nullptr;
    CElement<T>* next = Current->next;
    Unlink(Current);
    Current = next;
    return Current ? &Current->data : nullptr;
  }

  // Deletes every node.
  void Free() {
    CElement<T>* e = First;
    while (e) {
      CElement<T>* n = e->next;
      delete e;
      e = n;
    }
    First = Last = Current = nullptr;
    Length = 0;
    CachedIndex = -1;
    CachedElement = nullptr;
  }

 private:
  CElement<T>* Link(CElement<T>* e) {
    e->prev = Last;
    if (Last) Last->next = e;
    else First = e;
    Last = e;
    ++Length;
    CachedIndex = -1;
    CachedElement = nullptr;
    return e;
  }
  void Unlink(CElement<T>* e) {
    if (e->prev) e->prev->next = e->next;
    else First = e->next;
    if (e->next) e->next->prev = e->prev;
    else Last = e->prev;
    if (Current == e) Current = nullptr;
    delete e;
    --Length;
  }
  CElement<T>* Cache(int i, CElement<T>* e) {
    CachedIndex = i;
    CachedElement = e;
    return e;
  }
  void CopyFrom(const CList& other) {
    for (CElement<T>* e = other.First; e; e = e->next) Add(e->data);
  }
  void Take(CList& other) {
    First = other.First;
    Last = other.Last;
    Current = other.Current;
    Length = other.Length;
    CachedIndex = other.CachedIndex;
    CachedElement = other.CachedElement;
    other.First = other.Last = other.Current = nullptr;
    other.Length = 0;
    other.CachedIndex = -1;
    other.CachedElement = nullptr;
  }
};

template <class K, class V>
struct CMapElement {
  V value;
  K key;
  CMapElement* next;
  CMapElement* prev;
};

// The node chain shared by CMap and CMapSort.
template <class K, class V>
class CMapBase {
 public:
  CMapElement<K, V>* First = nullptr;
  CMapElement<K, V>* Last = nullptr;
  CMapElement<K, V>* Current = nullptr;
  int Length = 0;

  CMapBase() = default;
  CMapBase(const CMapBase&) = delete;
  CMapBase& operator=(const CMapBase&) = delete;
  ~CMapBase() { Free(); }

  int Count() const { return Length; }

  V* GetFirst() {
    Current = First;
    return Current ? &Current->value : nullptr;
  }
  V* GetNext() {
    if (Current) Current = Current->next;
    return Current ? &Current->value : nullptr;
  }
  void Free() {
    CMapElement<K, V>* e = First;
    while (e) {
      CMapElement<K, V>* n = e->next;
      delete e;
      e = n;
    }
    First = Last = Current = nullptr;
    Length = 0;
  }

 protected:
  // Appends a node for key with a value-initialised value.
  CMapElement<K, V>* Append(const K& key) {
    CMapElement<K, V>* e = new CMapElement<K, V>{V(), key, nullptr, Last};
    if (Last) Last->next = e;
    else First = e;
    Last = e;
    ++Length;
    return e;
  }
};

// Key-value list: linear search by exact key, insertion appends.
template <class K, class V>
class CMap : public CMapBase<K, V> {
 public:
  // The value stored under key, or null; the node found becomes the cursor.
  V* Find(const K& key) {
    for (CMapElement<K, V>* e = this->First; e; e = e->next) {
      if (e->key == key) {
        this->Current = e;
        return &e->value;
      }
    }
    return nullptr;
  }
  V* Add(const K& key) { return &this->Append(key)->value; }
  V& operator[](const K& key) {
    V* v = Find(key);
    return v ? *v : *Add(key);
  }
};

// Key-value list searched from the node found last: lookups walk backwards from
// the cursor for a smaller key and forwards otherwise.
template <class K, class V>
class CMapSort : public CMapBase<K, V> {
 public:
  // Finds the node of key or inserts a new one with a zero-filled value.
  V& operator[](const K& key) {
    if (!this->First) return this->Append(key)->value;
    CMapElement<K, V>* e = this->Current;
    if (e && key < e->key) {
      while (!(e->key == key) && e->prev) e = e->prev;
    } else {
      if (!e) e = this->First;
      while (!(e->key == key) && e->next) e = e->next;
    }
    this->Current = e;
    if (e->key == key) return e->value;
    if (e->next) {
      // Only at the head after a backward walk.
      CMapElement<K, V>* n = new CMapElement<K, V>{V(), key, e, e->prev};
      if (e->prev) e->prev->next = n;
      else this->First = n;
      e->prev = n;
      ++this->Length;
      return n->value;
    }
    return this->Append(key)->value;
  }
};
