#include "Dialogs.h"

#include "Forms.h"
#include "ProgramFolder.h"
#include "VclPrivate.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolTip>
#include <QUrl>
#include <QWidget>

FileDialogOptions TOpenDialog::Options() const {
    FileDialogOptions o;
    o.title = Title;
    o.filter = Filter;
    o.initialDir = InitialDir;
    o.fileName = FileName;
    o.defaultExt = DefaultExt;
    return o;
}

bool TOpenDialog::Execute() {
    std::string path = FileName;
    if (!Dialogs().OpenFile(Options(), path))
        return false;
    FileName = path;
    return true;
}

bool TSaveDialog::Execute() {
    std::string path = FileName;
    if (!Dialogs().SaveFile(Options(), path))
        return false;
    FileName = path;
    return true;
}

bool SelectDirectory(const std::string& caption, std::string& folder) {
    return Dialogs().SelectFolder(caption, folder);
}

void TBalloonHint::ShowHint(TControl* control) {
    if (!control || !control->Widget())
        return;
    QWidget* w = control->Widget();
    QString text = vcl::Q(Title);
    if (!Description.empty())
        text = text.isEmpty()
                   ? vcl::Q(Description)
                   : "<b>" + text.toHtmlEscaped() + "</b><br>" + vcl::Q(Description).toHtmlEscaped();
    QToolTip::showText(w->mapToGlobal(QPoint(w->width() / 2, w->height())), text, w, QRect(), HideAfter);
}

void TBalloonHint::HideHint() {
    QToolTip::hideText();
}

std::string QtFileFilter(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string name = parts[i];
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        // Qt reads the patterns from the last parentheses. A name that shows its patterns there is
        // kept as it is; any other name is kept whole, the patterns after it.
        const size_t open = name.rfind('(');
        const bool shown = open != std::string::npos && name.back() == ')' &&
                           name.substr(open + 1, name.size() - open - 2) == patterns;
        if (!shown)
            name += " (" + patterns + ")";
        if (!out.empty())
            out += ";;";
        out += name;
    }
    return out;
}

namespace {

// Every box opens over the program's window that asked for it, above windows that stay on top.
QWidget* ActiveWindow() {
    return vcl::DialogOwner();
}

// A box at least as wide as its caption, so the window manager does not cut the caption
// ("Quentho...Divisas"). QMessageBox sizes itself to its text: a spacer across its grid sets the
// floor.
void WideEnoughForCaption(QMessageBox& box) {
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    // The caption, the window manager's buttons at its right and the frame's borders.
    const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + 120;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void StackOverProgram(QWidget* dialog) {
    vcl::StackAbove(dialog, dialog->parentWidget());
}

// An input box opens in the middle of the screen's work area, not over its owner (the main
// window is a bar at the top of the screen and its tool bar would be covered).
void CentreOnScreen(QWidget* dialog) {
    QWidget* owner = dialog->parentWidget();
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog->adjustSize();
    const QRect area = screen->availableGeometry();
    dialog->move(area.x() + (area.width() - dialog->width()) / 2,
                 area.y() + (area.height() - dialog->height()) / 2);
}

} // namespace

ModalResult QtDialogs::MessageBox(const std::string& caption, const std::string& text, MsgIcon icon,
                                  MsgButtons buttons) {
    vcl::EnsureQtApplication();
    // Made on the heap: an owner that goes while the box is open (the splash on its timer) takes
    // the box with it, and the box then answers as Esc would.
    QPointer<QMessageBox> guard = new QMessageBox(ActiveWindow());
    QMessageBox& box = *guard;
    box.setWindowTitle(vcl::Q(caption));
    box.setText(vcl::Q(text));
    switch (icon) {
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        break;
    }
    struct Choice {
        const char* text;
        QMessageBox::ButtonRole role;
        ModalResult result;
    };
    std::vector<Choice> choices;
    switch (buttons) {
    case MsgButtons::Ok:
        choices = {{"Aceptar", QMessageBox::AcceptRole, ModalResult::Ok}};
        break;
    case MsgButtons::OkCancel:
        choices = {{"Aceptar", QMessageBox::AcceptRole, ModalResult::Ok},
                   {"Cancelar", QMessageBox::RejectRole, ModalResult::Cancel}};
        break;
    case MsgButtons::YesNo:
        choices = {{"Sí", QMessageBox::YesRole, ModalResult::Yes},
                   {"No", QMessageBox::NoRole, ModalResult::No}};
        break;
    case MsgButtons::YesNoCancel:
        choices = {{"Sí", QMessageBox::YesRole, ModalResult::Yes},
                   {"No", QMessageBox::NoRole, ModalResult::No},
                   {"Cancelar", QMessageBox::RejectRole, ModalResult::Cancel}};
        break;
    case MsgButtons::RetryCancel:
        choices = {{"Reintentar", QMessageBox::AcceptRole, ModalResult::Retry},
                   {"Cancelar", QMessageBox::RejectRole, ModalResult::Cancel}};
        break;
    case MsgButtons::AbortRetryIgnore:
        choices = {{"Anular", QMessageBox::RejectRole, ModalResult::Abort},
                   {"Reintentar", QMessageBox::AcceptRole, ModalResult::Retry},
                   {"Omitir", QMessageBox::ApplyRole, ModalResult::Ignore}};
        break;
    }
    std::vector<QAbstractButton*> made;
    for (const Choice& c : choices)
        made.push_back(box.addButton(QString::fromUtf8(c.text), c.role));
    box.setDefaultButton(static_cast<QPushButton*>(made.front()));
    // Esc answers as the last button does (Cancel, No); a box with one button closes with it.
    box.setEscapeButton(made.back());
    WideEnoughForCaption(box);
    StackOverProgram(&box);
    box.exec();
    if (!guard)
        return choices.back().result;
    ModalResult result = choices.back().result;
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            result = choices[i].result;
    delete guard.data();
    return result;
}

bool QtDialogs::InputBox(const std::string& caption, const std::string& prompt, std::string& value,
                         bool password) {
    vcl::EnsureQtApplication();
    QInputDialog dialog(ActiveWindow());
    dialog.setWindowTitle(vcl::Q(caption));
    dialog.setLabelText(vcl::Q(prompt));
    dialog.setTextValue(vcl::Q(value));
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText("Aceptar");
    dialog.setCancelButtonText("Cancelar");
    StackOverProgram(&dialog);
    CentreOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = vcl::S(dialog.textValue());
    return true;
}

namespace {
// Qt's file model writes the dates of its "modified" column in the desktop's language; the
// program writes them in its own Mexican Spanish, as the dialog's other words.
class ProgramLocaleDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

// A dialog given no folder opens in the program folder, every time: Qt's own would open in the
// folder the last dialog of the session ended in.
QString ProgramDialogFolder() {
    return vcl::Q(ProgramFolder());
}

// Qt's own dialog, in the program's Spanish whatever the desktop's language.
void UseProgramLanguage(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new ProgramLocaleDates(&dialog));
}

bool RunFileDialog(const FileDialogOptions& options, std::string& path, QFileDialog::AcceptMode mode) {
    vcl::EnsureQtApplication();
    QFileDialog dialog(ActiveWindow(), vcl::Q(options.title));
    UseProgramLanguage(dialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!options.filter.empty())
        dialog.setNameFilter(vcl::Q(QtFileFilter(options.filter)));
    const QFileInfo info(vcl::Q(options.fileName));
    if (!options.initialDir.empty())
        dialog.setDirectory(vcl::Q(options.initialDir));
    else if (!options.fileName.empty() && !info.path().isEmpty() && info.path() != ".")
        dialog.setDirectory(info.path());
    else
        dialog.setDirectory(ProgramDialogFolder());
    if (!options.fileName.empty())
        dialog.selectFile(info.fileName());
    if (!options.defaultExt.empty())
        dialog.setDefaultSuffix(vcl::Q(options.defaultExt));
    StackOverProgram(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = vcl::S(dialog.selectedFiles().front());
    return true;
}
} // namespace

bool QtDialogs::OpenFile(const FileDialogOptions& options, std::string& path) {
    return RunFileDialog(options, path, QFileDialog::AcceptOpen);
}

bool QtDialogs::SaveFile(const FileDialogOptions& options, std::string& path) {
    return RunFileDialog(options, path, QFileDialog::AcceptSave);
}

bool QtDialogs::SelectFolder(const std::string& caption, std::string& path) {
    vcl::EnsureQtApplication();
    QFileDialog dialog(ActiveWindow(), vcl::Q(caption), path.empty() ? ProgramDialogFolder() : vcl::Q(path));
    UseProgramLanguage(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    StackOverProgram(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = vcl::S(dialog.selectedFiles().front());
    return true;
}

ModalResult QtDialogs::ShowModal(TForm& form) {
    return form.RunModalLoop();
}

bool QtDialogs::ShellOpen(const std::string& target) {
    vcl::EnsureQtApplication();
    const QString t = vcl::Q(target);
    const bool file = QFileInfo::exists(t);
    const QUrl url = file ? QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath()) : QUrl::fromUserInput(t);
    if (!url.isValid())
        return false;
    // The desktop's opener, xdg-open, hands the file or address to the application chosen for its
    // type; where none is chosen it only complains on standard error, so that is asked first.
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty())
        return false;
    const QString type =
        file ? QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name() : "x-scheme-handler/" + url.scheme();
    const QString query = QStandardPaths::findExecutable("xdg-mime");
    if (!query.isEmpty() && (file || qEnvironmentVariableIsEmpty("BROWSER"))) {
        QProcess ask;
        ask.start(query, {"query", "default", type});
        if (ask.waitForFinished(5000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0 &&
            ask.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}
