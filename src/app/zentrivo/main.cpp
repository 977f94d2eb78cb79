// Entry of the main program.
#include <QApplication>
#include <QLabel>

#include "platform/paths.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lumora::platform::SeedApplicationDir();
    QLabel label(QString::fromStdString(lumora::platform::DefaultApplicationDir().string()));
    label.setWindowTitle("Lumora_PCR");
    label.show();
    return app.exec();
}
