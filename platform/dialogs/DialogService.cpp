/*
 * Holds the installed dialog service behind a global pointer that starts at a console fallback,
 * and adds helpers that always go through it. SetDialogService puts the fallback back for nullptr,
 * so Dialogs() never returns an empty slot. ShellOpenOrTell and ShowMessage use whichever service
 * is installed when they are called. The title lives in a function-local static, so it exists
 * before any caller reads it.
 */
#include "DialogService.h"

#include <iostream>

namespace {

// Without a display nothing can be asked: report the text and take the cautious answer.
class ConsoleDialogs : public CancellingDialogs {
public:
    ModalResult MessageBox(const std::string& caption, const std::string& text, MsgIcon,
                           MsgButtons buttons) override {
        std::cerr << caption << ": " << text << '\n';
        // Only a box with just OK gets Ok; YesNo gets No, and every other set of buttons gets
        // Cancel.
        switch (buttons) {
        case MsgButtons::Ok:
            return ModalResult::Ok;
        case MsgButtons::YesNo:
            return ModalResult::No;
        default:
            return ModalResult::Cancel;
        }
    }
};

ConsoleDialogs g_console;
DialogService* g_service = &g_console;

} // namespace

DialogService& Dialogs() {
    return *g_service;
}

bool ShellOpenOrTell(const std::string& caption, const std::string& target) {
    if (Dialogs().ShellOpen(target))
        return true;
    const bool web = target.starts_with("http://") || target.starts_with("https://");
    Dialogs().MessageBox(caption,
                         "No se pudo abrir " + target + "\n\nNo hay un programa instalado para abrir " +
                             (web ? "páginas web" : "este tipo de archivo") + ". Instale uno (por ejemplo " +
                             (web ? "firefox-esr" : "evince para los PDF") + " y xdg-utils) o abra " +
                             (web ? "la dirección en su navegador." : "el archivo desde su carpeta."),
                         MsgIcon::Warning, MsgButtons::Ok);
    return false;
}

DialogService* SetDialogService(DialogService* service) {
    DialogService* previous = g_service;
    g_service = service ? service : &g_console;
    // The fallback is reported as nullptr, so handing the returned value back to SetDialogService
    // restores whatever was there, the fallback included.
    return previous == &g_console ? nullptr : previous;
}

namespace {
std::string& TitleSlot() {
    static std::string title = "Quenthora";
    return title;
}
} // namespace

const std::string& ApplicationTitle() {
    return TitleSlot();
}

void SetApplicationTitle(const std::string& title) {
    TitleSlot() = title;
}

void ShowMessage(const std::string& text) {
    Dialogs().MessageBox(ApplicationTitle(), text, MsgIcon::None, MsgButtons::Ok);
}
