#pragma once

#include <QListWidget>

namespace fumikura {

// A list of ready-made phrases from which the user picks one. It opens with nothing picked; once
// a phrase is picked, another may be picked instead, but no click or key takes the pick back
// (Qt's lists would drop it on Ctrl+click).
class PhraseList : public QListWidget {
    Q_OBJECT
public:
    PhraseList(const QStringList& items, QWidget* parent);

    // The picked phrase, or the empty text while nothing is picked. The item that merely holds
    // the keyboard focus does not count.
    QString currentText() const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};

} // namespace fumikura
