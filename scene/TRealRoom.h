#pragma once

#include "scene/LoudspeakerSetup.h"
#include "scene/TRealLoudSpeaker.h"
#include "scene/TRealSweetSpot.h"
#include "scene/point2D.h"
#include "widgets/VclCanvas.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

// The floor plan of the real listening room: the wall outline, up to 100 obstacles, the six
// loudspeakers (active or withdrawn), the sweet spot and the subwoofer crossover of the
// loudspeaker setup; and its square plan view with the mouse editing that draws walls and
// obstacles and drags the points. Metres with y upward, radians counter-clockwise from +x, single
// precision throughout.
//
// The model works without a view: the layers exist only after SetViewport, and a room without
// them (the setup dialog's backup room) draws nothing. Drawing fills the layers; the canvas only
// gets asked to show them (Show), and paints them in its paint event (Paint). GUI thread only.
class TRealRoom
{
public:
    enum EditMode : std::uint8_t
    {
        Empty = 0,           // no walls
        DrawingWalls = 1,    // the outline is being drawn
        Ready = 2,           // walls closed, idle
        Dragging = 3,        // a point follows the mouse
        DrawingObstacle = 4, // the last obstacle is being drawn
    };
    enum SetupType : std::uint8_t
    {
        Fixed = 0,
        ITU51 = 1,
        Custom = 2,
    };
    enum CursorKind : std::uint8_t
    {
        CursorDefault = 0,
        CursorHand = 1,
        CursorRotate = 3,
        CursorCross = 4,
    };

    static constexpr int kLoudspeakers = 6;
    static constexpr int kSlots = 100;         // points per outline, with the closing copy
    static constexpr int kMaxObstacles = 100;
    static constexpr int kRuler = 15;          // pixels of each ruler
    static constexpr float kMaxRadius = 34.0f; // the automatic fit's and the band's limit
    // Pixels beyond this distance from the view are never drawn: far outside, and Qt's integer
    // geometry must not overflow.
    static constexpr int kDrawLimit = VclCanvas::kPainterLimit;
    // Shown in the plan of a Custom room that has no walls yet.
    static const char *const EmptyRoomHint;

    // `canvas` is the widget that shows the plan (none for a room that is not shown); `seed`
    // starts the generator of the loudspeakers' first positions.
    explicit TRealRoom(QWidget *canvas, std::uint32_t seed = 1);
    ~TRealRoom();
    TRealRoom(const TRealRoom &) = delete;
    TRealRoom &operator=(const TRealRoom &) = delete;

    // Model.

    // Takes the model of `source` (not its view, drag or grab), then rebuilds the layers without
    // showing them. A drag in progress is not carried over.
    void CopyFrom(const TRealRoom &source);
    void SetSetupType(std::uint8_t type);
    void SetAutoSweetSpot(bool on);
    void SetSubwoofer(bool on) { subwoofer = on; }
    void SetCutoffFreq(float hz) { cutoffFreq = hz; }
    void SetFilterType(std::uint8_t type) { filterType = type; }
    void SetFilterOrder(int order) { filterOrder = order; }
    // "New": no walls and no obstacles; loudspeakers, sweet spot and settings stay.
    void Clear();
    bool CanUndo() const { return editMode == DrawingWalls || editMode == DrawingObstacle; }
    void Undo();
    int GetActiveCount() const { return activeCount; }
    bool IsActive(int index) const;
    bool CanWithdraw(int index) const;
    bool CanBind(int index) const;
    // False when refused (four or fewer active).
    bool Withdraw(int index);
    void Bind(int index);
    void SwapLoudspeakers(int a, int b);
    void DeleteObstacle(int index);
    point2D GetSweetSpot() const { return point2D(sweetSpot->x, sweetSpot->y); }
    point2D GetLoudspeaker(int index, bool &active) const;

    void ArrangeCircle();
    void ArrangeITU();
    void SpreadOnCircle();
    void FitSweetSpotToWalls();
    void AutoSweetSpot();
    bool IsInside(float x, float y) const;
    // The placement rule of a loudspeaker move: false when (x, y) is outside the walls; else, for
    // a bound active loudspeaker of a Custom setup, (x, y) is moved into its sector and band.
    bool ConstrainLoudspeaker(float &x, float &y, const TRealLoudSpeaker &loudspeaker) const;
    // angleTolerance and bandDivisor from the active count, setup type and radius.
    void UpdateTolerances();
    void UpdateBandDivisor();

    // The stored form of the model and the view's zoom and pan.
    LoudspeakerSetup GetSetup() const;
    // Replaces model and view with a setup (as read: valid), then redraws all.
    void SetSetup(const LoudspeakerSetup &setup);

    // Geometry helpers.
    static float Distance(const point2D &p, const point2D &q);
    static float Cross(const point2D &p1, const point2D &p2, const point2D &p3);
    static float DistanceToLine(const point2D &p1, const point2D &p2, const point2D &p);
    static float DistanceToSegment(const point2D &p1, const point2D &p2, const point2D &p);
    // Half-open crossing count over the closed outline of the first n points.
    static bool PointInPolygon(float x, float y, const point2D *points, int n);

    // View.

    void UpdateScale();
    int ToColumn(float x) const;
    int ToRow(float y) const;
    float ColumnToX(int column) const;
    float RowToY(int row) const;
    // Places the view (side and top-left corner in pixels of the canvas) and redraws all.
    void SetViewport(int pixels, int origin);
    void ZoomIn();
    void ZoomOut();
    void PanLeft();
    void PanRight();
    void PanUp();
    void PanDown();
    // The rulers' step in metres: a whole number of display units, about a tenth of the view.
    float RulerStep() const;
    // Background and rulers.
    void DrawBackground();
    // Background, points, rubber band and rulers into the screen layer.
    void Compose();
    // Asks the canvas to show the screen layer.
    void Show() const;
    // Paints the screen layer at the view's place (the canvas's paint event).
    void Paint(QPainter &painter) const;
    // Mouse editing in pixels of the view.
    void MouseDown(int column, int row, bool doubleClick);
    std::uint8_t MouseMove(int column, int row, bool shift);
    void EndDrag();
    // A typed position: loudspeaker 0..5, any other index the sweet spot.
    void SetPointPosition(int index, float x, float y);
    int LoudspeakerAt(int column, int row) const;
    int ObstacleAt(int column, int row) const;

    // The pixel of a position, kept within kDrawLimit for painting.
    QPoint DrawingPixel(float x, float y) const;
    // Toward zero, saturated into the int range (NaN gives 0).
    static int Truncated(float value);

    const QImage &ScreenImage() const { return screen; }
    const QImage &ComposeImage() const { return compose; }
    const QImage &BackgroundImage() const { return background; }

    // Fields.

    std::uint8_t editMode = Empty;
    int viewPixels = 300;
    int viewOrigin = 24;
    float viewSize = 5.0f;
    float viewOffsetX = 0.0f;
    float viewOffsetY = 0.0f;
    float scale = 0.0f;
    QWidget *canvas;
    std::array<point2D, kSlots> walls{};
    int wallCount = 0;
    std::vector<std::array<point2D, kSlots>> obstacles; // kMaxObstacles outlines
    std::array<int, kMaxObstacles> obstaclePointCount{};
    int obstacleCount = 0;
    std::unique_ptr<TRealSweetSpot> sweetSpot;
    std::array<std::unique_ptr<TRealLoudSpeaker>, kLoudspeakers> loudspeakers;
    int activeCount = kLoudspeakers;
    TRealPoint *dragged = nullptr;
    float grabX = 0.0f;
    float grabY = 0.0f;
    bool bindLoudspeakers = true;
    bool autoSS = false;
    float angleTolerance = 0.2617994f; // pi/12
    float bandDivisor = 4.0f;
    std::uint8_t setupType = Custom;
    bool subwoofer = false;
    float cutoffFreq = 150.0f;
    std::uint8_t filterType = 1;
    int filterOrder = 2;

private:
    bool HasView() const { return !background.isNull(); }
    // Rebuilds the composed image and shows it.
    void Redraw();
    void RedrawAll();
    void ViewChanged();
    // Each of the room's loudspeakers that is active, in number order.
    template <typename F> void ForActive(F f) const;
    void RecountActive();
    // After a withdraw or bind: tolerances, arrangement, automatic sweet spot, redraw.
    void ActiveSetChanged();
    void StartWalls(float x, float y);
    void DrawRulers();
    void MoveRubberBand(point2D *points, int n, float x, float y, bool shift);

    QImage screen;
    QImage compose;
    QImage background;
    QImage rulerH;
    QImage rulerV;
};
