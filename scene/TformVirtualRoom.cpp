/*
 * Runs the "Virtual Sound Field" panel: four field-model switches, room length, width and height,
 * a material or coefficient for each of four walls, a boom switch, and three late-reverberation
 * knobs that drive a DattoroRev reverberator. Settings, presets and recorded sequences all become
 * a StoredRoom, which TakeRoom shows on the panel and applies when it differs from the scene. The
 * operator's Apply reads the panel back through ReadPanel instead. Apply mutes the master window
 * and stops motion, effects, the scene and the reverberator, then builds the room, plots its
 * impulse response, autosets the reverberation, and restarts and unmutes in order. Shown sizes and
 * coefficients keep their exact values beside their text, so unedited fields read back unchanged.
 */
#include "scene/TformVirtualRoom.h"

#include "automation/RecordedSequence.h"
#include "devlink/DeviceClock.h"
#include "motion/TformAutoMove.h"
#include "motion/TformSpatialEffects.h"
#include "platform/OperatorMessages.h"
#include "platform/ProgramFolder.h"
#include "processing/DattoroRev.h"
#include "processing/TformMaster.h"
#include "scene/RoomLimits.h"
#include "scene/TVirtualRoom.h"
#include "scene/TformVBAP.h"
#include "scene/room2D.h"
#include "shell/TGlobalSettings.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformMainVantrel418.h"
#include "shell/TformPresets.h"
#include "shell/ToolControls.h"
#include "shell/XmlError.h"
#include "widgets/FixedFormat.h"
#include "widgets/TQOREdit.h"
#include "widgets/TQORImpulseResponsePlot.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>

TformVirtualRoom *formVirtualRoom = nullptr;

namespace
{

// Panel width and height; the width is also the window's fixed width.
constexpr int MainWidth = 300;
constexpr int MainHeight = 404;
// Sample rate handed to the reverberator at construction.
constexpr int ReverbSampleRate = 40000;
// Waited once after muting and again between releasing the input and output mutes in Apply.
constexpr auto MuteSettleTime = std::chrono::milliseconds(100);

// The scene's starting room, which the size edits show until a room has been applied.
constexpr float StartLength = 5.0f;
constexpr float StartWidth = 4.0f;
constexpr float StartHeight = 2.0f;

// One wall material, as the combos list it.
struct Material
{
    const char *name;
    double reflectionFactor; // of the energy
};

// The order here is the item index in every wall combo; index 0, Brick, is each combo's default.
constexpr Material Materials[TformVirtualRoom::kMaterialCount] = {
    {"Brick", 0.97},         {"Carpet", 0.86}, {"Heavy Carpet", 0.61}, {"Coarse Concrete", 0.94},
    {"Heavy Velour", 0.45}, {"Wood", 0.9},    {"Glass", 0.96},        {"Marble", 0.99},
};

// Colour of the lock text; BuildPanel sets it for the disabled group too, so the text stays this
// colour while Lock disables the panel.
const QColor BlockColour(0xFF, 0x40, 0x40);

QLabel *LeftCaption(QWidget *parent, const QString &text, const QRect &bounds, bool bold = false)
{
    return ToolControls::Caption(parent, text, bounds, Qt::AlignLeft | Qt::AlignVCenter, bold);
}

// Numbers the operator types: the current locale's, else with '.'.
std::optional<float> ParseNumber(const QString &text)
{
    QLocale locale;
    // With group separators rejected, "1,000" is not read as a thousand in an English locale. A
    // German "2.5" fails here, because '.' is that locale's group separator, and the C locale
    // below reads it as 2.5.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok)
    {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(text.trimmed(), &ok);
    }
    if (!ok)
        return std::nullopt;
    return static_cast<float>(value);
}

// Seven significant digits with no trailing zeros and no group separators, so 12.5 shows as
// "12.5".
QString GeneralNotation(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 7);
}

void SetSwitchSilently(TQORSwitch *control, bool on)
{
    // Blocking signals keeps OnOn and OnOff from running, so ShowModel can set switches without
    // triggering ModelOn and Apply.
    const QSignalBlocker blocker(control);
    control->SetStateOn(on);
}

double DistanceToUser(float metres)
{
    // Without global settings, distances are shown in metres unchanged.
    return settingsGlobal != nullptr ? settingsGlobal->DistanceToUserShown(metres) : metres;
}

float DistanceFromUser(float shown)
{
    return settingsGlobal != nullptr ? settingsGlobal->DistanceFromUser(shown) : shown;
}

QString DistanceUnitText()
{
    // Falls back to "m" when there are no global settings.
    return QString::fromStdString(settingsGlobal != nullptr ? settingsGlobal->DistanceUnitText() : "m");
}

// The master window's mute switches ("on" lets the channels pass); null without the window.
TQORSwitch *MasterMuteOuts()
{
    return formMaster != nullptr ? formMaster->switchMuteOuts : nullptr;
}

TQORSwitch *MasterMuteIns()
{
    return formMaster != nullptr ? formMaster->switchMuteIns : nullptr;
}

// Lets Apply save and restore the mutes when the master window is absent.
void SetIfPresent(TQORSwitch *control, bool on)
{
    if (control != nullptr)
        control->SetStateOn(on);
}

} // namespace

TformVirtualRoom::TformVirtualRoom(QWidget *owner) : TformGeneral(owner, "Virtual Sound Field")
{
    setObjectName("formVirtualRoom");
    for (const Material &material : Materials)
    {
        materialNames.push_back(QString::fromLatin1(material.name));
        // Each combo item stores the square root of the material's energy factor, so Marble's 0.99
        // becomes about 0.995.
        materialCoefficients.push_back(static_cast<float>(std::sqrt(material.reflectionFactor)));
    }
    // The panel is built first, because FormCreate writes the starting sizes into editX, editY and
    // editZ.
    BuildPanel();
    FormCreate();

    // The reverberator starts from the member values; the knobs and the autoset switch below then
    // change them.
    reverb = std::make_unique<DattoroRev>(ReverbSampleRate);
    reverb->SetPredelay(predelay);
    reverb->SetInputDiffusion1(inputDiffusion1);
    reverb->SetInputDiffusion2(inputDiffusion2);
    reverb->SetExcursion(excursion);
    reverb->SetRate(rate);
    reverb->SetDecayDiffusion1(decayDiffusion1);
    reverb->SetDecayDiffusion2(decayDiffusion2);
    reverb->SetDecay(decay);
    reverb->SetVolume(volume);
    reverb->SetColour(colour);

    // Handlers are connected before the starting values, so turning autoset on runs sAutosetOn,
    // which loads the autoset values and deactivates the knobs.
    ConnectHandlers();
    dPredelay->SetValue(0.0f);
    dVolume->SetValue(0.0f);
    dColour->SetValue(1.0f);
    sAutoset->SetStateOn(true);
    // Room controls and boom stay disabled until ShowModel picks a model that allows them.
    EnableRoomControls(false);
    EnableBoom(false);
}

TformVirtualRoom::~TformVirtualRoom()
{
    FormDestroy();
}

void TformVirtualRoom::BuildPanel()
{
    using namespace ToolControls;
    // Every control below is a child of panelMain, so Lock disables them all at once by disabling
    // the panel.
    QWidget *panel = panelMain;
    UsePanelPalette(panel);

    lBlock = Caption(panel, QString(), QRect(0, 3, MainWidth, 16), Qt::AlignCenter, true);
    lBlock->setObjectName("lBlock");
    QPalette blockPalette = lBlock->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        blockPalette.setColor(group, QPalette::WindowText, BlockColour);
    lBlock->setPalette(blockPalette);

    // Field models.
    const struct
    {
        // Member pointers let one loop create, name, place and caption all four model switches.
        TQORSwitch *TformVirtualRoom::*control;
        const char *name;
        const char *caption;
        QPoint at;
    } models[] = {
        {&TformVirtualRoom::sPO, "sPO", "Panning only", {12, 22}},
        {&TformVirtualRoom::sFF, "sFF", "Free field", {12, 42}},
        {&TformVirtualRoom::sMO, "sMO", "Motion optimized", {152, 22}},
        {&TformVirtualRoom::sSO, "sSO", "Space optimized", {152, 42}},
    };
    for (const auto &model : models)
    {
        // The order of this table is the model index that ShowModel and Differs use.
        this->*model.control = Switch(panel, model.name, QRect(model.at, QSize(16, 16)));
        LeftCaption(panel, model.caption, QRect(model.at.x() + 20, model.at.y(), 118, 16));
    }

    // Room size, with its impulse response beside it.
    roomControls.push_back(LeftCaption(panel, "Room Definition:", QRect(12, 66, 150, 16), true));
    const struct
    {
        TQOREdit *TformVirtualRoom::*edit;
        QLabel *TformVirtualRoom::*unit;
        const char *editName;
        const char *unitName;
        const char *caption;
    } sizes[] = {
        {&TformVirtualRoom::editX, &TformVirtualRoom::l1, "editX", "l1", "Length:"},
        {&TformVirtualRoom::editY, &TformVirtualRoom::l2, "editY", "l2", "Width:"},
        {&TformVirtualRoom::editZ, &TformVirtualRoom::l3, "editZ", "l3", "Height:"},
    };
    // Rows start at y 86 and step 23, so length, width and height sit at 86, 109 and 132.
    int top = 86;
    for (const auto &size : sizes)
    {
        roomControls.push_back(LeftCaption(panel, size.caption, QRect(12, top, 52, 19)));
        TQOREdit *edit = Readout(panel, QRect(66, top, 58, 19));
        edit->setObjectName(size.editName);
        edit->SetAlignment(taRightJustify);
        // The unit label starts as "m"; UpdateUnits replaces it with the unit in use.
        QLabel *unit = LeftCaption(panel, "m", QRect(128, top, 22, 19));
        unit->setObjectName(size.unitName);
        this->*size.edit = edit;
        this->*size.unit = unit;
        roomControls.push_back(edit);
        roomControls.push_back(unit);
        top += 23;
    }
    plotIR = new TQORImpulseResponsePlot(panel);
    plotIR->setObjectName("plotIR");
    plotIR->setGeometry(160, 86, 128, 65);
    plotIR->setToolTip("Impulse response of the room's reflections");
    plotIR->Loaded();

    // Wall materials around an outline of the room: wall 3 at the far end (+y), wall 2 at the near
    // end, walls 0 and 1 at the left (x = 0) and right.
    roomControls.push_back(LeftCaption(panel, "Materials:", QRect(12, 160, 150, 16), true));
    // The outline with the listener's default facing, towards the far wall.
    roomOutline = Caption(panel, QString::fromUtf8("\u25B2"), QRect(114, 204, 72, 24));
    // The style sheet gives the outline a border and dims both border and arrow when disabled.
    roomOutline->setObjectName("roomOutline");
    roomOutline->setStyleSheet("QLabel { border: 1px solid #6A7078; color: #8A9098; }"
                               "QLabel:disabled { border-color: #464B52; color: #464B52; }");
    roomOutline->setToolTip("The room as the spatial view shows it: the listener faces the far wall");
    roomControls.push_back(roomOutline);
    const struct
    {
        QComboBox *TformVirtualRoom::*combo;
        const char *name;
        QRect bounds;
        const char *tip;
    } walls[] = {
        {&TformVirtualRoom::cb0, "cb0", QRect(4, 206, 106, 20), "Left wall"},
        {&TformVirtualRoom::cb1, "cb1", QRect(190, 206, 106, 20), "Right wall"},
        {&TformVirtualRoom::cb2, "cb2", QRect(97, 232, 106, 20), "Near wall"},
        {&TformVirtualRoom::cb3, "cb3", QRect(97, 180, 106, 20), "Far wall"},
    };
    for (const auto &wall : walls)
    {
        // An editable combo with NoInsert leaves a typed coefficient as edit text without adding
        // an item; ReadCoefficient parses that text.
        auto *combo = new QComboBox(panel);
        combo->setObjectName(wall.name);
        combo->setGeometry(wall.bounds);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        QPalette palette = combo->palette();
        palette.setColor(QPalette::Button, QColor(0x2E, 0x32, 0x37));
        palette.setColor(QPalette::ButtonText, QColor(0xC8, 0xCE, 0xD4));
        palette.setColor(QPalette::Window, QColor(0x2A, 0x2D, 0x32));
        palette.setColor(QPalette::Highlight, QColor(0x5A, 0x4A, 0x2A));
        palette.setColor(QPalette::HighlightedText, QColor(0xF0, 0xC0, 0x70));
        combo->setPalette(palette);
        // The longest material, "Coarse Concrete", reads whole only in the small font.
        QFont small = combo->font();
        small.setPointSize(7);
        combo->setFont(small);
        combo->setToolTip(QString::fromLatin1(wall.tip) + ": a material, or a wall coefficient from 0 to 1");
        // Each item's data is its coefficient, which SelectMaterial compares and ReadCoefficient
        // returns.
        for (int m = 0; m < kMaterialCount; ++m)
            combo->addItem(materialNames[static_cast<std::size_t>(m)],
                           materialCoefficients[static_cast<std::size_t>(m)]);
        combo->setCurrentIndex(0);
        // The list is as wide as its longest material.
        int widest = 0;
        for (const QString &name : materialNames)
            widest = std::max(widest, combo->fontMetrics().horizontalAdvance(name));
        // The extra 16 pixels leave room beside the widest name.
        combo->view()->setMinimumWidth(widest + 16);
        this->*wall.combo = combo;
        roomControls.push_back(combo);
    }

    // Boom is not in roomControls; EnableBoom alone enables it, so it can be used in models where
    // the room controls are off.
    sBoom = Switch(panel, "sBoom", QRect(12, 266, 16, 16));
    labelBoom = LeftCaption(panel, "Boom", QRect(32, 266, 60, 16));
    // The presets button stays out of roomControls, so presets are reachable in every model.
    buttonPresets = GlyphButton(panel, "buttonPresets", QRect(186, 266, 16, 16), "Presets");
    buttonApply = GlyphButton(panel, "buttonApply", QRect(212, 262, 78, 24), "Apply the sound field");
    buttonApply->setText("Apply");
    buttonApply->setIconSize(QSize(16, 16));
    buttonApply->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttonApply->setStyleSheet("QToolButton { border: 1px solid #4A4F56; border-radius: 3px; padding: 0px 6px;"
                               " background: #2E3237; color: #C8CED4; }"
                               "QToolButton:pressed { background: #1E2125; }"
                               "QToolButton:disabled { color: #6A7078; border-color: #383C42; }");
    // Apply is in roomControls, so it is enabled only when the chosen model enables the room
    // controls.
    roomControls.push_back(buttonApply);

    auto *line = new QFrame(panel);
    line->setGeometry(10, 292, MainWidth - 20, 1);
    line->setStyleSheet("QFrame { background: #3E434A; }");

    // Late reverberation.
    roomControls.push_back(LeftCaption(panel, "Late Reverberation", QRect(12, 300, 150, 16), true));
    sAutoset = Switch(panel, "sAutoset", QRect(12, 326, 16, 16));
    roomControls.push_back(sAutoset);
    roomControls.push_back(LeftCaption(panel, "Autoset", QRect(32, 326, 74, 16)));
    sModulation = Switch(panel, "sModulation", QRect(12, 348, 16, 16));
    roomControls.push_back(sModulation);
    roomControls.push_back(LeftCaption(panel, "Modulation", QRect(32, 348, 74, 16)));

    const struct
    {
        TQORKnob *TformVirtualRoom::*knob;
        TQOREdit *TformVirtualRoom::*edit;
        const char *knobName;
        const char *editName;
        const char *caption;
        KnobLaw law;
    } knobs[] = {
        {&TformVirtualRoom::dPredelay, &TformVirtualRoom::ePredelay, "dPredelay", "ePredelay", "Predelay",
         KnobLaw::Positions(0, 400, 0)},
        {&TformVirtualRoom::dColour, &TformVirtualRoom::eColour, "dColour", "eColour", "Colour",
         KnobLaw::Linear(0, 100, 0, 0.0f, 10.0f, 1)},
        {&TformVirtualRoom::dVolume, &TformVirtualRoom::eVolume, "dVolume", "eVolume", "Volume",
         KnobLaw::Linear(0, 99, 0, 0.0f, 0.99f, 2)},
    };
    // Knobs sit at x 118, 176 and 234. Each caption starts 6 to the left and is 58 wide, so it is
    // centred over the 46-wide knob (112 + 29 = 118 + 23).
    int left = 118;
    for (const auto &knob : knobs)
    {
        roomControls.push_back(Caption(panel, knob.caption, QRect(left - 6, 318, 58, 14)));
        TQORKnob *control = Knob(panel, knob.knobName, QRect(left, 333, 46, 46), knob.law);
        // The knob's associated readout is named so that it, too, can be found by name.
        auto *edit = static_cast<TQOREdit *>(control->Associate());
        edit->setObjectName(knob.editName);
        this->*knob.knob = control;
        this->*knob.edit = edit;
        roomControls.push_back(control);
        left += 58;
    }
}

void TformVirtualRoom::ConnectHandlers()
{
    connect(sPO, &TQORSwitch::OnOn, this, &TformVirtualRoom::sPOOn);
    connect(sFF, &TQORSwitch::OnOn, this, &TformVirtualRoom::sFFOn);
    connect(sMO, &TQORSwitch::OnOn, this, &TformVirtualRoom::sMOOn);
    connect(sSO, &TQORSwitch::OnOn, this, &TformVirtualRoom::sSOOn);
    // Only OnOn changes the model; OnOff of any model switch just makes that switch active again.
    for (TQORSwitch *control : ModelSwitches())
        connect(control, &TQORSwitch::OnOff, this, &TformVirtualRoom::sOff);
    connect(sAutoset, &TQORSwitch::OnOn, this, &TformVirtualRoom::sAutosetOn);
    connect(sAutoset, &TQORSwitch::OnOff, this, &TformVirtualRoom::sAutosetOff);
    connect(sModulation, &TQORSwitch::OnOn, this, &TformVirtualRoom::sModulationOn);
    connect(sModulation, &TQORSwitch::OnOff, this, &TformVirtualRoom::sModulationOff);
    connect(sBoom, &TQORSwitch::OnChange, this, &TformVirtualRoom::sBoomChange);
    connect(dPredelay, &TQORKnob::OnChange, this, &TformVirtualRoom::dPredelayChange);
    connect(dVolume, &TQORKnob::OnChange, this, &TformVirtualRoom::dVolumeChange);
    connect(dColour, &TQORKnob::OnChange, this, &TformVirtualRoom::dColourChange);
    connect(buttonApply, &QToolButton::clicked, this, &TformVirtualRoom::buttonApplyClick);
    connect(buttonPresets, &QToolButton::clicked, this, &TformVirtualRoom::buttonPresetsClick);
}

void TformVirtualRoom::FormCreate()
{
    TformGeneral::FormCreate();
    panelHeights = {TitleHeight, MainHeight};
    panelWidths = {MainWidth};
    setFixedWidth(MainWidth);
    // The starting room is shown in fixed notation until a room is applied or loaded.
    for (int which = 0; which < 3; ++which)
        ShowSize(which, std::array{StartLength, StartWidth, StartHeight}[static_cast<std::size_t>(which)], false);
    UpdateHeight();
}

void TformVirtualRoom::FormDestroy()
{
    materialNames.clear();
    materialCoefficients.clear();
    // The window frees the scene at the end of the program, then its reverberator.
    delete virtualRoom;
    virtualRoom = nullptr;
    reverb.reset();
}

void TformVirtualRoom::UpdateHeight()
{
    FitHeightToPanels();
    TformGeneral::UpdateHeight();
}

void TformVirtualRoom::ApplySkin()
{
    TformGeneral::ApplySkin();
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    ToolControls::SetGlyph(buttonPresets, SkinBitmaps->Bitmap(u"presets"));
    ToolControls::SetGlyph(buttonApply, SkinBitmaps->Bitmap(u"apply"));
    // All seven switches share the "cut" bitmap.
    for (TQORSwitch *control : {sPO, sFF, sMO, sSO, sAutoset, sModulation, sBoom})
        control->SetSwitchBitmap(SkinBitmaps->Bitmap(u"cut"));
    for (TQORKnob *knob : {dPredelay, dVolume, dColour})
    {
        knob->SetKnobBitmap(SkinBitmaps->Bitmap(u"knob"));
        knob->SetPointerBitmap(SkinBitmaps->Bitmap(u"pointer"));
    }
}

// Settings and presets

void TformVirtualRoom::LoadSettings(const XmlElement &element)
{
    // While the flag is set, TakeRoom only shows a different model instead of applying it. The
    // flag is cleared on failure too, before the exception goes on to the caller.
    loadingSettings = true;
    try
    {
        LoadRoom(element.Child("virtualroom"));
    }
    catch (...)
    {
        loadingSettings = false;
        throw;
    }
    loadingSettings = false;
}

void TformVirtualRoom::SaveSettings(XmlElement element)
{
    // Settings live in a child "virtualroom", which LoadSettings reads back.
    SaveRoom(element.Add("virtualroom"));
}

void TformVirtualRoom::SaveRoom(XmlElement element) const
{
    // Saves the scene's current room, not unapplied edits on the panel, together with the panel's
    // reverberation and boom state, under the keys LoadRoom reads.
    element.AddInt("sm", virtualRoom->GetFieldModel());
    element.AddFloat("x", virtualRoom->GetRoomLength());
    element.AddFloat("y", virtualRoom->GetRoomWidth());
    element.AddFloat("z", virtualRoom->GetRoomHeight());
    for (int i = 0; i < 4; ++i)
        element.AddFloat("cr" + std::to_string(i), virtualRoom->GetWallCoefficient(i));
    element.AddFlag("autoset", sAutoset->StateOn());
    element.AddFlag("modulation", sModulation->StateOn());
    element.AddFloat("predelay", dPredelay->GetValue());
    element.AddFloat("colour", dColour->GetValue());
    element.AddFloat("volume", dVolume->GetValue());
    element.AddFlag("boom", sBoom->StateOn());
}

void TformVirtualRoom::LoadRoom(const XmlElement &element)
{
    StoredRoom stored;
    // Everything is read and checked before the panel changes, so a bad model or an unbuildable
    // room throws and leaves the panel as it was.
    stored.model = element.ReadInt("sm");
    if (stored.model < 0 || stored.model > 3)
        throw XmlError("the field model \"sm\" is not 0 to 3");
    stored.length = element.ReadSingle("x");
    stored.width = element.ReadSingle("y");
    stored.height = element.ReadSingle("z");
    for (int i = 0; i < 4; ++i)
        stored.coefficients[static_cast<std::size_t>(i)] = element.ReadSingle("cr" + std::to_string(i));
    if (!room2D::Buildable(stored.length, stored.width, stored.height, stored.coefficients))
        throw XmlError("the room is not a valid room");
    stored.autoset = element.ReadFlag("autoset");
    stored.modulation = element.ReadFlag("modulation");
    stored.predelay = element.ReadSingle("predelay");
    stored.colour = element.ReadSingle("colour");
    stored.volume = element.ReadSingle("volume");
    try
    {
        // A missing or unreadable "boom" counts as off; any other exception still propagates.
        stored.boom = element.ReadFlag("boom");
    }
    catch (const XmlError &)
    {
        stored.boom = false;
    }
    TakeRoom(stored, Differs(stored), false);
}

bool TformVirtualRoom::Differs(const StoredRoom &stored) const
{
    // A room also differs when the scene's model matches but its switch is not on, as at startup
    // before any model was shown.
    if (stored.model != virtualRoom->GetFieldModel() || !ModelSwitches()[static_cast<std::size_t>(stored.model)]->StateOn())
        return true;
    if (stored.length != virtualRoom->GetRoomLength() || stored.width != virtualRoom->GetRoomWidth() ||
        stored.height != virtualRoom->GetRoomHeight())
        return true;
    for (int i = 0; i < 4; ++i)
        if (stored.coefficients[static_cast<std::size_t>(i)] != virtualRoom->GetWallCoefficient(i))
            return true;
    return false;
}

void TformVirtualRoom::TakeRoom(const StoredRoom &stored, bool differs, bool generalNotation)
{
    // Sizes and materials are always shown; the model and room reach the scene only when they
    // differ.
    ShowSize(0, stored.length, generalNotation);
    ShowSize(1, stored.width, generalNotation);
    ShowSize(2, stored.height, generalNotation);
    const std::array<QComboBox *, 4> combos = MaterialCombos();
    for (std::size_t i = 0; i < combos.size(); ++i)
        SelectMaterial(combos[i], stored.coefficients[i]);
    if (differs)
    {
        // While settings load, the model is only shown. If its switch is already on, Apply runs
        // directly. Otherwise turning the switch on raises OnOn, which runs ModelOn and Apply.
        TQORSwitch *modelSwitch = ModelSwitches()[static_cast<std::size_t>(stored.model)];
        if (loadingSettings)
            // The main window's first show applies the field with the model selected here.
            ShowModel(stored.model);
        else if (modelSwitch->StateOn())
            Apply();
        else
            modelSwitch->SetStateOn(true);
    }
    // Autoset is set before the knobs. With it on, sAutosetOn loads the autoset values; with it
    // off, the stored knob values overwrite them below.
    sModulation->SetStateOn(stored.modulation);
    sAutoset->SetStateOn(stored.autoset);
    if (!stored.autoset)
    {
        dPredelay->SetValue(stored.predelay);
        dColour->SetValue(stored.colour);
        dVolume->SetValue(stored.volume);
    }
    sBoom->SetStateOn(stored.boom);
}

void TformVirtualRoom::buttonPresetsClick()
{
    // Presets use LoadRoom and SaveRoom, so a preset has the same format as the settings element.
    // loadingSettings is false here, so a different room is applied at once.
    TformPresets presets(
        this, "Virtual room", ProgramFolder::File("presets/virtualroom.xml"),
        [this](XmlElement preset) { LoadRoom(preset); }, [this](XmlElement preset) { SaveRoom(preset); });
    presets.exec();
}

// Trajectories

bool TformVirtualRoom::ApplySequenceRoom(RecordedSequence *sequence, bool apply)
{
    if (sequence == nullptr || !sequence->HasHeader())
        return false;
    StoredRoom stored;
    std::uint8_t model = 0;
    sequence->GetHeader(model, stored.length, stored.width, stored.height, stored.coefficients[0],
                        stored.coefficients[1], stored.coefficients[2], stored.coefficients[3], stored.autoset,
                        stored.modulation, stored.boom, stored.predelay, stored.colour, stored.volume);
    // A model above 3 or an unbuildable room leaves the panel unchanged and reports false.
    if (model > 3 || !room2D::Buildable(stored.length, stored.width, stored.height, stored.coefficients))
        return false;
    stored.model = model;
    // Unlike Differs, this check ignores the model switches and compares only the model, sizes and
    // coefficients.
    bool differs = model != virtualRoom->GetFieldModel() || stored.length != virtualRoom->GetRoomLength() ||
                   stored.width != virtualRoom->GetRoomWidth() || stored.height != virtualRoom->GetRoomHeight();
    for (int i = 0; i < 4; ++i)
        differs = differs || stored.coefficients[static_cast<std::size_t>(i)] != virtualRoom->GetWallCoefficient(i);
    // With apply false the call only reports whether the sequence's room differs from the scene's.
    // When it applies, sizes are shown in general notation.
    if (apply)
        TakeRoom(stored, differs, true);
    return differs;
}

void TformVirtualRoom::Lock()
{
    lBlock->setText(kLockText);
    // Disabling panelMain disables every control on it; the lock text stays red through its
    // disabled palette.
    panelMain->setEnabled(false);
}

void TformVirtualRoom::Unlock()
{
    panelMain->setEnabled(true);
    lBlock->clear();
}

// The panel

void TformVirtualRoom::ShowSize(int which, float metres, bool general)
{
    // which 0, 1 and 2 select length, width and height.
    TQOREdit *edit = std::array{editX, editY, editZ}[static_cast<std::size_t>(which)];
    const double shown = DistanceToUser(metres);
    // The shown text may be rounded or in another unit, so parsing it back could give a different
    // float. Keeping the exact metres lets ReadSize return them while the text is untouched.
    ShownValue &kept = shownSizes[static_cast<std::size_t>(which)];
    kept.text = general ? GeneralNotation(shown) : FormatFixed(shown, 7, 2);
    kept.value = metres;
    edit->setText(kept.text);
}

// Returns the kept metres if the text is unchanged, otherwise the parsed number converted back to
// metres, or nothing if the text does not parse.
std::optional<float> TformVirtualRoom::ReadSize(int which) const
{
    const TQOREdit *edit = std::array{editX, editY, editZ}[static_cast<std::size_t>(which)];
    const ShownValue &kept = shownSizes[static_cast<std::size_t>(which)];
    if (edit->text() == kept.text)
        return kept.value;
    const std::optional<float> shown = ParseNumber(edit->text());
    if (!shown)
        return std::nullopt;
    return DistanceFromUser(*shown);
}

void TformVirtualRoom::SelectMaterial(QComboBox *combo, float coefficient)
{
    const std::array<QComboBox *, 4> combos = MaterialCombos();
    const auto which = static_cast<std::size_t>(std::find(combos.begin(), combos.end(), combo) - combos.begin());
    // Clearing the selection first means no earlier item stays selected when the coefficient
    // matches no material.
    combo->setCurrentIndex(-1);
    for (int m = 0; m < combo->count(); ++m)
        if (combo->itemData(m).toFloat() == coefficient)
        {
            combo->setCurrentIndex(m);
            // A combo outside the four wall combos gives which = 4 and leaves the kept values
            // alone.
            if (which < shownCoefficients.size())
                shownCoefficients[which].reset();
            return;
        }
    // A coefficient that matches no material is shown as fixed-format text, and the exact value is
    // kept beside it for ReadCoefficient.
    const QString text = FormatFixed(coefficient, 7, 2);
    combo->setEditText(text);
    if (which < shownCoefficients.size())
        shownCoefficients[which] = ShownValue{text, coefficient};
}

std::optional<float> TformVirtualRoom::ReadCoefficient(int which) const
{
    const QComboBox *combo = MaterialCombos()[static_cast<std::size_t>(which)];
    const QString text = combo->currentText();
    // An item name maps to its coefficient. Otherwise the kept exact value is used if the text is
    // unchanged, and any other text is parsed as a number.
    const int item = combo->findText(text, Qt::MatchExactly);
    if (item >= 0)
        return combo->itemData(item).toFloat();
    const std::optional<ShownValue> &kept = shownCoefficients[static_cast<std::size_t>(which)];
    if (kept && kept->text == text)
        return kept->value;
    return ParseNumber(text);
}

std::optional<TformVirtualRoom::PanelRoom> TformVirtualRoom::ReadPanel() const
{
    PanelRoom room;
    // All four coefficients are read first; any unreadable one makes the whole panel unreadable.
    for (int i = 0; i < 4; ++i)
    {
        const std::optional<float> coefficient = ReadCoefficient(i);
        if (!coefficient)
            return std::nullopt;
        room.coefficients[static_cast<std::size_t>(i)] = *coefficient;
    }
    const std::optional<float> length = ReadSize(0);
    const std::optional<float> width = ReadSize(1);
    const std::optional<float> height = ReadSize(2);
    // The room is checked for buildability before clamping; then length and width are clamped to
    // the room limits, while height is used as read.
    if (!length || !width || !height || !room2D::Buildable(*length, *width, *height, room.coefficients))
        return std::nullopt;
    room.length = RoomLimits::ClampSide(*length);
    room.width = RoomLimits::ClampSide(*width);
    room.height = *height;
    const std::array<TQORSwitch *, 4> switches = ModelSwitches();
    const auto on = std::find_if(switches.begin(), switches.end(), [](TQORSwitch *s) { return s->StateOn(); });
    // The first switch that is on gives the model; with none on, the room is built in model 2.
    room.model = on == switches.end() ? 2 : static_cast<int>(on - switches.begin());
    return room;
}

void TformVirtualRoom::EnableRoomControls(bool on)
{
    // Remembered so that UpdateKnobEdits can combine it with the autoset switch.
    roomControlsOn = on;
    for (QWidget *control : roomControls)
        control->setEnabled(on);
    UpdateKnobEdits();
}

void TformVirtualRoom::EnableBoom(bool on)
{
    sBoom->setEnabled(on);
    labelBoom->setEnabled(on);
}

void TformVirtualRoom::UpdateKnobEdits()
{
    // The knobs' edits are open only while the room controls are enabled and autoset is off.
    const bool open = roomControlsOn && !sAutoset->StateOn();
    for (TQOREdit *edit : {ePredelay, eColour, eVolume})
        edit->setEnabled(open);
}

void TformVirtualRoom::UpdateUnits()
{
    if (virtualRoom != nullptr)
    {
        // Shows the scene's room again in the current unit, in fixed notation, which also
        // refreshes the kept exact values.
        ShowSize(0, virtualRoom->GetRoomLength(), false);
        ShowSize(1, virtualRoom->GetRoomWidth(), false);
        ShowSize(2, virtualRoom->GetRoomHeight(), false);
    }
    const QString unit = DistanceUnitText();
    for (QLabel *label : {l1, l2, l3})
        label->setText(unit);
}

// Field models

void TformVirtualRoom::ShowModel(int model)
{
    const std::array<TQORSwitch *, 4> switches = ModelSwitches();
    for (std::size_t m = 0; m < switches.size(); ++m)
    {
        // Exactly the chosen switch is turned on, without signals. It is made inactive and the
        // others active.
        SetSwitchSilently(switches[m], static_cast<int>(m) == model);
        switches[m]->SetActive(static_cast<int>(m) != model);
    }
    // Room controls need model MotionOptimized or above; boom needs any model but PanningOnly.
    EnableRoomControls(model >= TVirtualRoom::MotionOptimized);
    EnableBoom(model != TVirtualRoom::PanningOnly);
}

void TformVirtualRoom::ModelOn(int model)
{
    ShowModel(model);
    Apply();
}

void TformVirtualRoom::sPOOn()
{
    ModelOn(TVirtualRoom::PanningOnly);
}

void TformVirtualRoom::sFFOn()
{
    ModelOn(TVirtualRoom::FreeField);
}

void TformVirtualRoom::sMOOn()
{
    ModelOn(TVirtualRoom::MotionOptimized);
}

void TformVirtualRoom::sSOOn()
{
    ModelOn(TVirtualRoom::SpaceOptimized);
}

void TformVirtualRoom::sOff(TQORSwitch *sender)
{
    // A switch turned off becomes active again, so it can be chosen later.
    sender->SetActive(true);
}

// Apply

void TformVirtualRoom::buttonApplyClick()
{
    Apply();
}

void TformVirtualRoom::Apply()
{
    if (virtualRoom == nullptr)
        return;
    // The master mutes are saved, then both are turned off. On these switches "on" lets the
    // channels pass, so off silences them while the room changes.
    TQORSwitch *muteOuts = MasterMuteOuts();
    TQORSwitch *muteIns = MasterMuteIns();
    const bool outsWereOn = muteOuts != nullptr && muteOuts->StateOn();
    const bool insWereOn = muteIns != nullptr && muteIns->StateOn();
    SetIfPresent(muteOuts, false);
    SetIfPresent(muteIns, false);

    if (formAutoMove != nullptr)
        formAutoMove->StopAll();
    for (TformSpatialEffects *effects : {formSpatialEffects1, formSpatialEffects2})
        if (effects != nullptr)
            effects->AllEffectsOff();
    // Automatic motion and spatial effects are stopped, then the mutes get time to settle before
    // the scene and the reverberator stop.
    DeviceClock::Current()->Sleep(MuteSettleTime);

    virtualRoom->StopScene();
    reverb->Stop();

    const std::optional<PanelRoom> room = ReadPanel();
    if (room)
    {
        // With no model chosen yet the room is built in model 2, which the panel then shows.
        const std::array<TQORSwitch *, 4> switches = ModelSwitches();
        // With no switch on, the panel is made to show the model ReadPanel chose.
        if (std::none_of(switches.begin(), switches.end(), [](TQORSwitch *s) { return s->StateOn(); }))
            ShowModel(room->model);
        virtualRoom->SetFieldModel(room->coefficients, static_cast<std::uint8_t>(room->model), room->length,
                                   room->width, room->height);
        // Shows the room the scene now has, including any clamped length or width.
        UpdateUnits();
        std::vector<float> delays;
        // The impulse response fills delays, which AutosetLateReverb then uses.
        ShowImpulseResponse(delays);
        // The late reverberation is autoset and runs only in MotionOptimized and above.
        if (room->model >= TVirtualRoom::MotionOptimized)
        {
            AutosetLateReverb(delays, *room);
            reverb->Start();
        }
        ShowMotionWindows(room->model != TVirtualRoom::PanningOnly);
    }
    else
    {
        // The scene keeps its room and model: a model switch that started this Apply goes back,
        // so that the switches, the room controls and the View menu show what the unit runs, and
        // the late reverberation runs on.
        ShowModel(virtualRoom->GetFieldModel());
        if (virtualRoom->GetFieldModel() >= TVirtualRoom::MotionOptimized)
            reverb->Start();
    }

    // The inputs are released first, then after the settle time the outputs, each back to its
    // state before Apply.
    virtualRoom->StartScene();
    SetIfPresent(muteIns, insWereOn);
    DeviceClock::Current()->Sleep(MuteSettleTime);
    SetIfPresent(muteOuts, outsWereOn);
    // Told only once the scene runs again and the mutes are released: the box waits for the
    // operator.
    if (!room)
        OperatorMessages::Current().Error(kInvalidText);
}

void TformVirtualRoom::ShowImpulseResponse(std::vector<float> &delays)
{
    // One delay and one gain per image but one, and never fewer than zero: 25 images give 24
    // entries.
    const int n = std::max(0, virtualRoom->GetImageCount() - 1);
    delays.assign(static_cast<std::size_t>(n), 0.0f);
    std::vector<float> gains(static_cast<std::size_t>(n), 0.0f);
    virtualRoom->GetImpulseResponse(delays, gains);
    plotIR->DrawPlot(delays, gains);
}

TformVirtualRoom::Autoset TformVirtualRoom::ComputeAutoset(int model, float reverbTime, std::span<const float> delays,
                                                           float length, float width,
                                                           const std::array<float, 4> &coefficients)
{
    Autoset result;
    // The decay is capped at 0.85, including the endless case.
    const double t = reverbTime;
    // An endless reverberation (walls that absorb nothing) takes the cap.
    const double decay = std::isinf(t) ? 1.0
                                       : 1.0 - std::exp(-0.00287766045715 * t * t * t + 0.06996466986914 * t * t -
                                                        0.63558674970216 * t + 0.34641615185943);
    result.decay = static_cast<float>(decay > 0.85 ? 0.85 : decay);

    float largest = 0.0f;
    for (const float delay : delays)
        largest = std::max(largest, delay);
    // tEnd is 0.025 times the largest delay, times 0.75 in MotionOptimized and 0.62 otherwise: a
    // largest delay of 4000 gives 75 in MotionOptimized. With no delays it is 0.
    result.tEnd = static_cast<float>(0.025 * largest * (model == TVirtualRoom::MotionOptimized ? 0.75 : 0.62));
    const float meanDim = static_cast<float>((static_cast<double>(length) + width) / 2.0);
    // g is the geometric mean of the four wall coefficients; all 0.9 gives 0.9.
    const float g = static_cast<float>(std::pow(static_cast<double>(coefficients[0]) * coefficients[1] *
                                                    coefficients[2] * coefficients[3],
                                                0.25));
    const float k = model == TVirtualRoom::MotionOptimized ? 0.2857143f : 0.4f;
    const float seconds = static_cast<float>(0.001 * result.tEnd);
    // Worked case: tEnd 75 gives 0.075 s. Length 5 and width 4 give meanDim 4.5 and e =
    // 335·0.075/4.5 ≈ 5.58. Then volume = 0.9^5.58·0.2857·4.5/25.125 ≈ 0.028. With tEnd 0, volume
    // keeps the value Autoset starts with.
    if (seconds > 0.0f)
    {
        const float e = static_cast<float>(335.0 * seconds / meanDim);
        result.volume = static_cast<float>(std::pow(static_cast<double>(g), static_cast<double>(e)) * k * meanDim /
                                           (335.0 * seconds));
    }
    // Predelay is tEnd minus 62: tEnd 75 gives 13.
    result.predelay = static_cast<float>(result.tEnd - 62.0);
    return result;
}

void TformVirtualRoom::AutosetLateReverb(const std::vector<float> &delays, const PanelRoom &room)
{
    const Autoset autoset = ComputeAutoset(room.model, virtualRoom->GetReverbTime(), delays, room.length,
                                           room.width, room.coefficients);
    // The autoset values are kept, so turning autoset on later can restore them.
    autosetPredelay = autoset.predelay;
    autosetVolume = autoset.volume;
    // The decay and its diffusions are set whether or not autoset is on; the knobs take the
    // autoset values only when it is on.
    SetDecayAutoset(autoset.decay);
    if (sAutoset->StateOn())
    {
        dVolume->SetValue(autosetVolume);
        dPredelay->SetValue(autosetPredelay);
        dColour->SetValue(1.0f);
    }
}

void TformVirtualRoom::SetDecayAutoset(float value)
{
    decay = value;
    reverb->SetDecay(decay);
    // Decay 0.5 gives decayDiffusion2 = clamp(0.65, 0.25, 0.5) = 0.5 and inputDiffusion2 =
    // 0.36·0.5 + 0.25 = 0.43.
    decayDiffusion2 = std::clamp(decay + 0.15f, 0.25f, 0.5f);
    inputDiffusion2 = 0.36f * decay + 0.25f;
    reverb->SetInputDiffusion2(inputDiffusion2);
    reverb->SetDecayDiffusion2(decayDiffusion2);
}

void TformVirtualRoom::ShowMotionWindows(bool on)
{
    for (TformGeneral *window : {static_cast<TformGeneral *>(formAutoMove),
                                 static_cast<TformGeneral *>(formSpatialEffects1),
                                 static_cast<TformGeneral *>(formSpatialEffects2)})
    {
        if (window == nullptr)
            continue;
        // Hidden motion windows are shown again only when the VBAP view exists. Turning off hides
        // only the visible ones, so those already hidden keep what they remembered.
        if (on && formVBAP != nullptr && window->isHidden())
            window->ShowIfRemembered();
        // A window already hidden keeps what it remembered.
        else if (!on && !window->isHidden())
            window->HideRemembering();
    }
    if (formMainVantrel418 != nullptr)
    {
        // The main window's spatial-effects menu and auto-move action follow the same on or off
        // state, looked up by object name.
        if (QMenu *spatialEffects = formMainVantrel418->findChild<QMenu *>("SpatialEffects1"))
            spatialEffects->setEnabled(on);
        if (QAction *autoMove = formMainVantrel418->findChild<QAction *>("AutoMove1"))
            autoMove->setEnabled(on);
    }
}

// Late reverberation

void TformVirtualRoom::SendReverb()
{
    reverb->SendAll();
}

void TformVirtualRoom::dPredelayChange()
{
    // Each knob handler keeps its value in the member and passes it to the reverberator.
    predelay = dPredelay->GetValue();
    reverb->SetPredelay(predelay);
}

void TformVirtualRoom::dVolumeChange()
{
    volume = dVolume->GetValue();
    reverb->SetVolume(volume);
}

void TformVirtualRoom::dColourChange()
{
    colour = dColour->GetValue();
    reverb->SetColour(colour);
    // Colour also goes to the scene when there is one.
    if (virtualRoom != nullptr)
        virtualRoom->SetReverbColour(colour);
}

void TformVirtualRoom::sModulationOn()
{
    // Modulation on sets the reverberator's rate to 1; off sets it to 0.
    rate = 1.0f;
    reverb->SetRate(rate);
}

void TformVirtualRoom::sModulationOff()
{
    rate = 0.0f;
    reverb->SetRate(rate);
}

void TformVirtualRoom::sAutosetOn()
{
    // Autoset loads the computed predelay and volume and a colour of 1, then deactivates all three
    // knobs.
    dPredelay->SetValue(autosetPredelay);
    dVolume->SetValue(autosetVolume);
    dColour->SetValue(1.0f);
    for (TQORKnob *knob : {dPredelay, dVolume, dColour})
        knob->SetActive(false);
    UpdateKnobEdits();
}

void TformVirtualRoom::sAutosetOff()
{
    // Turning autoset off reactivates the knobs and, through UpdateKnobEdits, opens their edits if
    // the room controls are on.
    for (TQORKnob *knob : {dPredelay, dVolume, dColour})
        knob->SetActive(true);
    UpdateKnobEdits();
}

void TformVirtualRoom::sBoomChange()
{
    if (virtualRoom != nullptr)
        virtualRoom->SetBoom(sBoom->StateOn());
}
