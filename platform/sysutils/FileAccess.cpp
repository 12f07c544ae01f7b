/*
 * Turns the state of a path and its folder into Spanish phrases for the program's messages.
 * ReadWriteProblem checks permission bits and access() for the file, its folder and, when asked,
 * its "-wal" and "-shm" files, and returns the first obstacle it finds or an empty string.
 * SystemErrorCause maps an errno or an error_code to a phrase. WriteProbeError makes a real write
 * in a folder and reports the errno of the step that failed. The functions share no state and can
 * be called in any order.
 */
#include "FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

// True only when some permission bit of the asked kind (user, group or other) is set and access()
// also agrees. The bit test makes a file with no write bits unwritable even for root, whom
// access() alone would let through.
bool Allowed(const std::string& path, const struct stat& st, int mode) {
    const mode_t bits = mode == R_OK ? (S_IRUSR | S_IRGRP | S_IROTH) : (S_IWUSR | S_IWGRP | S_IWOTH);
    return (st.st_mode & bits) != 0 && ::access(path.c_str(), mode) == 0;
}

std::string FolderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return {}; // a missing folder is made, or its making fails with its own message
    // A new file can be made only in a folder that is both writable and searchable (X_OK). A
    // folder that exists but fails either test gets the message that names it.
    if (Allowed(folder, st, W_OK) && ::access(folder.c_str(), X_OK) == 0)
        return {};
    return "no se puede escribir en su carpeta " + folder + " (no tiene permiso de escritura)";
}

} // namespace

std::string ReadWriteProblem(const std::string& path, bool sideFiles) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "doc.db" has an empty parent, so its folder is the working folder ".".
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    struct stat st {};
    // A path that stat cannot reach (for example a missing file) is judged by whether its folder
    // can take a new file.
    if (::stat(path.c_str(), &st) != 0)
        return FolderProblem(folder);
    if (!S_ISREG(st.st_mode))
        return {}; // not a file: whatever opens it says so
    // Read is checked before write, so a file with neither permission reports the read problem.
    if (!Allowed(path, st, R_OK))
        return "no se puede leer el archivo (no tiene permiso de lectura)";
    if (!Allowed(path, st, W_OK))
        return "no se puede escribir en el archivo (no tiene permiso de escritura)";
    if (!sideFiles)
        return {};
    // A side file left by another user, or made read-only, stops the engine as the file itself would:
    // it is the one named.
    for (const char* suffix : {"-wal", "-shm"}) {
        // For "a.db" the side files are "a.db-wal" and "a.db-shm". They are checked in that order,
        // and the first problem found is returned.
        const std::string side = path + suffix;
        struct stat sideSt {};
        // The engine creates a missing side file, so the folder must be able to take it. A missing
        // "-wal" with a writable folder moves on to "-shm".
        if (::stat(side.c_str(), &sideSt) != 0) {
            if (std::string problem = FolderProblem(folder); !problem.empty())
                return problem;
            continue;
        }
        // Something under a side file's name that is not a regular file is skipped, as the main
        // file is at the check above.
        if (!S_ISREG(sideSt.st_mode))
            continue;
        if (!Allowed(side, sideSt, R_OK))
            return "no se puede leer su archivo " + side + " (no tiene permiso de lectura)";
        if (!Allowed(side, sideSt, W_OK))
            return "no se puede escribir en su archivo " + side + " (no tiene permiso de escritura)";
    }
    return {};
}

// Related codes share a phrase (EACCES and EPERM both read as permission denied). Any value not
// listed, including 0, falls to the default, so 0 gives "error 0 del sistema".
std::string SystemErrorCause(int error) {
    switch (error) {
    case ENOSPC:
        return "no queda espacio en el disco";
    case EDQUOT:
        return "se agotó la cuota de disco del usuario";
    case EROFS:
        return "el disco o la carpeta es de solo lectura";
    case EACCES:
    case EPERM:
        return "permiso denegado";
    case ENOENT:
        return "el archivo o su carpeta no existe";
    case ENOTDIR:
        return "una parte de la ruta no es una carpeta";
    case EISDIR:
        return "la ruta es una carpeta";
    case EEXIST:
        return "ya existe";
    case EFBIG:
        return "el archivo excede el tamaño permitido";
    case ENAMETOOLONG:
        return "el nombre es demasiado largo";
    case EIO:
        return "error de lectura o escritura en el disco";
    case EMFILE:
    case ENFILE:
        return "hay demasiados archivos abiertos";
    case ENOMEM:
    case ENOBUFS:
        return "memoria insuficiente";
    case EXDEV:
        return "el origen y el destino están en discos distintos";
    case ELOOP:
        return "la ruta tiene demasiados enlaces simbólicos";
    case EMLINK:
        return "la carpeta o el archivo tiene demasiados enlaces";
    case ENOTEMPTY:
        return "la carpeta no está vacía";
    case EBUSY:
        return "el archivo o la carpeta está en uso";
    case ETXTBSY:
        return "el archivo está en uso por un programa en ejecución";
    case EINVAL:
        return "la operación no es válida para esa ruta";
    case EINTR:
        return "la operación fue interrumpida";
    case EAGAIN:
        return "el archivo no está disponible por ahora";
    case EBADF:
        return "el archivo no está abierto para esa operación";
    case EFAULT:
        return "dirección de memoria no válida";
    case ENXIO:
    case ENODEV:
        return "el dispositivo no existe o no está disponible";
    case EOPNOTSUPP:
    case ENOSYS:
        return "el sistema de archivos no admite la operación";
    case EOVERFLOW:
        return "el archivo es demasiado grande para esta operación";
    case EPIPE:
        return "se cerró el otro extremo de la conexión";
    case ESPIPE:
        return "el archivo no admite posicionarse en él";
    case ENOLCK:
        return "no hay bloqueos de archivo disponibles";
    case EDEADLK:
        return "el bloqueo del archivo causaría un interbloqueo";
    case EDESTADDRREQ:
        return "el destino de la escritura no está indicado";
    case ECANCELED:
        return "la operación fue cancelada";
    case EILSEQ:
        return "el nombre tiene caracteres que el sistema de archivos no admite";
    case EUCLEAN:
        return "el sistema de archivos está dañado y necesita revisarse";
    case EBADMSG:
        return "los datos del disco están dañados";
    case ENOKEY:
    case EKEYEXPIRED:
    case EKEYREVOKED:
    case EKEYREJECTED:
        return "la carpeta está cifrada y su clave no está disponible";
    case ENODATA:
        return "el archivo no tiene los datos pedidos";
    case ESTALE:
        return "el archivo de la unidad de red ya no está disponible";
    case ETIMEDOUT:
        return "la unidad de red no respondió a tiempo";
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ECONNREFUSED:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
    case ESHUTDOWN:
        return "se perdió la conexión con la unidad de red";
    default:
        return "error " + std::to_string(error) + " del sistema";
    }
}

std::string SystemErrorCause(const std::error_code& error) {
    // The generic and system categories both carry errno values here, so they use the errno
    // phrases. Any other category is named by its value and the category's name in parentheses.
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return SystemErrorCause(error.value());
    return "error " + std::to_string(error.value()) + " (" + error.category().name() + ")";
}

int WriteProbeError(const std::string& folder, size_t bytes) {
    std::string probe;
    int fd = -1;
    std::random_device random;
    // Up to 8 random names are tried. Only EEXIST (the name is already taken) leads to another
    // try; any other open failure stops at once. O_EXCL with O_NOFOLLOW keeps the open from
    // reaching an existing file or a link placed under that name.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".prueba-escritura-%d-%08x%08x", int(::getpid()), random(),
                      random());
        probe = (std::filesystem::path(folder) / name).string();
        fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // errno still holds the open's failure here: EEXIST after 8 taken names, or else the first
    // other error.
    if (fd < 0)
        return errno;
    // The probe is all zero bytes of the asked size. With 0 bytes the write returns 0, so the
    // result is 0 as soon as the file could be made.
    const std::string block(bytes, '\0');
    const ssize_t n = ::write(fd, block.data(), block.size());
    // Only one write call is made, and a partial write counts as a full disk (ENOSPC). Failures of
    // close and unlink do not change the result.
    const int error = n < 0 ? errno : size_t(n) < block.size() ? ENOSPC : 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return error;
}
