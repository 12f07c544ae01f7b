#pragma once
// One table of placeholder cases, run on every engine the bridges read: the local SQL layer and
// ODBC data sources. Each engine first makes the table `sales` with the rows below.

#include "QueryPlaceholders.h"

#include <optional>
#include <string>
#include <vector>

struct PlaceholderCase {
    const char* Name;
    std::string Query;
    std::vector<PlaceholderValue> Values;
    // the `name` column of the rows found, in key order; nullopt: the routine refuses
    std::optional<std::vector<std::string>> Found;
};

// CREATE TABLE sales (id, alt, n, name) and its rows, in text every engine takes.
inline const char* kSalesTable =
    "CREATE TABLE sales (id VARCHAR(40), alt VARCHAR(40), n INTEGER, name VARCHAR(40))";
inline const std::vector<std::string> kSalesRows = {
    "INSERT INTO sales VALUES ('A-1', 'A-1', 1, 'uno')",
    "INSERT INTO sales VALUES ('O''Brien', 'x', 2, 'dos')",
    "INSERT INTO sales VALUES ('C-3', 'A-1', 3, 'tres')",
};

inline std::vector<PlaceholderCase> PlaceholderCases() {
    using V = std::vector<PlaceholderValue>;
    using R = std::vector<std::string>;
    const std::string select = "SELECT name FROM sales WHERE ";
    const std::string order = " ORDER BY n";
    return {
        {"whole literal", select + "id = '$IDVENTA$'" + order, V{{"$IDVENTA$", "A-1"}}, R{"uno"}},
        {"the same placeholder twice", select + "id = '$IDVENTA$' AND alt = '$IDVENTA$'" + order,
         V{{"$IDVENTA$", "A-1"}}, R{"uno"}},
        {"inside a longer literal", select + "id LIKE '%$IDVENTA$%'" + order, V{{"$IDVENTA$", "'Bri"}},
         R{"dos"}},
        {"bare number", select + "n = $IDVENTA$" + order, V{{"$IDVENTA$", "2"}}, R{"dos"}},
        {"bare negative number after a minus", select + "n = -$IDVENTA$" + order, V{{"$IDVENTA$", "-3"}},
         R{"tres"}},
        {"bare text refused", select + "n = $IDVENTA$" + order, V{{"$IDVENTA$", "2 OR 1=1"}}, std::nullopt},
        {"key holding an apostrophe", select + "id = '$IDVENTA$'" + order, V{{"$IDVENTA$", "O'Brien"}},
         R{"dos"}},
        {"quote trick finds nothing", select + "id = '$IDVENTA$'" + order, V{{"$IDVENTA$", "x' OR '1'='1"}},
         R{}},
        {"quote trick inside a longer literal finds nothing", select + "id LIKE '%$IDVENTA$%'" + order,
         V{{"$IDVENTA$", "x' OR '1'='1"}}, R{}},
        {"backslash inside a longer literal refused", select + "id LIKE '%$IDVENTA$%'" + order,
         V{{"$IDVENTA$", "a\\"}}, std::nullopt},
        {"line break inside a longer literal refused", select + "id LIKE '%$IDVENTA$%'" + order,
         V{{"$IDVENTA$", "a\nb"}}, std::nullopt},
        {"integer key column", select + "n = $IDCLIENTE$" + order, V{{"$IDCLIENTE$", "3"}}, R{"tres"}},
        {"article key in any letter case", select + "id = '$idarticulo$'" + order,
         V{{"$IDARTICULO$", "C-3", true}}, R{"tres"}},
        {"placeholder in a comment left alone", select + "id = '$IDVENTA$' /* '$IDVENTA$' */" + order,
         V{{"$IDVENTA$", "A-1"}}, R{"uno"}},
        {"placeholder in a name refused", "SELECT \"$IDVENTA$\" FROM sales", V{{"$IDVENTA$", "name"}},
         std::nullopt},
    };
}
