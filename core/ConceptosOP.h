#pragma once
// The identification number of one concept row, kept beside the row by the document editors so
// that the concept's noIdentificacion can be written when the document is assembled.

#include <string>

class conceptosItem {
public:
    std::string noIdentificacion;
};
