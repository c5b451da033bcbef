#include <QtQml/qqmlextensionplugin.h>

#include "app/application.h"

// The drawn fretboard's QML module is linked in statically.
Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

int main(int argc, char** argv) {
    return doveded::runApplication(argc, argv);
}
