#pragma once
#include "Exceptions.h"

// A document that does not parse, a node used in a way its kind does not allow, a stylesheet that
// does not compile or a transformation that fails.
class EXMLDocError : public Exception {
public:
    using Exception::Exception;
};

// A document refused for its document type declaration (DOCTYPE): none of the program's documents
// has one, and it is where entities that amplify a small file into gigabytes are declared.
class EXMLDoctypeError : public EXMLDocError {
public:
    using EXMLDocError::EXMLDocError;
};

// An index outside a node list.
class EListError : public Exception {
public:
    using Exception::Exception;
};
