#pragma once
// Table of untyped pointers keyed by a signed 32-bit integer.
//
// Entries live in 17 buckets; the bucket of key k is (k taken as unsigned >> 4) % 17, and a new
// entry goes to the front of its bucket. "Bucket order" is buckets 0 to 16 in turn and, within
// a bucket, the newest entry first. Output elsewhere in the system depends on this order, so it
// must not change.
//
// There is no sorted index: GetFirst/GetNext find the next key by scanning every entry. A scan
// leaves CurrentKey/CurrentValue at the last entry it visited; the current entry is shared by
// every user of the table.
//
// The table never owns what its values point to; owners drain it with GetAnyEntry and Remove
// and delete the objects themselves. It does not lock: code that shares a table between
// threads enters `Lock` around each use itself.
//
// With KeepOrdered set, OrderedValues holds the values in ascending order of their keys.
#include <cstdint>
#include <mutex>

#include "core/List.h"

class Table_class {
    struct Entry;

public:
    static constexpr int kBuckets = 17;
    // An entry in bucket order, or null at the end.
    using Pos = Entry*;

    explicit Table_class(int keepOrdered = 0);
    // A copy holds the same entries and walks them in the same bucket order.
    Table_class(const Table_class& other);
    Table_class& operator=(const Table_class&) = delete;
    ~Table_class();

    // The value stored under `key`, which becomes the current entry; null (current entry
    // unchanged) when absent.
    void* GetAt(int32_t key);
    // Adds the entry and returns 1. When the key is present the table is unchanged, the stored
    // value is written to `value` and the result is 0. The current entry is not changed.
    int Add(int32_t key, void*& value);
    // Removes the entry (and, with KeepOrdered, its value from OrderedValues); then the current
    // entry becomes the first entry in bucket order (unchanged when the table is now empty).
    void Remove(int32_t key);
    int GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    // Removes every entry and clears OrderedValues.
    void RemoveAll();

    // 1 when `key` is present: `lower` and `upper` become the distances to the nearest smaller
    // and greater key (0 where there is none). 0 when absent: outputs untouched. Scans.
    int FindNeighbours(int32_t key, int64_t& lower, int64_t& upper);
    // Value of the smallest key (which becomes current), or null when the table is empty.
    void* GetFirst();
    // Value of the next greater key after CurrentKey (which becomes current), or null.
    void* GetNext();
    // Value stored under CurrentKey, or null when that key is gone.
    void* GetCurrent();
    // Value of the first entry in bucket order (which becomes current), or null when empty.
    void* GetAnyEntry();
    // Puts `value` into OrderedValues at its place in key order among the present keys.
    void InsertOrdered(int32_t key, void* value);
    // Looks `key` up (found: it becomes the current entry) and removes the first element of
    // OrderedValues equal to its value (null when absent). The table entry stays.
    void RemoveOrdered(int32_t key);

    // Walk in bucket order: pos = GetStartPosition(); while (pos) GetNextAssoc(pos, k, v);
    // Removing the entry just returned does not disturb the walk over the others.
    Pos GetStartPosition() const;
    void GetNextAssoc(Pos& pos, int32_t& key, void*& value) const;
    // The same walk as one call: `tun(key, value)` for every entry, in bucket order.
    template <class Tun>
    void ForEach(Tun tun) const
    {
        Pos pos = GetStartPosition();
        while (pos) {
            int32_t key = 0;
            void* value = nullptr;
            GetNextAssoc(pos, key, value);
            tun(key, value);
        }
    }

    std::mutex Lock;
    int KeepOrdered = 0;
    List_class OrderedValues{10};
    int32_t CurrentKey = 0;
    void* CurrentValue = nullptr;

private:
    struct Entry {
        Entry* next;
        int32_t key;
        void* value;
    };

    static int BucketOf(int32_t key);
    Entry* Lookup(int32_t key) const;
    Entry* FirstInBucketOrder(int fromBucket) const;
    // One scan over all entries: distances from `key` to its nearest smaller and greater keys
    // (-1 where there is none); true when `key` itself is present.
    bool Scan(int32_t key, int64_t& lower, int64_t& upper);
    // The key after `key` in ascending order, using a scan; false when there is none.
    bool NextKey(int32_t key, int32_t& next);

    Entry* buckets_[kBuckets] = {};
    int count_ = 0;
};
