// Entry of the device server: one copy per user session, without a visible main window; its
// icon in the notification area calls up the list of instruments.
#include <QApplication>
#include <QMessageBox>

#include "server/device_server.h"
#include "server/ui/server_form.h"

int main(int argc, char** argv) {
    using namespace lumora;
    try {
        if (!IsFirstInstance("VarnoketApplications")) return 1;
    } catch (const std::exception& error) {
        fprintf(stderr, "Varnoket: %s\n", error.what());
        return 1;
    }
    QApplication app(argc, argv);
    // The window stays hidden: the program ends from its menu only.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Varnoket");
    QApplication::setApplicationDisplayName("Varnoket");
    try {
        TServerForm form;
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Varnoket", QString::fromUtf8(error.what()));
        return 1;
    }
}
