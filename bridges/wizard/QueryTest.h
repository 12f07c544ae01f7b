#pragma once
// The test of one query box of the bridge settings wizard: asks a value for the box's placeholder,
// runs the query with that value bound (never pasted into the SQL) on the wizard's connection, hands
// the rows to the data set and moves the wizard's steps. Its messages go through the dialog service,
// captioned with the product name.

#include "ADODB.h"
#include "QueryFamily.h"
#include "WizardSteps.h"

#include <string>

class QueryTest {
public:
    QueryTest(TADOConnection& connection, TADODataSet& result, WizardSteps& steps)
        : m_connection(connection), m_result(result), m_steps(steps) {}

    // True when the query ran and `result` holds its rows. A connection that does not open throws
    // (EADOError) for the application's error report; the connection is closed in every case.
    bool Run(const QueryMember& member, const std::string& text);

private:
    TADOConnection& m_connection;
    TADODataSet& m_result;
    WizardSteps& m_steps;
};
