/*
 * A doubly linked list whose positions are plain node pointers, valid until their node is removed.
 * First and Next share the one built-in position, so two walks through them disturb each other;
 * GetNext keeps its place in the caller's variable instead. The ends, the count and that position
 * are kept in step by each insertion and removal.
 */
#include "core/List.h"

List_class::List_class(int /*blockSize*/) {}

List_class::~List_class()
{
    RemoveAll();
}

void* List_class::First()
{
    position_ = head_;
    return head_ ? head_->value : nullptr;
}

void* List_class::Next()
{
    // Past the tail this stays null until First() is called again; a stored null value looks the
    // same to the caller.
    if (!position_)
        return nullptr;
    void* value = position_->value;
    position_ = position_->next;
    return value;
}

List_class::Pos List_class::AddTail(void* value)
{
    Node* node = new Node{tail_, nullptr, value};
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return node;
}

List_class::Pos List_class::Find(void* value, Pos startAfter) const
{
    // Passing the node found last as `startAfter` steps through duplicates of a value.
    for (Node* node = startAfter ? startAfter->next : head_; node; node = node->next) {
        if (node->value == value)
            return node;
    }
    return nullptr;
}

List_class::Pos List_class::InsertBefore(Pos pos, void* value)
{
    if (!pos)
        pos = head_;
    // Still null means the list is empty, so the value becomes its only node.
    if (!pos)
        return AddTail(value);
    Node* node = new Node{pos->prev, pos, value};
    if (pos->prev)
        pos->prev->next = node;
    else
        head_ = node;
    pos->prev = node;
    ++count_;
    return node;
}

void List_class::RemoveAt(Pos pos)
{
    if (!pos)
        return;
    // Moved on before the node is deleted, so a walk with Next() can go on after a removal.
    if (position_ == pos)
        position_ = pos->next;
    if (pos->prev)
        pos->prev->next = pos->next;
    else
        head_ = pos->next;
    if (pos->next)
        pos->next->prev = pos->prev;
    else
        tail_ = pos->prev;
    delete pos;
    --count_;
}

void List_class::RemoveAll()
{
    while (head_) {
        Node* next = head_->next;
        delete head_;
        head_ = next;
    }
    tail_ = nullptr;
    position_ = nullptr;
    count_ = 0;
}

void* List_class::GetHead() const
{
    return head_ ? head_->value : nullptr;
}

void* List_class::GetAt(Pos pos) const
{
    return pos ? pos->value : nullptr;
}

void* List_class::GetNext(Pos& pos) const
{
    if (!pos)
        return nullptr;
    void* value = pos->value;
    pos = pos->next;
    return value;
}
