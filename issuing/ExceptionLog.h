#pragma once
// The exception log of unattended issuing: with the TXT bridge driving the invoice editor, the
// messages a user would see become lines of excepciones/excepcion-<file being processed> in the
// program folder, one log per imported file. The bridge writes its own lines to the same log
// through AppendExceptionLog, so one routine appends for both.

#include <string>

namespace Unit8 {

// Appends the text and a line break to excepciones/excepcion-<fileName> under the program folder,
// making the folder and the file when missing. Throws Exception when either cannot be made or
// written.
void AppendExceptionLog(const std::string& text, const std::string& fileName);
// excepciones/excepcion-<fileName> under the program folder.
std::string ExceptionLogPath(const std::string& fileName);

} // namespace Unit8
