// The main office and branch: the one-of-each rule, the key and certificate checks, the copy into
// certikey, the sealed key password and the window's boxes.

#include "CompanyFixture.h"

#include "CryptoError.h"
#include "DateTime.h"
#include "EDatabaseError.h"
#include "IssuerIdentity.h"
#include "MatrizSucursal.h"
#include "SecretStore.h"
#include "SelloSucursal.h"
#include "Signer.h"
#include "TTable.h"
#include "Unit4.h"
#include "VclTesting.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Keys take a moment to make: one valid and one expired identity for the whole suite.
struct Identidades {
    // The files of both identities live in this folder for as long as the suite's single instance
    // lives.
    TempFolder carpeta;
    IssuerIdentity vigente;
    IssuerIdentity vencida;
    Identidades() {
        IssuerOptions o;
        // 1024-bit keys keep generating the two identities short.
        o.bits = 1024;
        vigente = MakeIssuerIdentity(carpeta.MakeFolder("vigente"), o);
        IssuerOptions v = o;
        // The expired identity gets its own 20-digit number, so the picker test can tell the two
        // apart by the number it shows.
        v.certificateNumber = "20001000000300099999";
        // The validity runs from 400 days ago to one day ago, so the certificate has already
        // expired when the test runs.
        v.notBefore = std::time(nullptr) - 400 * 86400;
        v.notAfter = std::time(nullptr) - 86400;
        vencida = MakeIssuerIdentity(carpeta.MakeFolder("vencida"), v);
    }
};

const Identidades& Ids() {
    // A function-local static is built on the first call and then shared by every test, so the
    // keys are made once.
    static Identidades ids;
    return ids;
}

// These texts are compared exactly against the message boxes, so any change to a single character
// breaks the tests that use them.
const char* const kIncompletos = "Error: Verifique que los datos esten completos";
const char* const kCopiados = "Se han copiado los archivos de certificado y sello a la ruta predeterminada";
const char* const kLimite = "Solo puede agregar una sucursal y una matriz por computadora";

class BranchTest : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        // Both paths lie under the per-test home folder. The files are copied into certikey, and
        // passwords are sealed with the installation key.
        certikey = home.Path() + "/certikey";
        llaveInstalacion = home.Path() + "/db/installation.key";
    }

    // A fresh rules object is made on each call. Anything that must persist between calls lives in
    // the session or on disk.
    TMatrizSucursal Reglas() { return TMatrizSucursal(session, kClave, certikey, llaveInstalacion); }

    // Returns a complete, valid record that uses the valid identity. The failure tests change only
    // one part of it.
    TDatosSucursal Completa(const std::string& alias, bool matriz) {
        TDatosSucursal d;
        d.alias = alias;
        d.matriz = matriz;
        d.direccion = "AV REFORMA";
        d.noe = "10";
        d.noi = "";
        d.colonia = "CENTRO";
        d.cp = "06000";
        d.local = "CUAUHTEMOC";
        d.muni = "CUAUHTEMOC";
        d.edo = "DISTRITO FEDERAL";
        d.pais = "MEXICO";
        d.tel = "5555555";
        d.mail = "ventas@empresa.mx";
        d.llave = Ids().vigente.keyFile;
        d.certificado = Ids().vigente.certificateFile;
        d.password = Ids().vigente.password;
        d.seriecer = Ids().vigente.certificateNumber;
        d.cadu = "2027-12-31";
        return d;
    }

    // The list of bad fields is thrown away here. Tests that check it call Reglas().Guarda
    // directly.
    ResultadoSucursal Guarda(const TDatosSucursal& d) {
        std::vector<CampoSucursal> malos;
        return Reglas().Guarda(d, malos);
    }

    // Table names are the company key followed by a suffix, and they are quoted.
    int Sucursales() { return Cuenta(std::string("select count(*) from \"") + kClave + "dbsucursales\""); }
    int Direcciones() { return Cuenta(std::string("select count(*) from \"") + kClave + "dbdirsuc\""); }

    std::string certikey;
    std::string llaveInstalacion;
};

TEST_F(BranchTest, NewMainOfficeIsStoredWithSealedPasswordAndPrivateFiles) {
    EXPECT_EQ(Guarda(Completa("MATRIZ", true)), ResultadoSucursal::Agregada);
    // On success the copy message comes first and the "added" message second.
    EXPECT_EQ(Textos(), (std::vector<std::string>{kCopiados, "El registro fue agregada"}));
    EXPECT_EQ(dialogs.Messages().back().caption, "Sucursal/Matriz");

    TTable t(session, std::string(kClave) + "dbsucursales");
    t.Open();
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("sucname").AsString(), "MATRIZ");
    EXPECT_EQ(t.FieldByName("sucalias").AsString(), "MATRIZ");
    // A main office is stored with tipo "1".
    EXPECT_EQ(t.FieldByName("tipo").AsString(), "1");
    // Only the file names are stored. The files themselves are the copies in certikey, checked
    // below.
    EXPECT_EQ(t.FieldByName("sello").AsString(), "issuer.key");
    EXPECT_EQ(t.FieldByName("certi").AsString(), "issuer.cer");
    EXPECT_EQ(t.FieldByName("cadu").AsString(), "2027-12-31");
    const std::string guardado = t.FieldByName("pass").AsString();
    EXPECT_NE(guardado, Ids().vigente.password);
    // The stored password differs from the clear one and is recognized as sealed.
    EXPECT_TRUE(SecretStore::IsSealed(guardado));
    EXPECT_EQ(Direcciones(), 1);

    for (const char* nombre : {"issuer.key", "issuer.cer"}) {
        SCOPED_TRACE(nombre);
        struct stat st {};
        ASSERT_EQ(stat((certikey + "/" + nombre).c_str(), &st), 0);
        // Only the owner may read or write the copied key and certificate.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // The sealing callers get the files and the password in the clear, and the key opens.
    TSelloSucursal sello;
    // The lookup uses lowercase "matriz" for the record saved as MATRIZ and still finds it. It
    // returns the full path inside certikey and the unsealed password.
    ASSERT_TRUE(
        SelloSucursal::LeeSelloSucursal(session, kClave, "matriz", sello, certikey, llaveInstalacion));
    EXPECT_EQ(sello.password, Ids().vigente.password);
    EXPECT_EQ(sello.llave, certikey + "/issuer.key");
    TSigner signer;
    signer.SetKeyFile(sello.llave);
    signer.SetKeyPassword(sello.password);
    std::string abre;
    // CheckKey puts "TRUE" in its argument when the key opens with the given password.
    signer.CheckKey(abre);
    EXPECT_EQ(abre, "TRUE");
}

TEST_F(BranchTest, SealedPasswordDoesNotOpenForAnotherPointOfIssue) {
    // The seal is bound to the company key, the point of issue and the installation key. Case is
    // ignored for the point of issue, but another alias throws.
    const std::string sellado = SelloSucursal::SellaPassword("clave", kClave, "MATRIZ", llaveInstalacion);
    EXPECT_EQ(SelloSucursal::AbrePasswordSucursal(sellado, kClave, "matriz", llaveInstalacion), "clave");
    EXPECT_THROW(SelloSucursal::AbrePasswordSucursal(sellado, kClave, "NORTE", llaveInstalacion),
                 ECryptoError);
    // A record written before passwords were sealed still reads.
    EXPECT_EQ(SelloSucursal::AbrePasswordSucursal("viejo", kClave, "MATRIZ", llaveInstalacion), "viejo");
}

TEST_F(BranchTest, PasswordSealedElsewhereLoadsAsEmpty) {
    ASSERT_EQ(Guarda(Completa("MATRIZ", true)), ResultadoSucursal::Agregada);
    // The rules use a different installation key, so the stored seal cannot be opened.
    TMatrizSucursal otra(session, kClave, certikey, home.Path() + "/otra-instalacion.key");
    TDatosSucursal d;
    d.password = "previo";
    // The record is still found and its other fields load. The password comes back empty and
    // overwrites the earlier value.
    const TCargaSucursal cargado = otra.Carga("MATRIZ", d);
    EXPECT_TRUE(cargado.registro);
    EXPECT_EQ(d.password, "");
    EXPECT_EQ(d.seriecer, Ids().vigente.certificateNumber);
}

TEST_F(BranchTest, BadDataTurnsItsLabelsRedAndWritesNothing) {
    struct Caso {
        const char* nombre;
        void (*cambia)(TDatosSucursal&);
        std::vector<CampoSucursal> malos;
    };
    // Each expected list is compared with its order, so the rules must report bad fields in
    // exactly this sequence.
    const Caso casos[] = {
        {"empty address",
         [](TDatosSucursal& d) { d.direccion = d.colonia = d.cp = d.noe = d.muni = d.edo = d.pais = ""; },
         {CampoSucursal::Municipio, CampoSucursal::Estado, CampoSucursal::Pais, CampoSucursal::Calle,
          CampoSucursal::Colonia, CampoSucursal::CP, CampoSucursal::NoExt}},
        {"19-digit certificate number",
         [](TDatosSucursal& d) { d.seriecer = "2000100000030002281"; },
         {CampoSucursal::SerieCertificado}},
        {"short alias", [](TDatosSucursal& d) { d.alias = " M "; }, {CampoSucursal::Alias}},
        {"password whose sealed form does not fit the table",
         [](TDatosSucursal& d) { d.password = std::string(40, 'x'); },
         {CampoSucursal::Password}},
        {"no files, no password",
         [](TDatosSucursal& d) {
             // Paths to files that do not exist, together with an empty password, flag the
             // certificate, the key and the password.
             d.llave = "a.key";
             d.certificado = "a.c";
             d.password = "";
         },
         {CampoSucursal::Certificado, CampoSucursal::Sello, CampoSucursal::Password}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Calls are cleared for each case, so Textos holds only that case's message.
        dialogs.ClearCalls();
        TDatosSucursal d = Completa("MATRIZ", true);
        c.cambia(d);
        std::vector<CampoSucursal> malos;
        EXPECT_EQ(Reglas().Guarda(d, malos), ResultadoSucursal::DatosIncompletos);
        EXPECT_EQ(malos, c.malos);
        EXPECT_EQ(Textos(), std::vector<std::string>{kIncompletos});
    }
    // No case writes a row or copies the key into certikey.
    EXPECT_EQ(Sucursales(), 0);
    EXPECT_FALSE(fs::exists(certikey + "/issuer.key"));
}

TEST_F(BranchTest, WrongPasswordCopiesAndWritesNothing) {
    TDatosSucursal d = Completa("MATRIZ", true);
    // A password the key does not accept produces two messages, and nothing is copied or written.
    d.password = "otra";
    EXPECT_EQ(Guarda(d), ResultadoSucursal::DatosIncompletos);
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Error: El password que coloco es incorrecto", kIncompletos}));
    EXPECT_EQ(Sucursales(), 0);
    EXPECT_FALSE(fs::exists(certikey + "/issuer.key"));
}

TEST_F(BranchTest, OneMainOfficeAndOneBranch) {
    // The limit is one of each kind, not two rows in order: a branch first, then a main office,
    // both succeed. Only the second branch, SUR, is refused.
    ASSERT_EQ(Guarda(Completa("NORTE", false)), ResultadoSucursal::Agregada);
    // A company holding only a branch may still add its main office.
    ASSERT_EQ(Guarda(Completa("MATRIZ", true)), ResultadoSucursal::Agregada);
    dialogs.ClearCalls();
    EXPECT_EQ(Guarda(Completa("SUR", false)), ResultadoSucursal::LimiteAlcanzado);
    EXPECT_EQ(Textos().back(), kLimite);
    EXPECT_EQ(Sucursales(), 2);
    EXPECT_EQ(Direcciones(), 2);
    // Aliases come back in the order they were saved.
    EXPECT_EQ(Reglas().Aliases(), (std::vector<std::string>{"NORTE", "MATRIZ"}));
}

TEST_F(BranchTest, ExistingAliasChangesOnlyOnYes) {
    ASSERT_EQ(Guarda(Completa("NORTE", false)), ResultadoSucursal::Agregada);
    // "norte" matches the stored NORTE. It asks for a main office, but the stored kind remains
    // branch.
    TDatosSucursal d = Completa("norte", true);
    d.muni = "MONTERREY";
    d.direccion = "OTRA CALLE";

    // Answering No leaves the stored record exactly as it was.
    dialogs.AnswerMessage(ModalResult::No);
    EXPECT_EQ(Guarda(d), ResultadoSucursal::SinCambios);
    TDatosSucursal leido;
    Reglas().Carga("NORTE", leido);
    EXPECT_EQ(leido.muni, "CUAUHTEMOC");
    EXPECT_EQ(leido.direccion, "AV REFORMA");

    dialogs.AnswerMessage(ModalResult::Yes);
    EXPECT_EQ(Guarda(d), ResultadoSucursal::Modificada);
    Reglas().Carga("NORTE", leido);
    EXPECT_EQ(leido.muni, "MONTERREY");
    EXPECT_EQ(leido.direccion, "OTRA CALLE");
    EXPECT_FALSE(leido.matriz) << "the stored kind stays";
    // After a change the password still unseals to the clear value.
    EXPECT_EQ(leido.password, Ids().vigente.password);
    EXPECT_EQ(Sucursales(), 1);
    EXPECT_EQ(Direcciones(), 1);
}

TEST_F(BranchTest, FailedAddressWriteLeavesTheRecordAsItWas) {
    ASSERT_EQ(Guarda(Completa("NORTE", false)), ResultadoSucursal::Agregada);
    // Without its address table the address of a save cannot be written.
    TTable(session, std::string(kClave) + "dbdirsuc").DeleteTable();

    // Both adding and changing throw the database error.
    EXPECT_THROW(Guarda(Completa("MATRIZ", true)), EDatabaseError);
    TDatosSucursal cambio = Completa("NORTE", false);
    cambio.muni = "MONTERREY";
    dialogs.AnswerMessage(ModalResult::Yes);
    EXPECT_THROW(Guarda(cambio), EDatabaseError);

    // No transaction is left open, the row count stays at one and NORTE keeps its old
    // municipality, so the failed change was rolled back.
    EXPECT_FALSE(session.InTransaction());
    EXPECT_EQ(Sucursales(), 1);
    EXPECT_EQ(Cuenta(std::string("select count(*) from \"") + kClave +
                     "dbsucursales\" where \"sucname\" = 'NORTE' and \"muni\" = 'CUAUHTEMOC'"),
              1);
}

TEST_F(BranchTest, RenewedCertificateWithTheOldNameAsksBeforeReplacing) {
    fs::create_directories(certikey);
    // An older certificate with the same name already sits in certikey.
    WriteTextFile(certikey + "/issuer.cer", "certificado anterior");

    // No declines the replacement: the old file stays, no row is written and the copy message is
    // never shown.
    dialogs.AnswerMessage(ModalResult::No);
    EXPECT_EQ(Guarda(Completa("MATRIZ", true)), ResultadoSucursal::CopiaDeclinada);
    EXPECT_EQ(ReadTextFile(certikey + "/issuer.cer"), "certificado anterior");
    EXPECT_EQ(Sucursales(), 0);
    for (const std::string& t : Textos())
        EXPECT_NE(t, kCopiados);

    dialogs.ClearCalls();
    // Yes replaces the old file with the new certificate and the record is added.
    dialogs.AnswerMessage(ModalResult::Yes);
    EXPECT_EQ(Guarda(Completa("MATRIZ", true)), ResultadoSucursal::Agregada);
    EXPECT_EQ(ReadTextFile(certikey + "/issuer.cer"), ReadTextFile(Ids().vigente.certificateFile));
    EXPECT_EQ(Sucursales(), 1);
}

TEST_F(BranchTest, FailedCopyIsReportedAndWritesNothing) {
    TDatosSucursal d = Completa("MATRIZ", true);
    // A certificate path that does not exist makes the copy fail. Its warning comes before the
    // incomplete-data message.
    d.certificado = home.Path() + "/no-existe.cer";
    EXPECT_EQ(Guarda(d), ResultadoSucursal::DatosIncompletos);
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{"Aviso: Seleccione la direccion de un sello y un cretificado valido",
                                        kIncompletos}));
    EXPECT_EQ(Sucursales(), 0);
}

TEST_F(BranchTest, DeleteRemovesTheRecordsOnYes) {
    ASSERT_EQ(Guarda(Completa("NORTE", false)), ResultadoSucursal::Agregada);
    {
        // NORTE gets two series rows, A and B, with every integer field set to 1.
        TTable series(session, std::string(kClave) + "dbseries");
        series.Open();
        for (const char* s : {"A", "B"}) {
            series.Append();
            series.FieldByName("sucname").SetAsString("NORTE");
            series.FieldByName("serie").SetAsString(s);
            for (const char* f : {"fini", "fdin", "folio", "cant", "exped", "tipo"})
                series.FieldByName(f).SetAsInteger(1);
            series.Post();
        }
    }
    dialogs.AnswerMessage(ModalResult::No);
    // Answering No keeps everything and returns false.
    EXPECT_FALSE(Reglas().Elimina("NORTE"));
    EXPECT_EQ(Sucursales(), 1);

    dialogs.AnswerMessage(ModalResult::Yes);
    // Deletion ignores case. It removes the branch row and its address, and removes only one of
    // the two series rows.
    EXPECT_TRUE(Reglas().Elimina("norte"));
    EXPECT_EQ(Sucursales(), 0);
    EXPECT_EQ(Direcciones(), 0);
    // Only the first series of the point of issue goes.
    EXPECT_EQ(Cuenta(std::string("select count(*) from \"") + kClave + "dbseries\""), 1);
}

class BranchWindowTest : public BranchTest {
protected:
    // Form4 is set by ShowForm4. Tests that never show the window leave it null, so it is freed
    // only when present.
    void TearDown() override {
        if (Form4)
            Form4->Free();
        BranchTest::TearDown();
    }
};

TEST_F(BranchWindowTest, NewCompanyShowsMainOfficeWithTheFiscalAddress) {
    // A new company's window fills its address boxes from the issuer's fiscal address: Edit18
    // holds the street and Edit2 the municipality.
    Data->emisorDomicilio.calle = "AV JUAREZ";
    Data->emisorDomicilio.municipio = "TOLUCA";
    ShowForm4();
    ASSERT_NE(Form4, nullptr);
    EXPECT_EQ(Form4->ComboBox1->Text(), "MATRIZ");
    EXPECT_EQ(Form4->ComboBox1->Items().Count(), 0);
    // With no rows stored, the list is empty, the alias is MATRIZ and the main-office button is
    // chosen.
    EXPECT_TRUE(Form4->RadioButton1->Checked());
    EXPECT_EQ(Form4->Edit18->Text(), "AV JUAREZ");
    EXPECT_EQ(Form4->Edit2->Text(), "TOLUCA");

    // Saving with the address left empty turns the address labels red.
    Form4->Edit18->SetText("");
    Form4->Edit2->SetText("");
    // Saving with the two boxes emptied turns Label6, Label3 and Label16 red and keeps Label1
    // black, and nothing is written.
    Form4->Action1->Execute();
    EXPECT_EQ(Form4->Label6->Font().Color(), clRed);
    EXPECT_EQ(Form4->Label3->Font().Color(), clRed);
    EXPECT_EQ(Form4->Label16->Font().Color(), clRed);
    EXPECT_EQ(Form4->Label1->Font().Color(), clBlack);
    EXPECT_EQ(Sucursales(), 0);
}

TEST_F(BranchWindowTest, CertificatePickerFillsNumberAndWarnsWhenExpired) {
    ShowForm4();
    struct Caso {
        const IssuerIdentity* id;
        bool avisa;
    };
    // The valid certificate fills the boxes silently. The expired one fills them too and raises
    // one warning.
    for (const Caso& c : {Caso{&Ids().vigente, false}, Caso{&Ids().vencida, true}}) {
        SCOPED_TRACE(c.id->certificateNumber);
        dialogs.ClearCalls();
        // The file answer is queued before the click that opens the picker.
        dialogs.AnswerFile(c.id->certificateFile);
        Form4->Button2->Click();
        EXPECT_EQ(Form4->Edit13->Text(), c.id->certificateFile);
        EXPECT_EQ(Form4->Edit11->Text(), c.id->certificateNumber);
        const auto textos = Textos();
        EXPECT_EQ(textos.size(), c.avisa ? 1u : 0u);
        if (c.avisa) {
            EXPECT_EQ(textos[0], "Su certificado ya ha caducado, ¡Use alguno válido!");
        }
    }
    // Cancelling the picker changes nothing.
    dialogs.AnswerFile(std::nullopt);
    Form4->Button2->Click();
    EXPECT_EQ(Form4->Edit13->Text(), Ids().vencida.certificateFile);
}

TEST_F(BranchWindowTest, StoredRecordLoadsAndClearKeepsTheStreet) {
    ASSERT_EQ(Guarda(Completa("NORTE", false)), ResultadoSucursal::Agregada);
    ShowForm4();
    Form4->ComboBox1->SetText("NORTE");
    // Double-clicking loads the typed alias. The branch button is checked, the key shows by file
    // name and the password shows unsealed.
    Form4->ComboBox1DblClick(Form4->ComboBox1);
    EXPECT_TRUE(Form4->RadioButton2->Checked());
    EXPECT_EQ(Form4->Edit12->Text(), "issuer.key");
    EXPECT_EQ(Form4->Edit14->Text(), Ids().vigente.password);
    EXPECT_EQ(Form4->Edit18->Text(), "AV REFORMA");
    EXPECT_EQ(Form4->Edit16->Text(), "ventas@empresa.mx");

    // Clearing returns the window to MATRIZ with the main-office button checked and an empty
    // password, but Edit16 keeps its text.
    Form4->Action3->Execute();
    EXPECT_EQ(Form4->ComboBox1->Text(), "MATRIZ");
    EXPECT_TRUE(Form4->RadioButton1->Checked());
    EXPECT_EQ(Form4->Edit14->Text(), "");
    EXPECT_EQ(Form4->Edit16->Text(), "ventas@empresa.mx");
}

TEST_F(BranchWindowTest, ChangingOnlyTheTelephoneOfASavedMainOfficeSaves) {
    ASSERT_EQ(Guarda(Completa("MATRIZ", true)), ResultadoSucursal::Agregada);
    ShowForm4();
    Form4->ComboBox1->SetText("MATRIZ");
    Form4->ComboBox1DblClick(Form4->ComboBox1);
    // The window shows the key and certificate by name: they lie in certikey.
    ASSERT_EQ(Form4->Edit12->Text(), "issuer.key");
    // Only the telephone changes. Saving copies the files again, then asks whether to modify, and
    // the queued Yes accepts.
    Form4->Edit15->SetText("5566778899");
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    Form4->Action1->Execute();
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{kCopiados, "Esta sucursal ya existe, ¿Desea modificar sus datos?"}));
    TDatosSucursal leido;
    Reglas().Carga("MATRIZ", leido);
    EXPECT_EQ(leido.tel, "5566778899");
    // The password survives the change still readable.
    EXPECT_EQ(leido.password, Ids().vigente.password);
}

TEST_F(BranchWindowTest, CertificateNumberBoxShowsAllTwentyDigitsBesideItsLabel) {
    ShowForm4();
    Form4->Edit11->SetText("20001000000300099999");
    // No reported unreadable part of the box's parent may contain the 20-digit number.
    for (const std::string& fault : VclTesting::UnreadableParts(Form4->Edit11->Parent()))
        EXPECT_EQ(fault.find("20001000000300099999"), std::string::npos) << fault;
    // From left to right: Edit14, Label16, Edit11, all inside the client width, with no overlap.
    EXPECT_LE(Form4->Edit14->Left() + Form4->Edit14->Width(), Form4->Label16->Left());
    EXPECT_LE(Form4->Label16->Left() + Form4->Label16->Width(), Form4->Edit11->Left());
    EXPECT_LE(Form4->Edit11->Left() + Form4->Edit11->Width(), Form4->ClientWidth());
}

TEST_F(BranchWindowTest, ExpiryPickerShowsTheDateAsStoredAndStartsIn1992) {
    ShowForm4();
    Form4->DateTimePicker1->SetDate(EncodeDate(2027, 3, 9));
    // The date shows as yyyy-mm-dd. A 1980 date shows as 1992-01-01, the earliest the picker
    // gives.
    EXPECT_EQ(VclTesting::ShownText(Form4->DateTimePicker1), "2027-03-09");
    Form4->DateTimePicker1->SetDate(EncodeDate(1980, 6, 1));
    EXPECT_EQ(VclTesting::ShownText(Form4->DateTimePicker1), "1992-01-01");
}

TEST_F(BranchWindowTest, FocusRulesOfTheBoxes) {
    ShowForm4();
    struct Caso {
        TEdit* caja;
        const char* escrito;
        const char* alSalir;
        bool vaciaAlEntrar;
    };
    // A four-digit postal code, a four-digit telephone and an incomplete mail are cleared on
    // leaving, while complete values stay. Every box except Edit1 and Edit4 empties on entering.
    const Caso casos[] = {
        {Form4->Edit22, "0600", "", true},         {Form4->Edit22, "06000", "06000", true},
        {Form4->Edit15, "1234", "", true},         {Form4->Edit16, "a@b.", "", true},
        {Form4->Edit16, "a@b.mx", "a@b.mx", true}, {Form4->Edit18, "X", "X", true},
        {Form4->Edit19, "1", "1", true},           {Form4->Edit1, "LOC", "LOC", false},
        {Form4->Edit4, "MEXICO", "MEXICO", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.escrito));
        c.caja->SetText(c.escrito);
        // false means focus leaves the box and true means it enters. The text is set again before
        // entering because leaving may have cleared it.
        c.caja->HandleFocus(false);
        EXPECT_EQ(c.caja->Text(), c.alSalir);
        c.caja->SetText(c.escrito);
        c.caja->HandleFocus(true);
        EXPECT_EQ(c.caja->Text(), c.vaciaAlEntrar ? "" : c.escrito);
    }
}

TEST_F(BranchWindowTest, BranchAliasWhileMainOfficeIsChosenTakesNoKey) {
    ShowForm4();
    char32_t tecla = U'a';
    // While the main office is chosen, a key typed into the alias box is turned into zero and so
    // rejected.
    Form4->ComboBox1KeyPress(Form4->ComboBox1, tecla);
    EXPECT_EQ(tecla, U'\0');
    // Choosing branch empties the alias, and keys then pass through unchanged.
    Form4->RadioButton2->SetChecked(true);
    EXPECT_EQ(Form4->ComboBox1->Text(), "");
    tecla = U'a';
    Form4->ComboBox1KeyPress(Form4->ComboBox1, tecla);
    EXPECT_EQ(tecla, U'a');
}

} // namespace
