#pragma once
// One list of a journal kind's fields serves both ways: written as a template over `Io`, it puts
// the fields in the plan before the stamp (TPlanWriter) and gives them back to the recovery
// (TPlanReader), so the two can never name a field differently.

#include "IssueJournal.h"

#include <string>

namespace IssueJournal {

class TPlanWriter {
public:
    explicit TPlanWriter(TRecordPlan& plan) : m_plan(plan) {}
    void Text(const char* name, const std::string& value) { m_plan.Put(name, value); }
    void Number(const char* name, double value) { m_plan.PutNumber(name, value); }
    void Flag(const char* name, bool value) { m_plan.PutBool(name, value); }
    // Whole numbers and enumerations.
    template <class E> void Choice(const char* name, E value) {
        m_plan.PutInt(name, static_cast<long long>(value));
    }

private:
    TRecordPlan& m_plan;
};

class TPlanReader {
public:
    explicit TPlanReader(const TRecordPlan& plan) : m_plan(plan) {}
    void Text(const char* name, std::string& value) const { value = m_plan.Get(name); }
    void Number(const char* name, double& value) const { value = m_plan.Number(name); }
    void Flag(const char* name, bool& value) const { value = m_plan.Bool(name); }
    template <class E> void Choice(const char* name, E& value) const { value = E(m_plan.Int(name)); }

private:
    const TRecordPlan& m_plan;
};

} // namespace IssueJournal
