// A scene tab's part whose state owns memory. The globals hold the state of one
// tab; every other tab's waits in a store of its own and comes back, pointers and
// all, when its tab becomes current. A tab's block holds only its store's number,
// so that nothing is copied and every array keeps one owner.
#pragma once

#include <string.h>

#include <map>
#include <memory>

// State is default-constructible (the start values) and releases what it holds
// when destroyed; exchange swaps the globals' state with a State.
template <class State>
class TabStore {
 public:
  using Exchange = void (*)(State& other);
  explicit TabStore(Exchange exchange) : exchange_(exchange) {}
  static long Bytes() { return long(sizeof(long long)); }

  // The globals are the state of the tab saved into block.
  void Save(void* block) {
    long long id = Id(block);
    if (id == 0) {
      id = next_++;
      memcpy(block, &id, sizeof id);
    }
    owner_ = id;
  }
  // The tab of block becomes current: the tab the globals held gets its state
  // back into its store, and block's state comes out of its own (flag 0, or a
  // tab never saved: the start values).
  void Load(const void* block, int flag) {
    const long long id = Id(block);
    if (flag && id != 0 && id == owner_) return;
    Park();
    auto it = parked_.find(id);
    if (flag && id != 0 && it != parked_.end()) {
      exchange_(*it->second);
      parked_.erase(it);
    } else {
      if (it != parked_.end()) parked_.erase(it);
      Reset();
    }
    owner_ = id;
  }
  // The tab of block is closed: its state is released, in the globals or in its
  // store.
  void Release(void* block) {
    const long long id = Id(block);
    if (id == 0) return;
    if (id == owner_) {
      Reset();
      owner_ = 0;
    }
    parked_.erase(id);
    memset(block, 0, sizeof id);
  }
  // Tabs whose state waits in a store.
  int Parked() const { return int(parked_.size()); }

 private:
  static long long Id(const void* block) {
    long long id = 0;
    memcpy(&id, block, sizeof id);
    return id;
  }
  // The globals back to the start values, what they held released.
  void Reset() {
    std::unique_ptr<State> fresh(new State);
    exchange_(*fresh);
  }
  // The globals into the store of the tab that holds them; released when no
  // tab does.
  void Park() {
    std::unique_ptr<State> s(new State);
    exchange_(*s);
    if (owner_ != 0) parked_[owner_] = std::move(s);
    owner_ = 0;
  }

  Exchange exchange_;
  std::map<long long, std::unique_ptr<State>> parked_;
  long long owner_ = 0, next_ = 1;
};

// The part's functions over one store per State: the family's tab part binds
// them (Save, Load, Release) and gives Bytes() as its size.
template <class State, void (*exchange)(State&)>
struct TabPart {
  static TabStore<State>& Store() {
    static TabStore<State>* store = new TabStore<State>(exchange);  // never destroyed: used at exit
    return *store;
  }
  static long Bytes() { return TabStore<State>::Bytes(); }
  static void Save(void* block) { Store().Save(block); }
  static void Load(const void* block, int flag) { Store().Load(block, flag); }
  static void Release(void* block) { Store().Release(block); }
  static int Parked() { return Store().Parked(); }
};

