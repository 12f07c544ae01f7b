#include "DialogService.h"

#include <iostream>

namespace {

// Without a display nothing can be asked: report the text and take the cautious answer.
class ConsoleDialogs : public CancellingDialogs {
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
