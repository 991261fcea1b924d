#pragma once

// The definitions of the window set's verbs, for the one file that instantiates them for every
// window of the list (app/Windows.cpp).

#include "Window.h"
#include "WindowSet.h"

namespace fumikura {

template <class F> F& WindowSet::reach() {
    Window*& form = slot<F>();
    if (!form) {
        F* made = new F(*this);
        form = made;
        // The window counts as present while its load handler runs, as it reaches other windows.
        if constexpr (requires(F & f) { f.Form_Load(); })
            made->runHandler([made] { made->Form_Load(); });
    }
    return static_cast<F&>(*form);
}

template <class F> F* WindowSet::find() const {
    return static_cast<F*>(slot<F>());
}

template <class F> F& WindowSet::show() {
    F& form = reach<F>();
    form.show();
    form.raise();
    form.activateWindow();
    return form;
}

template <class F> void WindowSet::close() {
    if (Window* form = slot<F>())
        close(*form);
}

#define FUMIKURA_WINDOW_VERBS(F)                                                                   \
    template F& WindowSet::reach<F>();                                                             \
    template F* WindowSet::find<F>() const;                                                        \
    template F& WindowSet::show<F>();                                                              \
    template void WindowSet::close<F>();

} // namespace fumikura
