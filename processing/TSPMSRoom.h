#pragma once

#include "processing/OutputMixer.h"
#include "processing/SPMSRoomElement.h"
#include "processing/TSPMSLoudspeakerSystem.h"
#include "shell/XmlElement.h"

#include <QImage>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QWidget;
class TSPMSActiveArea;
class TSPMSConnectionPort;
class TformGeneral;
class TformSystemConfig;

// The stereo setup: up to six loudspeaker systems between the unit's inputs and its outputs,
// the OutputMixer they drive, and the schematic that shows them. It owns a pool of six systems,
// of which the first GetSystemCount() are in use, and creates an editor window for each system
// in use. The operator adds, copies and removes systems, drags their icons and wires them by
// clicking a connector and then another; this class keeps all of that and draws it.
//
// The schematic is a room of W x H room units, y upward, drawn into the canvas window as a
// static background, redrawn only when marked dirty, under a foreground composed at every 40 ms
// tick (a rubber band while a connector is carried, the dragged or changed system in the active
// colour). Pixel coordinates are those of the canvas.
//
// One instance, the global SPMSRoom, lives from start-up to shutdown. GUI thread only.
class TSPMSRoom
{
public:
    static constexpr float W = 6.0f;
    static constexpr float H = 6.0f;
    static constexpr int MaxSystems = 6;
    static constexpr int MaxWays = 6;
    using Icon = TSPMSLoudspeakerSystem::Icon;

    TSPMSRoom();
    virtual ~TSPMSRoom();
    TSPMSRoom(const TSPMSRoom &) = delete;
    TSPMSRoom &operator=(const TSPMSRoom &) = delete;

    // Copies the schematic's skin bitmaps.
    virtual void ApplySkin();

    // Rendering and scale.
    void SetCanvas(QWidget *canvas);
    QWidget *GetCanvas() const;
    void Resize(int width, int height);
    void SetColors(std::int32_t background, std::int32_t room, std::int32_t line, std::int32_t activeLine);
    void GetColors(std::int32_t &background, std::int32_t &room, std::int32_t &line,
                   std::int32_t &activeLine) const;
    // Draws the last composed frame.
    void Paint(QPainter &painter) const;
    // One 40 ms step: composes a new frame when something changed, and asks the canvas to show it.
    void Tick();
    void RenderBackground();
    const QImage &Frame() const { return display; }

    float Scale() const { return scale; }
    int OriginX() const { return originX; }
    int OriginY() const { return originY; }
    int ToPixelX(float x) const;
    int ToPixelY(float y) const;
    float ToRoomX(int px) const;
    float ToRoomY(int py) const;
    // The size of a schematic icon in pixels (empty before the skin is applied).
    QSize IconSize(Icon icon) const;
    int OutputIconHeight() const;

    void MarkBackgroundDirty() { backgroundDirty = true; }
    void MarkForegroundDirty() { foregroundDirty = true; }
    bool BackgroundDirty() const { return backgroundDirty; }
    // The system drawn in the active colour at the next tick.
    void SetHighlight(TSPMSLoudspeakerSystem *system);

    // The pointer, in canvas pixels.
    void MouseDown(int px, int py);
    // True when the hand cursor is wanted.
    bool MouseMove(int px, int py);
    void EndDrag();
    // 0 nothing, 1 an input-mixer icon, 2 a loudspeaker icon or the lower half of a filter box,
    // 3 the upper half of a filter box; index is the system for 2 and 3. 0 while dragging.
    int FindObjectAt(int px, int py, int &index);

    // Systems. A pixel place of 0 means "the default place".
    void AddSystem(int ways, int px, int py);
    void CopySystem(int i);
    void AddComplementary(int i);
    // Whether a complement is offered for system i: 2 or 3 ways with the LF cut on and IIR
    // filters, or 1 way with its high-pass on.
    bool CanComplement(int i) const;
    void RemoveSystem(int i);
    void Clear();
    // Takes output o (1 to 6) from whichever way has it.
    void ClearOutput(int o);
    int GetFreeWays() const;
    int GetSystemCount() const { return count; }
    TSPMSLoudspeakerSystem *GetSystem(int i) const;
    TformGeneral *GetSystemConfig(int i) const;
    TformSystemConfig *GetSystemEditor(int i) const;

    // Lights the clip LED of every way whose output's bit (bit o - 1 for output o) is set.
    void ShowClips(int bits);

    // The element "SPMSRoom". A read that stops at a damaged system keeps the systems before it
    // and then throws XmlError.
    void SaveToXML(XmlElement element) const;
    void LoadFromXML(const XmlElement &element);
    // The systems as the element stores them.
    std::vector<SPMSStoredSystem> StoredSystems() const;
    // Replaces every system with those of a read: each is wired and sent, and gets a new editor
    // placed by its stored window state.
    void Apply(const std::vector<SPMSStoredSystem> &systems);

    OutputMixer &GetOutputMixer() { return mixer; }
    const OutputMixer &GetOutputMixer() const { return mixer; }

    // The fixed parts of the schematic: the three bus input connectors (input 1, mix, input 2),
    // the six bus output connectors and the nine input-mixer icons.
    TSPMSConnectionPort *InputConnector(int k) const { return inputConnectors[static_cast<std::size_t>(k)].get(); }
    TSPMSConnectionPort *OutputConnector(int o) const { return outputConnectors[static_cast<std::size_t>(o)].get(); }
    TSPMSActiveArea *MixerIcon(int i) const { return mixerIcons[static_cast<std::size_t>(i)].get(); }
    TSPMSConnectionPort *DraggedConnector() const { return draggedConnector; }
    TSPMSLoudspeakerSystem *DraggedSystem() const { return draggedSystem; }

private:
    enum Bitmap
    {
        In1,
        In2,
        InM,
        GainIcon,
        DelayIcon,
        EqIcon,
        Out1,
        LP = Out1 + 6,
        HP,
        BP,
        AP,
        SP1,
        SP2,
        SP3,
        BitmapCount
    };

    const QImage &BitmapOf(Icon icon) const;
    void UpdateScale();
    void UpdateSizes();
    // Takes the next pool system into use at the default place (or the given one), with an editor.
    TSPMSLoudspeakerSystem &TakeSystem(float x, float speakerY, float filterY);
    void SystemAdded(TSPMSLoudspeakerSystem &system, int left, int top);
    void RefreshOutputMixer() const;
    // Every connector in the order a press tests them; for each, its system and way (way -1 for a
    // system's input connector, system null for a bus connector).
    struct ConnectorRef
    {
        TSPMSConnectionPort *port;
        TSPMSLoudspeakerSystem *system;
        int way;
        int busInput;  // 1 to 3 for a bus input connector
        int busOutput; // 1 to 6 for a bus output connector
    };
    std::vector<ConnectorRef> Connectors() const;
    void DropConnector();

    // Drawing.
    QPointF Pixel(float x, float y) const;
    QPointF Pixel(const QPointF &room) const { return Pixel(static_cast<float>(room.x()), static_cast<float>(room.y())); }
    void DrawIcon(QPainter &p, const QImage &image, float x, float y, bool centredY) const;
    void DrawConnector(QPainter &p, const TSPMSConnectionPort &port) const;
    void DrawSpeakerPart(QPainter &p, const TSPMSLoudspeakerSystem &system, bool active) const;
    void DrawFilterPart(QPainter &p, const TSPMSLoudspeakerSystem &system, bool active) const;

    OutputMixer mixer;
    std::array<std::unique_ptr<TSPMSLoudspeakerSystem>, MaxSystems> systems;
    int count = 0;
    TSPMSLoudspeakerSystem *draggedSystem = nullptr;
    TSPMSConnectionPort *draggedConnector = nullptr;
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    std::array<std::unique_ptr<TSPMSActiveArea>, 9> mixerIcons;
    std::array<std::unique_ptr<TSPMSConnectionPort>, 3> inputConnectors;
    std::array<std::unique_ptr<TSPMSConnectionPort>, 6> outputConnectors;

    std::array<QImage, BitmapCount> bitmaps;
    QPointer<QWidget> canvas;
    int clientWidth = 100;
    int clientHeight = 100;
    float scale = 100000.0f;
    int originX = 0;
    int originY = 0;
    QImage background;
    QImage display;
    std::int32_t colorBackground = 0;
    std::int32_t colorRoom = 16777215;
    std::int32_t colorLine = 0;
    std::int32_t colorLineActive = 255;
    TSPMSLoudspeakerSystem *highlighted = nullptr;
    bool backgroundDirty = true;
    bool foregroundDirty = true;
};

extern TSPMSRoom *SPMSRoom;
