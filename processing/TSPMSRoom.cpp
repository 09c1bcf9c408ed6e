/*
 * Draws and edits the schematic of the stereo setup: a fixed pool of loudspeaker systems whose
 * first count slots are live, nine mixer icons, three input-bus connectors and six output-bus
 * connectors. Positions are kept in room units, with y growing upward from the room's bottom edge,
 * and ToPixel and ToRoom map them into the letterboxed client area. Pointer calls pick up
 * connectors or system parts, and DropConnector turns a drop into SetInput or SetOutput calls on
 * the systems. Drawing is layered: RenderBackground caches the static picture while
 * backgroundDirty is set, Tick copies it and adds the moving and highlighted parts, and Paint only
 * blits the last frame. Systems are saved and restored through SPMSRoomElement together with their
 * editor window state.
 */
#include "processing/TSPMSRoom.h"

#include "processing/SPMSRoomElement.h"
#include "processing/TSPMSActiveArea.h"
#include "processing/TSPMSConnectionPort.h"
#include "processing/TformOutputMixer.h"
#include "processing/TformSystemConfig.h"
#include "shell/ColourValue.h"
#include "shell/TSkinBitmaps.h"
#include "shell/TformMainVantrel418.h"
#include "shell/WindowPlacement.h"
#include "widgets/VclCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

TSPMSRoom *SPMSRoom = nullptr;

namespace
{

// ApplySkin reads this table by index, so entry i must name the bitmap that index i of the room's
// bitmap array stands for.
constexpr const char *kBitmapNames[] = {"in1", "in2", "inM", "gain", "delay", "eq", "out1", "out2", "out3",
                                        "out4", "out5", "out6", "lp",  "hp",   "bp",    "ap", "sp1",  "sp2",
                                        "sp3"};

// Heights of the fixed lines, counted up from the room's bottom edge: the line joining the two
// inputs to the mix, the input bus, and the output bus halfway up.
constexpr float kMixY = TSPMSRoom::H / 24.0f;
constexpr float kInputBusY = TSPMSRoom::H / 6.0f;
constexpr float kOutputBusY = TSPMSRoom::H / 2.0f;

} // namespace

// Every system object is created here and reused; count, not the pool, decides which systems are
// live.
TSPMSRoom::TSPMSRoom()
{
    for (auto &system : systems)
        system = std::make_unique<TSPMSLoudspeakerSystem>(this);
    // Mixer icon 3 * column + row: the columns sit at W/4, W/2 and 3W/4 under input 1, the mix and
    // input 2, and the rows (gain, delay, eq) lie between the mix line at 4H/96 and the input bus
    // at 16H/96.
    const Bitmap rows[3] = {GainIcon, DelayIcon, EqIcon};
    const float rowY[3] = {7.0f * H / 96.0f, 10.0f * H / 96.0f, 13.0f * H / 96.0f};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            mixerIcons[static_cast<std::size_t>(3 * column + row)] = std::make_unique<TSPMSActiveArea>(
                this, &bitmaps[rows[row]], static_cast<float>(column + 1) * W / 4.0f, rowY[row]);
    // Connector k + 1 sits above input 1, the mix and input 2, matching the input numbers 1, 2 and
    // 3 that DropConnector hands to SetInput.
    for (int k = 0; k < 3; ++k)
        inputConnectors[static_cast<std::size_t>(k)] =
            std::make_unique<TSPMSConnectionPort>(this, static_cast<float>(k + 1) * W / 4.0f, kInputBusY);
    // Six outputs spaced W/7 apart, so none sits on the room's edge; connector o carries bus
    // output number o + 1.
    for (int o = 0; o < 6; ++o)
        outputConnectors[static_cast<std::size_t>(o)] =
            std::make_unique<TSPMSConnectionPort>(this, static_cast<float>(o + 1) * W / 7.0f, kOutputBusY);
}

TSPMSRoom::~TSPMSRoom()
{
    // The editors go before their systems; the kept coefficient arrays go with the mixer.
    for (auto &system : systems)
        system->SetEditor(nullptr);
}

// Skin and scale.

void TSPMSRoom::ApplySkin()
{
    // Without a skin the bitmaps and the computed sizes stay as they are.
    if (SkinBitmaps == nullptr)
        return;
    for (int i = 0; i < BitmapCount; ++i)
        bitmaps[static_cast<std::size_t>(i)] = SkinBitmaps->Bitmap(QString::fromLatin1(kBitmapNames[i]));
    // System geometry and connector sizes are computed from the bitmap sizes, so they are redone
    // after every skin change.
    UpdateSizes();
}

const QImage &TSPMSRoom::BitmapOf(Icon icon) const
{
    // AP, and any value outside the listed cases, falls back to the all-pass bitmap.
    switch (icon)
    {
    case Icon::SP1:
        return bitmaps[SP1];
    case Icon::SP2:
        return bitmaps[SP2];
    case Icon::SP3:
        return bitmaps[SP3];
    case Icon::LP:
        return bitmaps[LP];
    case Icon::HP:
        return bitmaps[HP];
    case Icon::BP:
        return bitmaps[BP];
    case Icon::AP:
        break;
    }
    return bitmaps[AP];
}

QSize TSPMSRoom::IconSize(Icon icon) const
{
    return BitmapOf(icon).size();
}

int TSPMSRoom::OutputIconHeight() const
{
    return bitmaps[Out1].height();
}

void TSPMSRoom::SetCanvas(QWidget *newCanvas)
{
    canvas = newCanvas;
    backgroundDirty = true;
}

QWidget *TSPMSRoom::GetCanvas() const
{
    return canvas.data();
}

void TSPMSRoom::Resize(int width, int height)
{
    // A zero width or height would make scale zero, and ToRoomX and ToRoomY divide by it.
    clientWidth = std::max(width, 1);
    clientHeight = std::max(height, 1);
    UpdateScale();
    UpdateSizes();
}

void TSPMSRoom::UpdateScale()
{
    // The room keeps its aspect ratio: when the client is proportionally wider than W:H, the
    // height ratio is the smaller one, so scale = clientHeight / H, originY is 0 and the unused
    // width is split evenly, originX = (clientWidth - W * scale) / 2.
    scale = std::min(static_cast<float>(clientWidth) / W, static_cast<float>(clientHeight) / H);
    originX = static_cast<int>((static_cast<float>(clientWidth) - W * scale) / 2.0f);
    originY = static_cast<int>((static_cast<float>(clientHeight) - H * scale) / 2.0f);
}

void TSPMSRoom::UpdateSizes()
{
    for (int i = 0; i < count; ++i)
        systems[static_cast<std::size_t>(i)]->UpdateGeometry();
    for (auto &icon : mixerIcons)
        icon->UpdateSize();
    for (auto &port : inputConnectors)
        port->UpdateSize();
    for (auto &port : outputConnectors)
        port->UpdateSize();
    for (int i = 0; i < count; ++i)
    {
        const TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(i)];
        system.InputPort()->UpdateSize();
        for (int way = 0; way < TSPMSSystemData::MaxWays; ++way)
            system.OutputPort(way)->UpdateSize();
    }
    backgroundDirty = true;
}

int TSPMSRoom::ToPixelX(float x) const
{
    // Adding half a pixel before the floor rounds the position to the nearest pixel.
    return VclCanvas::PainterPixel(std::floor(static_cast<float>(originX) + 0.5f + x * scale));
}

int TSPMSRoom::ToPixelY(float y) const
{
    // Room y grows upward and pixel y downward, so y is measured down from H: y = H lands on
    // originY and y = 0 on originY + H * scale.
    return VclCanvas::PainterPixel(std::floor(static_cast<float>(originY) + 0.5f + (H - y) * scale));
}

float TSPMSRoom::ToRoomX(int px) const
{
    // The inverse of ToPixelX, without rounding, so pointer positions become fractional room
    // units.
    return static_cast<float>(px - originX) / scale;
}

float TSPMSRoom::ToRoomY(int py) const
{
    return H - static_cast<float>(py - originY) / scale;
}

void TSPMSRoom::SetColors(std::int32_t background, std::int32_t room, std::int32_t line, std::int32_t activeLine)
{
    colorBackground = background;
    colorRoom = room;
    colorLine = line;
    colorLineActive = activeLine;
    backgroundDirty = true;
}

void TSPMSRoom::GetColors(std::int32_t &background, std::int32_t &room, std::int32_t &line,
                          std::int32_t &activeLine) const
{
    background = colorBackground;
    room = colorRoom;
    line = colorLine;
    activeLine = colorLineActive;
}

void TSPMSRoom::SetHighlight(TSPMSLoudspeakerSystem *system)
{
    highlighted = system;
}

// Systems.

TSPMSLoudspeakerSystem *TSPMSRoom::GetSystem(int i) const
{
    // Any index outside the live range gives null, including slots of removed systems kept for
    // reuse.
    return i >= 0 && i < count ? systems[static_cast<std::size_t>(i)].get() : nullptr;
}

TformSystemConfig *TSPMSRoom::GetSystemEditor(int i) const
{
    const TSPMSLoudspeakerSystem *system = GetSystem(i);
    return system != nullptr ? system->GetEditor() : nullptr;
}

TformGeneral *TSPMSRoom::GetSystemConfig(int i) const
{
    return GetSystemEditor(i);
}

int TSPMSRoom::GetFreeWays() const
{
    int ways = 0;
    for (int i = 0; i < count; ++i)
        ways += systems[static_cast<std::size_t>(i)]->GetNumberOfDrivers();
    // Capped at 3, the most ways AddSystem accepts, and at 0 when the systems already hold MaxWays
    // ways or more.
    return std::clamp(MaxWays - ways, 0, 3);
}

void TSPMSRoom::RefreshOutputMixer() const
{
    if (formOutputMixer != nullptr)
        formOutputMixer->RefreshStrips();
}

TSPMSLoudspeakerSystem &TSPMSRoom::TakeSystem(float x, float speakerY, float filterY)
{
    // Slot count is the first unused one; count only grows in SystemAdded, so callers store the
    // values first and the editor is made last.
    TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(count)];
    system.SetSpeakerPosition(x, speakerY);
    system.SetFilterPosition(x, filterY);
    return system;
}

void TSPMSRoom::SystemAdded(TSPMSLoudspeakerSystem &system, int left, int top)
{
    QWidget *owner = formMainVantrel418;
    // The place is a point of the schematic: the editor opens there, inside the client area and
    // below the view's tool bar, not over the buttons that added the system.
    if (owner != nullptr && canvas != nullptr && canvas->isVisible())
    {
        // The canvas's offset inside the main window's client area; negative parts are clamped to
        // 0 so the editor never moves up or left.
        const QPoint offset = canvas->mapToGlobal(QPoint(0, 0)) - WindowPlacement::ClientArea(owner).topLeft();
        left += std::max(0, offset.x());
        top += std::max(0, offset.y());
    }
    // SetEditor deletes any editor left on this reused slot; the editor is built while the system
    // already holds its values.
    system.SetEditor(new TformSystemConfig(owner, &system, left, top));
    ++count;
    backgroundDirty = true;
    RefreshOutputMixer();
}

void TSPMSRoom::AddSystem(int ways, int px, int py)
{
    // px and py are pixel positions, with 0 meaning none was given.
    if (count >= MaxSystems || ways < 1 || ways > 3 || GetFreeWays() < ways)
        return;
    TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(count)];
    system.SetDefaults();
    system.SetType(ways);
    // Without a point the system goes above output connector count + 1; the third system (count
    // 2), for example, goes to x = 3W/7.
    const float x = px != 0 ? ToRoomX(px) : static_cast<float>(count + 1) * W / 7.0f;
    float speakerY = 3.0f * H / 4.0f;
    float filterY = H / 4.0f;
    // A given height moves only the part whose band it falls in: between H/6 and H/3, just above
    // the input bus, it places the filter box; above H/2, the output bus, it places the
    // loudspeaker; any other height keeps both defaults.
    if (py != 0)
    {
        const float t = ToRoomY(py);
        if (t > H / 6.0f && t < H / 3.0f)
            filterY = t;
        else if (t > H / 2.0f && t < H)
            speakerY = t;
    }
    TakeSystem(x, speakerY, filterY);
    // The pixel point, not the room point, goes to the editor as its opening place.
    SystemAdded(system, px, py);
}

void TSPMSRoom::CopySystem(int i)
{
    const TSPMSLoudspeakerSystem *source = GetSystem(i);
    if (source == nullptr || count >= MaxSystems || GetFreeWays() < source->GetNumberOfDrivers())
        return;
    TSPMSSystemData copy = source->Data();
    // The copy starts unwired, so it shares no bus output and no input with its source.
    copy.outputs = {};
    copy.input = 0;
    copy.name = SPMSRoomElement::FitName("copy " + source->GetName());
    TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(count)];
    system.SetData(copy);
    TakeSystem(static_cast<float>(count + 1) * W / 7.0f, 3.0f * H / 4.0f, H / 4.0f);
    SystemAdded(system, 0, 0);
}

bool TSPMSRoom::CanComplement(int i) const
{
    const TSPMSLoudspeakerSystem *system = GetSystem(i);
    if (system == nullptr)
        return false;
    const TSPMSSystemData &data = system->Data();
    // A 1-way system qualifies only with its high-pass on; a larger one needs the LF cut and the
    // IIR filter type (1).
    if (data.numberOfDrivers == 1)
        return data.hp;
    return data.lfCut && data.filterType == 1;
}

void TSPMSRoom::AddComplementary(int i)
{
    const TSPMSLoudspeakerSystem *source = GetSystem(i);
    if (source == nullptr || count >= MaxSystems || GetFreeWays() < 1)
        return;
    const TSPMSSystemData &from = source->Data();
    TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(count)];
    system.SetDefaults();
    system.SetType(1);
    TSPMSSystemData data = system.Data();
    data.name = SPMSRoomElement::FitName("comp " + from.name);
    // The new system's freq2 takes the source's freq1, and both of its order and IIR-type pairs
    // take the source's values.
    data.freq2 = from.freq1;
    // A 1-way source's high-pass is what the new low-pass complements.
    const bool oneWay = from.numberOfDrivers == 1;
    data.order = data.orderLF = oneWay ? from.orderLF : from.order;
    data.iirType = data.iirTypeLF = oneWay ? from.iirTypeLF : from.iirType;
    // With only the low-pass on, the new system takes the band the source's high-pass removes.
    data.lp = true;
    data.hp = false;
    system.SetData(data);
    TakeSystem(static_cast<float>(count + 1) * W / 7.0f, 3.0f * H / 4.0f, H / 4.0f);
    SystemAdded(system, 0, 0);
}

void TSPMSRoom::RemoveSystem(int i)
{
    TSPMSLoudspeakerSystem *system = GetSystem(i);
    if (system == nullptr)
        return;
    // Unwiring comes before the slot leaves the live range, so each bus output the system held is
    // released through SetOutput.
    system->SetInput(0);
    for (int way = 0; way < system->GetNumberOfDrivers(); ++way)
        system->SetOutput(way, 0);
    system->SetEditor(nullptr);
    // The object stays in the pool after removal, so a pointer left here would keep dragging or
    // drawing a system that is no longer live.
    if (draggedSystem == system)
        draggedSystem = nullptr;
    if (highlighted == system)
        highlighted = nullptr;
    if (draggedConnector != nullptr)
        for (const ConnectorRef &ref : Connectors())
            if (ref.port == draggedConnector && ref.system == system)
                draggedConnector = nullptr;
    // The swap keeps live systems in slots 0 to count - 1: the last live system moves into slot i,
    // so indices can change, and the removed object lands at slot count, the next one AddSystem,
    // CopySystem or Apply reuses.
    std::swap(systems[static_cast<std::size_t>(i)], systems[static_cast<std::size_t>(count - 1)]);
    --count;
    backgroundDirty = true;
    RefreshOutputMixer();
}

void TSPMSRoom::Clear()
{
    // Removing from the end makes each swap a no-op.
    while (count > 0)
        RemoveSystem(count - 1);
}

// o is a bus output number 1 to 6 as stored in outputs; each way wired to it is unwired, so after
// the call no way holds that output.
void TSPMSRoom::ClearOutput(int o)
{
    for (int i = 0; i < count; ++i)
    {
        TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(i)];
        for (int way = 0; way < system.GetNumberOfDrivers(); ++way)
            if (system.Data().outputs[static_cast<std::size_t>(way)] == o)
                system.SetOutput(way, 0);
    }
}

void TSPMSRoom::ShowClips(int bits)
{
    for (int i = 0; i < count; ++i)
    {
        const TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(i)];
        TformSystemConfig *editor = system.GetEditor();
        for (int way = 0; way < system.GetNumberOfDrivers(); ++way)
        {
            const int o = system.OutputIndex(way);
            // Bit o of bits stands for output index o: bits 0b101, for example, flashes the ways
            // on output indices 0 and 2, and only when the system has an editor.
            if (o >= 0 && (bits & (1 << o)) != 0 && editor != nullptr)
                editor->FlashClipLed(way);
        }
    }
}

// The stored element.

std::vector<SPMSStoredSystem> TSPMSRoom::StoredSystems() const
{
    std::vector<SPMSStoredSystem> stored;
    for (int i = 0; i < count; ++i)
    {
        const TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(i)];
        // The window state is taken only when an editor exists; otherwise the entry keeps its
        // default.
        SPMSStoredSystem entry{system.Data(), {}};
        if (TformSystemConfig *editor = system.GetEditor())
            entry.window = editor->WindowState();
        stored.push_back(std::move(entry));
    }
    return stored;
}

void TSPMSRoom::SaveToXML(XmlElement element) const
{
    SPMSRoomElement::Write(element, StoredSystems());
}

void TSPMSRoom::Apply(const std::vector<SPMSStoredSystem> &stored)
{
    Clear();
    for (const SPMSStoredSystem &entry : stored)
    {
        // Entries beyond MaxSystems are dropped without notice.
        if (count >= MaxSystems)
            break;
        TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(count)];
        // The editor loads its controls while the system has no outputs, so that nothing is sent
        // before the system is wired.
        TSPMSSystemData unwired = entry.data;
        unwired.outputs = {};
        system.SetData(unwired);
        auto *editor = new TformSystemConfig(formMainVantrel418, &system, 0, 0);
        editor->SetWindowState(entry.window);
        system.SetEditor(editor);
        ++count;
        // The wiring returns only after the editor exists and count includes the system; Rewire
        // then routes and sends every wired way.
        TSPMSSystemData wired = system.Data();
        wired.outputs = entry.data.outputs;
        system.SetData(wired);
        system.Rewire();
    }
    backgroundDirty = true;
    RefreshOutputMixer();
}

void TSPMSRoom::LoadFromXML(const XmlElement &element)
{
    const SPMSRoomContent content = SPMSRoomElement::Read(element);
    // Whatever could be read is applied before the error is thrown, so the room keeps the partial
    // content.
    Apply(content.systems);
    if (content.error)
        throw XmlError(*content.error);
}

// The pointer.

std::vector<TSPMSRoom::ConnectorRef> TSPMSRoom::Connectors() const
{
    // Order: input-bus connectors (busInput 1 to 3), output-bus connectors (busOutput 1 to 6),
    // then for each live system its way outputs followed by its input port; way -1 with a system
    // marks that input port, and bus entries carry no system.
    std::vector<ConnectorRef> refs;
    for (int k = 0; k < 3; ++k)
        refs.push_back({inputConnectors[static_cast<std::size_t>(k)].get(), nullptr, -1, k + 1, 0});
    for (int o = 0; o < 6; ++o)
        refs.push_back({outputConnectors[static_cast<std::size_t>(o)].get(), nullptr, -1, 0, o + 1});
    for (int i = 0; i < count; ++i)
    {
        TSPMSLoudspeakerSystem *system = systems[static_cast<std::size_t>(i)].get();
        for (int way = 0; way < system->GetNumberOfDrivers(); ++way)
            refs.push_back({system->OutputPort(way), system, way, 0, 0});
        refs.push_back({system->InputPort(), system, -1, 0, 0});
    }
    return refs;
}

void TSPMSRoom::DropConnector()
{
    const std::vector<ConnectorRef> refs = Connectors();
    const ConnectorRef *dragged = nullptr;
    for (const ConnectorRef &ref : refs)
        if (ref.port == draggedConnector)
            dragged = &ref;
    // Cleared before any wiring, so every return below ends the drag.
    draggedConnector = nullptr;
    backgroundDirty = true;
    if (dragged == nullptr)
        return;
    bool anyTarget = false;
    for (const ConnectorRef &target : refs)
    {
        if (!target.port->IsHighlighted() || target.port == dragged->port)
            continue;
        anyTarget = true;
        // Four pairings wire something: system input to input bus, system way to output bus,
        // output bus to system way, input bus to system input; the first highlighted target
        // forming one of them wins.
        if (dragged->system != nullptr && dragged->way < 0 && target.busInput != 0)
        {
            dragged->system->SetInput(target.busInput);
            return;
        }
        if (dragged->system != nullptr && dragged->way >= 0 && target.busOutput != 0)
        {
            // The bus output is first taken from whichever way holds it, then given to the dragged
            // way.
            ClearOutput(target.busOutput);
            dragged->system->SetOutput(dragged->way, target.busOutput);
            return;
        }
        if (dragged->busOutput != 0 && target.system != nullptr && target.way >= 0)
        {
            ClearOutput(dragged->busOutput);
            target.system->SetOutput(target.way, dragged->busOutput);
            return;
        }
        if (dragged->busInput != 0 && target.system != nullptr && target.way < 0)
        {
            target.system->SetInput(dragged->busInput);
            return;
        }
    }
    // Dropped on a connector of the wrong kind: nothing changes.
    if (anyTarget)
        return;
    // Dropped away from any connector: a dragged system port is unwired, while a dragged bus
    // connector changes nothing.
    if (dragged->system != nullptr && dragged->way < 0)
        dragged->system->SetInput(0);
    else if (dragged->system != nullptr)
        dragged->system->SetOutput(dragged->way, 0);
}

void TSPMSRoom::MouseDown(int px, int py)
{
    // While a system is dragged, clicks are ignored until EndDrag.
    if (draggedSystem != nullptr)
        return;
    // A click while a connector is picked up drops it, so wiring is click, move, click.
    if (draggedConnector != nullptr)
    {
        DropConnector();
        return;
    }
    const float x = ToRoomX(px);
    const float y = ToRoomY(py);
    pointerX = x;
    pointerY = y;
    // Connectors take precedence over systems; when connectors overlap, the last one in Connectors
    // order is picked.
    for (const ConnectorRef &ref : Connectors())
        if (ref.port->Contains(x, y))
            draggedConnector = ref.port;
    if (draggedConnector == nullptr)
    {
        bool upper = false;
        for (int i = 0; i < count; ++i)
            if (systems[static_cast<std::size_t>(i)]->HitTest(x, y, upper))
                draggedSystem = systems[static_cast<std::size_t>(i)].get();
        // The one found last keeps its grab offset.
        if (draggedSystem != nullptr)
            draggedSystem->HitTest(x, y, upper);
    }
    // Both layers are redrawn so the picked part leaves the cached background and follows the
    // pointer.
    if (draggedConnector != nullptr || draggedSystem != nullptr)
    {
        backgroundDirty = true;
        foregroundDirty = true;
    }
}

bool TSPMSRoom::MouseMove(int px, int py)
{
    const float x = ToRoomX(px);
    const float y = ToRoomY(py);
    // Returns true during a system drag and, otherwise, when the pointer is over something a click
    // acts on.
    if (draggedSystem != nullptr)
    {
        draggedSystem->DragTo(x, y);
        foregroundDirty = true;
        return true;
    }
    if (draggedConnector != nullptr)
    {
        pointerX = x;
        pointerY = y;
        bool over = false;
        // Hover is updated on every connector; a change re-renders the background, where the
        // connectors are drawn.
        for (const ConnectorRef &ref : Connectors())
        {
            if (ref.port->UpdateHover(x, y))
                backgroundDirty = true;
            over = over || ref.port->IsHighlighted();
        }
        foregroundDirty = true;
        return over;
    }
    // Without a drag, the scan returns at the first highlighted connector.
    for (const ConnectorRef &ref : Connectors())
    {
        if (ref.port->UpdateHover(x, y))
            backgroundDirty = true;
        if (ref.port->IsHighlighted())
            return true;
    }
    for (const auto &icon : mixerIcons)
        if (icon->Contains(x, y))
            return true;
    bool upper = false;
    for (int i = 0; i < count; ++i)
        if (systems[static_cast<std::size_t>(i)]->HitTest(x, y, upper))
            return true;
    return false;
}

void TSPMSRoom::EndDrag()
{
    if (draggedSystem == nullptr)
        return;
    // The background is re-rendered so the moved part goes back into it at its new place.
    draggedSystem = nullptr;
    backgroundDirty = true;
}

int TSPMSRoom::FindObjectAt(int px, int py, int &index)
{
    // Returns 0 for nothing or during a drag, 1 for a mixer icon (index untouched), 2 for a
    // loudspeaker icon or the lower half of a filter box, and 3 for the upper half; for 2 and 3
    // index gets the slot of the first system hit.
    if (draggedSystem != nullptr || draggedConnector != nullptr)
        return 0;
    const float x = ToRoomX(px);
    const float y = ToRoomY(py);
    for (const auto &icon : mixerIcons)
        if (icon->Contains(x, y))
            return 1;
    for (int i = 0; i < count; ++i)
    {
        bool upper = false;
        if (systems[static_cast<std::size_t>(i)]->HitTest(x, y, upper))
        {
            index = i;
            return systems[static_cast<std::size_t>(i)]->SpeakerIsActive() || !upper ? 2 : 3;
        }
    }
    return 0;
}

// Drawing.

QPointF TSPMSRoom::Pixel(float x, float y) const
{
    return QPointF(ToPixelX(x), ToPixelY(y));
}

void TSPMSRoom::DrawIcon(QPainter &p, const QImage &image, float x, float y, bool centredY) const
{
    if (image.isNull())
        return;
    // Centred horizontally; vertically either centred or, with centredY false, with its bottom
    // edge on y, as for the input icons on the room's bottom edge and the output icons on the
    // output bus.
    const int left = ToPixelX(x) - image.width() / 2;
    const int top = centredY ? ToPixelY(y) - image.height() / 2 : ToPixelY(y) - image.height();
    p.drawImage(left, top, image);
}

void TSPMSRoom::DrawConnector(QPainter &p, const TSPMSConnectionPort &port) const
{
    QPen pen = p.pen();
    pen.setWidth(port.IsHighlighted() ? 2 : 1);
    p.setPen(pen);
    // A square of side Radius around the port, drawn 2 pixels wide while highlighted.
    const int r = TSPMSConnectionPort::Radius;
    p.drawRect(ToPixelX(port.X()) - r / 2, ToPixelY(port.Y()) - r / 2, r, r);
}

void TSPMSRoom::DrawSpeakerPart(QPainter &p, const TSPMSLoudspeakerSystem &system, bool active) const
{
    const TSPMSSystemData &data = system.Data();
    p.setBrush(Qt::NoBrush);
    for (int way = 0; way < system.GetNumberOfDrivers(); ++way)
    {
        // An output below 1 means the way is unwired and has no wire.
        if (data.outputs[static_cast<std::size_t>(way)] < 1)
            continue;
        const auto &wire = system.SpeakerWire(way);
        const QPointF points[3] = {Pixel(wire[0]), Pixel(wire[1]), Pixel(wire[2])};
        p.drawPolyline(points, 3);
    }
    const QImage &icon = BitmapOf(system.SpeakerIcon());
    DrawIcon(p, icon, data.lsX, data.lsY, true);
    // The frame lies one pixel outside the icon.
    if (active)
        p.drawRect(ToPixelX(data.lsX) - icon.width() / 2 - 1, ToPixelY(data.lsY) - icon.height() / 2 - 1,
                   icon.width() + 1, icon.height() + 1);
    const QPen pen = p.pen();
    p.setPen(ColourValue::ToQColor(colorLine));
    const QString name = QString::fromStdString(data.name);
    const int width = p.fontMetrics().horizontalAdvance(name);
    // The name is centred over the icon, its baseline a descent plus 2 pixels above the icon's
    // top.
    p.drawText(ToPixelX(data.lsX) - width / 2, ToPixelY(data.lsY) - icon.height() / 2 - p.fontMetrics().descent() - 2,
               name);
    p.setPen(pen);
}

void TSPMSRoom::DrawFilterPart(QPainter &p, const TSPMSLoudspeakerSystem &system, bool active) const
{
    const TSPMSSystemData &data = system.Data();
    const int ways = system.GetNumberOfDrivers();
    p.setBrush(Qt::NoBrush);
    for (int way = 0; way < ways; ++way)
    {
        if (data.outputs[static_cast<std::size_t>(way)] < 1)
            continue;
        const auto &wire = system.FilterWire(way);
        const QPointF points[4] = {Pixel(wire[0]), Pixel(wire[1]), Pixel(wire[2]), Pixel(wire[3])};
        p.drawPolyline(points, 4);
    }
    // The input wire is drawn only for inputs 1 to 3.
    if (data.input >= 1 && data.input <= 3)
    {
        const auto &wire = system.FilterWire(3);
        const QPointF points[4] = {Pixel(wire[0]), Pixel(wire[1]), Pixel(wire[2]), Pixel(wire[3])};
        p.drawPolyline(points, 4);
    }
    // fX and fY are the box's centre; with room y upward, the top edge is fY + FilterHeight / 2.
    const int boxLeft = ToPixelX(data.fX - system.FilterWidth() / 2.0f);
    const int boxTop = ToPixelY(data.fY + system.FilterHeight() / 2.0f);
    int left = boxLeft;
    // The way icons sit side by side, so left ends on the box's right edge and gives the frame's
    // width.
    for (int way = 0; way < ways; ++way)
    {
        const QImage &icon = BitmapOf(system.WayIcon(way));
        if (!icon.isNull())
            p.drawImage(left, boxTop, icon);
        left += icon.width();
    }
    if (active)
        p.drawRect(boxLeft - 1, boxTop - 1, left - boxLeft + 1, BitmapOf(system.WayIcon(0)).height() + 1);
    // Connectors are filled with the room colour so they cover the wire ends beneath them.
    p.setBrush(ColourValue::ToQColor(colorRoom));
    for (int way = 0; way < ways; ++way)
        DrawConnector(p, *system.OutputPort(way));
    DrawConnector(p, *system.InputPort());
    if (!active)
        return;
    // The bus connectors the system is wired to.
    for (int way = 0; way < ways; ++way)
        if (const int o = system.OutputIndex(way); o >= 0)
            DrawConnector(p, *outputConnectors[static_cast<std::size_t>(o)]);
    if (data.input >= 1 && data.input <= 3)
        DrawConnector(p, *inputConnectors[static_cast<std::size_t>(data.input - 1)]);
}

void TSPMSRoom::RenderBackground()
{
    // The image is remade at the current client size on every render.
    background = QImage(clientWidth, clientHeight, QImage::Format_ARGB32_Premultiplied);
    background.fill(ColourValue::ToQColor(colorBackground));
    QPainter p(&background);
    p.fillRect(QRectF(originX, originY, W * scale, H * scale), ColourValue::ToQColor(colorRoom));
    const QColor line = ColourValue::ToQColor(colorLine);
    p.setPen(QPen(line, 4));
    p.drawLine(Pixel(0.0f, kInputBusY), Pixel(W, kInputBusY));
    p.drawLine(Pixel(0.0f, kOutputBusY), Pixel(W, kOutputBusY));
    // Vertical lines from the input icons on the bottom edge up to the input bus.
    p.drawLine(Pixel(W / 4.0f, 0.0f), Pixel(W / 4.0f, kInputBusY));
    p.drawLine(Pixel(3.0f * W / 4.0f, 0.0f), Pixel(3.0f * W / 4.0f, kInputBusY));
    p.setPen(QPen(line, 2));
    // The mix line between the inputs, and its link up to the input bus at W/2.
    p.drawLine(Pixel(W / 4.0f, kMixY), Pixel(3.0f * W / 4.0f, kMixY));
    p.drawLine(Pixel(W / 2.0f, kMixY), Pixel(W / 2.0f, kInputBusY));
    DrawIcon(p, bitmaps[In1], W / 4.0f, 0.0f, false);
    DrawIcon(p, bitmaps[In2], 3.0f * W / 4.0f, 0.0f, false);
    DrawIcon(p, bitmaps[InM], W / 2.0f, kMixY, true);
    for (const auto &icon : mixerIcons)
        DrawIcon(p, *icon->Bitmap(), icon->X(), icon->Y(), true);
    for (int o = 0; o < 6; ++o)
        DrawIcon(p, bitmaps[Out1 + o], static_cast<float>(o + 1) * W / 7.0f, kOutputBusY, false);

    p.setPen(QPen(line, 1));
    // For the dragged system only the part not grabbed stays in the background; SpeakerIsActive
    // tells which part was grabbed, and Tick draws that part on top.
    for (int i = 0; i < count; ++i)
    {
        const TSPMSLoudspeakerSystem &system = *systems[static_cast<std::size_t>(i)];
        const bool dragged = &system == draggedSystem;
        if (!dragged || !system.SpeakerIsActive())
            DrawSpeakerPart(p, system, false);
        if (!dragged || system.SpeakerIsActive())
            DrawFilterPart(p, system, false);
        // DrawConnector leaves the pen 1 or 2 pixels wide, so it is reset before the next system.
        p.setPen(QPen(line, 1));
    }
    // Bus connectors are drawn last so they sit over the system wires.
    p.setBrush(ColourValue::ToQColor(colorRoom));
    for (const auto &port : inputConnectors)
        DrawConnector(p, *port);
    for (const auto &port : outputConnectors)
        DrawConnector(p, *port);
}

void TSPMSRoom::Tick()
{
    // Nothing is composed while nothing changed and no system is highlighted.
    if (highlighted == nullptr && !backgroundDirty && !foregroundDirty)
        return;
    // Re-rendered also when the client size no longer matches the cached image.
    if (backgroundDirty || background.size() != QSize(clientWidth, clientHeight))
        RenderBackground();
    QImage frame = background;
    {
        QPainter p(&frame);
        p.setBrush(ColourValue::ToQColor(colorRoom));
        p.setPen(QPen(ColourValue::ToQColor(colorLineActive), 1));
        if (draggedConnector != nullptr && foregroundDirty)
        {
            const QPointF from = Pixel(draggedConnector->X(), draggedConnector->Y());
            const QPointF to = Pixel(pointerX, pointerY);
            // The band runs vertical, horizontal, vertical through the middle height: from (100,
            // 300) to (200, 100) it passes (100, 200) and (200, 200).
            const double middle = (from.y() + to.y()) / 2.0;
            const QPointF band[4] = {from, QPointF(from.x(), middle), QPointF(to.x(), middle), to};
            p.drawPolyline(band, 4);
        }
        // The dragged system is drawn at its moving place only on frames with foreground changes;
        // otherwise the highlighted system is.
        TSPMSLoudspeakerSystem *active = draggedSystem != nullptr && foregroundDirty ? draggedSystem : highlighted;
        if (active != nullptr)
        {
            if (active->SpeakerIsActive())
                DrawSpeakerPart(p, *active, true);
            else
                DrawFilterPart(p, *active, true);
        }
        // A highlight lasts one frame; SetHighlight has to be called again before each Tick to
        // keep it.
        highlighted = nullptr;
    }
    display = frame;
    if (canvas != nullptr)
        canvas->update();
    backgroundDirty = false;
    foregroundDirty = false;
}

void TSPMSRoom::Paint(QPainter &painter) const
{
    // Shows the frame Tick composed last, so changes appear only after the next Tick.
    painter.drawImage(0, 0, display);
}
