#include "ModelArena.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace model_arena {

struct Part {
    void* object;
    void (*release)(void*);
};

struct Arena {
    std::vector<Part> parts;           // in the order they were recorded
    std::vector<TModelArena*> members; // every TModelArena that refers to this arena
    int roots = 0;
    bool closing = false; // the arena is freeing its parts

    static void Join(Arena* into, Arena* from);
};

namespace {

// Documents may be built on several threads at once, and a part may join the arenas of two of
// them, so the bookkeeping is shared and locked.
struct Registry {
    std::mutex lock;
    std::unordered_map<const void*, Arena*> partArena;         // each recorded part's arena
    std::unordered_map<const void*, TModelArena*> objectArena; // the arena member of each object
    int arenas = 0;                                            // alive
};

// Never destroyed: a model object may outlive the registry's static storage at exit.
Registry& Shared() {
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

// Everything `from` holds and every member that refers to it go over to `into`; `from` is freed.
// Room is made first, so a failure leaves both arenas as they were.
void Arena::Join(Arena* into, Arena* from) {
    if (into == from)
        return;
    into->parts.reserve(into->parts.size() + from->parts.size());
    into->members.reserve(into->members.size() + from->members.size());
    Registry& r = Shared();
    for (const Part& p : from->parts) {
        r.partArena.find(p.object)->second = into;
        into->parts.push_back(p);
    }
    for (TModelArena* m : from->members) {
        m->m_arena = into;
        into->members.push_back(m);
    }
    into->roots += from->roots;
    delete from;
    --r.arenas;
}

} // namespace model_arena

using model_arena::Arena;
using model_arena::Part;
using model_arena::Shared;

TModelArena::TModelArena(void* owner) : m_owner(owner), m_root(true) {
    auto arena = std::make_unique<Arena>();
    arena->roots = 1;
    arena->members.push_back(this);
    std::lock_guard<std::mutex> lock(Shared().lock);
    Shared().objectArena[owner] = this;
    m_arena = arena.release();
    ++Shared().arenas;
}

TModelArena::TModelArena(TModelArena& whole) : m_owner(nullptr), m_root(false) {
    std::lock_guard<std::mutex> lock(Shared().lock);
    m_arena = whole.m_arena;
    m_arena->members.push_back(this);
}

TModelArena::~TModelArena() {
    std::unique_lock<std::mutex> lock(Shared().lock);
    if (m_owner)
        Shared().objectArena.erase(m_owner);
    Arena* arena = m_arena;
    if (arena->closing)
        return; // this object is one of the parts being freed
    arena->members.erase(std::find(arena->members.begin(), arena->members.end(), this));
    if (!m_root || --arena->roots > 0)
        return;
    // The last root has gone: free every part, latest first. The parts' own arena members take
    // the lock as they go, so it is let go first; nothing else can reach this arena any more.
    arena->closing = true;
    for (const Part& p : arena->parts)
        Shared().partArena.erase(p.object);
    std::vector<Part> parts = std::move(arena->parts);
    --Shared().arenas;
    lock.unlock();
    for (auto p = parts.rbegin(); p != parts.rend(); ++p)
        p->release(p->object);
    delete arena;
}

int TModelArena::OpenArenas() {
    std::lock_guard<std::mutex> lock(Shared().lock);
    return Shared().arenas;
}

void TModelArena::AdoptPart(void* part, void (*release)(void*)) {
    std::lock_guard<std::mutex> lock(Shared().lock);
    auto& partArena = Shared().partArena;
    auto& objectArena = Shared().objectArena;
    if (auto held = partArena.find(part); held != partArena.end()) {
        // Already a part here or in another arena: the two become one.
        Arena::Join(m_arena, held->second);
        return;
    }
    // A part with an arena of its own brings it along and stops being a root.
    TModelArena* own = nullptr;
    if (auto found = objectArena.find(part); found != objectArena.end()) {
        own = found->second;
        Arena::Join(m_arena, own->m_arena);
    }
    m_arena->parts.reserve(m_arena->parts.size() + 1);
    partArena.emplace(part, m_arena);
    m_arena->parts.push_back({part, release});
    if (own && own->m_root) {
        own->m_root = false;
        --m_arena->roots;
    }
}
