#pragma once
// Case-insensitive comparison of UTF-8 text as the program's tables compare names: ASCII letters
// and the Latin-1 letters (á/Á, é, í, ó, ú, ñ/Ñ, ü/Ü, ç, à ...) fold to upper case; accents are
// kept, so "a" and "á" stay different. The same folding serves the SQL collation "ES_CI", the
// functions upper(), lower() and the LIKE operator of every connection, Locate and filters.

#include <string>
#include <string_view>

struct sqlite3;

class SpanishCollation {
public:
    static constexpr const char* Name = "ES_CI";

    // <0, 0, >0 comparing the folded texts code point by code point.
    static int Compare(std::string_view a, std::string_view b);
    static bool Equal(std::string_view a, std::string_view b) { return Compare(a, b) == 0; }
    // The folded a starts with the folded prefix.
    static bool StartsWith(std::string_view a, std::string_view prefix);
    // A text equal to Key(b) exactly when Compare(a, b) == 0, for looking texts up in the program.
    static std::string Key(std::string_view s);
    static std::string Upper(std::string_view s);
    static std::string Lower(std::string_view s);
    // SQL LIKE with "%" and "_" (and an optional escape character), case folded as above.
    static bool Like(std::string_view text, std::string_view pattern, char32_t escape = 0);
    // Field and table names: ASCII letters compared without case.
    static bool SameName(std::string_view a, std::string_view b);

    // Registers the collation and the functions upper, lower and like on a connection.
    static void Register(sqlite3* db);
};
