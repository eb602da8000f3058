#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The engine's member lists: a count and a heap array resized to exactly the
// count on every change; an empty list holds no array. Only for plain values
// (pointers, ids), since entries are moved bytewise.
template <typename T, typename Count = uint32_t>
struct tCountedArray {
    static_assert(std::is_trivially_copyable_v<T>);

    Count count = 0;
    T* items = nullptr;

    tCountedArray() = default;
    tCountedArray(const tCountedArray&) = delete;
    tCountedArray& operator=(const tCountedArray&) = delete;
    ~tCountedArray() { clear(); }

    static constexpr uint64_t capacityLimit() { return uint64_t(Count(~Count(0))); }

    // False when the count is at its type's limit or memory ran out.
    bool append(const T& item)
    {
        if (uint64_t(count) >= capacityLimit()) return false;
        T* grown = static_cast<T*>(std::realloc(items, sizeof(T) * (size_t(count) + 1)));
        if (!grown) return false;
        items = grown;
        items[count] = item;
        ++count;
        return true;
    }
    int64_t find(const T& item) const
    {
        for (Count i = 0; i < count; ++i)
            if (std::memcmp(&items[i], &item, sizeof(T)) == 0) return int64_t(i);
        return -1;
    }
    // Removes entry i, moving the later entries down one place.
    void eraseKeepingOrder(Count i)
    {
        if (i >= count) return;
        std::memmove(items + i, items + i + 1, sizeof(T) * size_t(count - i - 1));
        shrinkByOne();
    }
    // Removes entry i by moving the last entry into the hole.
    void eraseSwappingLast(Count i)
    {
        if (i >= count) return;
        items[i] = items[count - 1];
        shrinkByOne();
    }
    bool removeKeepingOrder(const T& item)
    {
        int64_t i = find(item);
        if (i < 0) return false;
        eraseKeepingOrder(Count(i));
        return true;
    }
    bool removeSwappingLast(const T& item)
    {
        int64_t i = find(item);
        if (i < 0) return false;
        eraseSwappingLast(Count(i));
        return true;
    }
    void clear()
    {
        std::free(items);
        items = nullptr;
        count = 0;
    }
    T& operator[](Count i) { return items[i]; }
    const T& operator[](Count i) const { return items[i]; }

private:
    void shrinkByOne()
    {
        --count;
        if (count == 0) {
            clear();
            return;
        }
        T* smaller = static_cast<T*>(std::realloc(items, sizeof(T) * size_t(count)));
        if (smaller) items = smaller;
    }
};
