#pragma once
// Rows that belong together are written in one scope: a TransactionGuard keeps what the scope wrote
// only when Commit is called; leaving the scope otherwise (an exception, an early return) rolls it
// back. Inside a transaction that is already active the guard is a savepoint of it: its Commit
// keeps the part for the outer transaction to commit, and its rollback undoes only that part.

#include <string>

class TSession;

class TransactionGuard {
public:
    explicit TransactionGuard(TSession& session);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Keeps what the scope wrote; throws EDatabaseError when the database refuses, and the scope's
    // end then rolls it back. A second call does nothing.
    void Commit();

private:
    TSession& m_session;
    bool m_nested;
    bool m_done = false;
};
