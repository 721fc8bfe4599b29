/*
 * Stores entries in singly linked bucket chains and answers questions about key order by scanning
 * them. Lookup serves access by key; Scan finds the nearest keys for NextKey and FindNeighbours,
 * and GetNext and InsertOrdered step through the keys with NextKey. Many of these calls move
 * CurrentKey and CurrentValue, so even a query can change where the next GetNext starts.
 */
#include "core/Table.h"

#include <vector>

Table_class::Table_class(int keepOrdered) : KeepOrdered(keepOrdered) {}

// Lock is not copied: the new table starts with its own unlocked mutex. OrderedValues is copied in
// list order, without a new ordered insertion.
Table_class::Table_class(const Table_class& other)
    : KeepOrdered(other.KeepOrdered), CurrentKey(other.CurrentKey), CurrentValue(other.CurrentValue)
{
    // Each bucket is rebuilt from its oldest entry on, so that the newest stays in front.
    std::vector<const Entry*> chain;
    for (int b = 0; b < kBuckets; ++b) {
        chain.clear();
        for (const Entry* e = other.buckets_[b]; e; e = e->next)
            chain.push_back(e);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            buckets_[b] = new Entry{buckets_[b], (*it)->key, (*it)->value};
            ++count_;
        }
    }
    for (List_class::Pos p = other.OrderedValues.GetHeadPosition(); p;)
        OrderedValues.AddTail(other.OrderedValues.GetNext(p));
}

Table_class::~Table_class()
{
    RemoveAll();
}

// The unsigned cast keeps negative keys from giving a negative index: -1 becomes 268435455 after
// the shift, which is bucket 15. Sixteen consecutive keys share a bucket, such as 32 to 47 in
// bucket 2.
int Table_class::BucketOf(int32_t key)
{
    return static_cast<int>((static_cast<uint32_t>(key) >> 4) % kBuckets);
}

Table_class::Entry* Table_class::Lookup(int32_t key) const
{
    for (Entry* e = buckets_[BucketOf(key)]; e; e = e->next) {
        if (e->key == key)
            return e;
    }
    return nullptr;
}

// A start of kBuckets is allowed and gives null, which is how a walk ends after the last bucket.
Table_class::Entry* Table_class::FirstInBucketOrder(int fromBucket) const
{
    for (int b = fromBucket; b < kBuckets; ++b) {
        if (buckets_[b])
            return buckets_[b];
    }
    return nullptr;
}

void* Table_class::GetAt(int32_t key)
{
    Entry* e = Lookup(key);
    if (!e)
        return nullptr;
    CurrentKey = e->key;
    CurrentValue = e->value;
    return e->value;
}

int Table_class::Add(int32_t key, void*& value)
{
    if (const Entry* e = Lookup(key)) {
        value = e->value;
        return 0;
    }
    if (KeepOrdered) {
        // The ordered insertion walks the table; the caller's current entry stays as it was.
        const int32_t key0 = CurrentKey;
        void* value0 = CurrentValue;
        // This runs before the new entry is linked in, so the walk meets only the keys that were
        // there before.
        InsertOrdered(key, value);
        CurrentKey = key0;
        CurrentValue = value0;
    }
    const int b = BucketOf(key);
    buckets_[b] = new Entry{buckets_[b], key, value};
    ++count_;
    return 1;
}

void Table_class::Remove(int32_t key)
{
    const int b = BucketOf(key);
    // `link` is the address of the pointer that leads to the entry, so the head and later entries
    // are unlinked in the same way.
    for (Entry** link = &buckets_[b]; *link; link = &(*link)->next) {
        Entry* e = *link;
        if (e->key != key)
            continue;
        if (KeepOrdered)
            OrderedValues.RemoveAt(OrderedValues.Find(e->value));
        *link = e->next;
        delete e;
        --count_;
        break;
    }
    // This runs even when the key was not found, so the current entry moves in that case too.
    GetAnyEntry();
}

void Table_class::RemoveAll()
{
    for (Entry*& head : buckets_) {
        while (head) {
            Entry* next = head->next;
            delete head;
            head = next;
        }
    }
    count_ = 0;
    OrderedValues.RemoveAll();
}

// With keys 10, 20 and 35, a scan for 20 gives lower 10 and upper 15. Real distances are at least
// 1, so -1 can mark "none".
bool Table_class::Scan(int32_t key, int64_t& lower, int64_t& upper)
{
    // Distances are taken in 64 bits: keys far apart (more than 2^31) are still neighbours.
    lower = -1;
    upper = -1;
    bool found = false;
    const Entry* last = nullptr;
    for (int b = 0; b < kBuckets; ++b) {
        for (const Entry* e = buckets_[b]; e; e = e->next) {
            last = e;
            const int64_t d = e->key;
            if (d == key) {
                found = true;
            } else if (d < key) {
                if (lower < 0 || key - d < lower)
                    lower = key - d;
            } else {
                if (upper < 0 || d - key < upper)
                    upper = d - key;
            }
        }
    }
    if (last) {
        CurrentKey = last->key;
        CurrentValue = last->value;
    }
    return found;
}

// Also false when `key` itself is absent, even if greater keys exist. The sum is the value of a
// present key, so the cast back to 32 bits loses nothing.
bool Table_class::NextKey(int32_t key, int32_t& next)
{
    int64_t lower = 0;
    int64_t upper = 0;
    if (!Scan(key, lower, upper) || upper <= 0)
        return false;
    next = static_cast<int32_t>(key + upper);
    return true;
}

int Table_class::FindNeighbours(int32_t key, int64_t& lower, int64_t& upper)
{
    int64_t lo = 0;
    int64_t up = 0;
    if (!Scan(key, lo, up))
        return 0;
    lower = lo > 0 ? lo : 0;
    upper = up > 0 ? up : 0;
    return 1;
}

void* Table_class::GetFirst()
{
    if (count_ == 0)
        return nullptr;
    bool any = false;
    int32_t smallest = 0;
    // Visits every entry once, as buckets are not sorted by key; the closing GetAt makes the
    // smallest key current.
    for (const Entry* e = FirstInBucketOrder(0); e;) {
        if (!any || e->key < smallest)
            smallest = e->key;
        any = true;
        e = e->next ? e->next : FirstInBucketOrder(BucketOf(e->key) + 1);
    }
    return GetAt(smallest);
}

void* Table_class::GetNext()
{
    int32_t next = 0;
    // CurrentKey is passed by value because the scan overwrites it. After a null result the
    // current entry is the last one scanned, not necessarily the greatest key. Every step scans
    // the whole table.
    if (!NextKey(CurrentKey, next))
        return nullptr;
    return GetAt(next);
}

void* Table_class::GetCurrent()
{
    // Looks the key up again instead of returning CurrentValue, which may belong to a removed
    // entry.
    const Entry* e = Lookup(CurrentKey);
    if (!e)
        return nullptr;
    CurrentValue = e->value;
    return e->value;
}

void* Table_class::GetAnyEntry()
{
    const Entry* e = FirstInBucketOrder(0);
    if (!e)
        return nullptr;
    CurrentKey = e->key;
    CurrentValue = e->value;
    return e->value;
}

void Table_class::InsertOrdered(int32_t key, void* value)
{
    // Walk the present keys in ascending order; the value goes in front of the first greater one.
    for (void* w = GetFirst(); w;) {
        // GetFirst and GetAt have just made w's key current, so CurrentKey is the key to compare.
        // With 10 and 30 present, 20 passes 10 and is placed before 30.
        if (key < CurrentKey) {
            OrderedValues.InsertBefore(OrderedValues.Find(w), value);
            return;
        }
        int32_t next = 0;
        w = NextKey(CurrentKey, next) ? GetAt(next) : nullptr;
    }
    OrderedValues.AddTail(value);
}

void Table_class::RemoveOrdered(int32_t key)
{
    // The value comes from the table, so the entry must still be there when this is called.
    void* value = GetAt(key);
    if (!OrderedValues.IsEmpty())
        OrderedValues.RemoveAt(OrderedValues.Find(value));
}

Table_class::Pos Table_class::GetStartPosition() const
{
    return FirstInBucketOrder(0);
}

void Table_class::GetNextAssoc(Pos& pos, int32_t& key, void*& value) const
{
    if (!pos)
        return;
    key = pos->key;
    value = pos->value;
    // The next bucket follows from the entry's key: after the last entry of bucket 2, such as key
    // 37, the search goes on at bucket 3.
    pos = pos->next ? pos->next : FirstInBucketOrder(BucketOf(pos->key) + 1);
}
