#pragma once
// Ordered list of untyped pointers with a built-in current position.
//
// The list never owns what its elements point to. It does not lock: code that shares a list
// between threads enters `Lock` around each use itself.
//
// A walk is First() (its result may be ignored) followed by Next() until it returns null; the
// first Next() after First() returns the first element again.
#include <mutex>

class List_class {
    struct Node;

public:
    // A node of the list, or null for none.
    using Pos = Node*;

    explicit List_class(int blockSize = 10);
    ~List_class();
    List_class(const List_class&) = delete;
    List_class& operator=(const List_class&) = delete;

    // Sets the current position to the head and returns the head element (null when empty).
    void* First();
    // Returns the element at the current position and moves the position to the next node;
    // null when the position is none.
    void* Next();

    Pos AddTail(void* value);
    // Node holding `value`, searched from the head, or from the node after `startAfter`.
    Pos Find(void* value, Pos startAfter = nullptr) const;
    // Inserts before `pos`; a null `pos` inserts at the head.
    Pos InsertBefore(Pos pos, void* value);
    // Removes the node. When it was the current position, the position moves to the node
    // after it.
    void RemoveAt(Pos pos);
    void RemoveAll();

    int GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    Pos GetHeadPosition() const { return head_; }
    void* GetHead() const;
    void* GetAt(Pos pos) const;
    // Returns the element at `pos` and moves `pos` to the next node (null after the tail).
    void* GetNext(Pos& pos) const;
    // The current position of First()/Next().
    Pos GetPosition() const { return position_; }

    std::mutex Lock;

private:
    struct Node {
        Node* prev;
        Node* next;
        void* value;
    };

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
    Node* position_ = nullptr;
};
