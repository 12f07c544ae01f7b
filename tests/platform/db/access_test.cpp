// A database that the user running the program may not read or write is refused when the session
// opens it, by a message that names the file and says what cannot be done with it: the engine
// itself would open it and fail only at the first write, in its own words ("attempt to write a
// readonly database"), naming no file.

#include "DbFixture.h"
#include "OtherUser.h"

#include <sys/stat.h>

using AccessTest = DbTest;

TEST_F(AccessTest, ADatabaseThisUserCannotReadOrWriteIsNamedWhenOpened) {
    CreateClients();
    {
        TTable t(session, "dbclientes");
        t.Open();
        AddClient(t, "UNO", "AAA010101AAA");
    }
    session.Close();
    const std::string folder = std::filesystem::path(Path()).parent_path().string();
    const struct {
        const char* name;
        mode_t file;
        mode_t folder;
        bool otherUser; // the program run as another user: the files stay root's
        std::string says;
    } cases[] = {
        {"a read-only file", 0444, 0755, false,
         "no se puede escribir en el archivo (no tiene permiso de escritura)"},
        {"an unreadable file", 0000, 0755, false,
         "no se puede leer el archivo (no tiene permiso de lectura)"},
        {"a folder that takes no log beside the file", 0644, 0555, false,
         "no se puede escribir en su carpeta " + folder + " (no tiene permiso de escritura)"},
        {"root's file of 0644, run as nobody", 0644, 0755, true,
         "no se puede escribir en el archivo (no tiene permiso de escritura)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUser && !OtherUserAvailable())
            continue; // only root can run it as another user
        ASSERT_EQ(::chmod(Path().c_str(), c.file), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
        const auto open = [&] {
            TSession other;
            other.Open(Path());
            return std::string("abierta");
        };
        const std::string got = c.otherUser ? AsOtherUser(open) : InNewProcess(open);
        ::chmod(folder.c_str(), 0755);
        ::chmod(Path().c_str(), 0644);
        EXPECT_EQ(got, "excepción: No se puede abrir la base de datos " + Path() + ": " + c.says);
    }
    // Its permissions back, the database opens with its rows.
    session.Open(Path());
    EXPECT_EQ(CountRows("dbclientes"), 1);
}
