#pragma once
// The set-up program that fills the company list dbempresas of the session "ZLQ" (db/ZLQ.sqlite
// under the program folder, or under $QUENTHORA_HOME). The main program only reads that list.
//
//   quenthora-wizard add RFC NAME     adds a company (the list is created when missing)
//   quenthora-wizard list             prints the companies, one "RFC<TAB>NAME" line each
//   quenthora-wizard remove RFC       removes a company
//   quenthora-wizard cert RFC         makes a test seal certificate and key for a listed company
//                                     in certikey/ (TestSeal.h) and prints their paths and password

#include <ostream>
#include <string>
#include <vector>

namespace wizard {

// Exit codes of the program.
enum class Salida : int {
    Ok = 0,
    Uso = 1,          // unknown command or missing arguments
    RfcInvalido = 2,  // not of the tax authority's form
    Duplicada = 3,    // the RFC is already listed
    NoEncontrada = 4, // remove: the RFC is not listed
    NombreInvalido = 5,
    ErrorBase = 6,  // the database refused
    ErrorSello = 7, // cert: the certificate or key could not be made or written
};

// An RFC of the tax authority's form: 3 letters (legal person) or 4 (natural person), letters being
// A-Z, Ñ and &; then six digits of a real date yymmdd; then three letters or digits of the
// homonymy key and check digit. Dashes between the parts are allowed and ignored. The text must be
// upper case, as the authority writes it.
bool RfcValido(const std::string& rfc);

// Runs one command (args without the program name) and writes its messages to `out` and `err`.
Salida Ejecuta(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace wizard
