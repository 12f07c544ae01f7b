#pragma once
// Application-wide events: a component that hears the keys pressed in any window of the program,
// before the focused control does, for as long as it exists.

#include "Classes.h"
#include "VclTypes.h"

class TApplicationEvents : public TComponent {
public:
    explicit TApplicationEvents(TComponent* owner);
    ~TApplicationEvents() override;
    TApplicationEvents(const TApplicationEvents&) = delete;
    TApplicationEvents& operator=(const TApplicationEvents&) = delete;

    // A key pressed anywhere in the program; setting Key to 0 keeps it from the focused control.
    TKeyEvent OnShortCut;

private:
    class KeyWatch;
    KeyWatch* m_watch;
};
