/*
 * Nodes are linked both ways, and one cursor serves walking, indexing and removal, so a nested
 * walk over the same list disturbs the outer one. Adding leaves the cursor where it is. A loop
 * that removes items takes RemoveCurrent's result as its next item; calling Next as well would
 * step over a node.
 */
#include "adventure/objects/ptr_list.h"

PtrList::~PtrList() { RemoveAll(); }

void PtrList::Append(void* item) {
  Node* n = new Node{nullptr, tail_, item};
  if (tail_ != nullptr) {
    tail_->next = n;
  } else {
    head_ = n;
  }
  tail_ = n;
  ++count_;
}

void PtrList::Prepend(void* item) {
  // Append also sets the tail, which the path below leaves alone.
  if (head_ == nullptr) {
    Append(item);
    return;
  }
  Node* n = new Node{head_, nullptr, item};
  head_->prev = n;
  head_ = n;
  ++count_;
}

void* PtrList::First() {
  if (head_ == nullptr) return nullptr;
  cursor_ = head_;
  return cursor_->item;
}

void* PtrList::Last() {
  if (tail_ == nullptr) return nullptr;
  cursor_ = tail_;
  return cursor_->item;
}

void* PtrList::Next() {
  if (cursor_ == nullptr) return nullptr;
  cursor_ = cursor_->next;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void* PtrList::Prev() {
  if (cursor_ == nullptr) return nullptr;
  cursor_ = cursor_->prev;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void* PtrList::At(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= count_) {
    cursor_ = nullptr;
    return nullptr;
  }
  Node* n = head_;
  for (int32_t i = 0; i < index; ++i) n = n->next;
  cursor_ = n;
  return n->item;
}

// With A, B, C and the cursor on B, C is returned; a second call unlinks C, returns null and
// leaves the cursor on A.
void* PtrList::RemoveCurrent() {
  Node* n = cursor_;
  if (n == nullptr) return nullptr;
  void* result = nullptr;
  if (n->prev != nullptr) {
    n->prev->next = n->next;
  } else {
    head_ = n->next;
  }
  if (n->next != nullptr) {
    n->next->prev = n->prev;
    cursor_ = n->next;
    result = cursor_->item;
  } else {
    tail_ = n->prev;
    cursor_ = n->prev;
  }
  delete n;
  --count_;
  return result;
}

void PtrList::RemoveAll() {
  while (head_ != nullptr) {
    Node* n = head_;
    head_ = n->next;
    delete n;
  }
  head_ = tail_ = cursor_ = nullptr;
  count_ = 0;
}
