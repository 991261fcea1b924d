#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace fumikura {

// The notices of the running program (Platform::notify): a short text that goes by itself. The
// desktop's notification service is reached over D-Bus, which the program does not link: the
// notices module, loaded at the first notice, provides this interface and is the only code that
// links Qt D-Bus. Its entry point is the C function kNoticesEntry.
class Notices {
public:
    virtual ~Notices() = default;
    // Shows `title` and `text`; returns at once. Called on the UI thread.
    virtual void notify(const QString& title, const QString& text) = 0;
};

// The file name of the notices module, and the name of its entry point: a C function without
// arguments that returns a new Notices, which the caller owns.
inline const QString kNoticesModule = QStringLiteral("fumikura_notices.so");
inline constexpr const char* kNoticesEntry = "fumikura_notices";
using NoticesEntry = Notices* (*)();

// Loads the module from the first of `folders` that holds one and makes its Notices. The module
// stays loaded for the life of the process. Throws Failure, with a Japanese text that names the
// module and why, when no folder holds a module that loads. Call it on the UI thread.
std::unique_ptr<Notices> loadNotices(const QStringList& folders);

} // namespace fumikura
