// The program's windows, instantiated: every window of FUMIKURA_WINDOWS (kit/include/WindowSet.h)
// gets the window set's verbs here; the start-up names the window that comes first, and the
// composer is the main window. A window missing from the includes fails the instantiations.

#include "DrivePaths.h"
#include "Form1.h"
#include "Form2.h"
#include "Form3.h"
#include "Form4.h"
#include "Form6.h"
#include "Form7.h"
#include "Form9.h"
#include "Platform.h"
#include "WindowSetVerbs.h"

namespace fumikura {

FUMIKURA_WINDOWS(FUMIKURA_WINDOW_VERBS)

void WindowSet::start() {
    platform_.drivePaths().makeFolder(paths::kInstallFolder);
    reach<Form1>();
    show<Form1>();
}

Composer& WindowSet::composer() {
    return reach<Form3>();
}

Composer& WindowSet::showComposer() {
    return show<Form3>();
}

} // namespace fumikura
