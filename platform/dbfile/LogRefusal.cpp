/*
 * Builds the Spanish messages for an opening refused because of a log beside the database file,
 * and for a file found damaged after SQLite replayed a journal. Each refusal joins the same
 * opening clause with the database path, a reason that names the log file, and a closing that
 * nothing was written. LogRefusal also adds advice, but only for an unmarked log.
 * DamagedAfterJournal returns only a tail for the caller to append after its own damage message.
 * Every function only joins strings and keeps no state.
 */
#include "LogRefusal.h"

namespace {

// Closing of every refusal except DamagedAfterJournal and the missing-file case of
// JournalBesideEmptyFile, which says instead that nothing was created.
const char kNothingWritten[] = ". No se escribió nada en ninguno de los dos archivos.";

std::string NotOpened(const std::string& databasePath) {
    // Ends in ": " so each reason goes on as the same sentence, in lowercase.
    return "La base de datos " + databasePath + " no se abrió: ";
}

// What stops the replay, said after "no se abrió: ".
std::string WhyNotReplayed(LogOrigin origin, const std::string& log, LogKind kind) {
    const std::string beside = "el archivo " + log + " que tiene al lado ";
    // A copy put back goes with the files of the moment it was taken, and without them if there were
    // none.
    const std::string restored =
        kind == LogKind::WriteAhead
            ? "una copia restaurada va con los archivos -wal y -shm que se copiaron con ella, y sin ellos si "
              "no los había"
            : "una copia restaurada va con el archivo -journal que se copió con ella, y sin él si no lo "
              "había";
    // `restored` is built on every call but read only in the FileOlderThanLog case.
    switch (origin) {
    case LogOrigin::OtherDatabase:
        return beside + "es de otra base de datos";
    case LogOrigin::Unmarked:
        return beside + "no lleva su marca, así que no se sabe de qué base de datos es";
    case LogOrigin::OlderThanFile:
        return beside + "es una copia anterior del suyo: ella ya guarda cambios posteriores a él";
    case LogOrigin::FileOlderThanLog:
        return beside + "es de una sesión posterior a ella: ella es una copia anterior (" + restored + ")";
    // Any other origin, such as Own or Nothing, gets the general "no es suyo".
    default:
        return beside + "no es suyo";
    }
}

// What the user can do about a refused log, said after the refusal.
std::string WhatToDo(LogOrigin origin, LogKind kind) {
    // Only Unmarked gets advice; every other origin returns empty, so the message ends at
    // kNothingWritten.
    if (origin != LogOrigin::Unmarked)
        return {};
    // For a rollback journal the other program undoes the cut change; the write-ahead text below
    // says it applies the changes, and that removing the log loses them.
    if (kind == LogKind::Rollback)
        return " Si es de un cambio hecho en ella con otro programa (como sqlite3) que se cortó, copie antes "
               "los dos archivos y ábrala una vez con ese programa, que deshace ese cambio; si no, quite ese "
               "archivo.";
    return " Si guarda cambios hechos en ella con otro programa (como sqlite3) que se cortó, copie antes "
           "los dos archivos y ábrala una vez con ese programa, que los aplica; si no, quite ese archivo: "
           "se pierde lo que guarda y ella aún no tiene.";
}

} // namespace

std::string LogRefusal(const std::string& databasePath, const std::string& log, LogOrigin origin,
                       LogKind kind) {
    // Example: ("a.db", "a.db-wal", OtherDatabase, WriteAhead) gives "La base de datos a.db no se
    // abrió: el archivo a.db-wal que tiene al lado es de otra base de datos. No se escribió nada
    // en ninguno de los dos archivos."
    return NotOpened(databasePath) + WhyNotReplayed(origin, log, kind) + kNothingWritten +
           WhatToDo(origin, kind);
}

std::string NoHeaderRefusal(const std::string& databasePath, const std::string& log) {
    return NotOpened(databasePath) + "no tiene la cabecera de una base de datos de SQLite, y el archivo " +
           log + " que tiene al lado no se aplicó" + kNothingWritten;
}

std::string JournalBesideRunningProgram(const std::string& databasePath, const std::string& journal) {
    // The "-wal" path is the database path plus "-wal".
    return NotOpened(databasePath) + "el archivo " + journal +
           " que tiene al lado no es suyo: otro programa la tiene abierta ahora, escribiendo en el archivo " +
           databasePath + "-wal, y quien escribe así no deja un archivo -journal" + kNothingWritten;
}

std::string JournalBesideEmptyFile(const std::string& databasePath, const std::string& journal, bool exists) {
    const std::string change =
        "el archivo " + journal + " que tiene al lado es de un cambio en una base de datos que tenía datos";
    // A missing file gets its own closing, that no database was created, instead of
    // kNothingWritten.
    if (!exists)
        return NotOpened(databasePath) + "no existe, y " + change +
               ". No se creó la base de datos ni se escribió nada en ese archivo.";
    return NotOpened(databasePath) + "está vacía, y " + change + ": no es suyo" + kNothingWritten;
}

std::string DamagedAfterJournal(const std::string& journal) {
    // Starts with a comma and names no database because it continues the caller's "está dañada:
    // ..." sentence.
    return ", después de que SQLite le aplicó el archivo " + journal +
           " que tenía al lado: escribió en ella lo que ese archivo guardaba y lo quitó. Por la copia de la "
           "primera página de ella que guardaba, ese archivo era suyo: el de un cambio que quedó a medias, o "
           "uno anterior suyo que se puso de vuelta después de un cambio más (una copia restaurada solo en "
           "los "
           "archivos que faltaban), que no se distinguen; el anterior deshace ese cambio, o parte de él, y "
           "puede dejarla dañada. Restáurela de una copia junto con el archivo -journal que se copió con "
           "ella, "
           "y sin él si no lo había.";
}
