#include "IssueSealing.h"

#include "Exceptions.h"
#include "IssueRun.h"
#include "Signer.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace IssueSealing {

TSealPlan TSealPlan::Invoice(const std::string& title) {
    TSealPlan plan;
    plan.title = title;
    plan.errorText = "Se genero un error al abrir la key, verifíque que la contraseña sea correcta";
    plan.shortSealText = "No se pudo firmar, espere unos minutos y vuelva intentar, si continua el problema "
                         "cierre la aplicación";
    return plan;
}

void SleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TSealResult SealDocument(const TSealPlan& plan, const TSealInput& input, const TSealHooks& hooks) {
    TSealResult result;
    const auto say = [&](const std::string& text) {
        if (hooks.say)
            hooks.say(plan.title, text);
    };
    const auto process = [&] {
        if (hooks.processMessages)
            hooks.processMessages();
    };
    const auto pause = [&](int ms) {
        if (hooks.sleep && ms > 0)
            hooks.sleep(ms);
    };
    // Only a file this sealing writes is sent: an earlier attempt's file of the same folio goes.
    std::error_code ignored;
    fs::create_directories(fs::path(input.sealedPath).parent_path(), ignored);
    fs::remove(input.sealedPath, ignored);
    // What the sealer could not do, when it was not the key: said instead of the key's text.
    std::string failure;
    std::string& seal = result.seal;
    bool refused = false;
    try {
        for (int cycle = 0; cycle < plan.cycles && seal.size() < plan.minimumSeal && !refused; ++cycle) {
            ++result.cycles;
            {
                TSigner signer;
                const auto check = [&signer, &failure](int32_t status) {
                    if (status == SignerOk)
                        return;
                    failure = signer.Failure;
                    throw Exception("El sellador no pudo completar la operación");
                };
                for (int attempt = 0; attempt < plan.attempts && seal.size() < plan.minimumSeal; ++attempt) {
                    ++result.attempts;
                    check(signer.SetCertificateFile(input.certificateFile));
                    check(signer.SetKeyFile(input.keyFile));
                    check(signer.SetKeyPassword(input.keyPassword));
                    check(signer.SetXmlFile(input.sealedPath));
                    check(signer.SetXmlText(input.document));
                    check(signer.Sign(0));
                    check(signer.GetSello(seal));
                    check(signer.GetCadenaOriginal(result.cadena));
                    process();
                    // No seal at all: the key or the certificate did not open, and the sealer said
                    // so; trying again only repeats its message.
                    if (seal.empty()) {
                        if (plan.pauseAfterRefusal)
                            pause(plan.attemptPauseMs);
                        refused = true;
                        break;
                    }
                    pause(plan.attemptPauseMs);
                }
            }
            process();
            if (seal.size() < plan.minimumSeal && !refused &&
                (cycle + 1 < plan.cycles || plan.pauseAfterLastCycle)) {
                pause(plan.failedCyclePauseMs);
                process();
            }
        }
    } catch (const std::exception&) {
        // The failure is said with its cause alone: the short-seal text asks the user to wait, and
        // no wait mends a full disk, a missing file or a wrong password.
        say(failure.empty() ? plan.errorText : "No se pudo sellar el documento: " + failure);
        seal.clear();
        result.cadena.clear();
        return result;
    }
    // The sealer said why the key or the certificate did not open; no wait mends that either.
    if (refused)
        return result;
    if (seal.size() < plan.minimumSeal || !fs::exists(input.sealedPath)) {
        say(plan.shortSealText);
        return result;
    }
    result.sealed = true;
    return result;
}

bool SealRun(const TSealPlan& plan, const TSealHooks& hooks, TIssueRun& run) {
    const TSealResult sealed = SealDocument(plan,
                                            {run.branch.certificateFile, run.branch.keyFile,
                                             run.branch.keyPassword, run.sealedPath, run.document},
                                            hooks);
    run.seal = sealed.seal;
    run.cadena = sealed.cadena;
    return sealed.sealed;
}

} // namespace IssueSealing
