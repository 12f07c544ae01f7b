#pragma once
// The exception log of unattended issuing: with the TXT bridge driving the invoice editor, the
// messages a user would see become lines of excepciones/excepcion-<file being processed> in the
// program folder, one log per imported file. The bridge writes its own lines to the same log
// through AppendExceptionLog, so one routine appends for both.

#include "Exceptions.h"

#include <cstddef>
#include <string>
#include <utility>

namespace ExceptionLog {

// A line the log did not take (its folder or its disk refused it). It carries the text that the log
// was to hold: whoever catches it still has what happened, to record once the log takes it.
class ELineNotWritten : public Exception {
public:
    ELineNotWritten(const std::string& message, std::string cause, std::string text)
        : Exception(message, std::move(cause)), m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// The longest file name the file systems take, in bytes.
constexpr size_t kMaxLogNameBytes = 255;

// Appends the text and a line break to the log of fileName (ExceptionLogName) in excepciones/
// under the program folder, making the folder and the file when missing. Throws ELineNotWritten
// when either cannot be made or written.
void AppendExceptionLog(const std::string& text, const std::string& fileName);
// The log's name: "excepcion-" + fileName while that fits in 254 bytes. A longer one keeps as much
// of the file's name as fits (cut between characters) and ends in "~", 16 hexadecimal digits of
// the SHA-256 of the whole name and ".txt", padded with "_" to exactly 255 bytes: no name kept
// whole has that length, so two files never share a log.
std::string ExceptionLogName(const std::string& fileName);
// excepciones/<ExceptionLogName(fileName)> under the program folder.
std::string ExceptionLogPath(const std::string& fileName);

} // namespace ExceptionLog
