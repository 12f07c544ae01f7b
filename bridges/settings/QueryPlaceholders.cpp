/*
 * Binds the values of a query's placeholders without letting them change the SQL. Tokenise cuts
 * the text into code, literals, names and comments. BindPlaceholders walks those tokens in order,
 * handing code to BindCode and literals to BindLiteral, which both append to one BoundQuery so
 * that its "?" markers and its Values stay in the same order. The same tokens let HasLineComment
 * find a "--" only where it really starts a comment, before JoinQueryLines puts the query on one
 * line.
 */
#include "QueryPlaceholders.h"

#include <cctype>
#include <regex>

namespace {

enum class TokenKind { Code, Literal, Name, LineComment, BlockComment };

struct Token {
    TokenKind Kind;
    std::string Text;   // the token as written, quotes included
    bool Closed = true; // a literal, name or block comment that reaches its end
};

// Splits the text into code, quoted literals and names, and comments; joined back in order the
// tokens give the text unchanged.
std::vector<Token> Tokenise(const std::string& sql) {
    std::vector<Token> tokens;
    std::string code;
    // The code is cleared after the move because a moved-from string is only left in a valid but
    // unspecified state.
    auto flushCode = [&] {
        if (!code.empty())
            tokens.push_back({TokenKind::Code, std::move(code)});
        code.clear();
    };
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n) {
        const char c = sql[i];
        // A doubled closing character stays part of the token, so 'O''Brien' is one literal and
        // [a]]b] is one name. A token that reaches the end of the text unclosed takes the rest of
        // it, with Closed false.
        if (c == '\'' || c == '"' || c == '[') {
            flushCode();
            const char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == close) {
                    if (j + 1 < n && sql[j + 1] == close) { // doubled: part of the text
                        j += 2;
                        continue;
                    }
                    ++j;
                    closed = true;
                    break;
                }
                ++j;
            }
            tokens.push_back(
                {c == '\'' ? TokenKind::Literal : TokenKind::Name, sql.substr(i, j - i), closed});
            i = j;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            flushCode();
            // The comment stops before the line break, which goes into the next code token.
            size_t j = sql.find_first_of("\r\n", i);
            if (j == std::string::npos)
                j = n;
            tokens.push_back({TokenKind::LineComment, sql.substr(i, j - i)});
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            flushCode();
            // An unclosed block comment takes the rest of the text.
            const size_t end = sql.find("*/", i + 2);
            const size_t j = end == std::string::npos ? n : end + 2;
            tokens.push_back({TokenKind::BlockComment, sql.substr(i, j - i), end != std::string::npos});
            i = j;
        } else {
            code += c;
            ++i;
        }
    }
    flushCode();
    return tokens;
}

bool SameName(const std::string& text, size_t at, const PlaceholderValue& p) {
    // The size check comes first so that the loop never reads past the end of text. With AnyCase
    // each letter is compared upper-cased; otherwise the match must be exact.
    if (text.size() - at < p.Name.size())
        return false;
    for (size_t k = 0; k < p.Name.size(); ++k) {
        const char a = text[at + k];
        const char b = p.Name[k];
        if (a != b && !(p.AnyCase && std::toupper(static_cast<unsigned char>(a)) ==
                                         std::toupper(static_cast<unsigned char>(b))))
            return false;
    }
    return true;
}

// The placeholder with a value that begins at `at`, if any.
const PlaceholderValue* PlaceholderAt(const std::string& text, size_t at,
                                      const std::vector<PlaceholderValue>& values) {
    if (text[at] != '$')
        return nullptr;
    // The first value in the list whose name matches wins.
    for (const auto& p : values)
        if (SameName(text, at, p))
            return &p;
    return nullptr;
}

bool HasPlaceholder(const std::string& text, const std::vector<PlaceholderValue>& values) {
    for (size_t i = 0; i < text.size(); ++i)
        if (PlaceholderAt(text, i, values))
            return true;
    return false;
}

bool PlainNumber(const std::string& value) {
    // regex_match needs the whole value to match. "12", "-3" and "+0.5" pass; "", " 12", ".5",
    // "1e3" and "1,5" do not.
    static const std::regex number(R"([+-]?[0-9]+(\.[0-9]+)?)");
    return std::regex_match(value, number);
}

// A value that may stand inside a quoted literal once its quotes are doubled.
bool SafeInLiteral(const std::string& value) {
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\')
            return false;
    }
    return true;
}

// Example: "O'Brien" becomes "O''Brien".
std::string DoubleQuotes(const std::string& value) {
    std::string out;
    for (const char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

// Replaces the placeholders of a code token: each takes only a plain number, in parentheses when
// signed so that a minus before it does not make a "--" comment.
bool BindCode(const std::string& code, const std::vector<PlaceholderValue>& values, std::string& out) {
    for (size_t i = 0; i < code.size();) {
        if (const auto* p = PlaceholderAt(code, i, values)) {
            // An empty value fails here, before its first character is read on the next line.
            if (!PlainNumber(p->Value))
                return false;
            const bool sign = p->Value[0] == '-' || p->Value[0] == '+';
            // Example: in "x-$N$" the value "-3" gives "x-(-3)", not "x--3".
            out += sign ? "(" + p->Value + ")" : p->Value;
            // Scanning resumes after the name in the query text, so an inserted value is never
            // itself searched for placeholders.
            i += p->Name.size();
        } else {
            out += code[i++];
        }
    }
    return true;
}

// A literal that is exactly one placeholder becomes a marker; else each placeholder inside it takes
// its value with the quotes doubled.
bool BindLiteral(const Token& literal, const std::vector<PlaceholderValue>& values, BoundQuery& out) {
    // Callers pass only closed literals, so the text holds at least its two quotes.
    const std::string body = literal.Text.substr(1, literal.Text.size() - 2);
    // Example: '$IDVENTA$' with the value "A-1" gives "?" and pushes "A-1", while 'x$IDVENTA$'
    // takes the second path below.
    if (const auto* p = PlaceholderAt(body, 0, values); p && p->Name.size() == body.size()) {
        // N'...' (a national-character literal) loses its prefix along with the quotes.
        if (!out.Sql.empty() && (out.Sql.back() == 'N' || out.Sql.back() == 'n') &&
            (out.Sql.size() == 1 || !(std::isalnum(static_cast<unsigned char>(out.Sql[out.Sql.size() - 2])) ||
                                      out.Sql[out.Sql.size() - 2] == '_')))
            out.Sql.pop_back();
        out.Sql += '?';
        out.Values.push_back(p->Value);
        return true;
    }
    // The literal's own text, its doubled quotes included, is copied as written; only the values
    // get their quotes doubled.
    std::string text = "'";
    for (size_t i = 0; i < body.size();) {
        if (const auto* p = PlaceholderAt(body, i, values)) {
            if (!SafeInLiteral(p->Value))
                return false;
            text += DoubleQuotes(p->Value);
            i += p->Name.size();
        } else {
            text += body[i++];
        }
    }
    out.Sql += text + "'";
    return true;
}

} // namespace

std::optional<BoundQuery> BindPlaceholders(const std::string& query,
                                           const std::vector<PlaceholderValue>& values) {
    BoundQuery out;
    for (const Token& token : Tokenise(query)) {
        switch (token.Kind) {
        case TokenKind::Code:
            if (!BindCode(token.Text, values, out.Sql))
                return std::nullopt;
            break;
        case TokenKind::Literal:
            // A literal without a placeholder is copied whole, even when it is unclosed.
            if (!HasPlaceholder(token.Text, values)) {
                out.Sql += token.Text;
            } else if (!token.Closed || !BindLiteral(token, values, out)) {
                return std::nullopt;
            }
            break;
        case TokenKind::Name:
            // Name tokens cover both double-quoted and bracketed names.
            if (HasPlaceholder(token.Text, values))
                return std::nullopt;
            out.Sql += token.Text;
            break;
        case TokenKind::LineComment:
        case TokenKind::BlockComment:
            // Comments keep their placeholders untouched.
            out.Sql += token.Text;
            break;
        }
    }
    return out;
}

std::string JoinQueryLines(const std::string& query) {
    std::string out;
    for (size_t i = 0; i < query.size(); ++i) {
        if (query[i] == '\r' || query[i] == '\n') {
            // "\r\n" counts as one break and gives one blank, so "a\r\n\r\nb" gives "a  b".
            if (query[i] == '\r' && i + 1 < query.size() && query[i + 1] == '\n')
                ++i;
            out += ' ';
        } else {
            out += query[i];
        }
    }
    return out;
}

bool HasLineComment(const std::string& query) {
    // A "--" inside a literal, a name or a block comment is part of that token and does not count.
    for (const Token& token : Tokenise(query))
        if (token.Kind == TokenKind::LineComment)
            return true;
    return false;
}
