#pragma once
// The exception family of the program: one base with a message, thrown by value and caught by
// const reference. The application's error box shows `Message()` of whatever escapes a handler.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    // `detail` tells the cause behind the message (a library's own error text); it is kept for the
    // standard error stream and never shown in the error box.
    Exception(const std::string& message, std::string detail)
        : std::runtime_error(message), m_detail(std::move(detail)) {}
    std::string Message() const { return what(); }
    const std::string& Detail() const { return m_detail; }

private:
    std::string m_detail;
};

// A text that does not read as the number or date asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A value outside the range of its type (Currency, 32-bit integers).
class EOverflow : public Exception {
public:
    using Exception::Exception;
};

// A division by a zero amount.
class EZeroDivide : public Exception {
public:
    using Exception::Exception;
};

// A silent abort: the application's error box shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};
