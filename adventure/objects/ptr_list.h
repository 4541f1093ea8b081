// Doubly linked list of raw pointers with one cursor.
//
// The list never owns its items: removing a node frees the node only. Items are
// never null, since a null result of First/Next/... means that no item is left.
#pragma once
#include <cstdint>

class PtrList {
 public:
  PtrList() = default;
  virtual ~PtrList();
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  void Append(void* item);
  void Prepend(void* item);

  // Cursor := head / tail; its item, or null on an empty list (cursor kept).
  void* First();
  void* Last();
  // Cursor := next / previous node; null (and an empty cursor) past the end.
  void* Next();
  void* Prev();
  // Cursor := the index-th node from the head; null and an empty cursor when
  // the index is out of range.
  void* At(int32_t index);
  // Unlinks the cursor's node. The cursor moves to the following node, whose
  // item is returned; at the tail it moves to the predecessor and null is
  // returned; on the only node the list becomes empty. Null without a cursor.
  void* RemoveCurrent();
  void RemoveAll();

  // The cursor's item, or null.
  void* Current() const { return cursor_ != nullptr ? cursor_->item : nullptr; }
  uint32_t Count() const { return count_; }

 private:
  struct Node {
    Node* next;
    Node* prev;
    void* item;
  };
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  Node* cursor_ = nullptr;
  uint32_t count_ = 0;
};
