#include "app/application.h"

int main(int argc, char** argv) {
    return doveded::runApplication(argc, argv);
}
