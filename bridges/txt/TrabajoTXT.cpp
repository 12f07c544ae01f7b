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

// The folder locks of this program's bridges that closed while their claims still bear its name:
// held until the program ends, and given to its next bridge that looks for a folder. Guarded by
// GuardaVivos.
std::vector<int>& Retenidos() {
    static std::vector<int> retenidos;
    return retenidos;
}

// Whether the open file `fd` is the file at `path`.
bool EsArchivo(int fd, const std::string& path) {
    struct stat abierto {};
    struct stat nombrado {};
    return ::fstat(fd, &abierto) == 0 && ::stat(path.c_str(), &nombrado) == 0 &&
           abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

// The retained lock of the lock file `path`, taken out of those retained; -1 when it is not one.
int SacaRetenido(const std::string& path) {
    std::lock_guard<std::mutex> lock(GuardaVivos());
    std::vector<int>& retenidos = Retenidos();
    for (auto it = retenidos.begin(); it != retenidos.end(); ++it)
        if (EsArchivo(*it, path)) {
            const int fd = *it;
            retenidos.erase(it);
            return fd;
        }
    return -1;
}

bool Retenido(const std::string& path) {
    std::lock_guard<std::mutex> lock(GuardaVivos());
    for (int fd : Retenidos())
        if (EsArchivo(fd, path))
            return true;
    return false;
}

void Retiene(int fd) {
    std::lock_guard<std::mutex> lock(GuardaVivos());
    Retenidos().push_back(fd);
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

// The lock of a work folder taken through `fd`, its lock file `path` opened, or the lock that a bridge
// of this program which closed retains on it (`retenido` then); -1 when its bridge runs.
int TomaCandado(int fd, const std::string& path, bool& retenido) {
    retenido = false;
    if (Bloquea(fd))
        return fd;
    ::close(fd);
    fd = SacaRetenido(path);
    retenido = fd >= 0;
    return fd;
}

// Lets go of a lock taken by TomaCandado; one a closed bridge retained stays retained.
void SueltaCandado(int fd, bool retenido) {
    if (retenido)
        Retiene(fd);
    else
        ::close(fd);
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
        const int abierto = AbreCandado(Candado(n));
        if (abierto < 0)
            throw Exception("No se pudo abrir " + Candado(n) + ": " + SystemErrorCause(errno));
        bool retenido = false;
        const int fd = TomaCandado(abierto, Candado(n), retenido);
        if (fd < 0)
            continue;
        const std::string carpeta = (fs::path(m_raiz) / std::to_string(n)).string();
        fs::create_directories(carpeta, ec);
        if (ec) {
            SueltaCandado(fd, retenido);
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
    std::lock_guard<std::mutex> lock(GuardaVivos());
    Vivos().erase(m_duenio);
    if (m_candado < 0)
        return;
    // Claims that bear this program's name are a running bridge's to other programs until it ends:
    // the folder is let go by the end of the program, after its owner lock (IssueJournal's exit
    // handler releases that one before the process closes its files).
    if (m_liberadas)
        ::close(m_candado);
    else
        Retenidos().push_back(m_candado);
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

bool TTrabajoTXT::DeEstePrograma(const std::string& duenio) {
    // "<token>.<count>", as NuevoDuenio names this program's bridges.
    const std::string token = IssueJournal::Token();
    return duenio.size() > token.size() && duenio.compare(0, token.size(), token) == 0 &&
           duenio[token.size()] == '.';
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
    return !libre && !Retenido(Candado(n));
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
        const std::string candado = Candado(std::stoi(name));
        const int abierto = ::open(candado.c_str(), O_RDWR | O_CLOEXEC);
        if (abierto < 0)
            continue;
        bool retenido = false;
        const int fd = TomaCandado(abierto, candado, retenido);
        if (fd < 0)
            continue;
        for (const std::string& archivo : Archivos(it->path().string())) {
            const std::string ruta = (it->path() / archivo).string();
            // A name this folder holds already waits for the next look.
            if (!adopta || adopta(ruta, archivo))
                MoveWithoutReplacing(ruta, Ruta(archivo));
        }
        SueltaCandado(fd, retenido);
    }
    return Archivos(m_carpeta);
}

} // namespace BridgeTXT
