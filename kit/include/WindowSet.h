#pragma once

#include <QPointer>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace fumikura {

// The program's windows, each named once, here. The list declares the classes and gives the set
// one slot per window; the composition root instantiates the verbs for each window
// (app/Windows.cpp), so that the window kit includes no window. To add a window: write its class
// (a Window whose constructor takes the WindowSet, with a Form_Load when it has a load handler),
// add its name to this list, and include its header in app/Windows.cpp.
#define FUMIKURA_WINDOWS(X) X(Form1) X(Form2) X(Form3) X(Form4) X(Form6) X(Form7) X(Form9)

class Composer;
class Platform;
class Window;
#define FUMIKURA_DECLARE_WINDOW(F) class F;
FUMIKURA_WINDOWS(FUMIKURA_DECLARE_WINDOW)
#undef FUMIKURA_DECLARE_WINDOW

// Owns the program's windows, one instance of each at most, and the verbs by which they come and
// go. A window is absent (not created), hidden, or visible.
//
// - reach<F>() creates F hidden when it is absent, running its Form_Load if it has one, and
//   returns it; a hidden or visible window is returned as it is.
// - show<F>() reaches F, makes it visible, brings it to the front and gives it the focus.
// - close<F>() destroys F with everything typed into it: the next reach builds it afresh. The
//   frame's close box is the same close.
// - end() leaves the event loop at once: no further handler runs. Nothing is saved but the
//   draft of the unsent letter, which the main window writes as the loop returns. An end asked
//   for while a blocking call runs (a terminating signal during a send) is answered first (the
//   send is taken back where it still can be) and done as soon as the handler that waited has
//   finished, so that what the call's outcome asks for (a sent letter's draft removed) is done.
//
// Handlers reach other windows only through this object; there are no other globals.
class WindowSet {
public:
    explicit WindowSet(Platform& platform);
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    Platform& platform() const { return platform_; }

    // The start-up: the install folder is made where missing, the splash window is created (its
    // load handler reads the settings and shows the main window), then the splash is shown.
    // Defined with the list of windows, in the composition root.
    void start();

    template <class F> F& reach();
    template <class F> F* find() const; // nullptr while F is absent
    template <class F> F& show();
    template <class F> void close();
    void close(Window& window);
    void end();
    bool ended() const { return ended_; }

    // The window the letter is composed in (the main window), reached or shown as above: what the
    // other windows write into it goes through Composer, so that they need not know the window.
    Composer& composer();
    Composer& showComposer();

    // Runs `work` on another thread and waits for it, as a blocking call would, but without
    // freezing the screen: the program's windows keep painting and show a busy cursor, and no
    // handler runs. The program's windows take no input meanwhile: what the user clicks or types
    // into them is dropped, never acted on later, and their frames' close boxes are ignored;
    // other windows (a dialog opened meanwhile) take their input as usual. For a short while
    // after it (Platform::inputSettleTime()) every click and key is dropped too, in every window:
    // the rest of a double click or of a key held down, which would send a letter again or
    // dismiss the box that tells how the send ended. Handlers that fall due otherwise (a timer's)
    // run afterwards, in order. `work` must not touch widgets. Returns what `work` returned;
    // rethrows what it threw.
    template <class Work> auto runBlocking(Work work) -> decltype(work()) {
        std::optional<decltype(work())> result;
        waitFor([&] { result.emplace(work()); });
        return std::move(*result);
    }
    bool busy() const { return busy_; }
    // Queues `handler` to run once the blocking call in progress has ended.
    void defer(std::function<void()> handler);
    // What answers the user who clicks or types into one of the program's windows, or presses a
    // frame's close box, while a blocking call runs: the send's progress window comes to the
    // front. Empty for nothing; whoever sets it empties it again.
    void setBusyAnswer(std::function<void()> answer) { busyAnswer_ = std::move(answer); }
    // Runs the busy answer, if any (for the windows' close boxes).
    void answerBusyInput() const;
    // What answers end() while a blocking call runs: the send is taken back where it still can
    // be. Empty for nothing; whoever sets it empties it again.
    void setEndAnswer(std::function<void()> answer) { endAnswer_ = std::move(answer); }

private:
    void waitFor(const std::function<void()>& work);

    // The windows of the list as a list of types; the first, dropped, type lets every name follow
    // a comma.
    template <class Dropped, class... F> struct WindowList {
        static constexpr std::size_t size = sizeof...(F);
        template <class T> static constexpr std::size_t indexOf() {
            constexpr bool same[] = {std::is_same_v<T, F>...};
            for (std::size_t i = 0; i < size; ++i)
                if (same[i])
                    return i;
            return size;
        }
    };
#define FUMIKURA_WINDOW_AFTER_COMMA(F) , F
    using Windows = WindowList<void FUMIKURA_WINDOWS(FUMIKURA_WINDOW_AFTER_COMMA)>;
#undef FUMIKURA_WINDOW_AFTER_COMMA
    template <class F> Window*& slot() {
        constexpr std::size_t index = Windows::indexOf<F>();
        static_assert(index < Windows::size, "F is not in FUMIKURA_WINDOWS");
        return forms_[index];
    }
    template <class F> Window* slot() const {
        constexpr std::size_t index = Windows::indexOf<F>();
        static_assert(index < Windows::size, "F is not in FUMIKURA_WINDOWS");
        return forms_[index];
    }

    Platform& platform_;
    // Each window in the order of the list, or nullptr while it is absent.
    std::array<Window*, Windows::size> forms_{};
    // Closed windows wait here for their deferred deletion (a handler may be closing its own
    // window), so that none outlives the set.
    std::vector<QPointer<Window>> closing_;
    bool ended_ = false;
    bool busy_ = false;
    bool endWhenFree_ = false; // end() came during the blocking call
    std::vector<std::function<void()>> deferred_;
    std::function<void()> busyAnswer_;
    std::function<void()> endAnswer_;
    QPointer<QObject> settleGate_; // drops the input that comes just after a blocking call
};

} // namespace fumikura
