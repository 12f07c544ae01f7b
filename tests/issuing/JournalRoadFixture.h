#pragma once
// The invoice road for the stamp journal's tests: the issuer's folders, what the run said, and a
// run ended by the stamping client's exception counted as failed.

#include "RoadFixture.h"

#include <filesystem>
#include <string>
#include <vector>

class JournalRoadFixture : public RoadFixture {
public:
    std::string Issued() const { return home.File("xmlexped/AAA010101AAA"); }
    std::string Pending() const { return home.File("pendientes/AAA010101AAA"); }

    // The names in a folder that begin with `prefix` and end with `suffix`.
    static std::vector<std::string> Files(const std::string& folder, const std::string& prefix = "",
                                          const std::string& suffix = "") {
        std::vector<std::string> out;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0 && name.size() >= suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(name);
        }
        return out;
    }
    std::string Said() const {
        std::string all;
        for (const std::string& t : Textos())
            all += t + "\n";
        return all;
    }
    IssueOutcome Issue() {
        TIssueSettings s = Quiet();
        s.silent = false;
        try {
            return Run(roadtest::CashSnapshot(), s);
        } catch (const std::exception& e) {
            thrown = e.what();
            return IssueOutcome::Failed;
        }
    }

    std::string thrown; // what the last run raised
};
