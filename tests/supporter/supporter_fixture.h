#pragma once

// What the supporter's tests share: a main window like the program's (a File
// menu with Exit, a Help menu) that owns a setup supporter, a person who
// answers message boxes, and a way to let the event loop run.

#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "supporter/setup_supporter.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace supporter_test {

struct MainWindowOptions {
    bool WithMenu { true };
    std::string FileCaption { "&File" };
};

// A main window owned by the application, made the application's main window
// for its lifetime, with a supporter set up like the program's layout.
class MainWindow {
public:
    explicit MainWindow(MainWindowOptions options = {})
        : m_previous(Application->MainForm())
    {
        Form = new TForm(Application);
        Form->SetBounds(100, 50, 831, 645);
        if (options.WithMenu) {
            Menu = new TMainMenu(Form);
            File = new TMenuItem(Form);
            File->SetCaption(options.FileCaption);
            Menu->Items()->Add(File);
            Exit = new TMenuItem(Form);
            Exit->SetCaption("&Exit");
            File->Add(Exit);
            auto* help = new TMenuItem(Form);
            help->SetCaption("&Help");
            Menu->Items()->Add(help);
            Form->SetMenu(Menu);
        }
        Application->SetMainForm(Form);
        Supporter = new TSetupSupporter(Form);
        Supporter->SetName("SetSup");
        Supporter->SetCompanyName("KELIX");
        Supporter->SetCardNameA("DPX-508");
        Supporter->SetCallHow("Monday through Friday, 8:00 a.m. to 5:00 p.m. Pacific time, at (555) 010-4477");
        Supporter->SetMultiPort(true);
        Supporter->SetChangeButtons(true);
    }
    ~MainWindow()
    {
        delete Form;
        Application->SetMainForm(m_previous);
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    TForm* Form { nullptr };
    TMainMenu* Menu { nullptr };
    TMenuItem* File { nullptr };
    TMenuItem* Exit { nullptr };
    TSetupSupporter* Supporter { nullptr };

private:
    TForm* m_previous { nullptr };
};

// Answers every message box with the next scripted answer (then IDCANCEL,
// or IDOK for a box with only OK) and keeps what was asked.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::vector<int> answers = {})
        : m_answers(std::move(answers))
    {
        m_previous = SetMessageBoxAnswerer([this](const TMessageBoxRequest& request) {
            Asked.push_back(request);
            if (WhileShown)
                WhileShown(request);
            if (m_next < m_answers.size())
                return m_answers[m_next++];
            return (request.Flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
        });
    }
    ~BoxAnswerer() { SetMessageBoxAnswerer(std::move(m_previous)); }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    std::vector<TMessageBoxRequest> Asked;
    // Looks at the program's state while a box is open.
    std::function<void(const TMessageBoxRequest&)> WhileShown;

private:
    std::vector<int> m_answers;
    std::size_t m_next { 0 };
    TMessageBoxAnswerer m_previous;
};

// Runs the event loop until done() or the time is up; true when done.
inline bool ProcessUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(3))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline void ProcessFor(std::chrono::milliseconds duration)
{
    ProcessUntil([] { return false; }, duration);
}

} // namespace supporter_test
