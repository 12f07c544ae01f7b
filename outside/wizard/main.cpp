/*
 * Runs one wizard command from argv; its Salida becomes the exit status.
 */
#include "CompanyWizard.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return int(wizard::Ejecuta(args, std::cout, std::cerr));
}
