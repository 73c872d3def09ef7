#pragma once

// Standard message boxes and the save dialog. They go through replaceable
// answerers so that tests can answer them without a person.

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Flags of a message box, combined with |.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_SETFOREGROUND = 0x10000;
constexpr unsigned MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct TMessageBoxRequest {
    std::string Text;
    std::string Caption;
    unsigned Flags { MB_OK };
    // Captions for the buttons, in their order, in place of the standard
    // ones ("&Apply" for Yes); the answers stay those of the standard buttons.
    std::vector<std::string> ButtonTexts;
};

// Shows a modal message box (the program's other windows are disabled while
// it is open) and returns the answer.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
int MessageBox(const TMessageBoxRequest& request);

// Replaces the person who answers message boxes; an empty answerer restores
// the real dialog. Returns the previous answerer.
using TMessageBoxAnswerer = std::function<int(const TMessageBoxRequest&)>;
TMessageBoxAnswerer SetMessageBoxAnswerer(TMessageBoxAnswerer answerer);

// --- Save dialog --------------------------------------------------------------

struct TFileType {
    std::string Description; // "PDF document"
    std::string Extension;   // "pdf", without the dot
};

struct TSaveDialogRequest {
    std::string Title;
    // The proposed file, folder included.
    std::string FileName;
    // The first is chosen at first.
    std::vector<TFileType> Types;
};

// What the person did in the dialog: the name typed (or picked) and the type
// chosen in the filter list. An empty name cancels.
struct TSaveDialogAnswer {
    TSaveDialogAnswer() = default;
    TSaveDialogAnswer(std::string fileName, int typeIndex = 0)
        : FileName(std::move(fileName))
        , TypeIndex(typeIndex)
    {
    }
    std::string FileName;
    int TypeIndex { 0 };
};

// The file a name stands for: a name that ends in the extension of one of
// the types (letter case aside) keeps it, whatever type was chosen; any other
// name gets the chosen type's extension added ("x.jpg" becomes "x.jpg.pdf").
std::string FileNameOfType(const std::string& typed, const std::vector<TFileType>& types, int chosen);

// Asks for a file to write in the standard save dialog. The file's name
// follows FileNameOfType; when that file exists, a question asks whether to
// replace it, and No goes back to the dialog. Returns the file, or an empty
// text when the user cancels.
std::string SaveFileDialog(const TSaveDialogRequest& request);

using TSaveDialogAnswerer = std::function<TSaveDialogAnswer(const TSaveDialogRequest&)>;
// Replaces the person who answers save dialogs; an empty answerer restores
// the real dialog. Returns the previous answerer.
TSaveDialogAnswerer SetSaveDialogAnswerer(TSaveDialogAnswerer answerer);

// The user's documents folder.
std::string DocumentsFolder();
