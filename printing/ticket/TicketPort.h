#pragma once
// Where the text ticket goes. A name with a "/" is a file or device written as it is; "LPTn" is the
// n-th parallel or USB printer device and "COMn" the n-th serial port; any other name is a CUPS
// queue ("\\server\queue" one of that server), which receives the bytes raw through `lp`.

#include "Exceptions.h"

#include <string>
#include <vector>

// The port cannot be opened twice in a row, a write fails, or `lp` fails.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

struct TicketDestination {
    std::string file;                     // a file or device; empty for a queue
    std::vector<std::string> lpArguments; // the arguments of `lp` for a queue
};

TicketDestination ResolveTicketPort(const std::string& port);

// Writes the bytes to the port's destination. A file that cannot be opened (created or emptied)
// gets one more try. Throws EInOutError.
void WriteTicket(const std::string& port, const std::string& bytes);
