/*
 * Runs the command-line tool on the standard output and error streams.
 */
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
    return doveded::cli::runCli(argc, argv, std::cout, std::cerr);
}
