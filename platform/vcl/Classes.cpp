/*
 * Keeps each component in its owner's list, so freeing an owner frees whatever it still owns,
 * newest first, and a component freed on its own leaves that list. The destroying flag is set
 * before any of this and is seen by Destroying() on the object and on everything below it.
 * TStrings builds adding, searching and text conversion on the few virtual operations a control
 * provides.
 */
#include "Classes.h"

#include "StringList.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : m_owner(owner) {
    if (m_owner)
        m_owner->Insert(this);
}

TComponent::~TComponent() {
    m_destroying = true;
    DestroyComponents();
    if (m_owner)
        m_owner->Remove(this);
}

void TComponent::DestroyComponents() {
    // Each pass frees the last entry, whose destructor shortens this list, so the loop ends once
    // every entry is gone; iterating the vector instead would walk a list that changes under it.
    while (!m_components.empty()) {
        // The component removes itself from the list in its destructor.
        m_components.back()->Free();
    }
}

// Direct components are searched before any deeper one, so a name owned here wins over the same
// name further down; among equal names, the first one inserted wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : m_components)
        if (c->Name() == name)
            return c;
    for (TComponent* c : m_components)
        if (TComponent* found = c->FindComponent(name))
            return found;
    return nullptr;
}

void TComponent::Insert(TComponent* component) {
    m_components.push_back(component);
}

void TComponent::Remove(TComponent* component) {
    auto it = std::find(m_components.begin(), m_components.end(), component);
    if (it != m_components.end())
        m_components.erase(it);
}

bool TComponent::Destroying() const {
    for (const TComponent* c = this; c; c = c->m_owner)
        if (c->m_destroying)
            return true;
    return false;
}

void TComponent::Free() {
    // Set before BeforeDestruction so that events raised there already see Destroying().
    m_destroying = true;
    BeforeDestruction();
    delete this;
}

int TStrings::Add(const std::string& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

namespace {
// Only ASCII letters are folded; other bytes, such as those of accented letters in UTF-8, must
// match exactly.
std::string Folded(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}
} // namespace

int TStrings::IndexOf(const std::string& s) const {
    const std::string wanted = Folded(s);
    for (int i = 0; i < Count(); ++i)
        if (Folded(Strings(i)) == wanted)
            return i;
    return -1;
}

std::string TStrings::Text() const {
    std::string out;
    // Every line ends with "\n", the last one too: lines a and b give "a\nb\n".
    for (int i = 0; i < Count(); ++i) {
        out += Strings(i);
        out += '\n';
    }
    return out;
}

void TStrings::SetText(const std::string& text) {
    Clear();
    size_t start = 0;
    // "a\r\nb\n" gives a and b, and the final break adds no empty line; "a\n\nb" keeps its empty
    // middle line. Empty text leaves the list empty.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Add(line);
        start = end + 1;
    }
}

void TStrings::Assign(const TStringList& list) {
    Clear();
    AddStrings(list);
}

void TStrings::Assign(const TStrings& other) {
    // Without this check, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(other.Strings(i));
}

void TStrings::AddStrings(const TStringList& list) {
    for (const std::string& s : list.Items())
        Add(s);
}
