// A host's global block for tests: allocated, locked, and freed at the end of the scope.
#pragma once

#include "win16.h"
#include "win16_layer.h"

#include <cstring>

// Ties one global block to a scope: the constructor allocates and locks it, and the destructor
// unlocks and frees it, so copying is deleted.
class FarBlock {
 public:
  explicit FarBlock(DWORD size, UINT flags = GHND) : handle_(GlobalAlloc(flags, size)), far_(GlobalLock(handle_)) {}
  ~FarBlock() {
    if (handle_) {
      GlobalUnlock(handle_);
      GlobalFree(handle_);
    }
  }
  FarBlock(const FarBlock&) = delete;
  FarBlock& operator=(const FarBlock&) = delete;

  FARPTR far() const { return far_; }
  HGLOBAL handle() const { return handle_; }
  template <class T>
  T* as(DWORD count = 1) const {
    return win16::ResolveFar<T>(far_, count);
  }
  BYTE* bytes() const { return win16::ResolveFar<BYTE>(far_, GlobalSize(handle_)); }

 private:
  // Must stay declared before far_: members are initialised in declaration order, and the lock
  // takes this handle.
  HGLOBAL handle_;
  FARPTR far_;
};

template <class T>
class FarRecord : public FarBlock {
 public:
  explicit FarRecord(DWORD count = 1) : FarBlock(static_cast<DWORD>(sizeof(T)) * count) {}
  T& operator*() const { return *as<T>(); }
  T* operator->() const { return as<T>(); }
  // Asks for i + 1 records so that the request covers the element itself; index 2 resolves three.
  T& operator[](DWORD i) const { return as<T>(i + 1)[i]; }
};
