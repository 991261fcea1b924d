#pragma once

#include <chrono>
#include <functional>

namespace fumikura::testing {

// Runs the application's event loop with `action` queued as its first event, as a handler runs
// inside the real program, and returns exec()'s code. A loop that nothing ends within `limit` is
// stopped with the code -1, so a test of "this ends the program" fails instead of hanging.
int runEventLoop(const std::function<void()>& action,
                 std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace fumikura::testing
