#pragma once

#include <QWidget>

class Stage;

// A stage's editor window. Created the first time it is shown, hidden on close, destroyed with
// its stage. The owner is the main window; it is a top-level window of its own.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3(Stage& stage, QWidget* owner);
    ~TForm3() override;

    Stage& GetStage() { return stage_; }
    // Caption "Stage n".
    void SetStageNumber(int number);

private:
    Stage& stage_;
};
