/*
 * Holds a single-selection list of phrases whose pick can be swapped but never removed:
 * selectionCommand turns any deselect into a clear-and-select, and currentText reads the pick from
 * the selection, not from the focused row.
 */
#include "PhraseList.h"

namespace fumikura {

PhraseList::PhraseList(const QStringList& items, QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    addItems(items);
    // The list opens with no pick, so currentText starts empty.
    clearSelection();
}

QString PhraseList::currentText() const {
    const QList<QListWidgetItem*> picked = selectedItems();
    return picked.isEmpty() ? QString() : picked.first()->text();
}

QItemSelectionModel::SelectionFlags PhraseList::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command.testFlag(QItemSelectionModel::Deselect)) {
        command.setFlag(QItemSelectionModel::Deselect, false);
        // A Ctrl+click on the picked row therefore selects it again instead of dropping it.
        command |= QItemSelectionModel::ClearAndSelect;
    }
    return command;
}

} // namespace fumikura
