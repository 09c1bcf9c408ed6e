// The stereo setup: systems taken into use and back, wiring with the pointer, what a double click
// finds, the schematic's geometry and a few of its pixels, and the stored element.

#include "processing/TSPMSActiveArea.h"
#include "processing/TSPMSConnectionPort.h"
#include "processing/TformSystemConfig.h"
#include "shell/ColourValue.h"
#include "shell/XmlDocument.h"
#include "tests/processing/StereoSetupFixture.h"
#include "widgets/TQORLed.h"

namespace
{

using Icon = TSPMSLoudspeakerSystem::Icon;

class TSPMSRoomTest : public StereoSetupFixture
{
protected:
    QColor FramePixel(QPoint at) const { return room->Frame().pixelColor(at); }
    std::string SavedText() const
    {
        XmlDocument document;
        room->SaveToXML(document.CreateRoot("SPMSRoom"));
        return document.ToText();
    }
};

TEST_F(TSPMSRoomTest, FreeWaysLimitWhatCanBeAddedCopiedAndComplemented)
{
    Add(3);
    Add(2);
    EXPECT_EQ(room->GetFreeWays(), 1);
    room->AddSystem(2, 0, 0);
    room->CopySystem(1);
    EXPECT_EQ(room->GetSystemCount(), 2);
    room->AddComplementary(0);
    EXPECT_EQ(room->GetSystemCount(), 3);
    EXPECT_EQ(room->GetFreeWays(), 0);
    room->AddSystem(1, 0, 0);
    EXPECT_EQ(room->GetSystemCount(), 3);
    // Every system in use has its editor, created hidden and named after the system.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(room->GetSystemEditor(i), nullptr);
        EXPECT_FALSE(room->GetSystemEditor(i)->isVisible());
    }
    EXPECT_EQ(room->GetSystemEditor(2)->windowTitle().toStdString(), "System Config - comp 3-way");
}

TEST_F(TSPMSRoomTest, ACopyTakesEveryValueButTheWiringAndAComplementTheSlopeItComplements)
{
    TSPMSLoudspeakerSystem &source = Add(2);
    source.SetInput(1);
    source.SetOutput(0, 1);
    source.SetDelay(0.004f);
    source.SetSmallLevel(1, -2.0f);
    source.SetEqType(1, 2, 0);
    source.SetFreq1(80.0f);
    source.SetOrder(1, true);
    room->CopySystem(0);
    const TSPMSSystemData &copy = System(1).Data();
    EXPECT_EQ(copy.name, "copy 2-way");
    EXPECT_EQ(copy.input, 0);
    EXPECT_EQ(copy.outputs, (TSPMSSystemData::PerWay<int>{0, 0, 0}));
    EXPECT_FLOAT_EQ(copy.delay, 0.004f);
    EXPECT_FLOAT_EQ(copy.smallLevels[1], -2.0f);
    EXPECT_TRUE(copy.eqOn[1][2]);
    EXPECT_EQ(copy.order, 1);
    EXPECT_EQ(copy.iirType, 1);

    room->Clear();
    TSPMSLoudspeakerSystem &oneWay = Add(1);
    oneWay.SetFreq1(120.0f);
    oneWay.SetOrder(8, false);
    oneWay.SetOrderLF(2, true);
    ASSERT_TRUE(room->CanComplement(0));
    room->AddComplementary(0);
    // The new low-pass complements the source's high-pass, slope and type included.
    const TSPMSSystemData &comp = System(1).Data();
    EXPECT_EQ(comp.name, "comp 1-way");
    EXPECT_FLOAT_EQ(comp.freq2, 120.0f);
    EXPECT_EQ(comp.order, 2);
    EXPECT_EQ(comp.orderLF, 2);
    EXPECT_EQ(comp.iirType, 1);
    EXPECT_EQ(comp.iirTypeLF, 1);
    EXPECT_TRUE(comp.lp);
    EXPECT_FALSE(comp.hp);
    oneWay.SetHP(false);
    EXPECT_FALSE(room->CanComplement(0));
}

TEST_F(TSPMSRoomTest, ACopyOrComplementOfALongNameIsCutWithoutBlanksLeftAtItsEnd)
{
    const struct
    {
        std::string source, copy, comp;
    } cases[] = {
        {"Main Left Rear", "copy Main Left", "comp Main Left"},
        {"Main Left   Rear", "copy Main Left", "comp Main Left"},
        {"Sub", "copy Sub", "comp Sub"},
        {"Exactly fifteen", "copy Exactly fi", "comp Exactly fi"},
        {"\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9",
         "copy \u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9",
         "comp \u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9"},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 \u00e9",
         "copy \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "comp \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
    };
    for (const auto &c : cases)
    {
        room->Clear();
        TSPMSLoudspeakerSystem &source = Add(1);
        source.SetName(c.source);
        room->CopySystem(0);
        room->AddComplementary(0);
        ASSERT_EQ(room->GetSystemCount(), 3);
        for (int i : {1, 2})
        {
            const std::string &expected = i == 1 ? c.copy : c.comp;
            EXPECT_EQ(System(i).GetName(), expected) << c.source;
            // The editor's name field holds it as it is: nothing of it is cut there.
            EXPECT_EQ(room->GetSystemEditor(i)->windowTitle().toStdString(), "System Config - " + expected);
        }
    }
}

TEST_F(TSPMSRoomTest, ClickingConnectorsWiresWaysAndInputsAndEmptySpaceDisconnects)
{
    TSPMSLoudspeakerSystem &a = Add(2);
    TSPMSLoudspeakerSystem &b = Add(1);
    a.SetOutput(1, 4);
    Connect();

    // A way connector, then output connector 4: the output moves from a's way 2 to b's way.
    Click(PixelOf(*b.OutputPort(0)));
    EXPECT_EQ(room->DraggedConnector(), b.OutputPort(0));
    Click(PixelOf(*room->OutputConnector(3)));
    EXPECT_EQ(room->DraggedConnector(), nullptr);
    EXPECT_EQ(a.Data().outputs[1], 0);
    EXPECT_EQ(b.Data().outputs[0], 4);

    // Output connector 2, then a's first way: the bus side starts the wire as well.
    Click(PixelOf(*room->OutputConnector(1)));
    Click(PixelOf(*a.OutputPort(0)));
    EXPECT_EQ(a.Data().outputs[0], 2);

    // An input connector on the bus, then b's input connector: b hears the mix.
    Click(PixelOf(*room->InputConnector(1)));
    Click(PixelOf(*b.InputPort()));
    EXPECT_EQ(b.Data().input, 2);
    EXPECT_EQ(Memory(0x826), 2);

    // A way connector dropped on an input connector: the wrong kind changes nothing.
    Click(PixelOf(*a.OutputPort(0)));
    Click(PixelOf(*room->InputConnector(0)));
    EXPECT_EQ(a.Data().outputs[0], 2);
    EXPECT_EQ(room->DraggedConnector(), nullptr);

    // A wired way connector, then empty space: the way is unwired.
    Click(PixelOf(*b.OutputPort(0)));
    Click(Pixel(5.8f, 5.9f));
    EXPECT_EQ(b.Data().outputs[0], 0);
    Click(PixelOf(*b.InputPort()));
    Click(Pixel(5.8f, 5.9f));
    EXPECT_EQ(b.Data().input, 0);
}

TEST_F(TSPMSRoomTest, RemovingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    Add(1).SetName("first");
    Add(1).SetName("second");
    TSPMSLoudspeakerSystem &third = Add(1);
    third.SetName("third");
    room->GetSystem(0)->SetOutput(0, 1);
    room->RemoveSystem(0);
    EXPECT_EQ(room->GetSystemCount(), 2);
    EXPECT_EQ(room->GetSystem(0), &third);
    EXPECT_EQ(room->GetSystem(1)->GetName(), "second");
    EXPECT_EQ(room->GetSystem(2), nullptr);
    EXPECT_EQ(room->GetSystemConfig(2), nullptr);
    EXPECT_EQ(room->GetOutputMixer().GetSource(0), -1);
    room->Clear();
    EXPECT_EQ(room->GetSystemCount(), 0);
}

TEST_F(TSPMSRoomTest, ScaleOriginAndConversionsFollowTheClientSize)
{
    room->Resize(400, 300);
    EXPECT_FLOAT_EQ(room->Scale(), 50.0f);
    EXPECT_EQ(room->OriginX(), 50);
    EXPECT_EQ(room->OriginY(), 0);
    EXPECT_EQ(room->ToPixelX(3.0f), 200);
    EXPECT_EQ(room->ToPixelY(3.0f), 150);
    EXPECT_FLOAT_EQ(room->ToRoomX(200), 3.0f);
    EXPECT_FLOAT_EQ(room->ToRoomY(150), 3.0f);
}

TEST_F(TSPMSRoomTest, SystemsAreLaidOutInTheirBandsAndDragsStopAtTheBuses)
{
    const float h = TSPMSRoom::H;
    TSPMSLoudspeakerSystem &system = Add(3);
    EXPECT_FLOAT_EQ(system.Data().lsX, TSPMSRoom::W / 7.0f);
    EXPECT_FLOAT_EQ(system.Data().lsY, 3.0f * h / 4.0f);
    EXPECT_FLOAT_EQ(system.Data().fY, h / 4.0f);
    // The way connectors at a sixth, a half and five sixths of the box, the input under it.
    const float left = system.Data().fX - system.FilterWidth() / 2.0f;
    for (int way = 0; way < 3; ++way)
        EXPECT_NEAR(system.OutputPort(way)->X(), left + system.FilterWidth() * (2 * way + 1) / 6.0f, 1e-5);
    EXPECT_FLOAT_EQ(system.InputPort()->Y(), system.Data().fY - system.FilterHeight() / 2.0f);
    EXPECT_EQ(system.WayIcon(0), Icon::BP);
    EXPECT_EQ(system.WayIcon(1), Icon::BP);
    EXPECT_EQ(system.WayIcon(2), Icon::HP);

    // The loudspeaker dragged below the output bus stops with its lower edge on it.
    const QPoint speaker = Pixel(system.Data().lsX, system.Data().lsY);
    room->MouseDown(speaker.x(), speaker.y());
    EXPECT_EQ(room->DraggedSystem(), &system);
    room->MouseMove(speaker.x(), room->ToPixelY(0.5f));
    room->EndDrag();
    EXPECT_FLOAT_EQ(system.Data().lsY, h / 2.0f + system.SpeakerHeight() / 2.0f);
    // The filter box dragged into the loudspeakers' half stops with its upper edge on the bus.
    const QPoint box = Pixel(system.Data().fX, system.Data().fY);
    room->MouseDown(box.x(), box.y());
    room->MouseMove(box.x(), room->ToPixelY(5.5f));
    room->EndDrag();
    EXPECT_FLOAT_EQ(system.Data().fY, h / 2.0f - system.FilterHeight() / 2.0f);

    // Inserted from the pop-up: a point between H/6 and H/3 is the filter's; in the lower band
    // the defaults stay.
    room->AddSystem(1, room->ToPixelX(4.0f), room->ToPixelY(1.5f));
    EXPECT_NEAR(System(1).Data().fY, 1.5f, 0.02f);
    EXPECT_NEAR(System(1).Data().fX, 4.0f, 0.02f);
    room->AddSystem(1, room->ToPixelX(5.0f), room->ToPixelY(0.5f));
    EXPECT_FLOAT_EQ(System(2).Data().fY, h / 4.0f);
    EXPECT_FLOAT_EQ(System(2).Data().lsY, 3.0f * h / 4.0f);
}

TEST_F(TSPMSRoomTest, DoubleClickTargetsAreTheMixerIconsTheSpeakersAndTheTwoHalvesOfAFilterBox)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    const TSPMSSystemData &d = system.Data();
    int index = -1;
    EXPECT_EQ(room->FindObjectAt(room->ToPixelX(room->MixerIcon(4)->X()), room->ToPixelY(room->MixerIcon(4)->Y()), index), 1);
    EXPECT_EQ(room->FindObjectAt(room->ToPixelX(d.lsX), room->ToPixelY(d.lsY), index), 2);
    EXPECT_EQ(index, 0);
    const float quarter = system.FilterHeight() / 4.0f;
    EXPECT_EQ(room->FindObjectAt(room->ToPixelX(d.fX), room->ToPixelY(d.fY - quarter), index), 2);
    EXPECT_EQ(room->FindObjectAt(room->ToPixelX(d.fX), room->ToPixelY(d.fY + quarter), index), 3);
    EXPECT_EQ(room->FindObjectAt(room->ToPixelX(5.9f), room->ToPixelY(0.1f), index), 0);
    // Nothing is found while something is dragged.
    Click(PixelOf(*system.InputPort()));
    EXPECT_EQ(room->FindObjectAt(room->ToPixelX(d.lsX), room->ToPixelY(d.lsY), index), 0);
}

TEST_F(TSPMSRoomTest, TheFrameShowsBusesWiresAndTheActivePartInItsColours)
{
    room->SetColors(0x202020, 0xFFFFFF, 0x000000, 0x0000FF);
    TSPMSLoudspeakerSystem &system = Add(1);
    system.SetInput(1);
    room->Tick();
    const QColor line = ColourValue::ToQColor(0x000000);
    const QColor active = ColourValue::ToQColor(0x0000FF);
    EXPECT_EQ(FramePixel(Pixel(0.2f, TSPMSRoom::H / 6.0f)), line);
    EXPECT_EQ(FramePixel(Pixel(0.2f, TSPMSRoom::H / 2.0f)), line);
    EXPECT_EQ(FramePixel(QPoint(2, 2)), ColourValue::ToQColor(0xFFFFFF)) << "the room fills the square client";
    // The way has no output: no wire runs up from the filter box.
    const QPoint aboveBox = Pixel(system.OutputPort(0)->X(), (system.Data().fY + TSPMSRoom::H / 2.0f) / 2.0f);
    EXPECT_NE(FramePixel(aboveBox), line);
    // Renamed: drawn once in the active colour at the next tick.
    system.SetName("main");
    room->Tick();
    const QPoint corner(room->ToPixelX(system.Data().lsX) - room->IconSize(Icon::SP1).width() / 2 - 1,
                        room->ToPixelY(system.Data().lsY));
    EXPECT_EQ(FramePixel(corner), active);
    // While a connector is carried, the rubber band runs in the active colour.
    const QPoint port = PixelOf(*system.OutputPort(0));
    Click(port);
    const QPoint pointer = Pixel(3.5f, 4.0f);
    room->MouseMove(pointer.x(), pointer.y());
    room->Tick();
    EXPECT_EQ(FramePixel(QPoint(port.x(), (port.y() + pointer.y()) / 2 + 5)), active);
}

TEST_F(TSPMSRoomTest, AFilterSwitchRedrawsTheFilterIconForGood)
{
    // The tick after the change shows the schematic as drawn anew, the system highlighted.
    const struct
    {
        int ways;
        void (TSPMSLoudspeakerSystem::*set)(bool);
    } changes[] = {{1, &TSPMSLoudspeakerSystem::SetLP},
                   {1, &TSPMSLoudspeakerSystem::SetHP},
                   {2, &TSPMSLoudspeakerSystem::SetLFCut},
                   {3, &TSPMSLoudspeakerSystem::SetLFCut}};
    for (const auto &change : changes)
    {
        SCOPED_TRACE(change.ways);
        room->Clear();
        TSPMSLoudspeakerSystem &system = Add(change.ways);
        room->Tick();
        const Icon before = system.WayIcon(0);
        (system.*change.set)(false);
        ASSERT_NE(system.WayIcon(0), before);
        room->Tick();
        const QImage shown = room->Frame();
        room->MarkBackgroundDirty();
        room->SetHighlight(&system);
        room->Tick();
        EXPECT_TRUE(shown == room->Frame());
    }
}

TEST_F(TSPMSRoomTest, ClipBitsLightTheLedsOfTheWaysOnThoseOutputs)
{
    TSPMSLoudspeakerSystem &system = Add(2);
    system.SetOutput(1, 5);
    room->ShowClips(0x10);
    TformSystemConfig *editor = room->GetSystemEditor(0);
    EXPECT_FALSE(editor->leds[0]->StateOn());
    EXPECT_TRUE(editor->leds[1]->StateOn());
}

TEST_F(TSPMSRoomTest, TheElementReadsBackAsWrittenAndRewiresEverySystem)
{
    TSPMSLoudspeakerSystem &a = Add(3);
    a.SetName("Front & centre");
    a.SetInput(2);
    a.SetOutput(0, 6);
    a.SetOutput(2, 1);
    a.SetEqType(2, 1, 2);
    a.SetEqGain(2, 1, 3.3f);
    a.SetFilterType(0);
    a.SetLevel(-0.3f);
    TSPMSLoudspeakerSystem &b = Add(1);
    b.SetMute(false);
    b.SetInput(3);
    b.SetOutput(0, 3);
    const std::string text = SavedText();
    EXPECT_NE(text.find("<level>-0.300000011920929</level>"), std::string::npos);

    XmlDocument document;
    ASSERT_TRUE(document.LoadText(text));
    Connect();
    room->LoadFromXML(document.Root());
    EXPECT_EQ(SavedText(), text);
    EXPECT_EQ(room->GetSystemCount(), 2);
    // Read and wired: the unit routes and holds what the systems hold.
    EXPECT_EQ(Memory(0x82A), 2);
    EXPECT_EQ(Memory(0x820), 2);
    EXPECT_EQ(Memory(0x824), 1);
    // The 3-way runs its FIR words, the 1-way on output 3 its IIR words.
    EXPECT_EQ(Memory(0x63), 0x4);
    EXPECT_FALSE(OutputMuted(2));
    EXPECT_TRUE(OutputMuted(0));
}

TEST_F(TSPMSRoomTest, ADamagedSystemKeepsTheOnesBeforeItAndNamesTheKey)
{
    Add(2).SetOutput(0, 1);
    Add(1).SetOutput(0, 2);
    XmlDocument document;
    ASSERT_TRUE(document.LoadText(SavedText()));
    document.Root().Child("speaker1").Child("freq2").SetText("fast");
    room->Clear();
    try
    {
        room->LoadFromXML(document.Root());
        ADD_FAILURE() << "the read did not fail";
    }
    catch (const XmlError &error)
    {
        EXPECT_NE(std::string(error.what()).find("freq2"), std::string::npos) << error.what();
    }
    EXPECT_EQ(room->GetSystemCount(), 1);
    EXPECT_EQ(System(0).Data().outputs[0], 1);
    EXPECT_EQ(room->GetOutputMixer().GetSource(1), -1);
}

} // namespace
