#pragma once
// The container of almost every collection in the program: a doubly linked list
// of item pointers that remembers a cursor (a node and its index). Loops over the
// indexes 0..count-1 reading item i each time cost one step per item, because
// every indexed read walks from the cursor left by the previous one.
//
// The list owns its nodes, never its items (except in DeleteAll and DeleteAt).
// Reading by index moves the cursor, so even reads change the list: a list must
// not be used from two threads at once. The cursor is a cache, hence mutable,
// so that const lists can be read by index.

#include <cassert>
#include <functional>
#include <new>
#include <utility>

template <class T> class IndexedListIterator;
template <class T> class FilteredListIterator;

template <class T> class IndexedList
{
public:
    // The test of a filtered iterator: true for the items it visits.
    using Filter = std::function<bool(T*)>;

    IndexedList() = default;
    IndexedList(const IndexedList&) = delete;
    IndexedList& operator=(const IndexedList&) = delete;
    // Takes over the other list's nodes; the other list is left empty.
    IndexedList(IndexedList&& other) noexcept { TakeNodes(other); }
    // Drops this list's nodes (not its items) and takes over the other list's.
    IndexedList& operator=(IndexedList&& other) noexcept;
    ~IndexedList() { Clear(); }

    // The number of items.
    int GetCount() const { return m_count; }
    // The index of the cursor node, -1 when there is no cursor.
    int GetCursorIndex() const { return m_cursorIndex; }

    // Moves the cursor to the index; for an invalid index there is no cursor afterwards.
    void Seek(int index) const;
    // The item of the cursor node; null when there is no cursor.
    T* GetCursorItem() const { return m_cursor != nullptr ? m_cursor->m_item : nullptr; }
    // Seeks to the index and returns the item there; null for an invalid index.
    T* GetItem(int index) const;

    // Links the item in after the node at the index; on an empty list the item becomes the
    // only node whatever the index. False (nothing inserted) for an invalid index on a
    // non-empty list or when no node can be allocated.
    bool InsertAfter(int index, T* item) { return Insert(index, item, Side::kAfter); }
    // Links the item in before the node at the index; otherwise as InsertAfter.
    bool InsertBefore(int index, T* item) { return Insert(index, item, Side::kBefore); }
    // Appends the item at the tail; false when no node can be allocated.
    bool Append(T* item) { return InsertAfter(m_count - 1, item); }
    // Appends the item unless the list already holds it; true when appended.
    bool AppendUnique(T* item);

    // Unlinks the node at the index and returns its item (not deleted); null for an invalid index.
    T* RemoveAt(int index);
    // Removes the first node holding the item (the cursor's when it holds it); true when one was removed.
    bool Remove(const T* item);
    // Removes the node at the index and deletes its item; false for an invalid index.
    bool DeleteAt(int index);
    // Unlinks every node whose item passes the test (items not deleted) in one walk from the
    // head, where removing by index in a loop would walk from the head again after each removal;
    // the number removed.
    template <class Test> int RemoveIf(Test test);

    // The index of the first node holding the item (the cursor's when it holds it); -1 when absent.
    int IndexOf(const T* item) const;
    // True when the list holds the item.
    bool Contains(const T* item) const { return IndexOf(item) >= 0; }
    // Exchanges the items at the two indexes; false when either index is invalid.
    bool Swap(int first, int second);

    // Frees every node from the tail to the head; the items are not touched.
    void Clear();
    // Like Clear, but deletes every non-null item as well (a list that owns its items).
    void DeleteAll();
    // Empties a list of heap-held counted references: deleting each reference releases it.
    void DeleteAllRefs() { DeleteAll(); }

    // The iterator at the first item (past the last on an empty list).
    IndexedListIterator<T> Begin() const;
    // The iterator past the last item.
    IndexedListIterator<T> End() const;
    // The iterator at the first item that passes the filter (past the last when none does).
    FilteredListIterator<T> Begin(Filter filter) const;

private:
    struct Node
    {
        T* m_item;
        Node* m_next;
        Node* m_previous;
    };

    enum class Side
    {
        kBefore,
        kAfter
    };

    bool IsValid(int index) const { return index >= 0 && index < m_count; }
    void ResetCursor() const
    {
        m_cursor = nullptr;
        m_cursorIndex = -1;
    }
    // The node at the index through the cursor; null for an invalid index.
    Node* NodeAt(int index) const
    {
        Seek(index);
        return m_cursor;
    }
    // Links a new node holding the item beside the node at the index (see InsertAfter).
    bool Insert(int index, T* item, Side side);
    // Unlinks the node (resetting the cursor), frees it and returns its item.
    T* Unlink(Node* node);
    void TakeNodes(IndexedList& other);

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    mutable Node* m_cursor = nullptr;
    mutable int m_cursorIndex = -1;
};

// A position in an IndexedList: an item index, or -1 before the first item, or -2
// past the last. Reading the item seeks the list, so a walk is one step per item.
template <class T> class IndexedListIterator
{
public:
    static constexpr int kBeforeFirst = -1;
    static constexpr int kPastLast = -2;

    IndexedListIterator(const IndexedList<T>& list, int index) : m_list(&list), m_index(index) {}
    IndexedListIterator(const IndexedListIterator&) = default;
    virtual ~IndexedListIterator() = default;

    // True when both iterators stand at the same index; the lists are not compared.
    bool operator==(const IndexedListIterator& other) const { return m_index == other.m_index; }
    // Steps forward: -1 becomes 0, past the last item (or on an empty list) it becomes -2;
    // -2 stays where it is.
    virtual IndexedListIterator& operator++();
    // Steps back: -2 becomes count-1, below the first item (or on an empty list) it becomes -1.
    virtual IndexedListIterator& operator--();
    // Copies the other iterator's index; this iterator keeps its list.
    IndexedListIterator& operator=(const IndexedListIterator& other)
    {
        m_index = other.m_index;
        return *this;
    }
    // The item at the index; null at -1 and -2.
    T* operator*() const { return m_list->GetItem(m_index); }
    // The index, -1 or -2.
    int GetIndex() const { return m_index; }

protected:
    const IndexedList<T>* m_list;
    int m_index;
};

// An iterator that visits only the items passing its filter; it stops at -1 and -2
// like the plain one.
template <class T> class FilteredListIterator : public IndexedListIterator<T>
{
public:
    using Filter = typename IndexedList<T>::Filter;

    // An iterator at the index (not moved onto a passing item); an empty filter passes every item.
    FilteredListIterator(const IndexedList<T>& list, int index, Filter filter)
        : IndexedListIterator<T>(list, index), m_filter(std::move(filter))
    {
    }
    FilteredListIterator(const FilteredListIterator&) = default;

    // Steps forward past the items failing the filter.
    FilteredListIterator& operator++() override;
    // Steps back past the items failing the filter.
    FilteredListIterator& operator--() override;
    // Copies the other iterator's index; this iterator keeps its list and filter.
    FilteredListIterator& operator=(const FilteredListIterator& other)
    {
        IndexedListIterator<T>::operator=(other);
        return *this;
    }
    using IndexedListIterator<T>::operator=;

private:
    bool StandsOnFailingItem() const { return this->m_index >= 0 && m_filter && !m_filter(**this); }

    Filter m_filter;
};

template <class T> IndexedList<T>& IndexedList<T>::operator=(IndexedList&& other) noexcept
{
    if (this != &other)
    {
        Clear();
        TakeNodes(other);
    }
    return *this;
}

template <class T> void IndexedList<T>::TakeNodes(IndexedList& other)
{
    m_head = std::exchange(other.m_head, nullptr);
    m_tail = std::exchange(other.m_tail, nullptr);
    m_count = std::exchange(other.m_count, 0);
    other.ResetCursor();
    ResetCursor();
}

template <class T> void IndexedList<T>::Seek(int index) const
{
    if (!IsValid(index))
    {
        ResetCursor();
        return;
    }
    if (m_cursor == nullptr || !IsValid(m_cursorIndex))
    {
        m_cursor = m_head;
        m_cursorIndex = 0;
    }
    if (index == m_cursorIndex)
        return;
    if (index == 0)
    {
        m_cursor = m_head;
        m_cursorIndex = 0;
        return;
    }
    if (index == m_count - 1)
    {
        m_cursor = m_tail;
        m_cursorIndex = index;
        return;
    }
    // Inner indexes are always reached from the cursor, never from the tail, so that
    // a loop over increasing indexes costs one step per item.
    while (m_cursorIndex < index)
    {
        m_cursor = m_cursor->m_next;
        ++m_cursorIndex;
    }
    while (m_cursorIndex > index)
    {
        m_cursor = m_cursor->m_previous;
        --m_cursorIndex;
    }
}

template <class T> T* IndexedList<T>::GetItem(int index) const
{
    const Node* node = NodeAt(index);
    return node != nullptr ? node->m_item : nullptr;
}

template <class T> bool IndexedList<T>::Insert(int index, T* item, Side side)
{
    Node* found = nullptr;
    if (m_count > 0)
    {
        found = NodeAt(index);
        if (found == nullptr)
            return false;
    }
    // A null neighbour is an end of the list; on an empty list both are null.
    Node* previous = nullptr;
    Node* next = nullptr;
    if (found != nullptr)
    {
        previous = side == Side::kAfter ? found : found->m_previous;
        next = side == Side::kAfter ? found->m_next : found;
    }
    Node* node = new (std::nothrow) Node{item, next, previous};
    if (node == nullptr)
        return false;
    ResetCursor();
    (previous != nullptr ? previous->m_next : m_head) = node;
    (next != nullptr ? next->m_previous : m_tail) = node;
    ++m_count;
    return true;
}

template <class T> bool IndexedList<T>::AppendUnique(T* item)
{
    if (Contains(item))
        return false;
    return Append(item);
}

template <class T> T* IndexedList<T>::Unlink(Node* node)
{
    ResetCursor();
    if (node->m_previous != nullptr)
        node->m_previous->m_next = node->m_next;
    else
        m_head = node->m_next;
    if (node->m_next != nullptr)
        node->m_next->m_previous = node->m_previous;
    else
        m_tail = node->m_previous;
    T* item = node->m_item;
    delete node;
    --m_count;
    return item;
}

template <class T> T* IndexedList<T>::RemoveAt(int index)
{
    Node* node = NodeAt(index);
    return node != nullptr ? Unlink(node) : nullptr;
}

template <class T> template <class Test> int IndexedList<T>::RemoveIf(Test test)
{
    int removed = 0;
    for (Node* node = m_head; node != nullptr;)
    {
        Node* next = node->m_next;
        if (test(node->m_item))
        {
            Unlink(node);
            ++removed;
        }
        node = next;
    }
    return removed;
}

template <class T> bool IndexedList<T>::Remove(const T* item)
{
    if (m_cursor != nullptr && m_cursor->m_item == item)
    {
        Unlink(m_cursor);
        return true;
    }
    for (Node* node = m_head; node != nullptr; node = node->m_next)
    {
        if (node->m_item == item)
        {
            Unlink(node);
            return true;
        }
    }
    return false;
}

template <class T> bool IndexedList<T>::DeleteAt(int index)
{
    Node* node = NodeAt(index);
    if (node == nullptr)
        return false;
    delete Unlink(node);
    return true;
}

template <class T> int IndexedList<T>::IndexOf(const T* item) const
{
    if (m_cursor != nullptr && m_cursor->m_item == item)
        return m_cursorIndex;
    int index = 0;
    for (const Node* node = m_head; node != nullptr; node = node->m_next, ++index)
    {
        if (node->m_item == item)
            return index;
    }
    return -1;
}

template <class T> bool IndexedList<T>::Swap(int first, int second)
{
    Node* firstNode = NodeAt(first);
    Node* secondNode = NodeAt(second);
    if (firstNode == nullptr || secondNode == nullptr)
        return false;
    std::swap(firstNode->m_item, secondNode->m_item);
    return true;
}

template <class T> void IndexedList<T>::Clear()
{
    while (m_tail != nullptr)
        Unlink(m_tail);
}

template <class T> void IndexedList<T>::DeleteAll()
{
    // Each node is unlinked before its item is deleted, so an item whose destructor
    // removes itself from this list finds nothing left to remove.
    while (m_tail != nullptr)
        delete Unlink(m_tail);
}

template <class T> IndexedListIterator<T> IndexedList<T>::Begin() const
{
    IndexedListIterator<T> iterator(*this, IndexedListIterator<T>::kBeforeFirst);
    ++iterator;
    return iterator;
}

template <class T> IndexedListIterator<T> IndexedList<T>::End() const
{
    return IndexedListIterator<T>(*this, IndexedListIterator<T>::kPastLast);
}

template <class T> FilteredListIterator<T> IndexedList<T>::Begin(Filter filter) const
{
    FilteredListIterator<T> iterator(*this, IndexedListIterator<T>::kBeforeFirst, std::move(filter));
    ++iterator;
    return iterator;
}

template <class T> IndexedListIterator<T>& IndexedListIterator<T>::operator++()
{
    // Past the last item there is no next one: stepping on must not wrap round to -1.
    const int count = m_list->GetCount();
    m_index = m_index == kBeforeFirst ? 0 : m_index + 1;
    if (count == 0 || m_index >= count || m_index == kBeforeFirst)
        m_index = kPastLast;
    return *this;
}

template <class T> IndexedListIterator<T>& IndexedListIterator<T>::operator--()
{
    const int count = m_list->GetCount();
    m_index = m_index == kPastLast ? count - 1 : m_index - 1;
    if (count == 0 || m_index < 0)
        m_index = kBeforeFirst;
    return *this;
}

template <class T> FilteredListIterator<T>& FilteredListIterator<T>::operator++()
{
    do
        IndexedListIterator<T>::operator++();
    while (StandsOnFailingItem());
    return *this;
}

template <class T> FilteredListIterator<T>& FilteredListIterator<T>::operator--()
{
    do
        IndexedListIterator<T>::operator--();
    while (StandsOnFailingItem());
    return *this;
}
