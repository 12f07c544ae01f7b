#pragma once
// The exception log of the unattended invoice editor: with the TXT bridge driving the editor, the
// messages a user would see become lines of excepciones/excepcion-<file being processed> in the
// program folder, one log per imported file.

#include <string>

namespace Unit8 {

// Appends the text and a line break to the log named after Unit8::CurrentFileName, making the
// folder and the file when missing. Throws Exception when either cannot be made or written.
void LogException(const std::string& text);

// The log file that LogException writes now.
std::string ExceptionLogPath();

} // namespace Unit8
