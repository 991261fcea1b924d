// The notices module's entry point: the desktop's notices, with Qt D-Bus linked here alone.

#include "DesktopNotices.h"

extern "C" Q_DECL_EXPORT fumikura::Notices* fumikura_notices() {
    return new fumikura::DesktopNotices;
}
