#include "CommonDialog.h"

#include "Platform.h"
#include "Window.h"
#include "WindowSet.h"

namespace fumikura {

CommonDialog::CommonDialog(Window& owner) : QObject(&owner), owner_(owner) {}

void CommonDialog::showOpen() {
    if (std::optional<QString> picked =
            owner_.windows().platform().openFileDialog(&owner_, filter_, fileName_))
        fileName_ = *picked;
}

} // namespace fumikura
