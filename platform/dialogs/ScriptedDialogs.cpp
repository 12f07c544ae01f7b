/*
 * Each override appends a DialogCall to m_calls, then takes its answer from the front of the queue
 * for its kind and throws Unexpected when that queue is empty. Construction and destruction swap
 * the object in and out of the global service slot. Instances restore their predecessors correctly
 * only when they are destroyed in reverse order of creation.
 */
#include "ScriptedDialogs.h"

std::function<std::string(TForm&)> ScriptedDialogs::FormName;

ScriptedDialogs::ScriptedDialogs() {
    // m_previous is nullptr when the fallback was installed, and SetDialogService(nullptr) in the
    // destructor brings the fallback back.
    m_previous = SetDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    SetDialogService(m_previous);
}

std::vector<DialogCall> ScriptedDialogs::Messages() const {
    std::vector<DialogCall> out;
    for (const auto& c : m_calls)
        if (c.kind == DialogCall::Kind::Message)
            out.push_back(c);
    return out;
}

bool ScriptedDialogs::AllAnswered() const {
    return m_messages.empty() && m_inputs.empty() && m_files.empty() && m_modals.empty();
}

ModalResult ScriptedDialogs::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                        MsgButtons buttons) {
    m_calls.push_back({DialogCall::Kind::Message, caption, text, icon, buttons, false});
    if (WhileMessageOpen) {
        // A copy, because the callback may open a message box itself, which appends to m_calls and
        // can move the element a reference would point at.
        const DialogCall open = m_calls.back();
        WhileMessageOpen(open);
    }
    // OK-only boxes are answered before the queue is looked at, so they never use up a queued
    // answer or throw.
    if (buttons == MsgButtons::Ok)
        return ModalResult::Ok;
    if (m_messages.empty())
        throw Unexpected("unanswered message box: " + caption + ": " + text);
    ModalResult r = m_messages.front();
    m_messages.pop_front();
    return r;
}

bool ScriptedDialogs::InputBox(const std::string& caption, const std::string& prompt, std::string& value,
                               bool password) {
    m_calls.push_back(
        {DialogCall::Kind::Input, caption, prompt, MsgIcon::None, MsgButtons::OkCancel, password});
    if (m_inputs.empty())
        throw Unexpected("unanswered input box: " + caption + ": " + prompt);
    auto answer = std::move(m_inputs.front());
    m_inputs.pop_front();
    // A queued nullopt plays a cancel and leaves value as the caller set it.
    if (!answer)
        return false;
    value = *answer;
    return true;
}

bool ScriptedDialogs::NextFile(const std::string& title, DialogCall::Kind kind, std::string& path) {
    // The incoming path is recorded as the text, so a test can check the proposed file or folder.
    m_calls.push_back({kind, title, path, MsgIcon::None, MsgButtons::OkCancel, false});
    if (m_files.empty())
        throw Unexpected("unanswered file dialog: " + title);
    auto answer = std::move(m_files.front());
    m_files.pop_front();
    if (!answer)
        return false;
    path = *answer;
    return true;
}

bool ScriptedDialogs::OpenFile(const FileDialogOptions& options, std::string& path) {
    return NextFile(options.title, DialogCall::Kind::OpenFile, path);
}

bool ScriptedDialogs::SaveFile(const FileDialogOptions& options, std::string& path) {
    return NextFile(options.title, DialogCall::Kind::SaveFile, path);
}

bool ScriptedDialogs::SelectFolder(const std::string& caption, std::string& path) {
    return NextFile(caption, DialogCall::Kind::Folder, path);
}

ModalResult ScriptedDialogs::ShowModal(TForm& form) {
    const std::string name = FormName ? FormName(form) : std::string();
    m_calls.push_back({DialogCall::Kind::Modal, name, "", MsgIcon::None, MsgButtons::Ok, false});
    if (m_modals.empty())
        throw Unexpected("unanswered modal window: " + name);
    // Popped before run is called, so a window that opens another modal window inside run takes
    // the next queued entry.
    auto run = std::move(m_modals.front());
    m_modals.pop_front();
    return run(form);
}

bool ScriptedDialogs::ShellOpen(const std::string& target) {
    m_calls.push_back({DialogCall::Kind::Shell, "", target, MsgIcon::None, MsgButtons::Ok, false});
    return m_shellResult;
}
