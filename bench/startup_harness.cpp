// Measures a GUI program from outside, the way a user experiences it: the time from starting the
// process to the moment its window captioned "Fumikura" is mapped on the X display and to the
// moment the program has first drawn into it, and the memory the process holds once it has sat
// idle for a while.
//
// Usage: startup_harness <runs> <idle seconds> <program> [arguments...]
// Needs DISPLAY (an Xvfb server without a window manager will do). Prints one line per run and a
// summary with the medians.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// Prefers _NET_WM_NAME as UTF8_STRING and falls back to WM_NAME of any type; the first non-empty
// value wins. An empty result means neither was set or readable. The length 256 counts 32-bit
// units, so up to 1024 bytes of a name are read.
std::string windowName(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netWmName,
                       xcb_atom_t utf8) {
    for (auto [atom, type] : {std::pair{netWmName, utf8},
                              std::pair<xcb_atom_t, xcb_atom_t>{XCB_ATOM_WM_NAME, XCB_ATOM_ANY}}) {
        auto cookie = xcb_get_property(x, 0, window, atom, type, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
        if (!reply)
            continue;
        std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        free(reply);
        if (!name.empty())
            return name;
    }
    return {};
}

// Interns `name`, creating the atom if the server lacks it; gives XCB_ATOM_NONE when no reply
// comes.
xcb_atom_t atom(xcb_connection_t* x, const char* name) {
    auto reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, strlen(name), name), nullptr);
    xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return result;
}

// Resident set size and proportional set size of `pid`, in KiB.
std::pair<long, long> memoryOf(pid_t pid) {
    // Each stays -1 when its line is missing or the file cannot be opened, as for a process
    // already gone. Lines other than Rss and Pss are skipped whole, up to 4096 characters.
    long rss = -1, pss = -1;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value;
    std::string unit;
    while (rollup >> key) {
        if (key == "Rss:" && rollup >> value >> unit)
            rss = value;
        else if (key == "Pss:" && rollup >> value >> unit)
            pss = value;
        else
            rollup.ignore(1 << 12, '\n');
    }
    return {rss, pss};
}

// Takes a copy, so sorting leaves the caller's order alone: {3, 1, 4, 2} gives (2 + 3) / 2 = 2.5,
// and {3, 1, 2} gives 2.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <runs> <idle seconds> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int idleSeconds = std::atoi(argv[2]);
    // argv ends with a null pointer, so the rest of argv is already the list execvp needs.
    char** command = argv + 3;

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // SubstructureNotify on the root reports the creation and mapping of the root's children. With
    // no window manager to reparent them, the program's top-level windows are among those.
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmName = atom(x, "_NET_WM_NAME"), utf8 = atom(x, "UTF8_STRING");
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    // DAMAGE requests are sent only after the client and server agree on a version, as the
    // extension requires. The reply holds nothing needed here and is freed at once.
    free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    xcb_flush(x);

    std::vector<double> times, paints, rss, pss;
    for (int run = 0; run < runs; ++run) {
        // The clock starts before fork(), so the times include starting the process and loading
        // the program.
        const Clock::time_point start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execvp(command[0], command);
            // Reached only if exec failed. 127 is the shell's code for a command that was not
            // found, and the parent then reports the run as ended before its window showed.
            _exit(127);
        }
        double shownMs = -1, paintedMs = -1;
        xcb_window_t shownWindow = XCB_NONE;
        pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
        while (paintedMs < 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "run %d: %s ended before its window showed\n", run,
                             command[0]);
                return 1;
            }
            if (Clock::now() - start > std::chrono::seconds(30)) {
                std::fprintf(stderr, "run %d: no window within 30 s\n", run);
                kill(pid, SIGKILL);
                return 1;
            }
            // The 100 ms timeout makes the exit check and the 30-second check above run even when
            // the display is silent.
            if (poll(&fd, 1, 100) <= 0)
                continue;
            while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
                const auto elapsed = [&] {
                    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                };
                // The top bit marks events sent with SendEvent; masking it lets those events match
                // too.
                const uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    // Watch every new window for drawing from its birth, before the program can
                    // draw into it.
                    auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    // Report level non-empty sends one notify when the window's damage first
                    // becomes non-empty. The damage is never subtracted, so no more notifies
                    // follow, and only the first is wanted.
                    xcb_damage_create(x, xcb_generate_id(x), create->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(x);
                } else if (type == XCB_MAP_NOTIFY) {
                    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    // Only the first mapped window with the caption counts, and drawing is timed
                    // only in that window, so the drawn time always comes after the mapped time.
                    if (shownMs < 0 && windowName(x, map->window, netWmName, utf8) == "Fumikura") {
                        shownMs = elapsed();
                        shownWindow = map->window;
                    }
                } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
                    auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    if (shownWindow != XCB_NONE && notify->drawable == shownWindow && paintedMs < 0)
                        paintedMs = elapsed();
                }
                free(event);
            }
        }
        // Memory is read after the idle wait, so it measures the program at rest rather than just
        // after it drew.
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const auto [r, p] = memoryOf(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        // Events left over from this run, such as those of the dying window, are dropped so that
        // the next run starts with an empty queue.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x))
            free(event);
        std::printf(
            "run %2d: mapped after %7.1f ms, drawn after %7.1f ms, RSS %6ld KiB, PSS %6ld KiB\n",
            run, shownMs, paintedMs, r, p);
        times.push_back(shownMs);
        paints.push_back(paintedMs);
        rss.push_back(r);
        pss.push_back(p);
    }
    std::printf("median: mapped after %.1f ms, drawn after %.1f ms, RSS %.0f KiB, PSS %.0f KiB\n",
                median(times), median(paints), median(rss), median(pss));
    xcb_disconnect(x);
    return 0;
}
