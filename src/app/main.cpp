#include "AppSetup.h"
#include "StandardError.h"
#include "TForm1.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    RunCommand(nullptr, [&] {
        TForm1 form;
        form.show();
        app.exec();
    });
    return 0;
}
