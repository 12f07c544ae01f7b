#pragma once
#include "Exceptions.h"

// A document that does not parse, a node used in a way its kind does not allow, a stylesheet that
// does not compile or a transformation that fails.
class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a node list.
class EListError : public Exception {
public:
    using Exception::Exception;
};
