#pragma once
// The cause of a failure that the program answers with a fixed text of its own ("Problemas con las
// base de datos...", an error code) is kept on the standard error stream, where the desktop
// session keeps what a program writes: one line with the local time, where it happened and the
// cause. There is no log file. Exception texts carry no password or key material, so the line
// needs no filtering.

#include <exception>
#include <string>

// Writes "yyyy-mm-dd hh:nn:ss quenthora: <where>: <cause>" and a line break, in one write; line
// breaks inside the cause become blanks.
void WriteCause(const std::string& where, const std::string& cause);

// The same for the exception being handled (to be called inside a catch block): its message, and
// the detail of the program's exceptions (the crypto library's error queue).
void WriteCause(const std::string& where);

// The text WriteCause(where) writes for the exception.
std::string CauseOf(const std::exception_ptr& exception);
