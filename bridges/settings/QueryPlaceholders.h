#pragma once
// The placeholders of the bridges' queries ("$IDVENTA$", "$IDCLIENTE$", ...) take values that come
// from outside the query's author: a sale key typed in a bridge, a customer key read from the sales
// data. They never become SQL text that could change what the query does. The query is read as SQL
// (single-quoted literals with doubled quotes, double-quoted and bracketed names, "--" and "/* */"
// comments) and each placeholder is handled by where it stands:
//
//   '$IDVENTA$'      a whole literal: the literal becomes a parameter marker "?" bound to the value
//                    as text (so does N'$IDVENTA$');
//   '%$IDVENTA$%'    inside a longer literal: the value goes in with its quotes doubled; a value
//                    holding a control character or "\" is refused;
//   $IDVENTA$        bare: only a plain number (digits, optional sign and fraction) goes in;
//   in a name        refused. In a comment it is left as it stands.
//
// A refusal gives no query: the reader shows its own message. A placeholder without a value in the
// list is left as it stands. The markers suit both ODBC statements and the local SQL layer.

#include <optional>
#include <string>
#include <vector>

struct PlaceholderValue {
    std::string Name; // with its "$" signs: "$IDVENTA$"
    std::string Value;
    bool AnyCase = false; // "$IDARTICULO$" matches in any letter case
};

struct BoundQuery {
    std::string Sql;                 // the text with "?" markers
    std::vector<std::string> Values; // the values of the markers, in order, as text
};

std::optional<BoundQuery> BindPlaceholders(const std::string& query,
                                           const std::vector<PlaceholderValue>& values);

// The query's lines joined with one blank each: the settings file holds a query on one line.
std::string JoinQueryLines(const std::string& query);

// True when the query holds a "--" comment outside its literals and names: joined into one line it
// would swallow the rest of the query.
bool HasLineComment(const std::string& query);
