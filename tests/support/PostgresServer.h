#pragma once
// A PostgreSQL server of the test's own: a cluster made with initdb in a temporary folder, started
// with pg_ctl on a free loopback port with password authentication, and stopped and removed with
// the object. The server never runs as root: when the tests do (as CI does), it runs as the
// package's account "postgres". Throws std::runtime_error when it cannot start.

#include <string>

class PostgresServer {
public:
    // `superuser` logs in with `password` (any characters).
    PostgresServer(const std::string& superuser, const std::string& password);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    int Port() const { return m_port; }
    // Stops the server and starts it again on its port: every open connection is cut.
    void Restart();
    // Stops the server: a client then finds nobody at the port.
    void Stop();

private:
    std::string Run(const std::string& command) const; // as the server's account
    void Start();
    std::string m_folder;
    std::string m_bin;
    int m_port = 0;
    bool m_started = false;
};

// A loopback TCP port that nothing listens on at the moment of the call.
int FreeLoopbackPort();
