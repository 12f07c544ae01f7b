#pragma once
// An ordered list of items, each a key text and an object, as the document model keeps its lines
// and taxes. Every object added belongs to the list's arena (ModelArena.h): it is freed once, when
// the document that holds the list goes (or the list itself, when it stands alone). Clear only
// forgets the items.

#include "ModelArena.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <class T> class TKeyedList {
public:
    TKeyedList() : m_arena(this) {}
    // A list that is a member of `owner`, an object of the model, and shares its arena.
    explicit TKeyedList(TModelArena& owner) : m_arena(owner) {}
    TKeyedList(const TKeyedList&) = delete;
    TKeyedList& operator=(const TKeyedList&) = delete;

    int Count() const { return int(m_items.size()); }

    // Appends; the same key may appear more than once.
    int AddObject(const std::string& key, T* object) {
        m_items.emplace_back(key, m_arena.Adopt(object));
        return Count() - 1;
    }

    const std::string& Strings(int index) const { return At(index).first; }
    T* Objects(int index) const { return At(index).second; }

    void Clear() { m_items.clear(); }

private:
    const std::pair<std::string, T*>& At(int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        return m_items[size_t(index)];
    }

    TModelArena m_arena;
    std::vector<std::pair<std::string, T*>> m_items;
};
