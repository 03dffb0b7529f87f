/*
 * Edits the array in place: elements behind the index shift by one slot, while Insert and SetAt
 * fall back to Append for an index not in use, the size itself included.
 */
#include "core/StringArray.h"

#include <algorithm>

bool StringArray::Insert(const String& text, int index)
{
    if (IsValid(index))
        return InsertAt(text, index);
    Append(text);
    return true;
}

bool StringArray::InsertAt(const String& text, int index)
{
    if (!IsValid(index))
        return false;
    // The text may be an element of this array, which growing would move away.
    const String copy = text;
    const int size = GetSize();
    SetSize(size + 1);
    String* data = GetData();
    // Works from the last element down because the ranges overlap: inserting at 1 of 3 moves
    // element 2 to 3, then 1 to 2.
    std::move_backward(data + index, data + size, data + size + 1);
    data[index] = copy;
    return true;
}

void StringArray::SetAt(const String& text, int index)
{
    if (IsValid(index))
        (*this)[index] = text;
    else
        Append(text);
}

bool StringArray::RemoveAt(int index)
{
    if (!IsValid(index))
        return false;
    String* data = GetData();
    std::move(data + index + 1, data + GetSize(), data + index);
    SetSize(GetSize() - 1);
    return true;
}

void StringArray::Sort(bool ascending)
{
    const auto compare = ascending ? CompareStrings : CompareStringsReversed;
    // Equal strings compare as 0 and so as not less, which std::sort requires.
    std::sort(GetData(), GetData() + GetSize(),
              [compare](const String& a, const String& b) { return compare(a, b) < 0; });
}

void StringArray::Append(const String& text)
{
    const String copy = text;
    const int size = GetSize();
    SetSize(size + 1);
    (*this)[size] = copy;
}
