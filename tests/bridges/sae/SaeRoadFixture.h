#pragma once
// The SAE bridge's road on the issuing road's test company: the stamping client's copy confirms the
// stamps it gives, the store library's table of parent documents is made, and the road runs with
// scripted dialogs and no pauses.

#include "RoadFixture.h"

#include "IssuedChecks.h"
#include "Pelvora.h"
#include "SaeRoad.h"
#include "SaeSample.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

namespace {

// Records what the road asks of the window.
class SaeHost : public TSaeHost {
public:
    int resets = 0;
    int closed = 0;
    int busyOn = 0;
    int busyOff = 0;
    std::string previewed;
    std::string mailed;
    void SetBusy(bool busy) override { ++(busy ? busyOn : busyOff); }
    void ResetWindow() override { ++resets; }
    void CloseLines() override { ++closed; }
    void ShowPreview(const std::string& pdf) override { previewed = pdf; }
    void ShowMail(const std::string& address, const std::string& name, const std::string& xml) override {
        mailed = address + " " + name + " " + xml;
    }
};

class SaeRoadTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        // The stamping client's copy confirms the stamps it gave.
        void* library = dlopen(home.File("Lib/libTimbradoZLQ.so").c_str(), RTLD_NOW);
        ASSERT_NE(library, nullptr);
        m_library = library;
        using ConfirmFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*);
        const auto confirm = reinterpret_cast<ConfirmFn>(dlsym(library, "confirma"));
        TSaeRoad::Confirm = [this, confirm](const std::string& key, const std::string& serie,
                                            const std::string& uuid) {
            ++confirmed;
            confirmedKey = key;
            const bstr::Owned k(key), s(serie), u(uuid);
            bstr::Owned reply;
            confirm(reply.Out(), k.Get(), s.Get(), u.Get());
        };
        const bstr::Owned rfc(kClave);
        const bstr::Owned folder(home.Path());
        createTableComprobantePadre(rfc.Get(), folder.Get());
    }
    void TearDown() override {
        TSaeRoad::Confirm = TSaeRoad::ClientConfirm;
        if (m_library)
            dlclose(m_library);
        RoadFixture::TearDown();
    }

    TSaeSettings Settings(bool output = false) {
        TSaeSettings s;
        s.output = output;
        s.pause = [this](int ms) { paused += ms; };
        return s;
    }
    SaeOutcome Issue(const TSaeSnapshot& sale, TSaeSettings settings) {
        sae = std::make_unique<TSaeRoad>(Company(), saeHost, std::move(settings));
        return sae->Run(sale);
    }
    // Answers the issue question Yes; the later questions are the test's.
    SaeOutcome Issue(const TSaeSnapshot& sale) {
        dialogs.AnswerMessage(ModalResult::Yes);
        return Issue(sale, Settings());
    }
    std::string Ledger(const std::string& account) {
        return Row("printf('%.2f/%.2f', debe, haber)", Table("LM", 1, 2026), "cuentas = '" + account + "'");
    }

    // The filed document validates and both seals verify over the published chains.
    void Verify(const TSaeIssue& issue) {
        const std::string filed = issuedcheck::ReadText(issue.xmlPath);
        EXPECT_EQ(filed.find("\xC3\x83"), std::string::npos) << "Ã in the filed document";
        EXPECT_EQ(filed.find("\xC2\xA9"), std::string::npos) << "© in the filed document";
        if (!issuedcheck::HaveReferenceData())
            return;
        issuedcheck::ExpectSealsVerify({home.Path(), filed, issue.xmlPath, issue.cfdiText, issue.cadena,
                                        issue.seal, roadtest::Issuer().certificateFile});
    }

    // The parent record of `uuid` in the company folder (the program folder when not given).
    std::string ParentRecord(const std::string& uuid, const std::string& companyFolder = {}) {
        const bstr::Owned rfc(kClave), folder(companyFolder.empty() ? home.Path() : companyFolder), key(uuid);
        std::unique_ptr<TComprobantePadre> saved(
            getComprobantePadreByUUID(rfc.Get(), folder.Get(), key.Get()));
        return saved && !bstr::Text(saved->uuid).empty()
                   ? bstr::Text(saved->uuid) + " " + bstr::Text(saved->nParcialidad) + " " +
                         bstr::Text(saved->total)
                   : std::string("<none>");
    }

    // How many parent records of `uuid` the company folder's store file holds.
    int ParentRecords(const std::string& uuid, const std::string& companyFolder) {
        const bstr::Owned rfc(kClave), folder(companyFolder);
        const std::unique_ptr<TComprobantePadreList> list(getComprobantesPadre(rfc.Get(), folder.Get()));
        int n = 0;
        for (int i = 0; i < list->Count(); ++i)
            n += bstr::Text(list->Items(i)->uuid) == uuid;
        return n;
    }

    SaeHost saeHost;
    std::unique_ptr<TSaeRoad> sae;
    int confirmed = 0;
    std::string confirmedKey;
    int paused = 0;
    void* m_library = nullptr;
};

} // namespace
