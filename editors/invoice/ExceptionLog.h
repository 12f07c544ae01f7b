#pragma once
// The exception log of the unattended invoice editor: with the TXT bridge driving the editor, the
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

// AppendExceptionLog to the log of Unit8::CurrentFileName.
void LogException(const std::string& text);

// The log file that LogException writes now.
std::string ExceptionLogPath();

} // namespace Unit8
