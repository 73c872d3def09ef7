/*
 * Answers message box and save dialog requests, either through an installed function or with a Qt
 * dialog. MessageBox and SaveFileDialog look at their answerer first and build a Qt dialog only
 * when it is empty. For a message box the flags are split by masks into buttons, icon and default
 * button, and the button clicked is mapped back to its answer code. The answerers are plain
 * globals without a lock, so setting them and asking belong on one thread.
 */
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TMessageBoxAnswerer g_answerer;
TSaveDialogAnswerer g_saveAnswerer;

// Each mask cuts out one field that holds a single value. MB_YESNO | MB_ICONWARNING |
// MB_DEFBUTTON2 is 0x134, which splits into 0x4, 0x30 and 0x100.
constexpr unsigned kTypeMask = 0xF;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kDefaultMask = 0xF00;

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
};

// The order counts: ShowMessageBox takes the default button by its index here and makes the last
// entry the escape button.
std::vector<ButtonChoice> ButtonsFor(unsigned flags)
{
    switch (flags & kTypeMask) {
    case MB_OKCANCEL:
        return { { QMessageBox::Ok, IDOK }, { QMessageBox::Cancel, IDCANCEL } };
    case MB_YESNO:
        return { { QMessageBox::Yes, IDYES }, { QMessageBox::No, IDNO } };
    case MB_RETRYCANCEL:
        return { { QMessageBox::Retry, IDRETRY }, { QMessageBox::Cancel, IDCANCEL } };
    default:
        return { { QMessageBox::Ok, IDOK } };
    }
}

QMessageBox::Icon IconFor(unsigned flags)
{
    // The field is compared as a whole, not bit by bit: MB_ICONWARNING (0x30) contains the bits of
    // both MB_ICONERROR (0x10) and MB_ICONQUESTION (0x20).
    switch (flags & kIconMask) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowMessageBox(const TMessageBoxRequest& request)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(request.Caption));
    // Left to detect the format, Qt could take a text with tags in it for rich text and hide them.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(request.Text));
    box.setIcon(IconFor(request.Flags));
    if (request.Flags & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    const std::vector<ButtonChoice> choices = ButtonsFor(request.Flags);
    // Runs parallel to choices, so one index serves both. The box owns the buttons, and the
    // pointers hold only while it lives.
    std::vector<QPushButton*> buttons;
    for (const ButtonChoice& choice : choices)
        buttons.push_back(box.addButton(choice.button));
    // The clamp below covers a box with one button: MB_DEFBUTTON2 asks for index 1, and min(1, 0)
    // falls back to the OK button.
    const std::size_t defaultIndex = (request.Flags & kDefaultMask) == MB_DEFBUTTON2 ? 1 : 0;
    box.setDefaultButton(buttons[std::min(defaultIndex, buttons.size() - 1)]);

    // Escape and the close box answer Cancel where there is one, OK on a box
    // with only OK. A Yes/No question has no escape button, so Qt lets
    // neither get out of it: the user must decide.
    int escapeAnswer = IDOK;
    if ((request.Flags & kTypeMask) == MB_YESNO) {
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    } else {
        box.setEscapeButton(buttons.back());
        escapeAnswer = choices.back().answer;
    }

    // Without a parent the box is modal to the whole application; showing
    // it activates it, so MB_SETFOREGROUND needs nothing more.
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == clicked)
            return choices[i].answer;
    }
    // Reached when the box ended with no button of ours recorded as clicked.
    return escapeAnswer;
}

} // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    const TMessageBoxRequest request { text, caption, flags };
    if (g_answerer) {
        // A copy, so that an answerer may replace itself while it answers.
        const TMessageBoxAnswerer answerer = g_answerer;
        return answerer(request);
    }
    return ShowMessageBox(request);
}

TMessageBoxAnswerer SetMessageBoxAnswerer(TMessageBoxAnswerer answerer)
{
    return std::exchange(g_answerer, std::move(answerer));
}

// --- Save dialog --------------------------------------------------------------

namespace {

// Builds "PDF document (*.pdf)". Qt takes the pattern from the parentheses, and suffixFor compares
// the whole text to find the type again.
QString NameFilter(const TFileType& type)
{
    return QString::fromStdString(type.Description + " (*." + type.Extension + ")");
}

std::string ShowSaveDialog(const TSaveDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.Title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const TFileType& type : request.Types)
        filters << NameFilter(type);
    dialog.setNameFilters(filters);
    // A name typed without an extension takes that of the type chosen.
    auto suffixFor = [&request](const QString& filter) {
        for (const TFileType& type : request.Types)
            if (NameFilter(type) == filter)
                return QString::fromStdString(type.Extension);
        return QString();
    };
    // The slot holds references to locals, which is sound because the dialog and its connection
    // end with this function.
    QObject::connect(&dialog, &QFileDialog::filterSelected,
        [&dialog, &suffixFor](const QString& filter) { dialog.setDefaultSuffix(suffixFor(filter)); });
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.first());
        // The signal tells of the user's choices, so the suffix for the first filter is set by
        // hand.
        dialog.setDefaultSuffix(suffixFor(filters.first()));
    }
    // Splits the proposal: "/home/docs/a.pdf" opens the folder "/home/docs" with "a.pdf" filled
    // in. A relative name is resolved against the current directory.
    const QFileInfo proposed(QString::fromStdString(request.FileName));
    dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first().toStdString();
}

} // namespace

std::string SaveFileDialog(const TSaveDialogRequest& request)
{
    if (g_saveAnswerer) {
        // Copied for the same reason as in MessageBox.
        const TSaveDialogAnswerer answerer = g_saveAnswerer;
        return answerer(request);
    }
    return ShowSaveDialog(request);
}

TSaveDialogAnswerer SetSaveDialogAnswerer(TSaveDialogAnswerer answerer)
{
    return std::exchange(g_saveAnswerer, std::move(answerer));
}

// Empty when Qt cannot determine the location; the folder named need not exist yet.
std::string DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}
