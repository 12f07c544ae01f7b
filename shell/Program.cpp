#include "Program.h"

#include "Autenticacion.h"
#include "BridgeJournalKinds.h"
#include "BridgeTXT.h"
#include "DescAdi.h"
#include "Dialogs.h"
#include "Format.h"
#include "Forms.h"
#include "IEPSG.h"
#include "InputHold.h"
#include "IssueJournalKinds.h"
#include "Parcialidades.h"
#include "RegimenFiscal.h"
#include "SmallDialogs.h"
#include "Unit18.h"
#include "splash_screen.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// The windows of the start-up in the order they must be created: the splash first (it becomes the
// main form and holds the single-instance guard), then the company chooser "Empresas", the concept
// text editor, the customs-data dialog, the IEPS calculator, the additional description, the TXT
// bridge settings, the bridge credentials, the tax regime, the installments and the discount
// reason, then the signing window that is never shown. Each joins this list, in that order, once
// its class exists.
const std::vector<std::function<void()>>& StartupWindows() {
    static const std::vector<std::function<void()>> windows = {
        [] { Application->CreateForm(Form6); },
        [] { Application->CreateForm(Form18); },
        [] { Application->CreateForm(MultiEdit); },
        [] { Application->CreateForm(InfoAduanera); },
        [] { Application->CreateForm(IEPSF); },
        // The dialog registers itself as the renderer's additional description.
        [] {
            TDescAdiF* descripcion = nullptr;
            Application->CreateForm(descripcion);
        },
        [] { Application->CreateForm(BridgeTXTForma); },
        [] { Application->CreateForm(AutenticacionF); },
        [] { Application->CreateForm(RegimenFiscalFrm); },
        [] { Application->CreateForm(ParcialidadesFrm); },
        [] { Application->CreateForm(MotivoDescuentoFrm); },
        [] { Application->CreateForm(Form15); },
    };
    return windows;
}

} // namespace

void CreateProgramWindows(const std::function<void()>& afterSplash) {
    // Showing the splash runs its events, and a loaded machine may take longer than the splash's
    // time to make the windows behind it.
    struct Making {
        Making() { splash_screen::MakingWindows = true; }
        ~Making() { splash_screen::MakingWindows = false; }
    } making;
    const auto& windows = StartupWindows();
    for (size_t i = 0; i < windows.size(); ++i) {
        windows[i]();
        if (i == 0 && afterSplash)
            afterSplash();
    }
}

void KeepWindowsAliveWhileStamping() {
    // Only under a road's hold: elsewhere (the recovery of a company being opened) the user's input
    // would reach windows that do not expect it.
    IssueJournal::WhileStampWaits() = [] {
        if (TInputHold::Active() && Application)
            Application->ProcessMessages();
    };
    IssueJournal::StampWaitNotice() = [](const std::string& text) { TInputHold::SetNotice(text); };
}

int RunProgram(int argc, char** argv) {
    // Without a display Qt would abort; the user reads one line instead.
    if (std::string why; !TApplication::CanShowWindows(why)) {
        std::fprintf(stderr, "quenthora: %s\n", why.c_str());
        return 1;
    }

    // Files the program reads from "the current folder" are its own.
    std::error_code ec;
    std::filesystem::current_path(ProgramFolder(), ec);

    TApplication application;
    Application->Initialize(argc, argv);
    KeepWindowsAliveWhileStamping();
    QtDialogs dialogs;
    SetDialogService(&dialogs);
    ForceProgramFormats();
    // Every company opened finishes what a closed session left of each document kind.
    IssueJournal::RegisterBuiltInKinds();
    IssueJournal::RegisterBridgeKinds();

    Application->SetTitle(ProductName);
    // The splash shows as soon as it exists, while the other windows are made behind it; the
    // message loop then goes on with it as the main form.
    CreateProgramWindows([] {
        if (Form6 && Application->ShowMainForm() && !Application->Terminated())
            Application->ShowNow(Form6);
    });
    Application->Run();
    const int exitCode = Application->ExitCode();

    // The windows go while the dialog service is still in place.
    application.DestroyComponents();
    SetDialogService(nullptr);
    return exitCode;
}
