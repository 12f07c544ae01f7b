#pragma once
// The program folder: $QUENTHORA_HOME when set (tests, several installations), else the folder of
// the running executable. Every path of the program is built from it.

#include <string>

std::string ProgramFolder();
