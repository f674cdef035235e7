/*
 * Process settings come before the QApplication; the event loop's exit status becomes the
 * program's.
 */
#include "Tessivo/TessivoApplication.hpp"

#include <QApplication>

int main(int argc, char* argv[]) {
    varnelo::TessivoApplication::prepareProcess();
    QApplication application(argc, argv);
    varnelo::TessivoApplication tessivo(application);
    return tessivo.run();
}
