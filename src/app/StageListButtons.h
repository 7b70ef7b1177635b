#pragma once

#include <QObject>

class QPushButton;
class StageListView;

// Keeps the buttons that act on the selected stage usable only when they can act: delete, edit,
// up and down need a stage selected, up one that is not the first and down one that is not the
// last. Follows the list's selection and rows.
class StageListButtons : public QObject {
    Q_OBJECT
public:
    // The list must have its model.
    StageListButtons(StageListView& list, QPushButton& deleteStage, QPushButton& editStage,
                     QPushButton& moveUp, QPushButton& moveDown);

private:
    void Update();

    StageListView& list_;
    QPushButton& delete_;
    QPushButton& edit_;
    QPushButton& up_;
    QPushButton& down_;
};
