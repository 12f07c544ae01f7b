#include "ErrorCause.h"
#include "Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using ::testing::MatchesRegex;

TEST(ErrorCause, OneLineWithTimePlaceAndCause) {
    ::testing::internal::CaptureStderr();
    WriteCause("TData.abreEmpresa", "disk I/O error\nat line 2");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(written, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} quenthora: "
                                      "TData\\.abreEmpresa: disk I/O error at line 2\n"));
}

TEST(ErrorCause, CauseOfTheExceptionBeingHandled) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string cause;
    };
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
            WriteCause("Sitio");
        }
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(written, ::testing::EndsWith(" quenthora: Sitio: " + c.cause + "\n"));
    }
    EXPECT_EQ(CauseOf(nullptr), "no exception");
}

} // namespace
