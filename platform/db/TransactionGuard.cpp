#include "TransactionGuard.h"

#include "ErrorCause.h"
#include "TSession.h"

namespace {

// Guards nest strictly (one scope inside another), so the innermost savepoint of this name is
// always the guard's own.
constexpr const char* kSavepoint = "transaction_guard";

} // namespace

TransactionGuard::TransactionGuard(TSession& session)
    : m_session(session), m_nested(session.InTransaction()) {
    if (m_nested)
        m_session.StartSavepoint(kSavepoint);
    else
        m_session.StartTransaction();
}

TransactionGuard::~TransactionGuard() {
    // The engine ends a transaction by itself after some failures: then nothing is left to undo.
    if (m_done || !m_session.InTransaction())
        return;
    try {
        if (m_nested)
            m_session.RollbackToSavepoint(kSavepoint);
        else
            m_session.Rollback();
    } catch (...) {
        WriteCause("TransactionGuard");
    }
}

void TransactionGuard::Commit() {
    if (m_done)
        return;
    if (m_nested)
        m_session.ReleaseSavepoint(kSavepoint);
    else
        m_session.Commit();
    m_done = true;
}
