#include "AppSetup.h"
#include "StandardError.h"
#include "MainWindow.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    RunCommand(nullptr, [&] {
        MainWindow mainWindow;
        mainWindow.show();
        app.exec();
    });
    return 0;
}
