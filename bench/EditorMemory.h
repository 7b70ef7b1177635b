#pragma once

// What the editor's memory benchmarks share: the process's resident memory, and viewing every
// stage once through the list's edit button as an author would.
#include "app/MainWindow.h"
#include "app/StageListView.h"
#include "app/StageWindows.h"
#include "app/stage/StageWindow.h"

#include <QCoreApplication>
#include <QPushButton>
#include <cstdio>
#include <fstream>
#include <string>

namespace EditorMemory {

// VmRSS of this process in bytes, 0 when unknown.
inline double ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0;
}

inline void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Shows, paints and closes each of the first stages' windows in turn; false, said on stderr,
// when one was not shown.
inline bool ViewEveryStage(MainWindow& mainWindow, int stages) {
    auto* list = mainWindow.findChild<StageListView*>(QStringLiteral("stageList"));
    auto* edit = mainWindow.findChild<QPushButton*>(QStringLiteral("editStageButton"));
    const auto* windows = mainWindow.findChild<StageWindows*>(QStringLiteral("stageWindows"));
    for (int i = 0; i < stages; ++i) {
        list->SelectPosition(i);
        edit->click();
        StageWindow* window = windows->At(i);
        if (!window || !window->isVisible()) {
            std::fprintf(stderr, "stage %d was not shown\n", i + 1);
            return false;
        }
        window->repaint();
        Settle();
        window->close();
        Settle();
    }
    return true;
}

} // namespace EditorMemory
