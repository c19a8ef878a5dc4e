// Growable array of plain values; shrinking keeps the storage, so a later regrow to the old size
// does not allocate.
#pragma once

#include <cstddef>
#include <vector>

template <class T> class TypedBuf {
public:
    // Sets the element count; new elements are value-initialised, old ones keep their values.
    void Resize(int count) { mItems.resize(count > 0 ? static_cast<size_t>(count) : 0); }
    // Appends one element and answers its index.
    int Add(const T& item)
    {
        mItems.push_back(item);
        return GetSize() - 1;
    }
    void Clear() { mItems.clear(); }
    // Sets every element to the value-initialised T (0 for numbers).
    void Zero()
    {
        for (T& item : mItems)
            item = T();
    }

    T* Get() { return mItems.empty() ? nullptr : mItems.data(); }
    const T* Get() const { return mItems.empty() ? nullptr : mItems.data(); }
    int GetSize() const { return static_cast<int>(mItems.size()); }
    T& operator[](int index) { return mItems[static_cast<size_t>(index)]; }
    const T& operator[](int index) const { return mItems[static_cast<size_t>(index)]; }

private:
    std::vector<T> mItems;
};
