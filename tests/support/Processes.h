#pragma once

#include <QList>

namespace fumikura::testing {

// `pid` and every process below it (its children, theirs, …), `pid` first, read from /proc: the
// browser's processes under the dictionary program, for the tests and the benchmarks.
QList<qint64> processFamily(qint64 pid);

// Whether process `pid` is running (not ended, not a zombie waiting to be reaped).
bool processRunning(qint64 pid);

// The resident memory of process `pid` in KiB (VmRSS), or 0 when it is gone.
long residentKib(qint64 pid);

} // namespace fumikura::testing
