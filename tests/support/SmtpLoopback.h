#pragma once
// A loopback SMTP server for the mail tests: smtp_server.py (python3-aiosmtpd) beside this file,
// fed through a pipe and stopped when the object goes, with a CA and a 127.0.0.1 server
// certificate made by OpenSSL once per run, and a second CA that did not sign it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace loopback {

namespace fs = std::filesystem;

inline const char* const kPython = "/usr/bin/python3";

inline bool HaveServer() {
    return std::system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") == 0;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class Certificates {
public:
    static const Certificates& Get() {
        static Certificates certificates;
        return certificates;
    }
    fs::path dir, caCert, serverCert, serverKey, otherCaCert;

    // The keys and certificates go with the process that made them (not with a child of it).
    ~Certificates() {
        if (getpid() != m_maker)
            return;
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

private:
    pid_t m_maker = getpid();
    Certificates() {
        dir = fs::temp_directory_path() / ("quenthora-mail-" + std::to_string(getpid()));
        fs::create_directories(dir);
        caCert = dir / "ca.pem";
        otherCaCert = dir / "other-ca.pem";
        serverCert = dir / "server.pem";
        serverKey = dir / "server.key";
        const std::string script =
            "cd '" + dir.string() +
            "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Test-CA -keyout ca.key -out ca.pem "
            "&& "
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Other-CA -keyout other-ca.key "
            "-out other-ca.pem && "
            "openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout server.key -out server.csr && "
            "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
            "-extfile ext.cnf -out server.pem";
        if (std::system(("(" + script + ") >/dev/null 2>&1").c_str()) != 0)
            throw std::runtime_error("openssl could not make the test certificates");
    }
};

// mode: "starttls", "tls" or "plain" (no TLS offered); with a user, a login is required.
class SmtpServer {
public:
    explicit SmtpServer(const std::string& mode, const std::string& user = {},
                        const std::string& password = {}) {
        const auto& certs = Certificates::Get();
        outDir = certs.dir / ("out-" + mode + "-" + std::to_string(counter_++));
        fs::create_directories(outDir);
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            const std::string script = std::string(MAIL_TEST_SCRIPTS) + "/smtp_server.py";
            std::vector<std::string> args = {
                kPython, script, outDir.string(), certs.serverCert.string(), certs.serverKey.string(), mode};
            if (!user.empty()) {
                args.push_back(user);
                args.push_back(password);
            }
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(kPython, argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        input_ = toChild[1];
        FILE* out = fdopen(fromChild[0], "r");
        char line[128] = {};
        if (!out || !fgets(line, sizeof line, out) || std::sscanf(line, "READY %d", &port) != 1)
            throw std::runtime_error("the test SMTP server did not start");
        fclose(out);
    }
    ~SmtpServer() {
        close(input_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    fs::path outDir;
    int port = 0;

private:
    pid_t pid_ = -1;
    int input_ = -1;
    static inline int counter_ = 0;
};

// A 127.0.0.1 port where nobody listens: bound but never listening, so a connection is refused and,
// while the object lives, no server of a test running beside this one can take the port and
// receive what was meant for nobody.
class ClosedPort {
public:
    ClosedPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no free loopback port");
        port = ntohs(address.sin_port);
    }
    ~ClosedPort() { close(fd_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port = 0;

private:
    int fd_ = -1;
};

struct Received {
    bool arrived = false;
    std::map<std::string, std::string> fields;
    std::vector<std::string> attachments;
    std::string envelope;
};

// The first message the server received, read by the platform tests' read_message.py.
inline Received ReadReceived(const SmtpServer& server) {
    Received r;
    const fs::path eml = server.outDir / "1.eml";
    if (!fs::exists(eml))
        return r;
    r.arrived = true;
    const fs::path attachments = server.outDir / "attachments";
    fs::create_directories(attachments);
    const std::string command = std::string(kPython) + " '" + MAIL_TEST_SCRIPTS + "/read_message.py' '" +
                                eml.string() + "' '" + attachments.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[4096];
    while (pipe && fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const size_t colon = text.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string key = text.substr(0, colon), value = text.substr(colon + 2);
        if (key == "Attachment")
            r.attachments.push_back(value);
        else
            r.fields[key] = value;
    }
    if (pipe)
        pclose(pipe);
    r.envelope = ReadFile(server.outDir / "1.env");
    return r;
}

} // namespace loopback
