/*
 * Keeps a window's filter and last pick between uses, asking the platform for the open dialog.
 */
#include "CommonDialog.h"

#include "Platform.h"
#include "Window.h"
#include "WindowSet.h"

namespace fumikura {

CommonDialog::CommonDialog(Window& owner) : QObject(&owner), owner_(owner) {}

bool CommonDialog::showOpen() {
    std::optional<QString> picked =
        owner_.windows().platform().openFileDialog(&owner_, filter_, fileName_);
    // A cancel keeps the earlier name.
    if (picked)
        fileName_ = *picked;
    return picked.has_value();
}

} // namespace fumikura
