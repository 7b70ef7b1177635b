#pragma once

#include "Project.h"

#include <QMainWindow>

// The main window: owns the project, the stage list and the File menu.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Project& GetProject() { return project_; }

private:
    Project project_;
};
