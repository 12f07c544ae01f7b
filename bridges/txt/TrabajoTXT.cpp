#include "TrabajoTXT.h"

#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "JournalInternal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace BridgeTXT {

namespace {

constexpr int kMaximo = 999;

// The owner names of the bridges open in this program: a program holds its owner lock until it
// ends, while a bridge of it may close before (another drop folder chosen, or two bridges of a
// test).
std::mutex& GuardaVivos() {
    static std::mutex m;
    return m;
}
std::set<std::string>& Vivos() {
    static std::set<std::string> vivos;
    return vivos;
}

std::string NuevoDuenio() {
    static unsigned cuenta = 0;
    std::lock_guard<std::mutex> lock(GuardaVivos());
    const std::string duenio = IssueJournal::Token() + "." + std::to_string(++cuenta);
    Vivos().insert(duenio);
    return duenio;
}

// The lock file of a work folder, opened; -1 when it cannot be.
int AbreCandado(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

bool Bloquea(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool EsNumero(const std::string& name) {
    if (name.empty() || name.size() > 3)
        return false;
    for (char c : name)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The regular files of a folder, in listing order.
std::vector<std::string> Archivos(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::regular)
            names.push_back(it->path().filename().string());
    }
    return names;
}

} // namespace

std::string TTrabajoTXT::Raiz(const std::string& carpetaOrigen, const std::string& carpetaPrograma) {
    struct stat origen {};
    struct stat programa {};
    if (::stat(carpetaOrigen.c_str(), &origen) == 0 && ::stat(carpetaPrograma.c_str(), &programa) == 0 &&
        origen.st_dev != programa.st_dev)
        return (fs::path(carpetaOrigen) / ".trabajotxt").string();
    return (fs::path(carpetaPrograma) / "trabajotxt").string();
}

TTrabajoTXT::TTrabajoTXT(const std::string& carpetaOrigen, const std::string& carpetaPrograma)
    : m_programa(carpetaPrograma), m_raiz(Raiz(carpetaOrigen, carpetaPrograma)) {
    // The program is known alive by its owner lock before any claim names it.
    IssueJournal::HoldOwnerLock(carpetaPrograma);
    std::error_code ec;
    fs::create_directories(m_raiz, ec);
    if (ec)
        throw Exception("No se pudo crear la carpeta de trabajo " + m_raiz + ": " + SystemErrorCause(ec));
    for (int n = 1; n <= kMaximo; ++n) {
        const int fd = AbreCandado(Candado(n));
        if (fd < 0)
            throw Exception("No se pudo abrir " + Candado(n) + ": " + SystemErrorCause(errno));
        if (!Bloquea(fd)) {
            ::close(fd);
            continue;
        }
        const std::string carpeta = (fs::path(m_raiz) / std::to_string(n)).string();
        fs::create_directories(carpeta, ec);
        if (ec) {
            ::close(fd);
            throw Exception("No se pudo crear la carpeta de trabajo " + carpeta + ": " +
                            SystemErrorCause(ec));
        }
        m_candado = fd;
        m_numero = n;
        m_carpeta = carpeta;
        m_duenio = NuevoDuenio();
        return;
    }
    throw Exception("Todas las carpetas de trabajo de " + m_raiz + " están ocupadas");
}

TTrabajoTXT::~TTrabajoTXT() {
    {
        std::lock_guard<std::mutex> lock(GuardaVivos());
        Vivos().erase(m_duenio);
    }
    if (m_candado >= 0)
        ::close(m_candado);
}

bool TTrabajoTXT::DuenioVivo(const std::string& carpetaPrograma, const std::string& duenio) {
    {
        std::lock_guard<std::mutex> lock(GuardaVivos());
        if (Vivos().count(duenio))
            return true;
    }
    const size_t punto = duenio.rfind('.');
    if (punto == std::string::npos)
        return false;
    const std::string token = duenio.substr(0, punto);
    // A bridge of this program that closed, or a name no program bears.
    if (token == IssueJournal::Token() || IssueJournal::TokenOfFile(token + ".") != token)
        return false;
    return IssueJournal::OwnerAlive(IssueJournal::WorkFolder(carpetaPrograma), token);
}

std::string TTrabajoTXT::Candado(int n) const {
    return (fs::path(m_raiz) / (std::to_string(n) + ".lock")).string();
}

std::string TTrabajoTXT::Ruta(const std::string& nombre) const {
    return (fs::path(m_carpeta) / nombre).string();
}

TTrabajoTXT::Resultado TTrabajoTXT::Toma(const std::string& carpetaOrigen, const std::string& nombre,
                                         std::string& error) {
    if (MoveWithoutReplacing((fs::path(carpetaOrigen) / nombre).string(), Ruta(nombre)))
        return Resultado::Tomado;
    if (errno == ENOENT)
        return Resultado::Ausente;
    if (errno == EEXIST)
        return Resultado::Ocupado;
    error = SystemErrorCause(errno);
    return Resultado::Fallo;
}

bool TTrabajoTXT::Vivo(int n) const {
    if (n == m_numero)
        return true;
    const int fd = ::open(Candado(n).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool libre = Bloquea(fd);
    ::close(fd);
    return !libre;
}

bool TTrabajoTXT::HayPendientes() const {
    if (!Archivos(m_carpeta).empty())
        return true;
    std::error_code ec;
    for (fs::directory_iterator it(m_raiz, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (EsNumero(name) && it->is_directory(typeError) && !Archivos(it->path().string()).empty() &&
            !Vivo(std::stoi(name)))
            return true;
    }
    return false;
}

std::vector<std::string> TTrabajoTXT::Pendientes(const Adopcion& adopta) {
    std::error_code ec;
    for (fs::directory_iterator it(m_raiz, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!EsNumero(name) || !it->is_directory(typeError) || std::stoi(name) == m_numero)
            continue;
        // Held while its files move, so no bridge starting now takes that folder meanwhile.
        const int fd = ::open(Candado(std::stoi(name)).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (Bloquea(fd))
            for (const std::string& archivo : Archivos(it->path().string())) {
                const std::string ruta = (it->path() / archivo).string();
                // A name this folder holds already waits for the next look.
                if (!adopta || adopta(ruta, archivo))
                    MoveWithoutReplacing(ruta, Ruta(archivo));
            }
        ::close(fd);
    }
    return Archivos(m_carpeta);
}

} // namespace BridgeTXT
