// The placeholder routine: its output text, and its table of cases run on the local SQL layer.
#include "PlaceholderCases.h"
#include "TQuery.h"
#include "TSession.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> RunOnSqlite(TSession& session, const BoundQuery& bound) {
    TQuery q(session);
    q.SQL.Add(bound.Sql);
    for (int i = 0; i < int(bound.Values.size()); ++i)
        q.Params()[i].SetAsString(bound.Values[i]);
    q.Open();
    std::vector<std::string> names;
    for (q.First(); !q.Eof(); q.Next())
        names.push_back(q.FieldByName("name").AsString());
    return names;
}

} // namespace

// The table and its rows are made once in a single in-memory database, and every case then reads
// the same three rows; SCOPED_TRACE tags any failure with the case's name.
TEST(Placeholders, TableOfCasesOnTheLocalSqlLayer) {
    TSession session;
    session.Open(":memory:");
    {
        TQuery make(session);
        make.SQL.Add(kSalesTable);
        make.ExecSQL();
        for (const auto& row : kSalesRows) {
            TQuery insert(session);
            insert.SQL.Add(row);
            insert.ExecSQL();
        }
    }
    for (const auto& c : PlaceholderCases()) {
        SCOPED_TRACE(c.Name);
        const auto bound = BindPlaceholders(c.Query, c.Values);
        // A refusal must meet a case whose Found is nullopt, and a bound query must meet one that
        // lists rows. ASSERT_EQ leaves the test at the first mismatch, so *c.Found below is never
        // read when it is empty.
        ASSERT_EQ(bound.has_value(), c.Found.has_value());
        if (bound) {
            EXPECT_EQ(RunOnSqlite(session, *bound), *c.Found);
        }
    }
}

// A placeholder that is a whole quoted literal becomes `?`, with its value added once per use. An
// N prefix goes with the literal, while XN stays before the `?`. Inside a longer literal, the
// value is spliced in with its apostrophes doubled. A bare placeholder becomes the value in
// parentheses, so -$IDVENTA$ with -1.5 gives -(-1.5).
TEST(Placeholders, TextAndValuesOut) {
    struct Case {
        std::string Query;
        std::vector<PlaceholderValue> Values;
        std::string Sql;
        std::vector<std::string> Bound;
    };
    const Case cases[] = {
        {"a='$IDVENTA$' and b='$IDVENTA$'", {{"$IDVENTA$", "7"}}, "a=? and b=?", {"7", "7"}},
        {"a=N'$IDVENTA$' and b=XN'$IDVENTA$'", {{"$IDVENTA$", "7"}}, "a=? and b=XN?", {"7", "7"}},
        {"a like '%$IDVENTA$%'", {{"$IDVENTA$", "O'B"}}, "a like '%O''B%'", {}},
        {"a=$IDVENTA$ and b=-$IDVENTA$", {{"$IDVENTA$", "-1.5"}}, "a=(-1.5) and b=-(-1.5)", {}},
        // only $IDARTICULO$ matches in any case; a placeholder without a value stays as written
        {"a='$idventa$' and b='$IdArticulo$' and c='$IDCLIENTE$'",
         {{"$IDVENTA$", "1"}, {"$IDARTICULO$", "2", true}},
         "a='$idventa$' and b=? and c='$IDCLIENTE$'",
         {"2"}},
        {"-- '$IDVENTA$'\nselect [$x] from t where a='it''s'",
         {{"$IDVENTA$", "1"}},
         "-- '$IDVENTA$'\nselect [$x] from t where a='it''s'",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Query);
        const auto bound = BindPlaceholders(c.Query, c.Values);
        ASSERT_TRUE(bound.has_value());
        EXPECT_EQ(bound->Sql, c.Sql);
        EXPECT_EQ(bound->Values, c.Bound);
    }
    // an unterminated literal or a bracketed name around a placeholder is refused
    EXPECT_FALSE(BindPlaceholders("a='$IDVENTA$", {{"$IDVENTA$", "1"}}));
    // The earlier [$x] case holds no placeholder and passes through, but a placeholder inside
    // brackets makes the whole call fail.
    EXPECT_FALSE(BindPlaceholders("select [$IDVENTA$] from t", {{"$IDVENTA$", "1"}}));
}

TEST(Placeholders, LinesJoinedAndLineCommentsFound) {
    // CRLF, LF and a lone CR each become one blank.
    EXPECT_EQ(JoinQueryLines("select a\r\nfrom t\nwhere\rb=1"), "select a from t where b=1");
    EXPECT_TRUE(HasLineComment("select a -- the key\nfrom t"));
    // A `--` inside a quoted literal, a double-quoted name, a bracketed name or a block comment is
    // not a line comment.
    EXPECT_FALSE(HasLineComment("select '--' as a, \"x--y\", [p--q] from t /* -- */"));
}
