#pragma once
// What the programs that issue through the roads unattended share (torture_issuing,
// bench_bridge_hostile): the user who answers Yes to the issue question and No to every other
// question, the "--name value" arguments of their command line, and the program folder of a run,
// made anew only where an earlier run made it.

#include "DialogService.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace unattended {

// Yes to the issue question, No to every other question, every box silent; the last message
// shown is kept, to tell a refusal apart.
class Answers : public CancellingDialogs {
public:
    std::string last;
    ModalResult MessageBox(const std::string&, const std::string& text, MsgIcon,
                           MsgButtons buttons) override {
        if (buttons != MsgButtons::YesNo) {
            last = text;
            return ModalResult::Ok;
        }
        return text.rfind("Está", 0) == 0 ? ModalResult::Yes : ModalResult::No;
    }
};

// The "--name value" pairs of the command line, each name one of `names`; any other word, or a
// name without its value, calls `usage` (which does not return).
inline std::map<std::string, std::string> Arguments(int argc, char** argv, const std::set<std::string>& names,
                                                    const std::function<void()>& usage,
                                                    const std::set<std::string>& flags = {}) {
    std::map<std::string, std::string> out;
    for (int i = 1; i < argc; ++i) {
        if (flags.count(argv[i])) {
            out[argv[i]] = "1";
            continue;
        }
        if (!names.count(argv[i]) || i + 1 >= argc)
            usage();
        out[argv[i]] = argv[i + 1];
        ++i;
    }
    return out;
}

// The folder of a run, absolute; an earlier run's folder (or an empty one) is removed first, any
// other existing folder ends the program.
inline std::string FreshRunFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string path = fs::absolute(folder).lexically_normal().string();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (!fs::is_empty(path, ec) && !fs::exists(fs::path(path) / "db" / "ZLQ.sqlite", ec)) {
            std::cerr << path << " exists and is not a program folder of an earlier run\n";
            std::exit(2);
        }
        fs::remove_all(path, ec);
    }
    fs::create_directories(path);
    return path;
}

} // namespace unattended
