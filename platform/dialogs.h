#pragma once

// Standard message boxes. They go through a replaceable answerer so that
// tests can answer them without a person.

#include <functional>
#include <string>

// Flags of a message box, combined with |.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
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
};

// Shows a modal message box (the program's other windows are disabled while
// it is open) and returns the answer.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// Replaces the person who answers message boxes; an empty answerer restores
// the real dialog. Returns the previous answerer.
using TMessageBoxAnswerer = std::function<int(const TMessageBoxRequest&)>;
TMessageBoxAnswerer SetMessageBoxAnswerer(TMessageBoxAnswerer answerer);
