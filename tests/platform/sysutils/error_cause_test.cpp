/*
 * Checks the error-reporting helpers. WriteCause writes one line to standard error that names a
 * place and a cause. It takes the cause from its second argument, or else from the exception being
 * handled. SystemErrorCause turns errno values and std::error_code values into the program's
 * Spanish words. Each test captures standard error around the call and compares the written line.
 */
#include "ErrorCause.h"
#include "Exceptions.h"
#include "FileAccess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ios>
#include <stdexcept>
#include <vector>

namespace {

using ::testing::MatchesRegex;

TEST(ErrorCause, OneLineWithTimePlaceAndCause) {
    ::testing::internal::CaptureStderr();
    // The line break inside the cause becomes a blank, so the report stays on one line.
    WriteCause("TData.abreEmpresa", "disk I/O error\nat line 2");
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The line starts with the date and the time to the second, then the program's name, the place
    // and the cause.
    EXPECT_THAT(written, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} quenthora: "
                                      "TData\\.abreEmpresa: disk I/O error at line 2\n"));
}

TEST(ErrorCause, CauseOfTheExceptionBeingHandled) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string cause;
    };
    // Each case throws a different kind of object. An Exception with a detail shows the detail in
    // parentheses after its message, and a thrown int gets a fixed phrase.
    const std::vector<Case> cases = {
        {"program exception", [] { throw EConvertError("'x' is not a valid integer value"); },
         "'x' is not a valid integer value"},
        {"with a detail", [] { throw Exception("Signing failed", "error:1C800064:bad decrypt"); },
         "Signing failed (error:1C800064:bad decrypt)"},
        {"standard exception", [] { throw std::out_of_range("index 3"); }, "index 3"},
        {"anything else", [] { throw 42; }, "an exception of unknown type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        try {
            c.fail();
        } catch (...) {
            // Called with only a place, WriteCause takes its cause from the exception being
            // handled, so it must run inside the catch block.
            WriteCause("Sitio");
        }
        const std::string written = ::testing::internal::GetCapturedStderr();
        // Only the end of the line is compared, because it starts with the current time.
        EXPECT_THAT(written, ::testing::EndsWith(" quenthora: Sitio: " + c.cause + "\n"));
    }
    // A null exception pointer gives a phrase of its own rather than failing.
    EXPECT_EQ(CauseOf(nullptr), "no exception");
}

} // namespace

namespace {

// A system cause reaches a message in the program's words whichever form it comes in (errno, a
// std::error_code of the file-system library), never in the library's English.
TEST(SystemErrorCause, TheSameWordsForAnErrnoAndItsErrorCode) {
    const struct {
        int error;
        const char* says;
    } cases[] = {
        {ENOSPC, "no queda espacio en el disco"},
        {EACCES, "permiso denegado"},
        {ENOTDIR, "una parte de la ruta no es una carpeta"},
        {EIO, "error de lectura o escritura en el disco"},
        {EDOM, "error 33 del sistema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // The same errno must give the same words whether it is passed bare or wrapped in the
        // generic or the system category. EDOM, which no file operation meets, falls back to the
        // numbered form.
        EXPECT_EQ(SystemErrorCause(c.error), c.says);
        EXPECT_EQ(SystemErrorCause(std::error_code(c.error, std::generic_category())), c.says);
        EXPECT_EQ(SystemErrorCause(std::error_code(c.error, std::system_category())), c.says);
    }
    // What the file-system library reports, as it reports it.
    std::error_code ec;
    // Creating a folder under /proc/self fails, and the cause reported must not be the library's
    // English text.
    std::filesystem::create_directories("/proc/self/no-se-puede", ec);
    ASSERT_TRUE(ec);
    EXPECT_EQ(SystemErrorCause(ec).find("No such"), std::string::npos) << SystemErrorCause(ec);
    // A code outside errno's categories is given as its number and the name of its category.
    EXPECT_EQ(SystemErrorCause(std::make_error_code(std::io_errc::stream)), "error 1 (iostream)");
}

// Every cause that opening, reading, writing, syncing, renaming, linking, copying or removing a file
// or making a folder can meet, on a local disk or a network one, has words of its own: none reaches a
// message as a bare number or the system's English.
TEST(SystemErrorCause, EveryCauseOfAFileOperationHasWords) {
    const struct {
        const char* operation;
        std::vector<int> errors;
    } operations[] = {
        {"open", {EACCES, EBUSY,      EDQUOT,       EEXIST, EFAULT, EFBIG,   EINTR,      EINVAL, EISDIR,
                  ELOOP,  EMFILE,     ENAMETOOLONG, ENFILE, ENODEV, ENOENT,  ENOMEM,     ENOSPC, ENOTDIR,
                  ENXIO,  EOPNOTSUPP, EOVERFLOW,    EPERM,  EROFS,  ETXTBSY, EWOULDBLOCK}},
        {"read and write",
         {EAGAIN, EBADF, EDESTADDRREQ, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO, EISDIR, ENOSPC, EPERM,
          EPIPE, ESPIPE, EBADMSG, EUCLEAN}},
        {"sync and close", {EBADF, EINTR, EIO, ENOSPC, EROFS, EINVAL, EDQUOT}},
        {"rename and link",
         {EACCES, EBUSY, EDQUOT, EEXIST, EFAULT, EINVAL, EISDIR, ELOOP, EMLINK, ENAMETOOLONG, ENOENT, ENOMEM,
          ENOSPC, ENOTDIR, ENOTEMPTY, EPERM, EROFS, EXDEV, ENOSYS}},
        {"copy",
         {EBADF, EFBIG, EINVAL, EIO, EISDIR, ENOMEM, ENOSPC, EOPNOTSUPP, EOVERFLOW, EPERM, ETXTBSY, EXDEV}},
        {"remove and make a folder",
         {EACCES, EBUSY, EDQUOT, EEXIST, EIO, EISDIR, ELOOP, EMLINK, ENAMETOOLONG, ENOENT, ENOSPC, ENOTDIR,
          ENOTEMPTY, EPERM, EROFS}},
        {"lock", {ENOLCK, EDEADLK, EAGAIN, EINTR}},
        {"an encrypted or odd-named folder",
         {ENOKEY, EKEYEXPIRED, EKEYREVOKED, EKEYREJECTED, EILSEQ, ENODATA, ECANCELED, ENOBUFS}},
        {"a network disk",
         {ESTALE, ETIMEDOUT, ENOTCONN, ECONNRESET, ECONNABORTED, ECONNREFUSED, ENETDOWN, ENETUNREACH,
          ENETRESET, EHOSTDOWN, EHOSTUNREACH, ENOLINK, ECOMM, EREMOTEIO, ESHUTDOWN}},
    };
    for (const auto& operation : operations)
        for (const int error : operation.errors) {
            SCOPED_TRACE(std::string(operation.operation) + ": " + std::strerror(error));
            const std::string cause = SystemErrorCause(error);
            EXPECT_FALSE(cause.empty());
            // Only the numbered fallback says "del sistema", so its absence shows that the errno
            // has words of its own; the strerror comparison rules out the system's English.
            EXPECT_EQ(cause.find("del sistema"), std::string::npos) << cause;
            EXPECT_NE(cause, std::strerror(error));
        }
    // Two causes whose meaning matters to the user are pinned word for word: a move across disks
    // and a network file that has gone.
    EXPECT_EQ(SystemErrorCause(EXDEV), "el origen y el destino están en discos distintos");
    EXPECT_EQ(SystemErrorCause(ESTALE), "el archivo de la unidad de red ya no está disponible");
}

} // namespace
