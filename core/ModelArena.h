#pragma once
// The arena of a document model. Every object of the model that makes parts or takes them (the
// document, the issuer, the complement, the taxes and the keyed lists) holds a TModelArena; each
// part it makes and each part a caller hands to it is recorded in that arena and freed exactly once,
// when the last object that keeps the arena goes. Nothing is freed earlier: a part whose reference
// a setter replaces, or that a list no longer holds, lives on until then, so the same part may stand
// in several places.
//
// An object that the caller creates is the root of an arena of its own; handing it to another
// object makes it a part, and its arena becomes one with the receiver's. Parts that stand in two
// arenas join them the same way, so a part shared by two documents lives until both have gone.
// Only roots are freed by their caller; a part handed to the model must come from plain `new`.

#include <cstddef>

namespace model_arena {
struct Arena;
}

class TModelArena {
public:
    // A new arena whose root is the object at `owner` (the object that holds this member; a plain
    // pointer, since that object is still being built and nothing is read through it).
    explicit TModelArena(void* owner);
    // The arena of the object that holds `whole` among its members, for member lists that belong
    // to their object: never a root, never handed on by itself.
    explicit TModelArena(TModelArena& whole);
    ~TModelArena();
    TModelArena(const TModelArena&) = delete;
    TModelArena& operator=(const TModelArena&) = delete;

    // How many arenas are alive: one for each group of objects that has not gone yet. Once every
    // root has gone it is back where it started, which a leak check can test.
    static int OpenArenas();

    // Records `part` (null is let through) and returns it.
    template <class T> T* Adopt(T* part) {
        if (part)
            AdoptPart(part, [](void* p) { delete static_cast<T*>(p); });
        return part;
    }

private:
    friend struct model_arena::Arena;
    void AdoptPart(void* part, void (*release)(void*));

    model_arena::Arena* m_arena;
    const void* m_owner; // null for a member arena
    bool m_root;
};
