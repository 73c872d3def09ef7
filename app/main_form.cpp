/*
 * Builds the card's window in code: the photograph with its highlight circles, the option panels,
 * the menu and the supporter. Small helpers create, name, size and parent each component, the
 * panel methods add starting states, texts and handlers, and LinkLayout then joins the circles to
 * their panels. The starting states matter beyond looks, because CardSettings reads the settings
 * back from these same controls. The IRQ jumpers are left out here; CreateIRQJumpers adds them on
 * first use. The supporter is only configured during construction and does its building when the
 * window is first activated.
 */
#include "app/main_form.h"

#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/radio_panel.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "resources/resources.h"
#include "supporter/help_form.h"
#include "supporter/setup_supporter.h"
#include "supporter/tech_form.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"

#include <initializer_list>
#include <span>
#include <string>
#include <utility>

// Null until a form is constructed; the constructor stores itself here before it builds the
// layout.
TMainForm* MainForm = nullptr;

namespace {

// When and where the maker's technical support answers.
constexpr const char* kCallHow =
    "Monday through Friday from 8:00 a.m. to 5:00 p.m. Pacific time at (555) 010-4477";

// Owner and parent are separate roles: the owner goes to the constructor, while the parent is the
// control the new one sits in and measures its position from. The parent is set last, so the
// control already has its name and bounds when it joins. T must be constructible from an owner
// alone.
template <typename T>
T* Create(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(owner);
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    return control;
}

// Right alignment is for captions that end at a jumper's right edge. Label2 spans 139 to 157,
// under a jumper that spans 115 to 158.
TLabel* AddLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height,
    const char* caption, TAlignment alignment = taLeftJustify)
{
    auto* label = Create<TLabel>(owner, parent, name, left, top, width, height);
    label->SetAlignment(alignment);
    label->SetCaption(caption);
    return label;
}

// The order of the items carries meaning: the change handlers compare the list's index with fixed
// numbers, and SetCardSettings passes the bit-width, buffer and interrupt values straight in as
// indexes. Reordering a choice array would therefore select the wrong jumper state.
TComboBox* AddComboBox(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
    std::span<const char* const> items)
{
    auto* box = Create<TComboBox>(owner, parent, name, left, top, width, 21);
    box->SetItemHeight(13);
    for (const char* item : items)
        box->Items().Add(item);
    box->SetTabOrder(0);
    return box;
}

// The form is both owner and parent of a panel, so left and top are window coordinates. Controls
// placed on the panel afterwards use the panel's own coordinates.
TRadioPanel* AddPanel(TMainForm* form, const char* name, int left, int top, int width, int height, int tabOrder,
    std::initializer_list<const char*> lines)
{
    auto* panel = Create<TRadioPanel>(form, form, name, left, top, width, height);
    panel->SetTabOrder(tabOrder);
    panel->SetBevelOuter(bvNone);
    for (const char* line : lines)
        panel->Lines().Add(line);
    return panel;
}

// Spoken is what a screen reader calls the jumper; meanings say, in words,
// what its open, left and right positions set.
TThreeJumper* AddThreeJumper(TComponent* owner, TWinControl* parent, const char* name, int left, int top, TJumperState state,
    const char* spoken, std::initializer_list<const char*> meanings)
{
    auto* jumper = Create<TThreeJumper>(owner, parent, name, left, top, 43, 18);
    jumper->SetJumperState(state);
    jumper->SetAccessibleName(spoken);
    // The exchange hands out the old position and steps to the next, so three meanings land on
    // jsOpen, jsLeft and jsRight in turn. This relies on the enumerators being consecutive in that
    // order, and on callers giving no more than three meanings.
    TJumperState position = jsOpen;
    for (const char* meaning : meanings)
        jumper->SetStateCaption(std::exchange(position, static_cast<TJumperState>(position + 1)), meaning);
    return jumper;
}

} // namespace

TMainForm::TMainForm(TComponent* owner)
    : TForm(owner)
{
    MainForm = this;
    SetLoading(true);
    SetName("MainForm");
    SetCaption("Setup");
    SetBounds(318, 238, 831, 645);
    SetPosition(poScreenCenter);
    SetWindowState(wsMaximized);
    SetAlign(alClient);
    SetColor(clWhite);
    OnActivate = TNotifyEvent(this, &TMainForm::FormActivate);
    CreateLayout();
    // Must follow CreateLayout: it calls methods through the circle, panel, image and menu
    // pointers, which are null until then.
    LinkLayout();
    SetLoading(false);
}

void TMainForm::CreateLayout()
{
    BoardImage1 = Create<TBoardImage>(this, this, "BoardImage1", 166, 234, 600, 207);
    // With automatic sizing off and stretching on, the photograph fills the 600 by 207 box
    // whatever its own size. The circle positions below are given for that box, so changing its
    // size calls for new circle coordinates.
    BoardImage1->SetAutoSize(false);
    BoardImage1->SetStretch(true);
    BoardImage1->SetAccessibleName("DPX-508 card");
    {
        auto photo = std::make_unique<TJPEGImage>();
        photo->LoadFromMemory(kBoardPhoto, kBoardPhotoSize);
        TPicture picture;
        // Ownership of the decoded photograph is handed over here; the local pointer must not be
        // used afterwards.
        picture.SetGraphic(std::move(photo));
        BoardImage1->SetPicture(picture);
    }

    // One table row per circle. The field is a reference to the form's own pointer member, so a
    // row both describes the circle and says where to store it. Circles that open the same panel
    // carry the same title, as with the two for the IRQ level; keep such titles identical when
    // editing one.
    struct Circle {
        TBoardHighlight*& field;
        const char* name;
        int left, top, width, height;
        const char* title;
        // The part the circle marks, as printed on the board.
        const char* marks;
    };
    for (const Circle& c : {
             Circle { Base, "Base", 534, 4, 20, 26, "Base &Address", "SW1" },
             Circle { IRQA, "IRQA", 360, 152, 25, 17, "&IRQ Level", "JP9" },
             Circle { IRQB, "IRQB", 400, 160, 30, 17, "&IRQ Level", "JP10" },
             Circle { Buffer, "Buffer", 534, 31, 17, 12, "&Buffer Enabling", "JP3" },
             Circle { Bits, "Bits", 503, 0, 23, 12, "Bit &Width", "JP1 and JP2" },
             Circle { IEnableA, "IEnableA", 8, 22, 16, 14, "Interrupt &Enabling", "JP4" },
             Circle { IEnableB, "IEnableB", 104, 22, 16, 14, "Interrupt &Enabling", "JP5" },
             Circle { IEnableC, "IEnableC", 200, 21, 16, 14, "Interrupt &Enabling", "JP6" },
             Circle { IEnableD, "IEnableD", 297, 21, 16, 14, "Interrupt &Enabling", "JP7" },
             Circle { IEnableE, "IEnableE", 393, 14, 16, 14, "Interrupt &Enabling", "JP8" },
             Circle { PullHighlightA, "PullHighlightA", 7, 37, 17, 119, "&Pull Up/Down", "RN1" },
             Circle { PullHighlightB, "PullHighlightB", 102, 37, 19, 119, "&Pull Up/Down", "RN2" },
             Circle { PullHighlightC, "PullHighlightC", 199, 36, 18, 122, "&Pull Up/Down", "RN3" },
             Circle { PullHighlightD, "PullHighlightD", 296, 36, 17, 119, "&Pull Up/Down", "RN4" },
             Circle { PullHighlightE, "PullHighlightE", 392, 36, 18, 119, "&Pull Up/Down", "RN5" },
         }) {
        // The row is const, but its field is a reference, so the assignment reaches the form's
        // member. The parent is the image, not the form, so left and top count from the
        // photograph's corner.
        c.field = Create<TBoardHighlight>(this, BoardImage1, c.name, c.left, c.top, c.width, c.height);
        c.field->SetTitle(c.title);
        c.field->SetAccessibleName(c.marks);
    }

    CreateBitsPanel();
    CreateBasePanel();
    CreateIRQPanel();
    CreateBufferPanel();
    CreateIEnablePanel();
    CreatePullPanel();
    CreateMenu();
    CreateSupporter();
}

void TMainForm::CreateBitsPanel()
{
    // The panels' tab orders run from 1 here to 6 on the pull-up panel, which makes them follow
    // one another from the keyboard in the order they are created.
    BitsPanel = AddPanel(this, "BitsPanel", 397, 94, 228, 68, 1,
        { "This jumper determines whether the card reserves 16 bytes(96-bit mode) or 32 bytes(120-bit mode) in "
          "memory. Note that operating at 120 bits requires the card to use the last base address switch located at "
          "A4; this switch will be treated as zero, regardless of whether it's set or not." });
    BitsPanel->OnEnter = TNotifyEvent(this, &TMainForm::BitsPanelEnter);
    // The two jumpers are mirror images: left on JP1 and right on JP2 both mean 96 bits. Their
    // starting states must agree, since CardSettings looks at JP1 alone and would not notice a JP2
    // that stands for the other width.
    BitsJumperA = AddThreeJumper(this, BitsPanel, "BitsJumperA", 115, 23, jsLeft, "JP1", { "", "96 bits", "120 bits" });
    BitsJumperA->OnClick = TNotifyEvent(this, &TMainForm::BitsJumperAClick);
    AddLabel(this, BitsPanel, "Label13", 128, 8, 18, 13, "JP1");
    AddLabel(this, BitsPanel, "Label14", 174, 8, 18, 13, "JP2");
    BitsJumperB = AddThreeJumper(this, BitsPanel, "BitsJumperB", 163, 23, jsRight, "JP2", { "", "120 bits", "96 bits" });
    BitsJumperB->OnClick = TNotifyEvent(this, &TMainForm::BitsJumperBClick);
    AddLabel(this, BitsPanel, "Label1", 115, 44, 12, 13, "96");
    AddLabel(this, BitsPanel, "Label2", 139, 44, 18, 13, "120", taRightJustify);
    AddLabel(this, BitsPanel, "Label3", 193, 44, 12, 13, "96", taRightJustify);
    AddLabel(this, BitsPanel, "Label4", 163, 44, 18, 13, "120");
    // The list gets no starting index here; BitsPanelEnter puts it on the choice the jumpers show.
    BitsBox = AddComboBox(this, BitsPanel, "BitsBox", 15, 20, 96, kBitWidthChoices);
    BitsBox->OnChange = TNotifyEvent(this, &TMainForm::BitsBoxChange);
    BitsBox->SetAccessibleName("Bit width");
}

void TMainForm::CreateBasePanel()
{
    BasePanel = AddPanel(this, "BasePanel", 646, 40, 161, 116, 2,
        { "Enter the base address(in hex, from 100 to 3F0) on the top and hit Enter; then set the card's address "
          "switch to match the one on the bottom." });
    BaseBA = Create<TBaseAddress>(this, BasePanel, "BaseBA", 32, 32, 102, 61);
    BaseBA->SetOrientation(otDown);
    BaseBA->SetNumSwitches(6);
    BaseBA->SetBaseAddressStr("200");
    // BaseBAChange writes into BaseEdit, which is created on the next line, so the switches must
    // not report a change before this method is through.
    BaseBA->OnChange = TNotifyEvent(this, &TMainForm::BaseBAChange);
    BaseEdit = Create<TEdit>(this, BasePanel, "BaseEdit", 64, 8, 41, 21);
    // Box and switches start on the same address. EnteredAddress takes the box's text only while
    // it agrees with the switches and otherwise goes by the switches, so a different text here
    // would not count as the setting.
    BaseEdit->SetText("200");
    BaseEdit->SetTabOrder(0);
    BaseEdit->OnKeyPress = TKeyPressEvent(this, &TMainForm::BaseEditKeyPress);
    BaseEdit->SetAccessibleName("Base address");
    // Panels with a list hook OnEnter to bring the list in line with the jumpers. This one has no
    // list and hooks its activation instead, for the conflict check.
    BasePanel->OnActivate = TNotifyEvent(this, &TMainForm::BasePanelActivate);
}

void TMainForm::CreateIRQPanel()
{
    IRQPanel = AddPanel(this, "IRQPanel", 248, 443, 256, 118, 3,
        { "Set these jumpers to specify what IRQ the DPX-508 generates an interrupt on. If set to \"None\", no "
          "interrupt will be generated." });
    IRQPanel->OnEnter = TNotifyEvent(this, &TMainForm::IRQPanelEnter);
    struct Caption {
        const char* name;
        int left, width;
        const char* text;
    };
    // The captions are placed to match IrqJumperLeft, with the same step of 17. The jumper with
    // tag 1 starts at 123 and is 18 wide, so its middle is 132, which is also the middle of the
    // "2" at 129 with width 6. Move the captions and that formula together.
    for (const Caption& c : { Caption { "Label32", 129, 6, "2" }, Caption { "Label33", 146, 6, "3" },
             Caption { "Label34", 163, 6, "4" }, Caption { "Label35", 180, 6, "5" }, Caption { "Label36", 197, 6, "6" },
             Caption { "Label37", 214, 6, "7" }, Caption { "Label38", 21, 12, "15" }, Caption { "Label39", 38, 12, "14" },
             Caption { "Label40", 55, 12, "12" }, Caption { "Label41", 72, 12, "11" }, Caption { "Label42", 89, 12, "10" } })
        AddLabel(this, IRQPanel, c.name, c.left, 48, c.width, 13, c.text);
    // CreateIRQJumpers depends on this list: it reads entries 1 to 11 and cuts the first three
    // characters off each to form the spoken name. The choices need at least twelve entries,
    // "None" first, then the lines in tag order.
    IRQBox = AddComboBox(this, IRQPanel, "IRQBox", 20, 21, 101, kIrqChoices);
    IRQBox->OnChange = TNotifyEvent(this, &TMainForm::IRQBoxChange);
    IRQBox->SetAccessibleName("IRQ level");
}

void TMainForm::CreateBufferPanel()
{
    BufferPanel = AddPanel(this, "BufferPanel", 621, 334, 204, 68, 4,
        { "When this jumper is in the TST position, the card is automatically placed in 3-state mode when the PPI "
          "direction bits are programmed.  Also, 3-state can be enabled and disabled by separate software control at "
          "will.",
            "",
            "In the BEN position, the buffers are always enabled as input or output(as programmed in the PPI)." });
    BufferPanel->OnEnter = TNotifyEvent(this, &TMainForm::BufferPanelEnter);
    // Starts on the left, software tristated. Open is no setting of this jumper, since
    // BufferJumperClick moves an opened jumper straight back to the left.
    BufferJumper = AddThreeJumper(this, BufferPanel, "BufferJumper", 139, 23, jsLeft, "Buffer enabling",
        { "", "TST, software tristated", "BEN, always enabled" });
    BufferJumper->OnClick = TNotifyEvent(this, &TMainForm::BufferJumperClick);
    AddLabel(this, BufferPanel, "Label47", 138, 44, 21, 13, "TST");
    AddLabel(this, BufferPanel, "Label48", 159, 8, 22, 13, "BEN", taRightJustify);
    BufferBox = AddComboBox(this, BufferPanel, "BufferBox", 7, 20, 122, kBufferChoices);
    BufferBox->OnChange = TNotifyEvent(this, &TMainForm::BufferBoxChange);
    BufferBox->SetAccessibleName("Buffer enabling");
}

void TMainForm::CreateIEnablePanel()
{
    IEnablePanel = AddPanel(this, "IEnablePanel", 165, 94, 204, 68, 5,
        { "This jumper disables or enables the interrupt, or allows it to be set programmatically." });
    IEnablePanel->OnEnter = TNotifyEvent(this, &TMainForm::IEnablePanelEnter);
    // Unlike on the other three-position jumpers, open is a real choice here and means disabled.
    // The start on the left makes programmable the interrupt setting until the user picks another.
    IEnableJumper = AddThreeJumper(this, IEnablePanel, "IEnableJumper", 139, 23, jsLeft, "Interrupt enabling",
        { "disabled", "INP, programmable", "IEN, always enabled" });
    IEnableJumper->OnClick = TNotifyEvent(this, &TMainForm::IEnableJumperClick);
    AddLabel(this, IEnablePanel, "Label43", 138, 44, 18, 13, "INP");
    AddLabel(this, IEnablePanel, "Label44", 163, 8, 18, 13, "IEN", taRightJustify);
    IEnableBox = AddComboBox(this, IEnablePanel, "IEnableBox", 15, 20, 114, kInterruptChoices);
    IEnableBox->OnChange = TNotifyEvent(this, &TMainForm::IEnableBoxChange);
    IEnableBox->SetAccessibleName("Interrupt enabling");
}

void TMainForm::CreatePullPanel()
{
    // This panel holds text only. The option is no jumper the user can set, so there is no control
    // to keep in step and nothing for CardSettings to read.
    PullPanel = AddPanel(this, "PullPanel", -32, 256, 200, 8, 6,
        { "The DPX-508 can be configured to return HI (default) or LO readings on unused inputs. Each port of each 24 "
          "bit connector is configurable.",
            "", "Please contact technical support for assistance in configuring this option.", "",
            "This modification is useful if you require the ports to be LO on power-on, for example if a HI bit signals "
            "an alarm condition." });
}

void TMainForm::CreateMenu()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    // The form owns each item, while the parent decides which menu it appears in. A null handler
    // leaves OnClick unset, as for the two top-level menus and N1. The returned pointer serves as
    // parent for later items, so File1 and Help1 must be made before their entries.
    auto item = [this](TMenuItem* parent, const char* name, const char* caption, void (TMainForm::*handler)(TObject*)) {
        auto* menuItem = new TMenuItem(this);
        menuItem->SetName(name);
        menuItem->SetCaption(caption);
        if (handler)
            menuItem->OnClick = TNotifyEvent(this, handler);
        parent->Add(menuItem);
        return menuItem;
    };
    File1 = item(MainMenu1->Items(), "File1", "&File", nullptr);
    SaveSettingsSheet1 = item(File1, "SaveSettingsSheet1", "Save Settings &Sheet...", &TMainForm::SaveSettingsSheet1Click);
    PrintSettingsSheet1 = item(File1, "PrintSettingsSheet1", "&Print Settings Sheet...", &TMainForm::PrintSettingsSheet1Click);
    N1 = item(File1, "N1", "-", nullptr);
    Exit2 = item(File1, "Exit2", "&Exit", &TMainForm::Exit2Click);
    Help1 = item(MainMenu1->Items(), "Help1", "&Help", nullptr);
    Howtousethisprogram1 = item(Help1, "Howtousethisprogram1", "H&ow to use this program", &TMainForm::Howtousethisprogram1Click);
    TechnicalSupport1 = item(Help1, "TechnicalSupport1", "&Technical Support", &TMainForm::TechnicalSupport1Click);
}

void TMainForm::CreateSupporter()
{
    // These properties are only stored up for later: FormActivate calls Startup, which does the
    // building, so they have to be set during construction.
    SetSup = new TSetupSupporter(this);
    SetSup->SetName("SetSup");
    SetSup->SetCompanyName("KELIX");
    SetSup->SetCardNameA("DPX-508");
    SetSup->SetCallHow(kCallHow);
    SetSup->SetMultiPort(true);
    SetSup->SetChangeButtons(true);
}

// References between components are set last, once every component has all
// its other properties: a highlight's panel link checks the titles of all
// highlights on the board.
void TMainForm::LinkLayout()
{
    for (TBoardHighlight* h : { Base })
        h->SetRadioPanel(BasePanel);
    for (TBoardHighlight* h : { IRQA, IRQB })
        h->SetRadioPanel(IRQPanel);
    Buffer->SetRadioPanel(BufferPanel);
    Bits->SetRadioPanel(BitsPanel);
    // Several circles may lead to one panel, but each circle gets a single panel. A new circle
    // needs a row in the table of CreateLayout and a link here.
    for (TBoardHighlight* h : { IEnableA, IEnableB, IEnableC, IEnableD, IEnableE })
        h->SetRadioPanel(IEnablePanel);
    for (TBoardHighlight* h : { PullHighlightA, PullHighlightB, PullHighlightC, PullHighlightD, PullHighlightE })
        h->SetRadioPanel(PullPanel);
    BoardImage1->SetFirst(Base);
    BoardImage1->SetMenu(MainMenu1);
    SetMenu(MainMenu1);
}

void TMainForm::FormActivate(TObject*)
{
    // The result of this call is not looked at, so an exception is the one way a failure can skip
    // the reset below and keep the handler in place for another try.
    SetSup->Startup();
    // Only once building succeeded; a failure is reported and tried again at
    // the next activation.
    OnActivate = {};
}

void TMainForm::Exit2Click(TObject*)
{
    Close();
}

void TMainForm::Howtousethisprogram1Click(TObject*)
{
    // The supporter hands out the help window and may return null; the menu choice then does
    // nothing.
    if (auto* help = SetSup->HelpForm())
        help->Show();
}

void TMainForm::TechnicalSupport1Click(TObject*)
{
    // The window is shown without waiting for it to close, and a null pointer is passed over just
    // as for the help window.
    if (auto* tech = SetSup->TechForm())
        tech->Show();
}
