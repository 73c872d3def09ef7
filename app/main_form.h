#pragma once

// The program's one main window: the photograph of the card with its
// highlight circles, one option panel per jumper group, the menu bar and the
// setup supporter.

#include "card/card_settings.h"
#include "platform/forms.h"
#include "sysinfo/conflict_check.h"

#include <array>
#include <ctime>
#include <string>

class TMainMenu;
class TMenuItem;
class TLabel;
class TEdit;
class TComboBox;
class TBoardImage;
class TBoardHighlight;
class TRadioPanel;
class TThreeJumper;
class TTwoJumper;
class TBaseAddress;
class TSetupSupporter;
struct TSheet;

class TMainForm : public TForm {
public:
    DECLARE_CLASS_NAME(TMainForm)
    explicit TMainForm(TComponent* owner);

    // --- Layout components ---
    TBoardImage* BoardImage1 { nullptr };
    TBoardHighlight* Base { nullptr };
    TBoardHighlight* IRQA { nullptr };
    TBoardHighlight* IRQB { nullptr };
    TBoardHighlight* Buffer { nullptr };
    TBoardHighlight* Bits { nullptr };
    TBoardHighlight* IEnableA { nullptr };
    TBoardHighlight* IEnableB { nullptr };
    TBoardHighlight* IEnableC { nullptr };
    TBoardHighlight* IEnableD { nullptr };
    TBoardHighlight* IEnableE { nullptr };
    TBoardHighlight* PullHighlightA { nullptr };
    TBoardHighlight* PullHighlightB { nullptr };
    TBoardHighlight* PullHighlightC { nullptr };
    TBoardHighlight* PullHighlightD { nullptr };
    TBoardHighlight* PullHighlightE { nullptr };

    TRadioPanel* BitsPanel { nullptr };
    TThreeJumper* BitsJumperA { nullptr };
    TThreeJumper* BitsJumperB { nullptr };
    TComboBox* BitsBox { nullptr };

    TRadioPanel* BasePanel { nullptr };
    TBaseAddress* BaseBA { nullptr };
    TEdit* BaseEdit { nullptr };

    TRadioPanel* IRQPanel { nullptr };
    TComboBox* IRQBox { nullptr };

    TRadioPanel* BufferPanel { nullptr };
    TThreeJumper* BufferJumper { nullptr };
    TComboBox* BufferBox { nullptr };

    TRadioPanel* IEnablePanel { nullptr };
    TThreeJumper* IEnableJumper { nullptr };
    TComboBox* IEnableBox { nullptr };

    TRadioPanel* PullPanel { nullptr };

    TMainMenu* MainMenu1 { nullptr };
    TMenuItem* File1 { nullptr };
    TMenuItem* SaveSettingsSheet1 { nullptr };
    TMenuItem* PrintSettingsSheet1 { nullptr };
    TMenuItem* N1 { nullptr };
    TMenuItem* Exit2 { nullptr };
    TMenuItem* Help1 { nullptr };
    TMenuItem* Howtousethisprogram1 { nullptr };
    TMenuItem* TechnicalSupport1 { nullptr };

    TSetupSupporter* SetSup { nullptr };

    // The IRQ panel's two-pin jumpers by tag 1 to 11 (index 0 unused); owned
    // by the window, created at the panel's first entry or the list's first
    // use, whichever comes first.
    std::array<TTwoJumper*, 12> IRQJumpers {};

    // --- Handlers ---
    void FormActivate(TObject* sender);
    void Exit2Click(TObject* sender);
    void Howtousethisprogram1Click(TObject* sender);
    void TechnicalSupport1Click(TObject* sender);

    // Jumper options (jumper_options.cpp).
    void BitsBoxChange(TObject* sender);
    void BitsJumperAClick(TObject* sender);
    void BitsJumperBClick(TObject* sender);
    void BitsPanelEnter(TObject* sender);
    void BufferBoxChange(TObject* sender);
    void BufferJumperClick(TObject* sender);
    void BufferPanelEnter(TObject* sender);
    void IEnableBoxChange(TObject* sender);
    void IEnableJumperClick(TObject* sender);
    void IEnablePanelEnter(TObject* sender);
    void IRQBoxChange(TObject* sender);
    void IRQJumperClick(TObject* sender);
    void IRQPanelEnter(TObject* sender);

    // Base address entry (base_address_entry.cpp).
    void BaseEditKeyPress(TObject* sender, char& key);
    // A switch flipped by hand: the box shows where the card now answers.
    void BaseBAChange(TObject* sender);

    // The settings sheet (settings_sheet_commands.cpp).
    void SaveSettingsSheet1Click(TObject* sender);
    void PrintSettingsSheet1Click(TObject* sender);
    // The sheet of the settings as they stand; reads the controls only.
    TSheet SettingsSheet();
    // Before a sheet is made while the address box or a list shows text
    // that is not its applied choice, asks whether to apply it or keep what
    // the drawings show (unapplied_entries.cpp). False when the user cancels
    // or the text cannot be applied: no sheet is made then.
    bool SettleUnappliedEntries(const std::string& command);

    // The settings the jumpers and switches stand for (chosen_settings.cpp).
    TCardSettings CardSettings() const;
    // Puts jumpers, switches and lists on the settings, as a user's choices
    // would, without firing their events.
    void SetCardSettings(const TCardSettings& settings);

    // The conflict check against this computer (system_conflicts.cpp).
    void BasePanelActivate(TObject* sender);
    void CheckPortConflicts();
    void CheckIrqConflicts();

private:
    void CreateLayout();
    void CreateBitsPanel();
    void CreateBasePanel();
    void CreateIRQPanel();
    void CreateBufferPanel();
    void CreateIEnablePanel();
    void CreatePullPanel();
    void CreateMenu();
    void CreateSupporter();
    void LinkLayout();
    void CreateIRQJumpers();
    bool m_irqJumpersCreated { false };
    // The last flip was of switch A4, which the card reads as zero at 120
    // bits; the Base Address window's status bar says so while that holds.
    bool m_a4FlipIgnored { false };
    TConflictCheck m_conflicts;
    // Where the last settings sheet was saved; the save dialog starts there.
    std::string m_sheetFolder;
};

// Gives an IRQ jumper its tag, its turn and its place on the IRQ panel.
void PlaceIRQJumper(TTwoJumper& jumper, int tag);
// The Base Address window's status: the verdict on the card's range, the
// time a range was found free (checked), and the note that switch A4
// counts as 0 when its last flip moved nothing but its knob.
TStatusText BaseAddressStatus(const TCardVerdict& verdict, std::time_t checked, bool a4Ignored);

extern TMainForm* MainForm;
