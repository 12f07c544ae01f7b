/*
 * Checks how ticket port names resolve to a device, a plain file or an lp queue. It also checks
 * that WriteTicket replaces a file's contents, hands bytes to lp unchanged with each name as one
 * argument, and reports every failure as EInOutError. The queue cases run with an LpStandIn
 * fixture member, which is created and removed around each test.
 */
#include "LpStandIn.h"
#include "TempFolder.h"
#include "TicketPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The length 14 is given explicitly so that the embedded zero bytes are kept instead of ending the
// string.
const std::string kBytes = std::string("\x1B@Factura\n\xD1\x00\x1DVB\x00", 14);

TEST(TicketPortTest, PortNamesResolveToDevicesFilesAndQueues) {
    // The expected device depends on this machine: LPT1 is /dev/usb/lp0 when that exists,
    // otherwise /dev/lp0. lpt3 maps to number 2 the same way, whatever its letter case.
    const std::string lpt1 = std::filesystem::exists("/dev/usb/lp0") ? "/dev/usb/lp0" : "/dev/lp0";
    const struct {
        std::string port, file;
        std::vector<std::string> lp;
    } cases[] = {
        {"/tmp/ticket.prn", "/tmp/ticket.prn", {}},
        {"LPT1", lpt1, {}},
        {"lpt3", std::filesystem::exists("/dev/usb/lp2") ? "/dev/usb/lp2" : "/dev/lp2", {}},
        {"COM2", "/dev/ttyS1", {}},
        {"TICKETS", "", {"-d", "TICKETS", "-o", "raw"}},
        {"LPT", "", {"-d", "LPT", "-o", "raw"}},
        {"\\\\caja1\\mini printer", "", {"-d", "mini printer", "-o", "raw", "-h", "caja1"}},
    };
    for (const auto& c : cases) {
        const TicketDestination d = ResolveTicketPort(c.port);
        EXPECT_EQ(d.file, c.file) << c.port;
        EXPECT_EQ(d.lpArguments, c.lp) << c.port;
    }
}

TEST(TicketPortTest, FileIsReplacedByTheBytes) {
    TempFolder tmp;
    const std::string path = tmp.File("ticket.prn");
    // 100 bytes are written before the 14, so a write that left the old tail in place would fail
    // the comparison.
    WriteTextFile(path, std::string(100, 'x'));
    WriteTicket(path, kBytes);
    EXPECT_EQ(ReadTextFile(path), kBytes);
}

TEST(TicketPortTest, OpenAndWriteFailuresAreInputOutputErrors) {
    TempFolder tmp;
    // A path under a folder that does not exist fails when opened; /dev/full opens and then fails
    // on the write, and it is skipped where it does not exist.
    for (const std::string& port : {tmp.File("missing/device"), std::string("/dev/full")}) {
        if (port == "/dev/full" && !std::filesystem::exists(port))
            continue;
        EXPECT_THROW(WriteTicket(port, std::string(70000, 'x')), EInOutError) << port;
    }
}

class LpTest : public ::testing::Test {
protected:
    // The input file gets each call's bytes appended: emptied before each call here.
    void Call(const std::string& port) {
        WriteTextFile(lp.Input(), "");
        WriteTicket(port, kBytes);
    }
    tickettest::LpStandIn lp;
};

TEST_F(LpTest, QueueGetsTheBytesRawAndEachNameStaysOneArgument) {
    const struct {
        std::string port, args;
    } cases[] = {
        {"TICKETS", "-d\nTICKETS\n-o\nraw\n"},
        {"mini 'caja'; rm -rf x", "-d\nmini 'caja'; rm -rf x\n-o\nraw\n"},
        {"\\\\server one\\cola \"1\"", "-d\ncola \"1\"\n-o\nraw\n-h\nserver one\n"},
    };
    // The second and third names hold quotes, spaces and a semicolon. Each recorded line shows
    // that the name reached lp as exactly one argument, and that the host was split off after -h.
    for (const auto& c : cases) {
        Call(c.port);
        EXPECT_EQ(ReadTextFile(lp.Arguments()), c.args);
        EXPECT_EQ(ReadTextFile(lp.Input()), kBytes);
    }
}

TEST_F(LpTest, FailedLpIsAnInputOutputError) {
    // LpStandIn's script ends with this exit code; its destructor unsets the variable.
    setenv("LP_EXIT", "1", 1);
    EXPECT_THROW(WriteTicket("TICKETS", kBytes), EInOutError);
}

} // namespace
