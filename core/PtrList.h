// Owning, ordered list of heap objects; the list deletes what it holds, last element first.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <class T> class PtrList {
public:
    PtrList() = default;
    ~PtrList() { DeleteAll(); }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Takes ownership; answers the element's index.
    int Add(T* item)
    {
        mItems.emplace_back(item);
        return GetSize() - 1;
    }
    // Takes ownership and places the element at index (clamped to 0 … size).
    void Insert(int index, T* item)
    {
        if (index < 0)
            index = 0;
        if (index > GetSize())
            index = GetSize();
        mItems.emplace(mItems.begin() + index, item);
    }
    // The element at index, or null outside the list.
    T* Get(int index) const
    {
        return index >= 0 && index < GetSize() ? mItems[static_cast<size_t>(index)].get() : nullptr;
    }
    int GetSize() const { return static_cast<int>(mItems.size()); }
    // Index of the element, or -1 when the list does not hold it.
    int Find(const T* item) const
    {
        for (int i = 0; i < GetSize(); ++i)
            if (mItems[static_cast<size_t>(i)].get() == item)
                return i;
        return -1;
    }
    // Deletes the element at index; nothing happens outside the list.
    void Delete(int index)
    {
        if (index >= 0 && index < GetSize())
            mItems.erase(mItems.begin() + index);
    }
    // Deletes every element, from the last to the first.
    void DeleteAll()
    {
        while (!mItems.empty())
            mItems.pop_back();
    }

private:
    std::vector<std::unique_ptr<T>> mItems;
};
