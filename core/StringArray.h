#pragma once
// The growable array of Strings used for file lists and sorted names.

#include "core/DynamicArray.h"
#include "core/String.h"

class StringArray : public DynamicArray<String>
{
public:
    // Inserts a copy of the text at an index within the array; any other index appends it. Returns true.
    bool Insert(const String& text, int index);
    // Inserts a copy of the text at an index within the array, moving that element and the later ones
    // up; false (nothing inserted) for an index outside the array.
    bool InsertAt(const String& text, int index);
    // Replaces the element at the index with a copy of the text; any other index appends it.
    void SetAt(const String& text, int index);
    // Removes the element at the index, moving the later ones down; false for an index outside the array.
    bool RemoveAt(int index);
    // Sorts the elements in byte order, ascending or descending.
    void Sort(bool ascending);

private:
    bool IsValid(int index) const { return index >= 0 && index < GetSize(); }
    void Append(const String& text);
};
