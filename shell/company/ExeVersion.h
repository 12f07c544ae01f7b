#pragma once
// The version of an executable file: the four numbers of its version record, joined by ".".
// The record is the one the program block's executables are built with; a file without one (or
// that is no executable of ours, or that was stripped of its symbols) has no version.

#include <string>

std::string VersionDeArchivo(const std::string& path);
