#include "DbFixture.h"

#include <functional>
#include <stdexcept>

namespace {

class GuardsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        CreateClients();
    }
    // One client row written through its own table component.
    void Add(const std::string& razon) {
        TTable t(session, "dbclientes");
        t.Open();
        AddClient(t, razon, "AAA010101AAA");
    }
    std::vector<std::string> Names() {
        TQuery q(session);
        q.SQL.SetText("SELECT \"razon\" FROM \"dbclientes\" ORDER BY rowid");
        std::vector<std::string> out;
        for (q.Open(); !q.Eof(); q.Next())
            out.push_back(q.Fields[0].AsString());
        return out;
    }
};

TEST_F(GuardsTest, RowsKeptOnlyWhenTheScopeCommits) {
    struct Case {
        const char* name;
        std::function<void(TransactionGuard&)> end; // how the scope ends after writing two rows
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"commit", [](TransactionGuard& g) { g.Commit(); }, {"UNO", "DOS"}},
        {"exception", [](TransactionGuard&) { throw std::runtime_error("falla"); }, {}},
        {"scope left without commit", [](TransactionGuard&) {}, {}},
        {"exception after commit",
         [](TransactionGuard& g) {
             g.Commit();
             throw std::runtime_error("falla");
         },
         {"UNO", "DOS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.Execute("DELETE FROM \"dbclientes\"");
        try {
            TransactionGuard guard(session);
            EXPECT_TRUE(session.InTransaction());
            Add("UNO");
            Add("DOS");
            c.end(guard);
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(session.InTransaction());
        EXPECT_EQ(Names(), c.kept);
    }
}

TEST_F(GuardsTest, InnerGuardIsAPartOfTheOuterTransaction) {
    // A failed inner part is undone alone; the outer scope goes on and commits the rest.
    {
        TransactionGuard outer(session);
        Add("ANTES");
        try {
            TransactionGuard inner(session);
            Add("DENTRO");
            throw std::runtime_error("falla");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(session.InTransaction());
        Add("DESPUES");
        outer.Commit();
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"ANTES", "DESPUES"}));

    // A committed inner part is still undone with the outer transaction.
    try {
        TransactionGuard outer(session);
        {
            TransactionGuard inner(session);
            Add("INTERNO");
            inner.Commit();
        }
        EXPECT_TRUE(session.InTransaction());
        throw std::runtime_error("falla");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(Names(), (std::vector<std::string>{"ANTES", "DESPUES"}));
}

TEST_F(GuardsTest, RefusedCommitRollsBackAtTheScopesEnd) {
    // A deferred foreign key is checked at commit: the commit throws and nothing of the scope stays.
    session.Execute("PRAGMA foreign_keys = ON");
    session.Execute("CREATE TABLE \"padre\" (\"id\" INTEGER PRIMARY KEY)");
    session.Execute("CREATE TABLE \"hijo\" (\"padre\" INTEGER REFERENCES \"padre\" (\"id\") DEFERRABLE "
                    "INITIALLY DEFERRED)");
    EXPECT_THROW(
        {
            TransactionGuard guard(session);
            Add("UNO");
            session.Execute("INSERT INTO \"hijo\" (\"padre\") VALUES (7)");
            guard.Commit();
        },
        EDatabaseError);
    EXPECT_FALSE(session.InTransaction());
    EXPECT_TRUE(Names().empty());
}

TEST_F(GuardsTest, OpenDataSetIsClosedHoweverTheScopeEnds) {
    TTable t(session, "dbclientes");
    {
        OpenGuard open(t);
        EXPECT_TRUE(t.Active());
    }
    EXPECT_FALSE(t.Active());

    // An exception in the middle of an insert: the data set closes and the row is not written.
    try {
        OpenGuard open(t);
        t.Append();
        t.FieldByName("razon").SetAsString("A MEDIAS");
        throw std::runtime_error("falla");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(t.Active());
    EXPECT_TRUE(Names().empty());
}

} // namespace
