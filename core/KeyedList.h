#pragma once
// An ordered list of items, each a key text and an object, as the document model keeps its lines
// and taxes. The list never owns its objects: whoever fills it frees them.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <class T> class TKeyedList {
public:
    int Count() const { return int(m_items.size()); }

    // Appends; the same key may appear more than once.
    int AddObject(const std::string& key, T* object) {
        m_items.emplace_back(key, object);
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

    std::vector<std::pair<std::string, T*>> m_items;
};
