#include "DialogService.h"

#include <iostream>

namespace {

// Without a display nothing can be asked: report the text and take the cautious answer.
class ConsoleDialogs : public DialogService {
public:
    ModalResult MessageBox(const std::string& caption, const std::string& text, MsgIcon,
                           MsgButtons buttons) override {
        std::cerr << caption << ": " << text << '\n';
        switch (buttons) {
        case MsgButtons::Ok:
            return ModalResult::Ok;
        case MsgButtons::YesNo:
            return ModalResult::No;
        default:
            return ModalResult::Cancel;
        }
    }
    bool InputBox(const std::string&, const std::string&, std::string&, bool) override { return false; }
    bool OpenFile(const FileDialogOptions&, std::string&) override { return false; }
    bool SaveFile(const FileDialogOptions&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, std::string&) override { return false; }
    ModalResult ShowModal(TForm&) override { return ModalResult::Cancel; }
    bool ShellOpen(const std::string&) override { return false; }
};

ConsoleDialogs g_console;
DialogService* g_service = &g_console;

} // namespace

DialogService& Dialogs() {
    return *g_service;
}

DialogService* SetDialogService(DialogService* service) {
    DialogService* previous = g_service;
    g_service = service ? service : &g_console;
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
