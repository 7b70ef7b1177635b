/*
 * Recomputes the state of four buttons from the list's selected position and row count. The
 * constructor connects the selection and row signals to Update, which works everything out afresh
 * and so keeps no state between calls.
 */
#include "app/StageListButtons.h"

#include "app/StageListView.h"

#include <QItemSelectionModel>
#include <QPushButton>

StageListButtons::StageListButtons(StageListView& list, QPushButton& deleteStage,
                                   QPushButton& editStage, QPushButton& moveUp,
                                   QPushButton& moveDown)
    : QObject(&list), list_(list), delete_(deleteStage), edit_(editStage), up_(moveUp),
      down_(moveDown) {
    // A view gets a new selection model with each setModel, so this connection holds only for the
    // model set before.
    connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StageListButtons::Update);
    // A selected stage may become the first or the last without the selection changing.
    QAbstractItemModel* rows = list.model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &StageListButtons::Update);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &StageListButtons::Update);
    connect(rows, &QAbstractItemModel::rowsMoved, this, &StageListButtons::Update);
    connect(rows, &QAbstractItemModel::modelReset, this, &StageListButtons::Update);
    // The signals report changes only, so the first state is set here.
    Update();
}

void StageListButtons::Update() {
    const int selected = list_.SelectedPosition();
    const int count = list_.model()->rowCount();
    const bool any = selected >= 0 && selected < count;
    delete_.setEnabled(any);
    edit_.setEnabled(any);
    up_.setEnabled(any && selected > 0);
    // With three rows and position 2 selected, 2 < 2 is false and down is off; with a single row
    // both up and down are off.
    down_.setEnabled(any && selected < count - 1);
}
