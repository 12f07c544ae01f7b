/*
 * Folds UTF-8 text without case for ASCII and Latin-1 letters, and builds comparison, prefix test,
 * key, case mapping and LIKE matching on that one folding. Every routine decodes through
 * NextCodePoint, so a byte that is not valid UTF-8 counts as its Latin-1 character and no input
 * fails. Register installs Compare as the collation and replaces upper, lower and like on a
 * connection with SQLite callbacks that turn their arguments into string views. Key must stay in
 * step with Compare, because texts found by Key are ordered and matched by Compare.
 */
#include "SpanishCollation.h"

#include "Utf8.h"

#include <sqlite3.h>

#include <vector>

namespace {

// Next code point of UTF-8 text; a byte that does not start a valid sequence stands for itself,
// as a Latin-1 character, so that no text ever fails to compare.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const utf8::Char c = utf8::Decode(s, i);
    // An invalid byte advances by one, so the loops of every caller always make progress and end.
    i += c.valid ? c.length : 1;
    return c.codePoint;
}

char32_t FoldUpper(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Latin-1 lower-case letters lie 32 above their capitals; 0xF7 sits in that range but has no
    // case partner.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    // The capital of 0xFF lies outside Latin-1, so FoldLower maps 0x178 back to it and both
    // directions stay paired.
    if (c == 0xFF)
        return 0x178;
    return c;
}

char32_t FoldLower(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    return c;
}

template <typename Fold> std::string Map(std::string_view s, Fold fold) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t start = i;
        const char32_t c = NextCodePoint(s, i);
        const char32_t f = fold(c);
        // Unchanged characters are copied as their source bytes, so a stray byte survives. A
        // changed one is re-encoded, so a stray Latin-1 lower-case byte comes out as valid UTF-8.
        if (f == c)
            out.append(s.substr(start, i - start)); // keeps a stray byte as it was
        else
            utf8::Append(out, f);
    }
    return out;
}

std::vector<char32_t> Folded(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        out.push_back(FoldUpper(NextCodePoint(s, i)));
    return out;
}

int CollationCompare(void*, int la, const void* a, int lb, const void* b) {
    return SpanishCollation::Compare(std::string_view(static_cast<const char*>(a), size_t(la)),
                                     std::string_view(static_cast<const char*>(b), size_t(lb)));
}

std::string_view ArgText(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // sqlite3_value_text is called before sqlite3_value_bytes so that the byte count is of the
    // UTF-8 form. A null pointer becomes an empty view.
    return text ? std::string_view(text, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

template <bool upper> void CaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string out =
        upper ? SpanishCollation::Upper(ArgText(argv[0])) : SpanishCollation::Lower(ArgText(argv[0]));
    // SQLITE_TRANSIENT makes SQLite copy the text, because out is destroyed when the function
    // returns.
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// like(pattern, text [, escape]) is what "text LIKE pattern [ESCAPE escape]" calls.
void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite passes the pattern first and the text second, the reverse of how Like takes them.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const std::string_view e = ArgText(argv[2]);
        size_t i = 0;
        // The comma expression decodes one code point and tests that it used the whole text, so ""
        // and "ab" are both rejected.
        if (e.empty() || (NextCodePoint(e, i), i != e.size())) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        i = 0;
        escape = NextCodePoint(e, i);
    }
    sqlite3_result_int(ctx, SpanishCollation::Like(ArgText(argv[1]), ArgText(argv[0]), escape) ? 1 : 0);
}

} // namespace

int SpanishCollation::Compare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        char32_t fa, fb;
        // When both bytes are ASCII, the step is one byte each with no decoding. In every other
        // case both sides are decoded, and one side may still be ASCII.
        if (ca < 0x80 && cb < 0x80) {
            fa = FoldUpper(ca);
            fb = FoldUpper(cb);
            ++i;
            ++j;
        } else {
            fa = FoldUpper(NextCodePoint(a, i));
            fb = FoldUpper(NextCodePoint(b, j));
        }
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // When one text is a folded prefix of the other, the longer one sorts after it: "AB" against
    // "abc" gives -1.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool SpanishCollation::StartsWith(std::string_view a, std::string_view prefix) {
    size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= a.size())
            return false;
        // An empty prefix matches any text. A text that runs out before the prefix does not match.
        if (FoldUpper(NextCodePoint(a, i)) != FoldUpper(NextCodePoint(prefix, j)))
            return false;
    }
    return true;
}

std::string SpanishCollation::Key(std::string_view s) {
    // The folded code points as Compare sees them (a stray byte as its Latin-1 letter).
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size())
        utf8::Append(out, FoldUpper(NextCodePoint(s, i)));
    return out;
}

std::string SpanishCollation::Upper(std::string_view s) {
    return Map(s, FoldUpper);
}

std::string SpanishCollation::Lower(std::string_view s) {
    return Map(s, FoldLower);
}

bool SpanishCollation::Like(std::string_view text, std::string_view pattern, char32_t escape) {
    enum class Token : uint8_t { Literal, One, Many };
    struct Item {
        Token kind;
        char32_t c;
    };
    std::vector<Item> pat;
    size_t i = 0;
    while (i < pattern.size()) {
        char32_t c = NextCodePoint(pattern, i);
        // An escape as the very last character has nothing to escape, so it falls through and is
        // read as an ordinary character or wildcard.
        if (escape != 0 && c == escape && i < pattern.size()) {
            pat.push_back({Token::Literal, FoldUpper(NextCodePoint(pattern, i))});
        } else if (c == '%') {
            // Consecutive "%" collapse into one Many, which saves back-tracking steps without
            // changing the result.
            if (pat.empty() || pat.back().kind != Token::Many)
                pat.push_back({Token::Many, 0});
        } else if (c == '_') {
            pat.push_back({Token::One, 0});
        } else {
            pat.push_back({Token::Literal, FoldUpper(c)});
        }
    }
    const std::vector<char32_t> t = Folded(text);
    // Wildcard matching with one back-tracking point: the last "%" seen absorbs one more character
    // whenever the rest fails.
    size_t ti = 0, pi = 0;
    size_t starP = SIZE_MAX, starT = 0;
    // Example: "abc" against "a%c" gives [A, Many, C]. A matches, Many records starP=1 and
    // starT=1, and B fails against C, so ti moves to 2. C then matches and the result is true.
    while (ti < t.size()) {
        if (pi < pat.size() &&
            (pat[pi].kind == Token::One || (pat[pi].kind == Token::Literal && pat[pi].c == t[ti]))) {
            ++ti;
            ++pi;
        } else if (pi < pat.size() && pat[pi].kind == Token::Many) {
            starP = pi++;
            starT = ti;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Trailing "%" match the empty rest, so "ab" LIKE "ab%" is true.
    while (pi < pat.size() && pat[pi].kind == Token::Many)
        ++pi;
    return pi == pat.size();
}

bool SpanishCollation::SameName(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded, byte for byte, so names with other letters must match
    // exactly.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

void SpanishCollation::Register(sqlite3* db) {
    sqlite3_create_collation_v2(db, Name, SQLITE_UTF8, nullptr, CollationCompare, nullptr);
    // SQLITE_DETERMINISTIC lets SQLite use these functions in index expressions. SQLITE_INNOCUOUS
    // lets them run from the schema when untrusted schemas are disallowed.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, CaseFunction<true>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, CaseFunction<false>, nullptr, nullptr,
                               nullptr);
    // LIKE without ESCAPE calls like with two arguments and LIKE with ESCAPE calls it with three,
    // so both arities need the same callback.
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
}
