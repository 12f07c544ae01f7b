#pragma once
// A failure of a database in the words of a message that names its own step: the cause without the
// context the table layer put before it ("Consulta: ", the table's name), and the sentence that says
// what could not be done in which company database. A write of a window goes through
// InCompanyDatabase, so that no message shows the table layer's own words.

#include "EDatabaseError.h"
#include "TSession.h"

#include <exception>
#include <string>

// The table layer's cause in the program's words; any other failure's text.
inline std::string DatabaseCause(const std::exception& e) {
    const std::string text = e.what();
    const auto* error = dynamic_cast<const EDatabaseError*>(&e);
    if (!error)
        return text;
    for (const std::string& context : {std::string("Consulta: "), error->Table() + ": "})
        if (context.size() > 2 && text.compare(0, context.size(), context) == 0)
            return text.substr(context.size());
    return text;
}

// Whether the failure is a database that another connection held longer than the busy wait
// (SQLITE_BUSY), or that another statement of this program held (SQLITE_LOCKED): no fault of what
// was being written, which can be written once the database is free again.
inline bool DatabaseBusy(const std::exception& e) {
    const auto* error = dynamic_cast<const EDatabaseError*>(&e);
    const int code = error ? error->EngineCode() & 0xFF : 0;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// "<step> en la base de datos de la empresa <file>: <cause>", e.g. "No se pudo guardar el concepto
// de la factura en la base de datos de la empresa /…/db/ZLQ.sqlite: el disco está lleno".
inline std::string CompanyDatabaseFailure(const std::string& step, const TSession& session,
                                          const std::exception& e) {
    return step + " en la base de datos de la empresa " + session.DatabasePath() + ": " + DatabaseCause(e);
}

// Runs `write`; a failure of the table layer comes out as one that says what could not be done
// (`step`), in which company database and why, followed by `then` (". No se agregó el concepto.").
template <class Write>
void InCompanyDatabase(const std::string& step, const TSession& session, const std::string& then,
                       Write&& write) {
    try {
        write();
    } catch (const EDatabaseError& e) {
        throw e.Reworded(CompanyDatabaseFailure(step, session, e) + then);
    }
}
