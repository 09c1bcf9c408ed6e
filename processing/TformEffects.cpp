/*
 * Builds and runs the effects window of one input channel: three folding sections (flanger,
 * vibrato, chorus), each a title bar with start switch, lamp, presets button and fold switch over
 * a panel of knobs, all driving the channel's own Effect. A knob change goes through KnobChange,
 * MixChange or LevelChange, which send to the Effect only while that section's start switch is on,
 * then record the change with virtualRoom. StartEffect switches the other sections off and sends
 * every value of the chosen one. Settings and presets share WriteSection and ReadSection, whose
 * keys and order come from KnobsOf. The stereo link ties channel 1's Effect to channel 2's through
 * the two globals.
 */
#include "processing/TformEffects.h"

#include "platform/ProgramFolder.h"
#include "scene/TVirtualRoom.h"
#include "shell/TSkinBitmaps.h"
#include "shell/ToolControls.h"
#include "shell/TformPresets.h"
#include "widgets/TQORKnob.h"
#include "widgets/TQORLed.h"
#include "widgets/TQORPanel.h"
#include "widgets/TQORSwitch.h"

#include <QLabel>
#include <QToolButton>
#include <functional>

// Other() reads these two globals to find the partner window; while the partner's global is unset,
// or names this window, linking acts on this window alone.
TformEffects *formEffects1 = nullptr;
TformEffects *formEffects2 = nullptr;

namespace
{

// The fixed width of the window, every title bar and every section panel; the presets and fold
// buttons are placed from its right edge, at MainWidth - 44 and MainWidth - 22.
constexpr int MainWidth = 318;
// Column spacing. The knob is centred in its column: x + (50 - 44) / 2, so in DepthColumn (2) x =
// 9 + 100 = 109 and the knob starts at 112.
constexpr int KnobPitch = 50;
constexpr int KnobSize = 44;
// The flanger panel is taller than the others because of its extra switch row at y 86, which ends
// at 102.
constexpr int FlangerHeight = 108;
constexpr int SectionHeight = 90;

// The columns of the knobs, the same in every section.
enum Column
{
    // Each value is both the index into ColumnCaptions and the multiplier of KnobPitch in NewKnob,
    // so it must stay in step with the captions. Vibrato has no depth or feedback knob and leaves
    // those two columns empty.
    RateColumn,
    DelayColumn,
    DepthColumn,
    FeedbackColumn,
    MixColumn,
    LevelColumn,
};
const char *const ColumnCaptions[] = {"Rate Hz", "Delay ms", "Depth %", "Feedback %", "Mix %", "Level dB"};

// Adds a caption and a knob at the column's place. The caption is 8 pixels wider than the column
// and starts 4 pixels left of it, so neighbouring captions overlap a little; its font is cut to 7
// points to fit.
TQORKnob *NewKnob(TQORPanel *panel, const char *name, Column column, const ToolControls::KnobLaw &law)
{
    const int x = 9 + KnobPitch * column;
    QLabel *caption = ToolControls::Caption(panel, ColumnCaptions[column], QRect(x - 4, 5, KnobPitch + 8, 13));
    QFont font = caption->font();
    font.setPointSize(7);
    caption->setFont(font);
    return ToolControls::Knob(panel, name, QRect(x + (KnobPitch - KnobSize) / 2, 19, KnobSize, KnobSize), law);
}

} // namespace

// titleText keeps the base title so that later titles can append " - Channel n" or " - Linked" to
// it without piling suffixes up.
TformEffects::TformEffects(QWidget *owner, int channel)
    : TformGeneral(owner, "Effects"), channel(channel), titleText(windowTitle())
{
    // Channel 1 gives "formEffects1"; any other channel number gives "formEffects2".
    setObjectName(channel == 1 ? "formEffects1" : "formEffects2");
    setWindowTitle(titleText + " - Channel " + QString::number(channel));
    ToolControls::UsePanelPalette(panelMain);
    using ToolControls::KnobLaw;

    // The link switch sits in the base title bar; resizeEvent moves it to its real place next to
    // the fold switch.
    switchStereoLink = ToolControls::Switch(panelTitle, "switchStereoLink", QRect(0, 2, 40, 16));
    switchStereoLink->setToolTip("Stereo link");

    // The title bars and panels get a placeholder geometry here; UpdateHeight stacks them at their
    // true positions once panelHeights is filled.
    panelFlangerTitle = ToolControls::Panel(panelMain, "panelFlangerTitle", QRect(0, 0, MainWidth, TitleHeight), true);
    panelFlanger = ToolControls::Panel(panelMain, "panelFlanger", QRect(0, 0, MainWidth, TitleHeight), false);
    panelVibratoTitle = ToolControls::Panel(panelMain, "panelVibratoTitle", QRect(0, 0, MainWidth, TitleHeight), true);
    panelVibrato = ToolControls::Panel(panelMain, "panelVibrato", QRect(0, 0, MainWidth, TitleHeight), false);
    panelChorusTitle = ToolControls::Panel(panelMain, "panelChorusTitle", QRect(0, 0, MainWidth, TitleHeight), true);
    panelChorus = ToolControls::Panel(panelMain, "panelChorus", QRect(0, 0, MainWidth, TitleHeight), false);

    // One row per section so the three title bars are built by one loop. index is the Section
    // value handed to the start and fold switches; their handlers read it back with Index() to
    // tell which section sent.
    struct Header
    {
        TQORPanel *title;
        const char *caption;
        const char *start;
        const char *led;
        const char *presets;
        const char *showHide;
        int index;
    };
    const Header headers[] = {
        {panelFlangerTitle, "Flanger", "switchFlangerStart", "ledFlanger", "buttonFlangerPresets",
         "switchShowHideFlanger", FlangerSection},
        {panelVibratoTitle, "Vibrato", "switchVibratoStart", "ledVibrato", "buttonVibratoPresets",
         "switchShowHideVibrato", VibratoSection},
        {panelChorusTitle, "Chorus", "switchChorusStart", "ledChorus", "buttonChorusPresets", "switchShowHideChorus",
         ChorusSection}};
    // Filled by the loop and then copied to the named members below; the local arrays are also
    // used to connect the shared handlers.
    TQORSwitch *starts[3];
    TQORLed *leds[3];
    QToolButton *presets[3];
    TQORSwitch *showHides[3];
    for (int s = 0; s < 3; ++s)
    {
        const Header &h = headers[s];
        h.title->setGeometry(0, 0, MainWidth, TitleHeight);
        ToolControls::Caption(h.title, h.caption, QRect(10, 0, 80, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter, true);
        // The switch carries the section number, which switchStartOn passes straight to
        // StartEffect.
        starts[s] = ToolControls::Switch(h.title, h.start, QRect(92, 2, 40, 17), h.index);
        starts[s]->setToolTip(QString(h.caption) + " on");
        leds[s] = new TQORLed(h.title);
        leds[s]->setObjectName(h.led);
        leds[s]->setGeometry(138, 2, 18, 17);
        leds[s]->SetAutoOff(true);
        leds[s]->SetAutoOffInterval(500);
        leds[s]->Loaded();
        presets[s] = ToolControls::GlyphButton(h.title, h.presets, QRect(MainWidth - 44, 2, 16, 16), "Presets");
        // The fold switch carries the same section number; switchShowHideSection* use Index() - 1
        // to pick the panel.
        showHides[s] = ToolControls::Switch(h.title, h.showHide, QRect(MainWidth - 22, 2, 16, 16), h.index, true);
        showHides[s]->setToolTip("Fold");
    }
    switchFlangerStart = starts[0];
    switchVibratoStart = starts[1];
    switchChorusStart = starts[2];
    ledFlanger = leds[0];
    ledVibrato = leds[1];
    ledChorus = leds[2];
    buttonFlangerPresets = presets[0];
    buttonVibratoPresets = presets[1];
    buttonChorusPresets = presets[2];
    switchShowHideFlanger = showHides[0];
    switchShowHideVibrato = showHides[1];
    switchShowHideChorus = showHides[2];

    // One law object is shared by the flanger and vibrato rate knobs, so both cover the same
    // range.
    const KnobLaw slowRate = KnobLaw::Exponential(1000, 500, -2, 1, 2);
    dFlangerRate = NewKnob(panelFlanger, "dFlangerRate", RateColumn, slowRate);
    dFlangerDelay = NewKnob(panelFlanger, "dFlangerDelay", DelayColumn, KnobLaw::Exponential(1000, 500, -1.30102f, 1, 2));
    dFlangerDepth = NewKnob(panelFlanger, "dFlangerDepth", DepthColumn, KnobLaw::Positions(0, 100, 50));
    dFlangerFeedback = NewKnob(panelFlanger, "dFlangerFeedback", FeedbackColumn, KnobLaw::Positions(-100, 100, 0));
    dFlangerMix = NewKnob(panelFlanger, "dFlangerMix", MixColumn, KnobLaw::Positions(0, 100, 50));
    dFlangerLevel = NewKnob(panelFlanger, "dFlangerLevel", LevelColumn, KnobLaw::Positions(-12, 12, 0));
    // The strong switch and its label start disabled; dFlangerFeedbackChange enables them only
    // while the feedback value is negative, and ReadSection clears the switch unless the stored
    // feedback position is negative.
    switchFlangerStrong = ToolControls::Switch(panelFlanger, "switchFlangerStrong", QRect(10, 86, 16, 16));
    labelStrong = ToolControls::Caption(panelFlanger, "Strong Flange", QRect(30, 86, 100, 16),
                                        Qt::AlignLeft | Qt::AlignVCenter);
    labelStrong->setObjectName("labelStrong");
    switchFlangerStrong->setEnabled(false);
    labelStrong->setEnabled(false);

    dVibratoRate = NewKnob(panelVibrato, "dVibratoRate", RateColumn, slowRate);
    dVibratoDelay = NewKnob(panelVibrato, "dVibratoDelay", DelayColumn, KnobLaw::Linear(0, 1000, 500, 0.05f, 50, 2));
    dVibratoMix = NewKnob(panelVibrato, "dVibratoMix", MixColumn, KnobLaw::Positions(0, 100, 50));
    dVibratoLevel = NewKnob(panelVibrato, "dVibratoLevel", LevelColumn, KnobLaw::Positions(-12, 12, 0));

    dChorusRate = NewKnob(panelChorus, "dChorusRate", RateColumn, KnobLaw::Exponential(1000, 500, -1, 1.39794f, 2));
    dChorusDelay = NewKnob(panelChorus, "dChorusDelay", DelayColumn, KnobLaw::Linear(0, 1000, 500, 1, 50, 2));
    dChorusDepth = NewKnob(panelChorus, "dChorusDepth", DepthColumn, KnobLaw::Positions(0, 100, 50));
    dChorusMix = NewKnob(panelChorus, "dChorusMix", MixColumn, KnobLaw::Positions(0, 100, 50));
    dChorusLevel = NewKnob(panelChorus, "dChorusLevel", LevelColumn, KnobLaw::Positions(-12, 12, 0));

    // Each knob's OnChange is bound to its own member handler; the table keeps knob and handler
    // side by side so a new knob needs one row here.
    const std::pair<TQORKnob *, void (TformEffects::*)()> handlers[] = {
        {dFlangerRate, &TformEffects::dFlangerRateChange},         {dFlangerDelay, &TformEffects::dFlangerDelayChange},
        {dFlangerDepth, &TformEffects::dFlangerDepthChange},       {dFlangerFeedback, &TformEffects::dFlangerFeedbackChange},
        {dFlangerMix, &TformEffects::dFlangerMixChange},           {dFlangerLevel, &TformEffects::dFlangerLevelChange},
        {dVibratoRate, &TformEffects::dVibratoRateChange},         {dVibratoDelay, &TformEffects::dVibratoDelayChange},
        {dVibratoMix, &TformEffects::dVibratoMixChange},           {dVibratoLevel, &TformEffects::dVibratoLevelChange},
        {dChorusRate, &TformEffects::dChorusRateChange},           {dChorusDelay, &TformEffects::dChorusDelayChange},
        {dChorusDepth, &TformEffects::dChorusDepthChange},         {dChorusMix, &TformEffects::dChorusMixChange},
        {dChorusLevel, &TformEffects::dChorusLevelChange}};
    for (const auto &[knob, handler] : handlers)
        connect(knob, &TQORKnob::OnChange, this, handler);
    // All three start switches share one on and one off handler, which tell the sections apart by
    // the sender's index.
    for (TQORSwitch *start : starts)
    {
        connect(start, &TQORSwitch::OnOn, this, &TformEffects::switchStartOn);
        connect(start, &TQORSwitch::OnOff, this, &TformEffects::switchStartOff);
    }
    for (TQORSwitch *showHide : showHides)
    {
        connect(showHide, &TQORSwitch::OnOn, this, &TformEffects::switchShowHideSectionOn);
        connect(showHide, &TQORSwitch::OnOff, this, &TformEffects::switchShowHideSectionOff);
    }
    connect(switchFlangerStrong, &TQORSwitch::OnChange, this, &TformEffects::switchFlangerStrongChange);
    connect(switchStereoLink, &TQORSwitch::OnOn, this, &TformEffects::switchStereoLinkOn);
    connect(switchStereoLink, &TQORSwitch::OnOff, this, &TformEffects::switchStereoLinkOff);
    connect(buttonFlangerPresets, &QToolButton::clicked, this, &TformEffects::buttonFlangerPresetsClick);
    connect(buttonVibratoPresets, &QToolButton::clicked, this, &TformEffects::buttonVibratoPresetsClick);
    connect(buttonChorusPresets, &QToolButton::clicked, this, &TformEffects::buttonChorusPresetsClick);

    // The Effect is made only after every control exists, with the channel as its slot. FormCreate
    // comes last because it calls UpdateHeight, which lays out the panels built above.
    effect = std::make_unique<Effect>(40000, channel);
    FormCreate();
}

TformEffects::~TformEffects()
{
    // FormDestroy drops the Effect and panelHeights, so nothing may use them once destruction has
    // begun.
    FormDestroy();
}

void TformEffects::FormCreate()
{
    TformGeneral::FormCreate();
    // Seven heights: the base title bar, then title and panel of flanger, vibrato and chorus;
    // UpdateHeight reads section s at 1 + 2s and 2 + 2s.
    panelHeights = {TitleHeight, TitleHeight, FlangerHeight, TitleHeight, SectionHeight, TitleHeight, SectionHeight};
    panelWidths = {MainWidth};
    setFixedWidth(MainWidth);
    UpdateHeight();
}

void TformEffects::FormDestroy()
{
    // The other channel's encoder must not keep this one as its link.
    if (TformEffects *other = Other(); other != nullptr && other->effect && other->effect->linked == effect.get())
        other->effect->linked = nullptr;
    // Cut every child's connections to this window before the Effect is released, so no handler
    // can run against a null effect while the children are torn down.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
    // Clearing panelHeights makes any later UpdateHeight return early.
    effect.reset();
    panelHeights.clear();
}

TformEffects *TformEffects::Other() const
{
    // Channel 1 looks up formEffects2, any other channel formEffects1; a lookup that finds this
    // very window returns null.
    TformEffects *other = channel == 1 ? formEffects2 : formEffects1;
    return other == this ? nullptr : other;
}

TQORSwitch *TformEffects::StartSwitch(int section) const
{
    // Any number other than FlangerSection or VibratoSection yields the chorus switch.
    return section == FlangerSection ? switchFlangerStart
           : section == VibratoSection ? switchVibratoStart
                                       : switchChorusStart;
}

void TformEffects::resizeEvent(QResizeEvent *event)
{
    // The base lays out the title bar first; only then is switchShowHide's position final for
    // placing the link switch.
    TformGeneral::resizeEvent(event);
    // Left of the title bar's own fold switch.
    switchStereoLink->move(switchShowHide->x() - 46, switchShowHide->y() - 1);
}

void TformEffects::UpdateHeight()
{
    // Before FormCreate or after FormDestroy the list is too short; the height is then left as it
    // is.
    if (panelHeights.size() < 7)
        return;
    int height = panelHeights[0];
    // When the main panel is folded the window is only its title bar. Otherwise each section title
    // always takes its height, and a hidden section panel takes none, so the sections below it
    // move up. With the vibrato panel hidden: height = TitleHeight + (TitleHeight + 108) +
    // TitleHeight + (TitleHeight + 90).
    if (!panelMain->isHidden())
    {
        int top = 0;
        const std::pair<TQORPanel *, TQORPanel *> sections[] = {
            {panelFlangerTitle, panelFlanger}, {panelVibratoTitle, panelVibrato}, {panelChorusTitle, panelChorus}};
        for (int s = 0; s < 3; ++s)
        {
            const auto [title, panel] = sections[s];
            title->setGeometry(0, top, MainWidth, panelHeights[1 + 2 * s]);
            top += panelHeights[1 + 2 * s];
            if (!panel->isHidden())
            {
                panel->setGeometry(0, top, MainWidth, panelHeights[2 + 2 * s]);
                top += panelHeights[2 + 2 * s];
            }
        }
        height += top;
    }
    setFixedHeight(height);
}

void TformEffects::ApplySkin()
{
    // The base skins its own parts first; everything below is specific to this window.
    TformGeneral::ApplySkin();
    switchStereoLink->SetSwitchBitmap(SkinBitmaps->Bitmap(u"stereoLink"));
    for (TQORPanel *title : {panelFlangerTitle, panelVibratoTitle, panelChorusTitle})
        title->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"title"));
    for (TQORSwitch *showHide : {switchShowHideFlanger, switchShowHideVibrato, switchShowHideChorus})
        showHide->SetSwitchBitmap(SkinBitmaps->Bitmap(u"showHide"));
    panelMain->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    for (TQORPanel *panel : {panelFlanger, panelVibrato, panelChorus})
        panel->SetWallpaperBitmap(SkinBitmaps->Bitmap(u"panel"));
    // Every knob child is found here instead of listing them, so new knobs are skinned without
    // change to this method.
    for (TQORKnob *knob : findChildren<TQORKnob *>())
    {
        knob->SetKnobBitmap(SkinBitmaps->Bitmap(u"knob"));
        knob->SetPointerBitmap(SkinBitmaps->Bitmap(u"pointer"));
    }
    for (TQORLed *led : {ledFlanger, ledVibrato, ledChorus})
        led->SetLedBitmap(SkinBitmaps->Bitmap(u"clipping"));
    for (TQORSwitch *start : {switchFlangerStart, switchVibratoStart, switchChorusStart})
        start->SetSwitchBitmap(SkinBitmaps->Bitmap(u"startStop"));
    for (QToolButton *button : {buttonFlangerPresets, buttonVibratoPresets, buttonChorusPresets})
        ToolControls::SetGlyph(button, SkinBitmaps->Bitmap(u"presets"));
    switchFlangerStrong->SetSwitchBitmap(SkinBitmaps->Bitmap(u"cut"));
}

// Window state and settings

void TformEffects::LoadWindowState(const XmlElement &element)
{
    // All three flags are read first; the panels and their fold switches are then set together so
    // each switch shows its panel's state.
    const bool visible[3] = {element.ReadYesNo("visibleFlanger"), element.ReadYesNo("visibleVibrato"),
                             element.ReadYesNo("visibleChorus")};
    const std::pair<TQORPanel *, TQORSwitch *> sections[] = {{panelFlanger, switchShowHideFlanger},
                                                             {panelVibrato, switchShowHideVibrato},
                                                             {panelChorus, switchShowHideChorus}};
    for (int s = 0; s < 3; ++s)
    {
        sections[s].first->setVisible(visible[s]);
        sections[s].second->SetStateOn(visible[s]);
    }
    TformGeneral::LoadWindowState(element);
    // The state read is channel 2's own: while linked it stays folded and gets it back on unlink.
    if (channel == 2 && linkedView)
    {
        savedShowHide = switchShowHide->StateOn();
        switchShowHide->SetStateOn(false);
    }
}

void TformEffects::SaveWindowState(XmlElement element)
{
    // The base writes first; the "panelMain" key found below is the one it has just written, and
    // its text is replaced.
    TformGeneral::SaveWindowState(element);
    // The link is not stored: channel 2's fold is written as it is without the link.
    if (channel == 2 && linkedView)
        element.Find("panelMain").SetText(savedShowHide ? "yes" : "no");
    element.AddYesNo("visibleFlanger", !panelFlanger->isHidden());
    element.AddYesNo("visibleVibrato", !panelVibrato->isHidden());
    element.AddYesNo("visibleChorus", !panelChorus->isHidden());
}

namespace
{

// The knobs and keys of a section, in the order they are written and set.
std::vector<std::pair<const char *, TQORKnob *>> KnobsOf(const TformEffects &window, int section)
{
    // The order of each list is the order keys are written and the order ReadContent fills
    // positions, which ReadSection pairs index by index with the knobs: six for the flanger, four
    // for vibrato, five for chorus.
    if (section == TformEffects::FlangerSection)
        return {{"rate", window.dFlangerRate},         {"delay", window.dFlangerDelay}, {"depth", window.dFlangerDepth},
                {"feedback", window.dFlangerFeedback}, {"mix", window.dFlangerMix},     {"level", window.dFlangerLevel}};
    if (section == TformEffects::VibratoSection)
        return {{"rate", window.dVibratoRate},
                {"delay", window.dVibratoDelay},
                {"mix", window.dVibratoMix},
                {"level", window.dVibratoLevel}};
    return {{"rate", window.dChorusRate},
            {"delay", window.dChorusDelay},
            {"depth", window.dChorusDepth},
            {"mix", window.dChorusMix},
            {"level", window.dChorusLevel}};
}

// A section's stored values held apart from the knobs, so a whole section can be read before any
// control is touched.
struct SectionContent
{
    std::vector<int> positions;
    bool strong = false;
};

// Reads every key of the section into a SectionContent without changing any control; the header's
// promise that a bad element changes nothing rests on this read coming first.
SectionContent ReadContent(const XmlElement &element, const TformEffects &window, int section)
{
    SectionContent content;
    for (const auto &[key, knob] : KnobsOf(window, section))
        content.positions.push_back(element.ReadInt(key));
    if (section == TformEffects::FlangerSection)
        content.strong = element.ReadFlag("strong");
    return content;
}

} // namespace

// Knob positions are stored, not values, so a preset reproduces each knob exactly under its law.
void TformEffects::WriteSection(XmlElement element, int section) const
{
    for (const auto &[key, knob] : KnobsOf(*this, section))
        element.AddInt(key, knob->Position());
    if (section == FlangerSection)
        element.AddFlag("strong", switchFlangerStrong->StateOn());
}

void TformEffects::ReadSection(const XmlElement &element, int section)
{
    // The read happens before the first knob is set; if it fails, every knob keeps its position.
    const SectionContent content = ReadContent(element, *this, section);
    const auto knobs = KnobsOf(*this, section);
    for (std::size_t k = 0; k < knobs.size(); ++k)
        knobs[k].second->SetPosition(content.positions[k]);
    if (section == FlangerSection)
        switchFlangerStrong->SetStateOn(content.strong && dFlangerFeedback->Position() < 0);
}

void TformEffects::LoadSettings(const XmlElement &element)
{
    const char *names[] = {"flanger", "vibrato", "chorus"};
    XmlElement sections[3];
    // The first pass only checks that all three sections can be read; the second pass applies
    // them. A bad chorus section thus leaves the flanger and vibrato untouched too.
    for (int s = 0; s < 3; ++s)
    {
        sections[s] = element.Child(names[s]);
        ReadContent(sections[s].Child("settings"), *this, s + 1);
    }
    for (int s = 0; s < 3; ++s)
    {
        // Only the exact text "yes" turns a section on; s + 1 maps the loop index onto the Section
        // values.
        StartSwitch(s + 1)->SetStateOn(sections[s].Attribute("on") == "yes");
        ReadSection(sections[s].Child("settings"), s + 1);
    }
}

void TformEffects::SaveSettings(XmlElement element)
{
    const char *names[] = {"flanger", "vibrato", "chorus"};
    for (int s = 0; s < 3; ++s)
    {
        XmlElement section = element.Add(names[s]);
        // Written as "yes" or "no", the only forms LoadSettings tells apart.
        section.SetAttribute("on", StartSwitch(s + 1)->StateOn() ? "yes" : "no");
        WriteSection(section.Add("settings"), s + 1);
    }
}

// Running the effect

void TformEffects::StartEffect(int index)
{
    // The others go off first, so the slot is stopped before the new values go out.
    const int order[3][2] = {{VibratoSection, ChorusSection}, {FlangerSection, ChorusSection}, {VibratoSection, FlangerSection}};
    // order[index - 1] holds the two sections other than index: for VibratoSection (2) it is
    // flanger and chorus. index must be 1 to 3.
    for (int other : order[index - 1])
        StartSwitch(other)->SetStateOn(false);
    // Each setter gets false where the knob handlers pass Buffered(knob); chorus alone sends its
    // mix with the chorus law. Vibrato sends no depth or feedback, and only the flanger sends
    // strong. Anything other than flanger or vibrato starts the chorus.
    switch (index)
    {
    case FlangerSection:
        effect->SetRate(dFlangerRate->GetValue(), false);
        effect->SetDelay(dFlangerDelay->GetValue(), false);
        effect->SetDepth(dFlangerDepth->GetValue(), false);
        effect->SetFeedback(dFlangerFeedback->GetValue(), false);
        effect->SetMix(dFlangerMix->GetValue(), false, false);
        effect->SetLevel(dFlangerLevel->GetValue());
        effect->SetStrong(switchFlangerStrong->StateOn());
        effect->StartFlanger();
        break;
    case VibratoSection:
        effect->SetRate(dVibratoRate->GetValue(), false);
        effect->SetDelay(dVibratoDelay->GetValue(), false);
        effect->SetMix(dVibratoMix->GetValue(), false, false);
        effect->SetLevel(dVibratoLevel->GetValue());
        effect->StartVibrato();
        break;
    default:
        effect->SetRate(dChorusRate->GetValue(), false);
        effect->SetDelay(dChorusDelay->GetValue(), false);
        effect->SetDepth(dChorusDepth->GetValue(), false);
        effect->SetMix(dChorusMix->GetValue(), true, false);
        effect->SetLevel(dChorusLevel->GetValue());
        effect->StartChorus();
        break;
    }
}

void TformEffects::SendActiveEffect()
{
    // Sections are tried in the order flanger, vibrato, chorus and only the first one on is
    // started; with none on nothing is sent.
    for (int section : {FlangerSection, VibratoSection, ChorusSection})
        if (StartSwitch(section)->StateOn())
        {
            StartEffect(section);
            return;
        }
}

void TformEffects::SetLeds(bool active)
{
    // A lamp lights only while the channel is active and its own section's switch is on.
    ledFlanger->SetStateOn(active && switchFlangerStart->StateOn());
    ledVibrato->SetStateOn(active && switchVibratoStart->StateOn());
    ledChorus->SetStateOn(active && switchChorusStart->StateOn());
}

bool TformEffects::Runs(const TQORSwitch *start)
{
    return start->StateOn();
}

bool TformEffects::Buffered(const TQORKnob *knob)
{
    // A knob not Active is one that a coupling drives, and its values go through the send buffer.
    return !knob->Active();
}

void TformEffects::Record(TQORKnob *knob) const
{
    // Without a virtual room there is nothing to record and the change is only sent.
    if (virtualRoom != nullptr)
        virtualRoom->RecordKnobChange(knob);
}

void TformEffects::Record(TQORSwitch *control) const
{
    if (virtualRoom != nullptr)
        virtualRoom->RecordSwitchChange(control);
}

// set is the Effect setter of the knob's quantity. The value goes out only while the section runs,
// but the change is recorded in every case, so a stopped section's knobs are still captured.
void TformEffects::KnobChange(TQORKnob *knob, const TQORSwitch *start, void (Effect::*set)(float, bool))
{
    if (Runs(start))
        (effect.get()->*set)(knob->GetValue(), Buffered(knob));
    Record(knob);
}

// Like KnobChange, with chorusLaw chosen by the caller: true only for the chorus.
void TformEffects::MixChange(TQORKnob *knob, const TQORSwitch *start, bool chorusLaw)
{
    if (Runs(start))
        effect->SetMix(knob->GetValue(), chorusLaw, Buffered(knob));
    Record(knob);
}

void TformEffects::LevelChange(TQORKnob *knob, const TQORSwitch *start)
{
    if (Runs(start))
        effect->SetLevel(knob->GetValue());
    Record(knob);
}

void TformEffects::switchStartOn(TQORSwitch *sender)
{
    // The sender's index is the Section number it got in the constructor.
    StartEffect(sender->Index());
    Record(sender);
}

void TformEffects::switchStartOff(TQORSwitch *sender)
{
    // Stops the Effect whatever section the sender belongs to, since the window runs at most one
    // at a time.
    effect->Stop();
    Record(sender);
}

void TformEffects::switchFlangerStrongChange()
{
    // Sent only while the flanger runs; recorded either way.
    if (Runs(switchFlangerStart))
        effect->SetStrong(switchFlangerStrong->StateOn());
    Record(switchFlangerStrong);
}

void TformEffects::dFlangerRateChange()
{
    KnobChange(dFlangerRate, switchFlangerStart, &Effect::SetRate);
}

void TformEffects::dFlangerDelayChange()
{
    KnobChange(dFlangerDelay, switchFlangerStart, &Effect::SetDelay);
}

void TformEffects::dFlangerDepthChange()
{
    KnobChange(dFlangerDepth, switchFlangerStart, &Effect::SetDepth);
}

void TformEffects::dFlangerFeedbackChange()
{
    // The value is read once and used for the send and for the strong switch's state below.
    const float feedback = dFlangerFeedback->GetValue();
    if (Runs(switchFlangerStart))
        effect->SetFeedback(feedback, false);
    Record(dFlangerFeedback);
    // Strong flanging needs negative feedback.
    switchFlangerStrong->SetStateOn(switchFlangerStrong->StateOn() && feedback < 0);
    // The switch and its label are enabled for negative feedback only; at zero or above they are
    // greyed out and the switch has been turned off just above.
    switchFlangerStrong->setEnabled(feedback < 0);
    labelStrong->setEnabled(feedback < 0);
}

void TformEffects::dFlangerMixChange()
{
    MixChange(dFlangerMix, switchFlangerStart, false);
}

void TformEffects::dFlangerLevelChange()
{
    LevelChange(dFlangerLevel, switchFlangerStart);
}

// Vibrato has no depth or feedback knob, so only these four handlers serve it.
void TformEffects::dVibratoRateChange()
{
    KnobChange(dVibratoRate, switchVibratoStart, &Effect::SetRate);
}

void TformEffects::dVibratoDelayChange()
{
    KnobChange(dVibratoDelay, switchVibratoStart, &Effect::SetDelay);
}

void TformEffects::dVibratoMixChange()
{
    MixChange(dVibratoMix, switchVibratoStart, false);
}

void TformEffects::dVibratoLevelChange()
{
    LevelChange(dVibratoLevel, switchVibratoStart);
}

void TformEffects::dChorusRateChange()
{
    KnobChange(dChorusRate, switchChorusStart, &Effect::SetRate);
}

void TformEffects::dChorusDelayChange()
{
    KnobChange(dChorusDelay, switchChorusStart, &Effect::SetDelay);
}

void TformEffects::dChorusDepthChange()
{
    KnobChange(dChorusDepth, switchChorusStart, &Effect::SetDepth);
}

void TformEffects::dChorusMixChange()
{
    MixChange(dChorusMix, switchChorusStart, true);
}

void TformEffects::dChorusLevelChange()
{
    LevelChange(dChorusLevel, switchChorusStart);
}

// Stereo link

void TformEffects::switchStereoLinkOn()
{
    // The partner's switch is set only when it differs, so a partner already on is left alone and
    // the two handlers do not set each other in turn. LinkView then runs for this window.
    if (TformEffects *other = Other(); other != nullptr && !other->switchStereoLink->StateOn())
        other->switchStereoLink->SetStateOn(true);
    LinkView();
}

void TformEffects::switchStereoLinkOff()
{
    // The same mirroring for release: only a partner still on is turned off.
    if (TformEffects *other = Other(); other != nullptr && other->switchStereoLink->StateOn())
        other->switchStereoLink->SetStateOn(false);
    UnlinkView();
}

void TformEffects::LinkView()
{
    // Only channel 1 links Effects; with no partner it passes null. Channel 2 instead remembers
    // its fold state, folds and locks its fold switch, and marks its Effect as driven by the link.
    if (channel == 1)
    {
        TformEffects *other = Other();
        effect->Link(other != nullptr ? other->effect.get() : nullptr);
        Record(switchStereoLink);
    }
    else
    {
        savedShowHide = switchShowHide->StateOn();
        switchShowHide->SetStateOn(false);
        switchShowHide->setEnabled(false);
        // Channel 1's encoder drives this slot's task and the link word now.
        effect->drivenByLink = true;
    }
    // Both windows get the same suffix, and the title bar label is kept equal to the window title.
    setWindowTitle(titleText + " - Linked");
    label->setText(windowTitle());
    linkedView = true;
}

void TformEffects::UnlinkView()
{
    // The title goes back to the channel form before the per-channel work, so it is right
    // whichever branch returns.
    setWindowTitle(titleText + " - Channel " + QString::number(channel));
    label->setText(windowTitle());
    linkedView = false;
    if (channel == 1)
    {
        effect->Unlink();
        Record(switchStereoLink);
        return;
    }
    // Channel 2 gets back the fold state it had when the link was made, or the one LoadWindowState
    // stored while linked.
    switchShowHide->setEnabled(true);
    switchShowHide->SetStateOn(savedShowHide);
    effect->drivenByLink = false;
    // Channel 2's own effect runs again; with none on, the slot stops rather than going on with
    // what channel 1 left in it.
    if (switchFlangerStart->StateOn() || switchVibratoStart->StateOn() || switchChorusStart->StateOn())
        SendActiveEffect();
    else
        effect->Stop();
}

// Sections and presets

void TformEffects::switchShowHideSectionOn(TQORSwitch *sender)
{
    // Index() runs 1 to 3, so Index() - 1 picks the section panel; UpdateHeight then restacks the
    // sections and sets the window height.
    TQORPanel *panels[] = {panelFlanger, panelVibrato, panelChorus};
    panels[sender->Index() - 1]->show();
    UpdateHeight();
}

void TformEffects::switchShowHideSectionOff(TQORSwitch *sender)
{
    TQORPanel *panels[] = {panelFlanger, panelVibrato, panelChorus};
    panels[sender->Index() - 1]->hide();
    UpdateHeight();
}

QString TformEffects::PresetTitle(const char *sectionName) const
{
    // "Chorus - Channel 2" while unlinked, "Chorus - Linked" while linked.
    return QString(sectionName) + (linkedView ? " - Linked" : " - Channel " + QString::number(channel));
}

void TformEffects::PresetsOf(int section, const char *file, const char *name)
{
    TformPresets presets(
        this, PresetTitle(name), ProgramFolder::File(std::string("presets/") + file),
        [this, section](XmlElement preset) { ReadSection(preset, section); },
        [this, section](XmlElement preset) { WriteSection(preset, section); });
    presets.exec();
}

void TformEffects::buttonFlangerPresetsClick()
{
    // Each presets button keeps its own file and dialog title.
    PresetsOf(FlangerSection, "flanger.xml", "Flanger");
}

void TformEffects::buttonVibratoPresetsClick()
{
    PresetsOf(VibratoSection, "vibrato.xml", "Vibrato");
}

void TformEffects::buttonChorusPresetsClick()
{
    PresetsOf(ChorusSection, "chorus.xml", "Chorus");
}
