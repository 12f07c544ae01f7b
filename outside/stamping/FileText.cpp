/*
 * Reads a whole file in binary mode into a string, or returns nothing when the file cannot be
 * opened.
 */
#include "FileText.h"

#include <fstream>
#include <sstream>

namespace stamping {

std::optional<std::string> ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace stamping
