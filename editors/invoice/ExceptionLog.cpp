/*
 * Binds the log routines to Unit8::CurrentFileName, read anew at each call.
 */
#include "ExceptionLog.h"

#include "Unit8State.h"

namespace Unit8 {

std::string ExceptionLogPath() {
    return ExceptionLogPath(CurrentFileName);
}

void LogException(const std::string& text) {
    AppendExceptionLog(text, CurrentFileName);
}

} // namespace Unit8
