#pragma once
// A data set open for one scope: opened at construction, closed when the scope ends, however it
// ends (an insert or edit not yet posted is dropped with it).

#include "TDataSet.h"

class OpenGuard {
public:
    explicit OpenGuard(TDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.Open(); }
    ~OpenGuard() { m_dataSet.Close(); }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;

private:
    TDataSet& m_dataSet;
};
