#pragma once
// Deflate in zlib format at the maximum level, as the writer stores page content and pictures.

#include <string>
#include <string_view>

std::string ZlibDeflate(std::string_view data);
