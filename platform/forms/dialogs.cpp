#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

TMessageBoxAnswerer g_answerer;
TSaveDialogAnswerer g_saveAnswerer;

constexpr unsigned kTypeMask = 0xF;
constexpr unsigned kIconMask = 0xF0;
constexpr unsigned kDefaultMask = 0xF00;

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonChoice> ButtonsFor(unsigned flags)
{
    switch (flags & kTypeMask) {
    case MB_OKCANCEL:
        return { { QMessageBox::Ok, IDOK }, { QMessageBox::Cancel, IDCANCEL } };
    case MB_YESNO:
        return { { QMessageBox::Yes, IDYES }, { QMessageBox::No, IDNO } };
    case MB_YESNOCANCEL:
        return { { QMessageBox::Yes, IDYES }, { QMessageBox::No, IDNO }, { QMessageBox::Cancel, IDCANCEL } };
    case MB_RETRYCANCEL:
        return { { QMessageBox::Retry, IDRETRY }, { QMessageBox::Cancel, IDCANCEL } };
    default:
        return { { QMessageBox::Ok, IDOK } };
    }
}

QMessageBox::Icon IconFor(unsigned flags)
{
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
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(request.Text));
    box.setIcon(IconFor(request.Flags));
    if (request.Flags & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    const std::vector<ButtonChoice> choices = ButtonsFor(request.Flags);
    std::vector<QPushButton*> buttons;
    for (const ButtonChoice& choice : choices) {
        buttons.push_back(box.addButton(choice.button));
        if (buttons.size() <= request.ButtonTexts.size())
            buttons.back()->setText(QString::fromStdString(request.ButtonTexts[buttons.size() - 1]));
    }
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
    return escapeAnswer;
}

} // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return MessageBox(TMessageBoxRequest { text, caption, flags, {} });
}

int MessageBox(const TMessageBoxRequest& request)
{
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

QString NameFilter(const TFileType& type)
{
    return QString::fromStdString(type.Description + " (*." + type.Extension + ")");
}

bool EndsWithNoCase(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size()
        && std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Whether an existing file may be replaced; the person may say no. What is
// no regular file is never replaced, and the writer says so: no question.
bool MayWrite(const std::string& fileName, const std::string& title)
{
    const QFileInfo file(QString::fromStdString(fileName));
    if (!file.exists() || !file.isFile())
        return true;
    return MessageBox(file.fileName().toStdString() + " already exists.\nDo you want to replace it?", title,
               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2)
        == IDYES;
}

// The toolkit's dialog, asking before a file is replaced under the name
// that will really be written, not the one typed.
class SaveDialog final : public QFileDialog {
public:
    explicit SaveDialog(const TSaveDialogRequest& request)
        : QFileDialog(QApplication::activeWindow(), QString::fromStdString(request.Title))
        , m_request(request)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontConfirmOverwrite);
        QStringList filters;
        for (const TFileType& type : request.Types)
            filters << NameFilter(type);
        setNameFilters(filters);
        if (!filters.isEmpty())
            selectNameFilter(filters.first());
        const QFileInfo proposed(QString::fromStdString(request.FileName));
        setDirectory(proposed.absolutePath());
        selectFile(proposed.fileName());
    }

    const std::string& Chosen() const { return m_chosen; }

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        // A folder is opened, not written.
        if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
            QFileDialog::accept();
            return;
        }
        // The toolkit shows a name that is no UTF-8 with stand-ins for the
        // bytes it cannot read, and would hand back the stand-ins: the sheet
        // would go to a new file beside the one chosen.
        if (files.first().contains(QChar::ReplacementCharacter)) {
            MessageBox(QFileInfo(files.first()).fileName().toStdString()
                    + "\nThis name, or its folder's, holds characters this window cannot show, so the sheet "
                      "cannot be saved under it from here. Choose another name, or save with the command "
                      "line's --sheet, which keeps a name as it is.",
                m_request.Title, MB_OK | MB_ICONWARNING);
            return;
        }
        const int type = int(nameFilters().indexOf(selectedNameFilter()));
        m_chosen = FileNameOfType(files.first().toStdString(), m_request.Types, type);
        if (MayWrite(m_chosen, m_request.Title))
            QFileDialog::accept();
    }

private:
    const TSaveDialogRequest& m_request;
    std::string m_chosen;
};

std::string ShowSaveDialog(const TSaveDialogRequest& request)
{
    SaveDialog dialog(request);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Chosen();
}

} // namespace

std::string FileNameOfType(const std::string& typed, const std::vector<TFileType>& types, int chosen)
{
    for (const TFileType& type : types)
        if (EndsWithNoCase(typed, "." + type.Extension))
            return typed;
    if (types.empty())
        return typed;
    if (chosen < 0 || chosen >= int(types.size()))
        chosen = 0;
    return typed + "." + types[std::size_t(chosen)].Extension;
}

std::string SaveFileDialog(const TSaveDialogRequest& request)
{
    if (!g_saveAnswerer)
        return ShowSaveDialog(request);
    // The answerer plays the person at the dialog; No to the question
    // brings them back to it.
    for (;;) {
        const TSaveDialogAnswerer answerer = g_saveAnswerer;
        const TSaveDialogAnswer answer = answerer(request);
        if (answer.FileName.empty())
            return {};
        const std::string fileName = FileNameOfType(answer.FileName, request.Types, answer.TypeIndex);
        if (MayWrite(fileName, request.Title))
            return fileName;
    }
}

TSaveDialogAnswerer SetSaveDialogAnswerer(TSaveDialogAnswerer answerer)
{
    return std::exchange(g_saveAnswerer, std::move(answerer));
}

std::string DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}
