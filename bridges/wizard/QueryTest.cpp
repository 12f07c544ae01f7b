/*
 * Tests one query box. Run checks that the SQL names the placeholder and asks for a value through
 * the dialog service. It binds that value with BindPlaceholders, executes on the connection and,
 * only on success, passes the member's bit, group and step to WizardSteps. Every refusal or engine
 * error warns the user and returns false, leaving the steps unchanged.
 */
#include "QueryTest.h"

#include "DialogService.h"
#include "QueryPlaceholders.h"

#include <cctype>
#include <iostream>

namespace {

void Warn(const std::string& text) {
    Dialogs().MessageBox(ApplicationTitle(), text, MsgIcon::Warning, MsgButtons::Ok);
}

// With anyCase both sides are compared upper-cased, so "$idarticulo$" in the SQL matches
// "$IDARTICULO$".
bool ContainsPlaceholder(const std::string& text, const std::string& placeholder, bool anyCase) {
    if (!anyCase)
        return text.find(placeholder) != std::string::npos;
    auto upper = [](std::string s) {
        for (char& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    return upper(text).find(upper(placeholder)) != std::string::npos;
}

// Closes the connection however Run leaves after it is built, by return or by exception, even when
// Open itself throws.
struct CloseAtEnd {
    TADOConnection& connection;
    ~CloseAtEnd() { connection.Close(); }
};

} // namespace

bool QueryTest::Run(const QueryMember& member, const std::string& text) {
    // Only the article placeholder is matched in any letter case, both in this check and in the
    // binding.
    const bool anyCase = std::string(member.Placeholder) == "$IDARTICULO$";
    if (!ContainsPlaceholder(text, member.Placeholder, anyCase)) {
        Warn(std::string("Indique el campo ") + member.Placeholder);
        return false;
    }
    std::string value;
    // A cancelled box and an empty value both give the member's refusal.
    if (!Dialogs().InputBox(member.Caption, member.Prompt, value, false) || value.empty()) {
        Warn(member.Refusal);
        return false;
    }
    const auto bound = BindPlaceholders(text, {{member.Placeholder, value, anyCase}});

    CloseAtEnd close{m_connection};
    m_connection.Open();
    try {
        // When BindPlaceholders gives no result, an EADOError is thrown so that this case takes
        // the same warning path as an engine error.
        if (!bound)
            throw EADOError(std::string("el valor de prueba no puede ir donde la consulta pone ") +
                            member.Placeholder);
        // Only EADOError is caught here; any other exception propagates, and the connection is
        // still closed by close.
        m_result.SetRecordset(m_connection.Execute(bound->Sql, bound->Values));
    } catch (const EADOError& e) {
        std::cerr << "Bridge wizard: query test failed: " << e.Message() << "\n";
        // What the engine named (the column or table it did not find) is what the author must mend.
        Warn("Error en la consulta: " + EngineCause(e) + ".");
        return false;
    }
    m_steps.QueryTested(member.Bit, member.Group, member.Step);
    return true;
}
