#pragma once

#include <QString>
#include <exception>

namespace fumikura {

// The resume-next trap: runs one step of a handler; a step that fails is abandoned where it failed,
// nothing is reported, and the caller goes on with its next step.
template <class Step> void resumeNext(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

// The text the default handling shows for a failure that reached it: a Failure's own message, or
// a general Japanese text with the technical detail for anything else.
QString describeFailure(std::exception_ptr failure);

} // namespace fumikura
