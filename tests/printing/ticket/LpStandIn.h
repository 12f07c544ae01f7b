#pragma once
// A stand-in `lp` first on PATH for as long as the object lives. It records its arguments, one per
// line, in `args`, appends its input to `input`, and ends with the exit code in LP_EXIT (0 when
// unset).

#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tickettest {

class LpStandIn {
public:
    LpStandIn() {
        const std::string bin = m_folder.MakeFolder("bin");
        WriteTextFile(bin + "/lp", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                       Arguments() + "'\ncat >> '" + Input() + "'\nexit ${LP_EXIT:-0}\n");
        std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
        m_oldPath = std::getenv("PATH");
        setenv("PATH", (bin + ":" + m_oldPath).c_str(), 1);
    }
    ~LpStandIn() {
        setenv("PATH", m_oldPath.c_str(), 1);
        unsetenv("LP_EXIT");
    }
    LpStandIn(const LpStandIn&) = delete;
    LpStandIn& operator=(const LpStandIn&) = delete;

    std::string Arguments() const { return m_folder.File("args"); }
    std::string Input() const { return m_folder.File("input"); }

private:
    TempFolder m_folder;
    std::string m_oldPath;
};

} // namespace tickettest
