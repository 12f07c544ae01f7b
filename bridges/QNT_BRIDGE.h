#pragma once
// The bridge settings wizard "Bridge ODBC": where the sales bridges find the outside sales data. For
// an ODBC data source ("MS ACCESS", "SQL SERVER 7 - 2008") the user tests the connection, then writes
// and tests the query of each box, page by page, and saves on the last page; for "SAE 3.0" the user
// picks the data folder and the company number and saves the generated queries. The steps and the
// query test are the window-free WizardSteps and QueryTest; the file is BridgeSettingsFile.

#include "BridgeSettings.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "Grids.h"
#include "StdCtrls.h"
#include "WizardSteps.h"

#include <array>
#include <string>

class TADODataSet;

class TQNTBridge : public TForm {
public:
    explicit TQNTBridge(TComponent* Owner);
    ~TQNTBridge() override;

    // The items of ComboBox1.
    enum ConnectionType { kNone = -1, kAccess, kSqlServer, kSae30 };

    TPageControl* PageControl1;
    std::array<TTabSheet*, kWizardPageCount> TabSheets; // in the order of WizardPage

    // "Conexión"
    TLabel* Label1; // what the page is for
    TLabel* Label2; // "Tipo de Conexión:"
    TComboBox* ComboBox1;
    TLabel* Label3; // "Nombre del Origen de Datos"
    TEdit* Edit2;
    TButton* Button1;     // "Probar Conexión"
    TGroupBox* GroupBox1; // "SAE3.0"
    TLabel* Label4;       // "Datos"
    TEdit* edit1;         // the SAE data folder; only its folder dialog fills it
    TButton* Button2;     // opens the folder dialog
    TLabel* Label5;       // "Numero de empresa:"
    TSpinEdit* SpinEdit1;
    TBitBtn* BitBtn14; // "Guardar Configuración" of SAE 3.0

    // The fifteen query boxes in the order of QueryFamily(), each with its label and "Ejecutar".
    std::array<TLabel*, kWizardQueryCount> QueryLabels;
    std::array<TMemo*, kWizardQueryCount> QueryBoxes;
    std::array<TBitBtn*, kWizardQueryCount> RunButtons;
    // "Registro campos adicionales", "... 2" and "... 3" of the three additional pages.
    std::array<TGroupBox*, 3> AdditionalGroups;

    // "Finalizar"
    TGroupBox* GroupBox5; // "Configuración Bridge ODBC"
    TLabel* Label6;
    TBitBtn* BitBtn9; // "Guardar Configuración" of ODBC

    // The rows of the last query tested.
    TStringGrid* StringGrid1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBox1Change(TObject* Sender);
    // The connection test.
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void edit1KeyPress(TObject* Sender, char32_t& Key);
    // The "Ejecutar" of the query box `member` (its index in QueryFamily()).
    void RunQueryTest(int member);
    void BitBtn9Click(TObject* Sender);
    void BitBtn14Click(TObject* Sender);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    uint8_t WizardStep() const { return m_steps.WizardStep(); }
    uint8_t TestedQueries() const { return m_steps.TestedQueries(); }
    // Sets the step and turns each page on or off by it.
    void SetWizardStep(uint8_t step);
    void MarkQueryTested(uint8_t bit) { m_steps.MarkQueryTested(bit); }
    bool IsStepGroupComplete(uint8_t group) { return m_steps.IsStepGroupComplete(group); }
    // The field names in the title row, each record's values below.
    void ShowQueryResult(TADODataSet& dataSet);

private:
    void BuildConnectionPage();
    void BuildQueryBoxes();
    void BuildFinishPage();
    void ApplyPages();
    // Opens and closes the data module's connection on `connection`; the message and step 2.
    void TestConnection(const std::string& connection, const std::string& password,
                        std::initializer_list<std::string> names);
    BridgeSettingsFile SettingsFile() const;

    WizardSteps m_steps;
    // The password given to the data module's connection with its string, for the ODBC save.
    std::string m_connectionPassword;
};

extern TQNTBridge* QNTBridge;

namespace QNT_BRIDGE {

// The "SQL SERVER 7 - 2008" connection of the last credentials, with "Password=" left empty, and
// its password apart: they join only when the connection opens. Set by the credentials dialog and
// the connection test; read by the query tests and the ODBC save.
extern std::string SqlServerConnectionString;
extern std::string SqlServerPassword;

} // namespace QNT_BRIDGE
