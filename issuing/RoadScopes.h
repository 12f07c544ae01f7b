#pragma once
// What an issuing road undoes on every exit, however it leaves (a refusal, a failure, an
// exception): every document kind's road holds these for the time it runs.

#include <functional>
#include <utility>

// The window's buttons are disabled while the scope lasts and come back when it ends.
template <typename Host> class BusyScope {
public:
    explicit BusyScope(Host& host) : m_host(host) { m_host.SetBusy(true); }
    ~BusyScope() { m_host.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Host& m_host;
};

// Runs `end` when the scope ends.
class AtScopeEnd {
public:
    explicit AtScopeEnd(std::function<void()> end) : m_end(std::move(end)) {}
    ~AtScopeEnd() { m_end(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> m_end;
};
