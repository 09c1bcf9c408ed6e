/*
 * Runs the whole program for a test inside a private home folder and runtime folder, with three
 * fake joysticks and a fake MIDI input, and builds a settings file in which every section is away
 * from its defaults. The constructor saves and redirects VANTREL418_HOME and XDG_RUNTIME_DIR,
 * copies the test skin and the help into the home, and installs the fakes; the destructor detaches
 * the MIDI input, drains queued events and puts the environment back. Run queues a body that waits
 * for the main window's first show, then enters the program's main function; a run counter and a
 * running flag make bodies from earlier runs stale. FullSettings joins its sections in the order
 * WriterOrder lists, some written by hand and some through the program's own writers.
 */
#include "tests/shell/ProgramFixture.h"

#include "automation/MIDIDispatcher.h"
#include "platform/Application.h"
#include "processing/InputMixerElement.h"
#include "processing/SPMSRoomElement.h"
#include "shell/ProgramEntry.h"
#include "shell/TformGeneral.h"
#include "shell/TformMainVantrel418.h"
#include "tests/support/FakeMidiInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

// Both the value and whether the variable was set are recorded, so Restore can tell an unset
// variable from an empty one.
void Remember(const char *name, std::string &saved, bool &had)
{
    const char *value = std::getenv(name);
    had = value != nullptr;
    if (had)
        saved = value;
}

void Restore(const char *name, const std::string &saved, bool had)
{
    // A variable that was unset before is unset again rather than set to an empty value.
    if (had)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

ProgramFixture::ProgramFixture()
{
    Remember("VANTREL418_HOME", savedHome, hadHome);
    Remember("XDG_RUNTIME_DIR", savedRuntime, hadRuntime);
    // The variables are set before any run, so the program's settings and runtime files go to the
    // fixture's own folders.
    setenv("VANTREL418_HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    std::filesystem::create_directories(home / "skins");
    // The test skin is copied under the name default_skin.rcc in the home's skins folder.
    std::filesystem::copy_file(VANTREL_TEST_SKIN_FILE, home / "skins/default_skin.rcc");
    std::filesystem::copy(std::filesystem::path(VANTREL_SOURCE_DIR) / "resources/help", home / "help");
    Application::ResetTerminated();
    // Three pads with 4 buttons each, matching the j1 to j3 slots that Joystick writes with ids 0
    // to 2 and buttonsNr 4.
    joysticks.Plug(0, "Pad One", 4);
    joysticks.Plug(1, "Pad Two", 4);
    joysticks.Plug(2, "Pad Three", 4);
    auto input = std::make_unique<FakeMidiInput>(std::vector<std::string>{"In A", "In B", "In C"});
    // The shared handle is taken before the input is moved into the dispatcher, so the fixture can
    // still reach it afterwards.
    midi = input->Shared();
    MIDIDispatcher::GetInstance()->SetInput(std::move(input));
}

ProgramFixture::~ProgramFixture()
{
    // The dispatcher singleton lets go of the fake input before the fixture ends.
    MIDIDispatcher::GetInstance()->SetInput(nullptr);
    // Bodies of runs that ended before their message loop.
    QCoreApplication::processEvents();
    // A second pass delivers whatever the first one queued, such as a body that queued itself
    // again.
    QCoreApplication::processEvents();
    // The terminated flag is cleared, so it does not carry over to the next test.
    Application::ResetTerminated();
    Restore("VANTREL418_HOME", savedHome, hadHome);
    Restore("XDG_RUNTIME_DIR", savedRuntime, hadRuntime);
}

namespace
{

// runs counts calls to Run, and each body carries its own number; running is true only while
// RunVantrel418 is in progress.
int runs = 0;
bool running = false;

// Runs the body once the program's first show has completed (the tool windows follow the main
// window from then on), then closes the program unless asked not to.
void RunBody(std::function<void()> body, bool closeAfter, int run)
{
    // A body is skipped when it belongs to an earlier run or when no program is running.
    if (run != runs || !running)
        return;
    if (formMainVantrel418 == nullptr || !formMainVantrel418->FirstShowDone())
    {
        // Until the main window exists and has finished its first show, the body queues itself
        // again on each pass of the event loop.
        QTimer::singleShot(0, [body, closeAfter, run] { RunBody(body, closeAfter, run); });
        return;
    }
    if (body)
        body();
    // The window is closed only if it is still visible, since the body may already have closed it.
    if (closeAfter && formMainVantrel418 != nullptr && formMainVantrel418->isVisible())
        formMainVantrel418->close();
}

} // namespace

int ProgramFixture::Run(const std::function<void()> &body, bool closeAfter)
{
    // A program that ends before its message loop leaves the body queued: a later run or the end
    // of the test finds it stale and skips it.
    const int run = ++runs;
    // The body is queued before the program starts, so it is served once the program's event loop
    // runs.
    QTimer::singleShot(0, [body, closeAfter, run] { RunBody(body, closeAfter, run); });
    running = true;
    // This blocks until the program ends and returns its exit code.
    const int result = RunVantrel418();
    running = false;
    return result;
}

void ProgramFixture::WriteSettings(const std::string &text) const
{
    // Overwrites settings.xml in the fixture's home, where the next run reads it.
    std::ofstream(home / "settings.xml") << text;
}

bool ProgramFixture::ReadSettings(XmlDocument &document) const
{
    // Returns false when the file is missing or does not load as a settings document.
    return document.LoadFile(home / "settings.xml", XmlFormat::Settings);
}

const std::vector<std::string> &WriterOrder()
{
    // These are the element names of the settings file in the order the program writes them;
    // FullSettings builds its sections in the same order.
    static const std::vector<std::string> order = {"mode",
                                                   "formMain",
                                                   "formVBAP",
                                                   "formSPMS",
                                                   "SPMSRoom",
                                                   "formMaster",
                                                   "formEqualizer",
                                                   "formVirtualRoom",
                                                   "formMonitor",
                                                   "formAutoMove",
                                                   "formEffects1",
                                                   "formEffects2",
                                                   "formSpatialEffects1",
                                                   "formSpatialEffects2",
                                                   "formRecord",
                                                   "formPlaylist",
                                                   "formLSSetup",
                                                   "j1",
                                                   "j2",
                                                   "j3",
                                                   "formInputMixer",
                                                   "formOutputMixer",
                                                   "globalSettings",
                                                   "midiSettings"};
    return order;
}

namespace
{

// The master window's settings: gang on, levels and output switches away from their defaults
// (the inputs stay on: the connection tests read their meters).
std::string MasterSettings()
{
    std::string master = "<link>yes</link><master>";
    // For n from 1 to 6, slider n is set to -100 n, so slider3 is -300; switchOut n is "-1" for
    // odd n and "0" for even n.
    for (int n = 1; n <= 6; ++n)
        master += "<slider" + std::to_string(n) + ">" + std::to_string(-100 * n) + "</slider" + std::to_string(n) +
                  "><switchOut" + std::to_string(n) + ">" + (n % 2 == 0 ? "0" : "-1") + "</switchOut" +
                  std::to_string(n) + ">";
    return master + "<switchIn1>-1</switchIn1><switchIn2>-1</switchIn2></master>";
}

// The equaliser window's settings: channel 1 on, every knob away from its default.
std::string EqualizerSettings()
{
    const char *names[] = {"dHiFreq", "dHiGain", "dLoFreq", "dLoGain", "dMid1Freq",
                           "dMid1Q",  "dMid1Gain", "dMid2Freq", "dMid2Q", "dMid2Gain"};
    // The values row for each channel pairs with names by index k, so eq1's dHiFreq is 8000 and
    // eq2's is 2000; only eq1 is written with on="yes".
    const char *values[2][10] = {{"8000", "1.5", "200", "-3", "1000", "2.5", "6", "5000", "12", "-1.5"},
                                 {"2000", "-12", "50", "12", "14600", "18", "-0.5", "50", "1", "0.5"}};
    std::string text;
    for (int c = 0; c < 2; ++c)
    {
        text += "<eq" + std::to_string(c + 1) + " on=\"" + (c == 0 ? "yes" : "no") + "\">";
        for (int k = 0; k < 10; ++k)
            text += std::string("<") + names[k] + ">" + values[c][k] + "</" + names[k] + ">";
        text += "</eq" + std::to_string(c + 1) + ">";
    }
    return text;
}

// An effects window's settings: every knob away from its default, channel 1's chorus on.
std::string EffectsSettings(int channel)
{
    // Both channels write flanger and vibrato as off; only channel 1 writes chorus as on.
    const std::string on = channel == 1 ? "yes" : "no";
    return "<flanger on=\"no\"><settings><rate>300</rate><delay>700</delay><depth>30</depth>"
           "<feedback>-40</feedback><mix>60</mix><level>-3</level><strong>-1</strong></settings></flanger>"
           "<vibrato on=\"no\"><settings><rate>200</rate><delay>100</delay><mix>70</mix><level>2</level>"
           "</settings></vibrato>"
           "<chorus on=\"" + on + "\"><settings><rate>800</rate><delay>250</delay><depth>80</depth><mix>20</mix>"
           "<level>5</level></settings></chorus>";
}

// The virtual sound field's settings: "Space optimized" in a room of its own, the late
// reverberation set by hand, modulation and Boom on. Every value is exact in single precision, so
// that it comes back as it was written.
std::string VirtualRoomSettings()
{
    return "<virtualroom><sm>3</sm><x>7.5</x><y>5.25</y><z>3</z><cr0>0.5</cr0><cr1>0.25</cr1><cr2>0.75</cr2>"
           "<cr3>1</cr3><autoset>0</autoset><modulation>-1</modulation><predelay>25</predelay>"
           "<colour>2.5</colour><volume>0.25</volume><boom>-1</boom></virtualroom>";
}

// The playlist's settings: repeat with "1", two items.
std::string PlaylistSettings()
{
    // plCount is 2, matching the two items numbered 0 and 1.
    return "<sRepeat>-1</sRepeat><sAll>0</sAll><s1>-1</s1><plCount>2</plCount>"
           "<plName0>take</plName0><plPath0>/shows/take.1.vtf</plPath0><plTime0>00:10</plTime0>"
           "<plLength0>400</plLength0><plName1>walk</plName1><plPath1>/shows/walk.vtf</plPath1>"
           "<plTime1>01:00:00</plTime1><plLength1>144000</plLength1>";
}

// A tool window's element: its settings, then its window state.
std::string ToolWindow(const std::string &name, int left, const std::string &extra = "",
                       const std::string &settings = "")
{
    // The monitor, output mixer and trajectory editor windows store their window state only.
    return "<" + name + ">" + settings + "<left>" + std::to_string(left) +
           "</left><top>120</top><panelMain>no</panelMain><visible>no</visible>" + extra + "</" + name + ">";
}

// A Fixed setup in a 6 x 5 m room with one obstacle: loudspeakers 2 and 5 withdrawn, the
// subwoofer on with a 24 dB/oct Butterworth crossover at 120 Hz.
std::string LoudspeakerSetupElement()
{
    const struct
    {
        const char *active, *x, *y;
    } speakers[] = {{"-1", "4.5", "2.5"}, {"0", "3.5", "4"}, {"-1", "1.5", "4"},
                    {"-1", "0.5", "2.5"}, {"0", "1.5", "1"}, {"-1", "3.5", "1"}};
    std::string text = "<formLSSetup><settings><viewSize>8</viewSize><viewOffsetX>1</viewOffsetX>"
                       "<viewOffsetY>0.5</viewOffsetY><setupType>0</setupType>"
                       "<bindLoudspeakers>0</bindLoudspeakers><autoSS>0</autoSS><subwoofer>-1</subwoofer>"
                       "<cutoffFreq>120</cutoffFreq><type>0</type><order>4</order>"
                       "<sweetSpot><x>3</x><y>2.5</y><radius>1.5</radius><azi>1.57079637050629</azi></sweetSpot>"
                       "<loudspeakers>";
    for (int k = 0; k < 6; ++k)
    {
        const std::string n = std::to_string(k);
        const auto &s = speakers[k];
        text += "<active" + n + ">" + s.active + "</active" + n + "><x" + n + ">" + s.x + "</x" + n + "><y" + n +
                ">" + s.y + "</y" + n + "><rx" + n + ">" + s.x + "</rx" + n + "><ry" + n + ">" + s.y + "</ry" + n + ">";
    }
    // The four walls are the corners (0,0), (6,0), (6,5) and (0,5) of the 6 by 5 m room, and the
    // obstacle has three points.
    return text +
           "</loudspeakers><walls number=\"4\"><x0>0</x0><y0>0</y0><x1>6</x1><y1>0</y1><x2>6</x2><y2>5</y2>"
           "<x3>0</x3><y3>5</y3></walls><obstacles number=\"1\"><number0>3</number0><x00>4</x00><y00>4</y00>"
           "<x01>5</x01><y01>4</y01><x02>5</x02><y02>4.5</y02></obstacles></settings>"
           "<left>114</left><top>120</top><width>640</width><height>500</height></formLSSetup>";
}

// The auto-move window's element as it writes it: the 15 slots (one stored), then its window state.
std::string AutoMove()
{
    std::string text = "<formAutoMove>";
    // 5 numbers times 3 objects gives 15 slots named object plus number; only amS21 (amS2 with n =
    // 1) holds values, and the rest are written as empty set="no" elements.
    for (int n = 0; n < 5; ++n)
        for (const char *object : {"amS1", "amS2", "amL"})
        {
            const std::string name = object + std::to_string(n);
            if (name == "amS21")
                text += "<amS21 set=\"yes\"><a>0.25</a><b>0.125</b><azimuth>0.5</azimuth><speed>0.0155000006780028</speed>"
                        "<dir>-1</dir><spin>0</spin><t>1.5</t><order>3</order><moving>0</moving><type>3</type>"
                        "</amS21>";
            else
                text += "<" + name + " set=\"no\"/>";
        }
    return text + "<right>no</right><left>105</left><top>120</top><panelMain>no</panelMain>"
                  "<visible>no</visible></formAutoMove>";
}

// A spatial effects window's couplings as it writes them: one distance coupling of the Flanger's
// delay stored and chosen, everything else never used.
std::string SpatialEffectsSettings()
{
    const char *effects[] = {"EQ", "Flanger", "Vibrato", "Chorus"};
    std::string text;
    // 3 times 3 times 4 gives 36 coupling elements named effect, p, k, such as EQ00 or Chorus22;
    // only Flanger11 is written with init="-1" and values.
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k)
            for (const char *effect : effects)
            {
                const std::string name = effect + std::to_string(p) + std::to_string(k);
                if (name == "Flanger11")
                    text += "<Flanger11 init=\"-1\"><minValue>0.5</minValue><maxValue>8</maxValue>"
                            "<minParam>0.25</minParam><maxParam>0.75</maxParam><isLin>-1</isLin><isAsc>0</isAsc>"
                            "</Flanger11>";
                else
                    text += "<" + name + " init=\"0\"/>";
            }
    // Twelve ct elements follow, one per effect and p; only ctFlanger1 is 2, and the others are 0.
    for (int p = 0; p < 3; ++p)
        for (const char *effect : effects)
        {
            const std::string name = std::string("ct") + effect + std::to_string(p);
            text += "<" + name + ">" + (name == "ctFlanger1" ? "2" : "0") + "</" + name + ">";
        }
    return text;
}

// A joystick slot on one of the fixture's devices, so that it is found again at start-up.
std::string Joystick(const std::string &name, const std::string &device, int id)
{
    std::string text = "<" + name + "><name>" + device + "</name><id>" + std::to_string(id) +
                       "</id><buttonsNr>4</buttonsNr><pos2Force>0.00389999989420176</pos2Force>"
                       "<object>Source 1</object>";
    // There are 8 button slots, and buttons n is n % 4, so each of the 4 buttons appears twice;
    // for example buttons5 is 1 and actions5 is 5.
    for (int n = 0; n < 8; ++n)
        text += "<buttons" + std::to_string(n) + ">" + std::to_string(n % 4) + "</buttons" +
                std::to_string(n) + "><actions" + std::to_string(n) + ">" + std::to_string(n) + "</actions" +
                std::to_string(n) + ">";
    return text + "</" + name + ">";
}

std::string RawText(const XmlElement &element)
{
    std::ostringstream text;
    // format_raw prints without indentation or line breaks, so the element can be spliced into the
    // one-line settings text.
    element.Node().print(text, "", pugi::format_raw);
    return text.str();
}

// Two wired systems, every value off its default and on the grid of the editor's controls.
std::string StereoSetup()
{
    // The systems are written through SPMSRoomElement::Write, so the text is exactly what the
    // program itself writes; the sub sets only some fields and keeps the defaults for the rest.
    SPMSStoredSystem mains;
    TSPMSSystemData &a = mains.data;
    a.name = "Mains L";
    a.lsX = 1.0f;
    a.lsY = 4.5f;
    a.fX = 1.25f;
    a.fY = 1.75f;
    a.numberOfDrivers = 3;
    // The mains drive three outputs with three drivers, while the sub has one driver on output 5
    // with the other slots at 0.
    a.outputs = {1, 2, 3};
    a.input = 1;
    a.delay = 0.125f;
    a.level = -12.5f;
    a.smallLevels = {1.5f, 0.0f, -2.5f};
    a.phaseInverts = {false, true, false};
    a.mute = false;
    a.freq1 = 50.0f;
    a.freq2 = 500.0f;
    a.freq3 = 4000.0f;
    a.beta = 6.5f;
    a.length = 201;
    a.iirType = 1;
    a.orderLF = 2;
    a.eqOn[0][1] = true;
    a.eqType[0][1] = 0;
    a.eqFreq[0][1] = 250.0f;
    a.eqGain[0][1] = -3.5f;
    a.eqQ[0][1] = 2.0f;
    a.eqSlope[0][1] = 9.0f;
    mains.window = {20, 200, true, false};
    SPMSStoredSystem sub;
    TSPMSSystemData &b = sub.data;
    b.name = "Sub";
    b.lsX = 5.0f;
    b.lsY = 4.0f;
    b.fX = 5.0f;
    b.fY = 2.25f;
    b.numberOfDrivers = 1;
    b.outputs = {5, 0, 0};
    b.input = 3;
    b.order = 8;
    b.hp = false;
    b.orderLF = 2;
    sub.window = {30, 220, false, true};
    XmlDocument document;
    SPMSRoomElement::Write(document.CreateRoot("SPMSRoom"), {mains, sub});
    return RawText(document.Root());
}

// The input mixer's content, "switchLink" on, and its window state.
std::string InputMixerWindow()
{
    InputMixerContent content;
    GraphicEqContent eq;
    for (int b = 0; b < GraphicEqContent::Bands; ++b)
        eq.sliders[static_cast<std::size_t>(b)] = (b * 37) % 241 - 120;
    eq.sliderGain = 30;
    eq.bandWidth = 2;
    content.eq1 = eq;
    // The same eq is refilled for each equaliser: eq2 gets 5 on every slider and eqMix gets -40.
    eq.sliders.fill(5);
    eq.sliderGain = -15;
    eq.bandWidth = 1;
    content.eq2 = eq;
    eq.sliders.fill(-40);
    eq.sliderGain = 0;
    eq.bandWidth = 0;
    content.eqMix = eq;
    content.mix1 = MixerStripContent{-300, true, 12.5f};
    content.mix2 = MixerStripContent{0, true, 3.5f};
    content.mixMix = MixerStripContent{45, true, 100.5f};
    content.dMix = 30;
    XmlDocument document;
    XmlElement element = document.CreateRoot("formInputMixer");
    content.Write(element);
    // The elements go in this order: the content, switchLink, the window state with left 112, then
    // the eq flag last.
    element.AddFlag("switchLink", true);
    ToolWindowState{112, 120, false, false}.Write(element);
    element.AddYesNo("eq", false);
    return RawText(element);
}

} // namespace

std::string FullSettings()
{
    // The XML declaration and the settings root come first, then the sections in WriterOrder's
    // order, from mode to midiSettings.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><settings>"
           "<mode>VBAP</mode>"
           "<formMain><left>40</left><top>30</top><width>700</width><height>520</height>"
           "<maximized>no</maximized></formMain>"
           "<formVBAP><left>10</left><top>10</top><width>560</width><height>300</height><state>norm</state>"
           "<colorBackground>1</colorBackground><colorRoom>2</colorRoom><colorSource1>3</colorSource1>"
           "<colorSource2>4</colorSource2><colorListener>5</colorListener><followPath>-1</followPath>"
           "<friction>12</friction></formVBAP>"
           "<formSPMS><left>20</left><top>20</top><width>420</width><height>420</height><state>norm</state>"
           "<colorBackground>6</colorBackground><colorRoom>7</colorRoom><colorLine>77</colorLine>"
           "<colorLineActive>9</colorLineActive></formSPMS>" +
           StereoSetup() +
           ToolWindow("formMaster", 101, "", MasterSettings()) + ToolWindow("formEqualizer", 102, "<plot>no</plot>", EqualizerSettings()) +
           ToolWindow("formVirtualRoom", 103, "", VirtualRoomSettings()) + ToolWindow("formMonitor", 104) +
           AutoMove() +
           ToolWindow("formEffects1", 106,
                      "<visibleFlanger>no</visibleFlanger><visibleVibrato>yes</visibleVibrato>"
                      "<visibleChorus>no</visibleChorus>",
                      EffectsSettings(1)) +
           ToolWindow("formEffects2", 107,
                      "<visibleFlanger>yes</visibleFlanger><visibleVibrato>no</visibleVibrato>"
                      "<visibleChorus>yes</visibleChorus>",
                      EffectsSettings(2)) +
           ToolWindow("formSpatialEffects1", 108, "", SpatialEffectsSettings()) +
           ToolWindow("formSpatialEffects2", 109, "", SpatialEffectsSettings()) +
           ToolWindow("formRecord", 110) + ToolWindow("formPlaylist", 111, "", PlaylistSettings()) +
           LoudspeakerSetupElement() + Joystick("j1", "Pad One", 0) +
           Joystick("j2", "Pad Two", 1) + Joystick("j3", "Pad Three", 2) +
           InputMixerWindow() + ToolWindow("formOutputMixer", 113) +
           "<globalSettings><distanceUnits>1</distanceUnits><temperatureUnits>1</temperatureUnits>"
           "<temperature>30</temperature></globalSettings>"
           "<midiSettings><midiInIndex>2</midiInIndex><midiOffset>1500</midiOffset><midiToForce>0.5</"
           "midiToForce>"
           "<midiControlNr>1</midiControlNr><midiControlId0>1001</midiControlId0>"
           "<midiControlCH0>3</midiControlCH0><midiControlCC0>20</midiControlCC0></midiSettings>"
           "</settings>";
}

std::vector<TformGeneral *> AllToolWindows()
{
    std::vector<TformGeneral *> tools;
    // qobject_cast yields null for widgets that are not TformGeneral, so only tool windows are
    // collected.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *tool = qobject_cast<TformGeneral *>(window))
            tools.push_back(tool);
    return tools;
}
