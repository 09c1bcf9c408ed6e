/*
 * Holds the real-room model: numbered loudspeakers, a sweet spot, wall and obstacle outlines and
 * setup options. It renders them into pixel layers for a widget. Model edits (setup type, binding,
 * withdrawing, loading a LoudspeakerSetup) rearrange points and then recompose, while view changes
 * rescale and rebuild the background first. The background holds the room, the obstacles and the
 * rulers. Compose copies it, adds the points and any rubber band, and swaps the result into the
 * screen image that Paint blits. Mouse input is converted from pixels to metres and drives a state
 * machine held in editMode.
 */
#include "scene/TRealRoom.h"

#include "scene/SortByKey.h"
#include "shell/TGlobalSettings.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// The operator's distance unit; metres while no settings exist.
float ToUser(float metres)
{
    return settingsGlobal != nullptr ? settingsGlobal->DistanceToUser(metres) : metres;
}

float FromUser(float value)
{
    return settingsGlobal != nullptr ? settingsGlobal->DistanceFromUser(value) : value;
}

// Converts an already whole float to int. NaN becomes 0 and values are clamped to the int range;
// 2147483648.0f is 2^31, the first float past INT_MAX, so the final cast is always in range.
int Saturated(float whole)
{
    if (std::isnan(whole))
        return 0;
    if (whole >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (whole <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(whole);
}

// Maps each point to its clamped drawing pixel, giving the polygon that walls, obstacles and
// rubber bands are drawn with.
QPolygon Outline(const TRealRoom &room, const point2D *points, int n)
{
    QPolygon polygon(n);
    for (int i = 0; i < n; ++i)
        polygon[i] = room.DrawingPixel(points[i].x, points[i].y);
    return polygon;
}

} // namespace

const char *const TRealRoom::EmptyRoomHint = "Click the corners of the room, double-click the last one.";

// Each loudspeaker gets number k+1 and a pseudo-random position in a 5 m square in millimetre
// steps, so the same seed always gives the same layout. The sweet spot starts at the square's
// centre.
TRealRoom::TRealRoom(QWidget *canvas, std::uint32_t seed)
    : canvas(canvas), obstacles(kMaxObstacles), sweetSpot(std::make_unique<TRealSweetSpot>(*this))
{
    std::minstd_rand random(seed);
    for (int k = 0; k < kLoudspeakers; ++k)
    {
        loudspeakers[k] = std::make_unique<TRealLoudSpeaker>(k + 1, *this);
        // random() % 5000 scaled by 0.001 gives 0 to 4.999 m.
        const float x = static_cast<float>(random() % 5000) * 0.001f;
        const float y = static_cast<float>(random() % 5000) * 0.001f;
        loudspeakers[k]->Set(x, y);
    }
    sweetSpot->Set(2.5f, 2.5f);
    UpdateScale();
}

TRealRoom::~TRealRoom() = default;

// Model

void TRealRoom::CopyFrom(const TRealRoom &source)
{
    // The state is copied field by field, because points hold a reference to their own room and
    // their copy operations are deleted.
    for (int k = 0; k < kLoudspeakers; ++k)
    {
        TRealLoudSpeaker &to = *loudspeakers[k];
        const TRealLoudSpeaker &from = *source.loudspeakers[k];
        to.active = from.active;
        to.Set(from.x, from.y);
        to.reference = from.reference;
    }
    sweetSpot->Set(source.sweetSpot->x, source.sweetSpot->y);
    sweetSpot->dragPart = source.sweetSpot->dragPart;
    sweetSpot->radius = source.sweetSpot->radius;
    sweetSpot->handleSize = source.sweetSpot->handleSize;
    sweetSpot->arrowhead = source.sweetSpot->arrowhead;
    sweetSpot->azimuth = source.sweetSpot->azimuth;
    wallCount = source.wallCount;
    // Only the used prefix of the walls and of each obstacle is copied; slots beyond the counts
    // keep whatever they held, hidden by the counts.
    std::copy_n(source.walls.begin(), wallCount, walls.begin());
    obstacleCount = source.obstacleCount;
    for (int i = 0; i < obstacleCount; ++i)
    {
        obstaclePointCount[i] = source.obstaclePointCount[i];
        std::copy_n(source.obstacles[i].begin(), obstaclePointCount[i], obstacles[i].begin());
    }
    activeCount = source.activeCount;
    bindLoudspeakers = source.bindLoudspeakers;
    autoSS = source.autoSS;
    setupType = source.setupType;
    subwoofer = source.subwoofer;
    cutoffFreq = source.cutoffFreq;
    filterType = source.filterType;
    filterOrder = source.filterOrder;
    // A drag belongs to the room whose point is held: the copy gets the state the drag ends in.
    editMode = source.editMode;
    if (editMode == Dragging)
        editMode = wallCount > 0 ? Ready : Empty;
    dragged = nullptr;
    // Tolerances follow the copied count and type, and the picture is recomposed. Show is not
    // called here, so no repaint is requested.
    UpdateTolerances();
    DrawBackground();
    Compose();
}

void TRealRoom::SetSetupType(std::uint8_t type)
{
    // Fixed leaves the loudspeakers free, while ITU 5.1 and Custom lay them out and bind them. Any
    // other value only stores the type.
    setupType = type;
    if (type == Fixed)
        bindLoudspeakers = false;
    else if (type == ITU51)
    {
        ArrangeITU();
        bindLoudspeakers = true;
    }
    else if (type == Custom)
    {
        ArrangeCircle();
        bindLoudspeakers = true;
    }
    // This comes after arranging, because the ITU arrangement changes the active count and the
    // tolerance depends on both the count and the type.
    UpdateTolerances();
    Redraw();
}

void TRealRoom::SetAutoSweetSpot(bool on)
{
    autoSS = on;
    // Turning the option off keeps the current sweet spot. Turning it on outside Fixed only
    // records the flag.
    if (on && setupType == Fixed)
    {
        AutoSweetSpot();
        Redraw();
    }
}

void TRealRoom::Clear()
{
    // Walls and obstacles are dropped but the loudspeakers and sweet spot stay. RedrawAll is
    // needed because the outlines live in the background layer.
    editMode = Empty;
    dragged = nullptr;
    wallCount = 0;
    obstacleCount = 0;
    RedrawAll();
}

void TRealRoom::Undo()
{
    // While drawing walls, the rubber-band point is dropped and the previous click becomes the new
    // rubber band. With fewer than two points left, the outline is abandoned.
    if (editMode == DrawingWalls)
    {
        --wallCount;
        if (wallCount < 2)
        {
            wallCount = 0;
            editMode = Empty;
        }
    }
    else if (editMode == DrawingObstacle)
    {
        // The whole unfinished obstacle is discarded, not just its last point.
        --obstacleCount;
        editMode = Ready;
    }
    else
        return;
    // Redraw is enough because unfinished outlines are drawn by Compose, not by the background.
    // Other modes return without redrawing.
    Redraw();
}

bool TRealRoom::IsActive(int index) const
{
    return index >= 0 && index < kLoudspeakers && loudspeakers[index]->active;
}

bool TRealRoom::CanWithdraw(int index) const
{
    // Refused in ITU 5.1, at four or fewer active, and for an inactive or out-of-range index.
    return setupType != ITU51 && activeCount > 4 && IsActive(index);
}

bool TRealRoom::CanBind(int index) const
{
    return setupType != ITU51 && index >= 0 && index < kLoudspeakers && !loudspeakers[index]->active;
}

bool TRealRoom::Withdraw(int index)
{
    // Panning needs at least four loudspeakers; editing never goes below that.
    if (activeCount <= 4)
        return false;
    // An already inactive or invalid index counts as done: it returns true without any change.
    // Unlike CanWithdraw, the setup type is not checked here.
    if (!IsActive(index))
        return true;
    loudspeakers[index]->active = false;
    --activeCount;
    ActiveSetChanged();
    return true;
}

void TRealRoom::Bind(int index)
{
    if (index < 0 || index >= kLoudspeakers || loudspeakers[index]->active)
        return;
    loudspeakers[index]->active = true;
    ++activeCount;
    ActiveSetChanged();
}

// Shared tail of Withdraw and Bind. Tolerances depend on the active count, bound setups re-spread
// on the circle, and an automatic sweet spot is refitted in Fixed; then the picture is recomposed.
void TRealRoom::ActiveSetChanged()
{
    UpdateTolerances();
    if (bindLoudspeakers)
        ArrangeCircle();
    if (autoSS && setupType == Fixed)
        AutoSweetSpot();
    Redraw();
}

void TRealRoom::SwapLoudspeakers(int a, int b)
{
    if (a < 0 || a >= kLoudspeakers || b < 0 || b >= kLoudspeakers || a == b)
        return;
    TRealLoudSpeaker &p = *loudspeakers[a];
    TRealLoudSpeaker &q = *loudspeakers[b];
    // Position, reference and activeness are exchanged, but the numbers stay with their slots, so
    // the two outputs trade places. The active count is unchanged.
    const point2D position = p;
    p.Set(q.x, q.y);
    q.Set(position.x, position.y);
    std::swap(p.reference, q.reference);
    std::swap(p.active, q.active);
    Redraw();
}

void TRealRoom::DeleteObstacle(int index)
{
    if (index < 0 || index >= obstacleCount)
        return;
    // Later obstacles shift down one slot in order, so every index above `index` drops by one.
    for (int i = index; i + 1 < obstacleCount; ++i)
    {
        obstaclePointCount[i] = obstaclePointCount[i + 1];
        std::copy_n(obstacles[i + 1].begin(), obstaclePointCount[i], obstacles[i].begin());
    }
    --obstacleCount;
    RedrawAll();
}

point2D TRealRoom::GetLoudspeaker(int index, bool &active) const
{
    // An out-of-range index reads the nearest end slot instead of failing.
    const TRealLoudSpeaker &loudspeaker = *loudspeakers[std::clamp(index, 0, kLoudspeakers - 1)];
    active = loudspeaker.active;
    return point2D(loudspeaker.x, loudspeaker.y);
}

// Calls f on each active loudspeaker in slot order, which is their number order.
template <typename F> void TRealRoom::ForActive(F f) const
{
    for (const auto &loudspeaker : loudspeakers)
        if (loudspeaker->active)
            f(*loudspeaker);
}

// Needed whenever activeness is loaded wholesale, as in SetSetup, so the count matches the flags.
void TRealRoom::RecountActive()
{
    activeCount = 0;
    ForActive([this](const TRealLoudSpeaker &) { ++activeCount; });
}

// The angle freedom for bound loudspeakers is none below five active or in ITU 5.1, π/20 (9°) with
// five, and π/12 (15°) with more.
void TRealRoom::UpdateTolerances()
{
    if (activeCount < 5 || setupType == ITU51)
        angleTolerance = 0.0f;
    else if (activeCount == 5)
        angleTolerance = kPi / 20.0f;
    else
        angleTolerance = kPi / 12.0f;
    UpdateBandDivisor();
}

void TRealRoom::UpdateBandDivisor()
{
    const float radius = sweetSpot->radius;
    // The radial band half-width is r / bandDivisor: a quarter of the radius up to kMaxRadius, and
    // beyond that a constant kMaxRadius / 4, since r / (4r / kMaxRadius) = kMaxRadius / 4.
    bandDivisor = radius <= kMaxRadius ? 4.0f : radius * 4.0f / kMaxRadius;
}

void TRealRoom::ArrangeCircle()
{
    // Keeps the loudspeakers' order around the sweet spot but evens out the spacing. The first one
    // after sorting keeps its angle a, and the k-th goes to a + k·2π/n at the sweet spot radius;
    // with four active, that is a, a+90°, a+180° and a+270°.
    std::array<float, kLoudspeakers> angles{};
    std::array<int, kLoudspeakers> order{};
    int n = 0;
    const TRealSweetSpot &spot = *sweetSpot;
    ForActive(
        [&](const TRealLoudSpeaker &loudspeaker)
        {
            angles[n] = point2D(loudspeaker.x - spot.x, loudspeaker.y - spot.y).angle;
            order[n] = loudspeaker.number - 1;
            ++n;
        });
    if (n == 0)
        return;
    // The slot indices are sorted with their angles as keys, so order[k] follows angles[k].
    SortByKeyFloat(std::span(angles.data(), n), std::span(order.data(), n));
    const float base = angles[0];
    for (int k = 0; k < n; ++k)
    {
        const float a = WrapAngle(base + static_cast<float>(k) * kTwoPi / static_cast<float>(n));
        TRealLoudSpeaker &loudspeaker = *loudspeakers[order[k]];
        loudspeaker.Set(spot.x + spot.radius * std::cos(a), spot.y + spot.radius * std::sin(a));
        // The new positions become references, the centres of the sectors that
        // ConstrainLoudspeaker allows.
        loudspeaker.reference = loudspeaker;
    }
}

void TRealRoom::ArrangeITU()
{
    // This loop and the next force exactly five active loudspeakers. Loudspeakers are withdrawn
    // from the highest number down, then bound from the lowest up.
    for (int k = kLoudspeakers - 1; k >= 0 && activeCount > 5; --k)
        if (loudspeakers[k]->active)
        {
            loudspeakers[k]->active = false;
            --activeCount;
        }
    for (int k = 0; k < kLoudspeakers && activeCount < 5; ++k)
        if (!loudspeakers[k]->active)
        {
            loudspeakers[k]->active = true;
            ++activeCount;
        }
    const TRealSweetSpot &spot = *sweetSpot;
    std::array<float, kLoudspeakers> keys{};
    std::array<int, kLoudspeakers> order{};
    int n = 0;
    // Counter-clockwise from just past the facing direction: one exactly ahead sorts last.
    ForActive(
        [&](const TRealLoudSpeaker &loudspeaker)
        {
            const float angle = point2D(loudspeaker.x - spot.x, loudspeaker.y - spot.y).angle;
            keys[n] = WrapAngle(angle + kPi - spot.azimuth);
            order[n] = loudspeaker.number - 1;
            ++n;
        });
    SortByKeyFloat(std::span(keys.data(), n), std::span(order.data(), n));
    // The offsets from the facing direction are 0, ±30° and ±110° in radians. In sorted order they
    // assign centre, +30°, +110°, −110° and −30°, so each loudspeaker keeps its turn around the
    // ring.
    static constexpr std::array<float, 5> offsets = {0.0f, 0.5235988f, 1.9198622f, -1.9198622f, -0.5235988f};
    for (int k = 0; k < n && k < static_cast<int>(offsets.size()); ++k)
    {
        const float a = WrapAngle(spot.azimuth + offsets[k]);
        TRealLoudSpeaker &loudspeaker = *loudspeakers[order[k]];
        loudspeaker.Set(spot.x + spot.radius * std::cos(a), spot.y + spot.radius * std::sin(a));
        loudspeaker.reference = loudspeaker;
    }
}

void TRealRoom::FitSweetSpotToWalls()
{
    // Centres the sweet spot at the mean of the wall corners. The radius is the smallest distance
    // from there to an edge, capped at kMaxRadius: the closing edge is measured to its whole line,
    // the others as segments. For example, a 4 m by 3 m rectangle from the origin gives centre (2,
    // 1.5) and radius 1.5.
    if (wallCount == 0)
        return;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int i = 0; i < wallCount; ++i)
    {
        sumX += walls[i].x;
        sumY += walls[i].y;
    }
    const point2D centre(sumX / static_cast<float>(wallCount), sumY / static_cast<float>(wallCount));
    const point2D &last = walls[wallCount - 1];
    // An outline closed on its own first point has a closing edge of no length: its distance is
    // that of the point.
    float radius = Distance(last, walls[0]) > 0.0f ? DistanceToLine(last, walls[0], centre)
                                                    : Distance(walls[0], centre);
    for (int i = 0; i + 1 < wallCount; ++i)
        radius = std::min(radius, DistanceToSegment(walls[i], walls[i + 1], centre));
    sweetSpot->Set(centre.x, centre.y);
    sweetSpot->radius = std::min(radius, kMaxRadius);
    UpdateBandDivisor();
}

void TRealRoom::SpreadOnCircle()
{
    // Places the active loudspeakers in number order, evenly around the sweet spot, starting on
    // the +x axis; with four active they land at 0°, 90°, 180° and 270°.
    if (activeCount <= 0)
        return;
    const TRealSweetSpot &spot = *sweetSpot;
    int c = 0;
    for (auto &loudspeaker : loudspeakers)
    {
        if (!loudspeaker->active)
            continue;
        const float a = kTwoPi * static_cast<float>(c) / static_cast<float>(activeCount);
        loudspeaker->Set(spot.x + spot.radius * std::cos(a), spot.y + spot.radius * std::sin(a));
        loudspeaker->reference = *loudspeaker;
        ++c;
    }
}

void TRealRoom::AutoSweetSpot()
{
    int bestImbalance = 6;
    float bestDistance = 0.0f;
    int bestI = 0;
    int bestJ = 0;
    // Scans pairs of active loudspeakers in slot order and counts the other active ones on each
    // side of each pair's line. A pair replaces the best one when its imbalance is no larger and
    // it is longer. For a square, a diagonal (one on each side) beats a side (two on one side),
    // which centres the spot.
    for (int i = 0; i < kLoudspeakers; ++i)
    {
        if (!loudspeakers[i]->active)
            continue;
        for (int j = i + 1; j < kLoudspeakers; ++j)
        {
            if (!loudspeakers[j]->active)
                continue;
            const point2D &pi = *loudspeakers[i];
            const point2D &pj = *loudspeakers[j];
            int left = 0;
            int right = 0;
            for (int k = 0; k < kLoudspeakers; ++k)
            {
                if (k == i || k == j || !loudspeakers[k]->active)
                    continue;
                // A positive value puts k on one side of the line i→j and a negative value on the
                // other; collinear loudspeakers count on neither.
                const float side = Cross(pi, pj, *loudspeakers[k]);
                if (side > 0.0f)
                    ++left;
                else if (side < 0.0f)
                    ++right;
            }
            const int imbalance = std::abs(left - right);
            const float distance = Distance(pi, pj);
            if (imbalance <= bestImbalance && distance > bestDistance)
            {
                bestImbalance = imbalance;
                bestDistance = distance;
                bestI = i;
                bestJ = j;
            }
        }
    }
    // If no pair was taken (fewer than two active, or all at one spot), the sweet spot goes to
    // slot 0's position with radius 0.
    const point2D &a = *loudspeakers[bestI];
    const point2D &b = *loudspeakers[bestJ];
    sweetSpot->Set((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
    sweetSpot->radius = bestDistance / 2.0f;
    UpdateBandDivisor();
}

bool TRealRoom::IsInside(float x, float y) const
{
    // Without walls, every point is inside except in Custom, where nothing can be placed until the
    // room is drawn.
    if (wallCount == 0)
        return setupType != Custom;
    return PointInPolygon(x, y, walls.data(), wallCount);
}

bool TRealRoom::ConstrainLoudspeaker(float &x, float &y, const TRealLoudSpeaker &loudspeaker) const
{
    // A target outside the room returns false and leaves x and y as they were.
    if (!IsInside(x, y))
        return false;
    // For an active bound loudspeaker in Custom, the target is pulled into its sector. The angle
    // stays within angleTolerance of the reference angle, and the distance within r ± r /
    // bandDivisor of the sweet spot; with r = 2 m and a divisor of 4, that is 1.5 m to 2.5 m.
    if (bindLoudspeakers && loudspeaker.active && setupType == Custom)
    {
        const TRealSweetSpot &spot = *sweetSpot;
        float aRef = point2D(loudspeaker.reference.x - spot.x, loudspeaker.reference.y - spot.y).angle;
        const point2D target(x - spot.x, y - spot.y);
        float a = target.angle;
        // The two angles are brought within π of each other before clamping, so a sector that
        // spans the wrap point is not clamped the long way round.
        if (aRef - a > kPi)
            a += kTwoPi;
        else if (a - aRef > kPi)
            aRef += kTwoPi;
        a = WrapAngle(std::clamp(a, aRef - angleTolerance, aRef + angleTolerance));
        const float r = spot.radius;
        const float d = std::clamp(target.distance, r - r / bandDivisor, r + r / bandDivisor);
        x = spot.x + d * std::cos(a);
        y = spot.y + d * std::sin(a);
    }
    return true;
}

LoudspeakerSetup TRealRoom::GetSetup() const
{
    LoudspeakerSetup setup;
    setup.viewSize = viewSize;
    setup.viewOffsetX = viewOffsetX;
    setup.viewOffsetY = viewOffsetY;
    setup.setupType = setupType;
    setup.bindLoudspeakers = bindLoudspeakers;
    setup.autoSS = autoSS;
    setup.subwoofer = subwoofer;
    setup.cutoffFreq = cutoffFreq;
    setup.filterType = filterType;
    setup.filterOrder = filterOrder;
    setup.sweetSpot = {sweetSpot->x, sweetSpot->y};
    setup.radius = sweetSpot->radius;
    setup.azimuth = sweetSpot->azimuth;
    for (int k = 0; k < kLoudspeakers; ++k)
    {
        const TRealLoudSpeaker &loudspeaker = *loudspeakers[k];
        setup.loudspeakers[k] = {loudspeaker.active,
                                 {loudspeaker.x, loudspeaker.y},
                                 {loudspeaker.reference.x, loudspeaker.reference.y}};
    }
    // Only the used wall points and one outline per obstacle are stored.
    for (int i = 0; i < wallCount; ++i)
        setup.walls.push_back({walls[i].x, walls[i].y});
    setup.obstacles.resize(static_cast<std::size_t>(obstacleCount));
    for (int i = 0; i < obstacleCount; ++i)
        for (int j = 0; j < obstaclePointCount[i]; ++j)
            setup.obstacles[i].push_back({obstacles[i][j].x, obstacles[i][j].y});
    return setup;
}

void TRealRoom::SetSetup(const LoudspeakerSetup &setup)
{
    // The view size is kept at least kMinViewSize, and each list is cut to its storage limit,
    // dropping extra points.
    viewSize = std::max(setup.viewSize, LoudspeakerSetup::kMinViewSize);
    viewOffsetX = setup.viewOffsetX;
    viewOffsetY = setup.viewOffsetY;
    setupType = setup.setupType;
    bindLoudspeakers = setup.bindLoudspeakers;
    autoSS = setup.autoSS;
    subwoofer = setup.subwoofer;
    cutoffFreq = setup.cutoffFreq;
    filterType = setup.filterType;
    filterOrder = setup.filterOrder;
    sweetSpot->Set(setup.sweetSpot.x, setup.sweetSpot.y);
    sweetSpot->radius = setup.radius;
    // The azimuth is normalised through PositiveAngle.
    sweetSpot->azimuth = PositiveAngle(setup.azimuth);
    for (int k = 0; k < kLoudspeakers; ++k)
    {
        TRealLoudSpeaker &loudspeaker = *loudspeakers[k];
        const LoudspeakerSetup::Loudspeaker &stored = setup.loudspeakers[k];
        loudspeaker.active = stored.active;
        loudspeaker.Set(stored.position.x, stored.position.y);
        loudspeaker.reference.Set(stored.reference.x, stored.reference.y);
    }
    RecountActive();
    wallCount = static_cast<int>(std::min<std::size_t>(setup.walls.size(), LoudspeakerSetup::kMaxWallPoints));
    for (int i = 0; i < wallCount; ++i)
        walls[i].Set(setup.walls[i].x, setup.walls[i].y);
    obstacleCount =
        static_cast<int>(std::min<std::size_t>(setup.obstacles.size(), LoudspeakerSetup::kMaxObstacles));
    for (int i = 0; i < obstacleCount; ++i)
    {
        const auto &outline = setup.obstacles[i];
        obstaclePointCount[i] =
            static_cast<int>(std::min<std::size_t>(outline.size(), LoudspeakerSetup::kMaxObstaclePoints));
        for (int j = 0; j < obstaclePointCount[i]; ++j)
            obstacles[i][j].Set(outline[j].x, outline[j].y);
    }
    // Any drag in progress is dropped. The edit mode follows whether walls were loaded, and the
    // scale is recomputed for the loaded view size before everything is redrawn.
    editMode = wallCount != 0 ? Ready : Empty;
    dragged = nullptr;
    UpdateTolerances();
    UpdateScale();
    RedrawAll();
}

// Geometry helpers

float TRealRoom::Distance(const point2D &p, const point2D &q)
{
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

float TRealRoom::Cross(const point2D &p1, const point2D &p2, const point2D &p3)
{
    // Twice the signed area of the triangle p1 p2 p3. It is positive when p3 lies
    // counter-clockwise from p1→p2 in metre axes.
    return (p2.x - p1.x) * (p3.y - p1.y) - (p3.x - p1.x) * (p2.y - p1.y);
}

float TRealRoom::DistanceToLine(const point2D &p1, const point2D &p2, const point2D &p)
{
    // The perpendicular distance from p to the infinite line through p1 and p2. p1 and p2 must
    // differ, since their distance is the divisor.
    return std::fabs((p2.x - p1.x) * (p.y - p1.y) - (p.x - p1.x) * (p2.y - p1.y)) / Distance(p1, p2);
}

float TRealRoom::DistanceToSegment(const point2D &p1, const point2D &p2, const point2D &p)
{
    const float d1 = Distance(p1, p);
    const float d2 = Distance(p2, p);
    const float d12 = Distance(p1, p2);
    const float far = std::max(d1, d2);
    const float near = std::min(d1, d2);
    // If the far endpoint's squared distance is below the near one's plus the squared length, the
    // angle at the near end is acute and the perpendicular foot lies on the segment; otherwise the
    // near endpoint is closest. For segment (0,0)-(2,0), p = (1,1) gives 1 and p = (3,1) gives √2.
    // A zero-length segment never takes the line branch.
    if (far * far < near * near + d12 * d12)
        return DistanceToLine(p1, p2, p);
    return near;
}

bool TRealRoom::PointInPolygon(float x, float y, const point2D *points, int n)
{
    // Even-odd ray casting towards +x, with the closing edge from the last point to the first. The
    // half-open y test counts a vertex on the ray once and skips horizontal edges, so the division
    // never has b.y == a.y.
    bool inside = false;
    for (int i = 0; i < n; ++i)
    {
        const point2D &a = points[i];
        const point2D &b = points[i + 1 < n ? i + 1 : 0];
        if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
            if (a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y) > x)
                inside = !inside;
    }
    return inside;
}

// View

void TRealRoom::UpdateScale()
{
    // Pixels per metre, with the view minus 16 pixels spanning viewSize metres; 516 pixels and 10
    // m give 50.
    scale = static_cast<float>(viewPixels - 16) / viewSize;
}

int TRealRoom::Truncated(float value)
{
    // Truncates towards zero, then saturates to int.
    return Saturated(std::trunc(value));
}

int TRealRoom::ToColumn(float x) const
{
    // At 50 px/m, x = viewOffsetX gives column 15, and 10 m further gives column 515.
    return Saturated(std::floor((x - viewOffsetX) * scale + 15.5f));
}

int TRealRoom::ToRow(float y) const
{
    // Rows grow downward while y grows upward: at 50 px/m in 516 pixels, y = viewOffsetY gives row
    // 500 and 10 m higher gives row 0.
    return Saturated(std::floor(static_cast<float>(viewPixels) - 15.5f - (y - viewOffsetY) * scale));
}

float TRealRoom::ColumnToX(int column) const
{
    // The column is clamped into the view and the ruler is subtracted. A click on the vertical
    // ruler or past the view maps to the nearest edge, never below viewOffsetX.
    const int c = std::max(std::min(column, viewPixels - 1) - kRuler, 0);
    return static_cast<float>(c) / scale + viewOffsetX;
}

float TRealRoom::RowToY(int row) const
{
    // The row counted from the bottom, taken in 64 bits: a row far above the view must not wrap.
    const long long fromBottom = static_cast<long long>(viewPixels) - 1 - row;
    const long long r = std::max<long long>(std::min<long long>(fromBottom, viewPixels - 1) - kRuler, 0);
    return static_cast<float>(r) / scale + viewOffsetY;
}

QPoint TRealRoom::DrawingPixel(float x, float y) const
{
    // Keeps coordinates of far off-view points within ±kDrawLimit before they reach QPainter.
    return QPoint(std::clamp(ToColumn(x), -kDrawLimit, kDrawLimit), std::clamp(ToRow(y), -kDrawLimit, kDrawLimit));
}

void TRealRoom::SetViewport(int pixels, int origin)
{
    viewOrigin = origin;
    // The view is never smaller than two rulers plus two pixels. All three view layers share one
    // size and format, which Compose relies on when it copies bytes.
    viewPixels = std::max(pixels, 2 * kRuler + 2);
    for (QImage *layer : {&screen, &compose, &background})
        *layer = QImage(viewPixels, viewPixels, QImage::Format_RGB32);
    rulerH = QImage(viewPixels, kRuler, QImage::Format_RGB32);
    rulerV = QImage(kRuler, viewPixels, QImage::Format_RGB32);
    ViewChanged();
}

void TRealRoom::ViewChanged()
{
    // Walls and rulers are stored in pixels, so any change of scale or offset rebuilds the
    // background before composing.
    UpdateScale();
    DrawBackground();
    Compose();
    Show();
}

void TRealRoom::ZoomIn()
{
    // Zooming in stops at a 1 m view and panning left or down stops at offset 0. Zooming out and
    // panning right or up have no limit.
    viewSize = viewSize - 1.0f <= 1.0f ? 1.0f : viewSize - 1.0f;
    ViewChanged();
}

void TRealRoom::ZoomOut()
{
    viewSize += 1.0f;
    ViewChanged();
}

void TRealRoom::PanLeft()
{
    viewOffsetX = viewOffsetX - 1.0f <= 0.0f ? 0.0f : viewOffsetX - 1.0f;
    ViewChanged();
}

void TRealRoom::PanRight()
{
    viewOffsetX += 1.0f;
    ViewChanged();
}

void TRealRoom::PanDown()
{
    viewOffsetY = viewOffsetY - 1.0f <= 0.0f ? 0.0f : viewOffsetY - 1.0f;
    ViewChanged();
}

void TRealRoom::PanUp()
{
    viewOffsetY += 1.0f;
    ViewChanged();
}

void TRealRoom::Redraw()
{
    // Used when only points moved: the background is reused.
    Compose();
    Show();
}

void TRealRoom::RedrawAll()
{
    // Used when outlines or obstacles changed, since they live in the background.
    DrawBackground();
    Compose();
    Show();
}

void TRealRoom::DrawBackground()
{
    // Returns early while HasView() is false.
    if (!HasView())
        return;
    background.fill(Qt::black);
    // Walls and obstacles are filled only once the wall outline is finished. The obstacle being
    // drawn is skipped here; Compose draws it as a polyline.
    if (editMode != Empty && editMode != DrawingWalls)
    {
        QPainter painter(&background);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(QColor(255, 0, 0));
        painter.drawPolygon(Outline(*this, walls.data(), wallCount));
        painter.setBrush(Qt::black);
        for (int i = 0; i < obstacleCount; ++i)
            if (editMode != DrawingObstacle || i != obstacleCount - 1)
                painter.drawPolygon(Outline(*this, obstacles[i].data(), obstaclePointCount[i]));
    }
    DrawRulers();
}

float TRealRoom::RulerStep() const
{
    // One tenth of the view plus one, floored in the user's unit and converted back to metres.
    // With metres as the unit, a 10 m view gives 2 m steps and a 25 m view gives 3 m.
    return FromUser(std::floor(ToUser(viewSize) * 0.1f + 1.0f));
}

void TRealRoom::DrawRulers()
{
    const QColor ground(0, 0, 134);
    rulerH.fill(ground);
    rulerV.fill(ground);
    QPainter horizontal(&rulerH);
    QPainter vertical(&rulerV);
    QFont font = horizontal.font();
    font.setPixelSize(12);
    for (QPainter *painter : {&horizontal, &vertical})
    {
        painter->setFont(font);
        painter->setPen(Qt::white);
    }
    const QFontMetrics metrics(font);
    const int height = metrics.height();

    const float step = RulerStep();
    // Labels start at the first multiple of the step at or past the offset.
    const float firstX = std::ceil(viewOffsetX / step) * step;
    const float firstY = std::ceil(viewOffsetY / step) * step;
    for (float m = 0.0f; m <= viewSize; m += step)
    {
        const QString xText = QString::number(static_cast<double>(ToUser(firstX + m)), 'f', 0);
        const int xWidth = metrics.horizontalAdvance(xText);
        int left = ToColumn(firstX + m) - xWidth / 2;
        // Each label is kept within the view's span so the end labels are not cut off. Rows use
        // the opposite bounds because they count downward.
        left = std::min(left, ToColumn(viewOffsetX + viewSize) - xWidth);
        left = std::max(left, ToColumn(viewOffsetX));
        horizontal.drawText(QRect(left, (kRuler - height) / 2, xWidth, height), Qt::AlignCenter, xText);

        const QString yText = QString::number(static_cast<double>(ToUser(firstY + m)), 'f', 0);
        const int yWidth = metrics.horizontalAdvance(yText);
        int top = ToRow(firstY + m) - height / 2;
        top = std::min(top, ToRow(viewOffsetY) - height);
        top = std::max(top, ToRow(viewOffsetY + viewSize));
        vertical.drawText(QRect((kRuler - yWidth) / 2, top, yWidth, height), Qt::AlignCenter, yText);
    }
}

void TRealRoom::Compose()
{
    if (!HasView())
        return;
    // Starts from a byte copy of the background, which is valid because SetViewport creates both
    // layers with the same size and format.
    std::memcpy(compose.bits(), background.constBits(), static_cast<std::size_t>(background.sizeInBytes()));
    QPainter painter(&compose);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    // Outside Custom, points are always shown. In Custom they appear only once walls exist and are
    // not being drawn.
    if (setupType != Custom || (wallCount > 0 && editMode != DrawingWalls))
    {
        // The draw order sets the stacking: inactive loudspeakers under the sweet spot, active
        // ones above it, and the dragged point once more on top.
        for (auto &loudspeaker : loudspeakers)
            if (!loudspeaker->active)
                loudspeaker->Draw(painter);
        sweetSpot->Draw(painter);
        for (auto &loudspeaker : loudspeakers)
            if (loudspeaker->active)
                loudspeaker->Draw(painter);
        if (dragged != nullptr)
            dragged->Draw(painter);
    }
    else if (editMode == Empty)
    {
        // A Custom room shows nothing before its walls exist: say how to draw them.
        painter.setPen(Qt::white);
        painter.drawText(QRect(kRuler + 8, 8, viewPixels - kRuler - 16, viewPixels - kRuler - 16),
                         Qt::AlignCenter | Qt::TextWordWrap, EmptyRoomHint);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // An unfinished wall or obstacle outline is drawn as an open polyline over the points, then
    // the rulers go over everything.
    if (editMode == DrawingWalls)
        painter.drawPolyline(Outline(*this, walls.data(), wallCount));
    else if (editMode == DrawingObstacle && obstacleCount > 0)
        painter.drawPolyline(
            Outline(*this, obstacles[obstacleCount - 1].data(), obstaclePointCount[obstacleCount - 1]));
    painter.drawImage(0, 0, rulerV);
    painter.drawImage(0, viewPixels - kRuler, rulerH);
    painter.end();
    // The screen layer takes the new picture; the old one is overwritten by the next compose.
    screen.swap(compose);
}

void TRealRoom::Show() const
{
    // Asks the canvas to repaint just the view's square; Paint then blits the screen layer there.
    if (canvas != nullptr)
        canvas->update(QRect(viewOrigin, viewOrigin, viewPixels, viewPixels));
}

void TRealRoom::Paint(QPainter &painter) const
{
    if (!screen.isNull())
        painter.drawImage(viewOrigin, viewOrigin, screen);
}

// Mouse editing

void TRealRoom::StartWalls(float x, float y)
{
    // The first corner plus a rubber-band point at the same spot, which MouseMove then moves.
    editMode = DrawingWalls;
    wallCount = 2;
    walls[0].Set(x, y);
    walls[1].Set(x, y);
}

void TRealRoom::MouseDown(int column, int row, bool doubleClick)
{
    // The click is converted to metres and handled by edit mode. Every path ends by recomposing
    // and showing.
    const float x = ColumnToX(column);
    const float y = RowToY(row);
    switch (editMode)
    {
    case Empty:
    case Ready:
    {
        // A Custom room without walls takes every click as the first wall corner.
        if (editMode == Empty && setupType == Custom)
        {
            StartWalls(x, y);
            break;
        }
        // The nearest point wins, inactive loudspeakers included. Ties go to the sweet spot,
        // because a loudspeaker must be strictly closer.
        TRealPoint *nearest = sweetSpot.get();
        float best = sweetSpot->DistanceTo(x, y);
        for (auto &loudspeaker : loudspeakers)
        {
            const float d = loudspeaker->DistanceTo(x, y);
            if (d < best)
            {
                best = d;
                nearest = loudspeaker.get();
            }
        }
        if (nearest->HitTest(x, y))
        {
            // In ITU 5.1 a loudspeaker of the arrangement takes the whole ring with it.
            const auto *loudspeaker = dynamic_cast<TRealLoudSpeaker *>(nearest);
            if (loudspeaker != nullptr && loudspeaker->active && setupType == ITU51)
            {
                nearest = sweetSpot.get();
                sweetSpot->dragPart = TRealSweetSpot::Ring;
            }
            nearest->BeginDrag(x, y);
            dragged = nearest;
            editMode = Dragging;
        }
        else if (nearest != sweetSpot.get() && sweetSpot->HitTest(x, y))
        {
            dragged = sweetSpot.get();
            sweetSpot->BeginDrag(x, y);
            editMode = Dragging;
        }
        else
        {
            dragged = nullptr;
            if (editMode == Ready)
            {
                // A miss in Ready starts a new obstacle with two points, as StartWalls does,
                // unless kMaxObstacles are already in use. A miss in Empty starts walls.
                if (obstacleCount < kMaxObstacles)
                {
                    const int i = obstacleCount++;
                    obstacles[i][0].Set(x, y);
                    obstacles[i][1].Set(x, y);
                    obstaclePointCount[i] = 2;
                    editMode = DrawingObstacle;
                }
            }
            else
                StartWalls(x, y);
        }
        break;
    }
    case DrawingWalls:
        // Each click pins the rubber band where it was and adds a new one at the click. With a
        // first corner, a second corner, then a double click on the third (its press and its
        // double click both arrive), there are 5 points, and removing two leaves a triangle.
        // Reaching kSlots also closes the outline.
        walls[wallCount].Set(x, y);
        ++wallCount;
        if ((doubleClick && wallCount > 4) || wallCount == kSlots)
        {
            // The double click's duplicate and the rubber-band point go.
            wallCount -= 2;
            editMode = Ready;
            if (setupType == Custom)
            {
                // Only Custom fits the sweet spot to the new walls and spreads the loudspeakers
                // around it.
                FitSweetSpotToWalls();
                SpreadOnCircle();
            }
            // The background is rebuilt so the finished outline becomes a filled polygon.
            DrawBackground();
        }
        break;
    case DrawingObstacle:
    {
        const int i = obstacleCount - 1;
        int &n = obstaclePointCount[i];
        obstacles[i][n].Set(x, y);
        ++n;
        // Same closing rule as for walls, applied to the obstacle's point count.
        if ((doubleClick && n > 4) || n == kSlots)
        {
            n -= 2;
            editMode = Ready;
            DrawBackground();
        }
        break;
    }
    default:
        break;
    }
    Compose();
    Show();
}

void TRealRoom::MoveRubberBand(point2D *points, int n, float x, float y, bool shift)
{
    // Moves the last point to the cursor. With shift, it snaps to the previous point's axis:
    // vertical when the move is at least as steep as 45° (|dx/dy| ≤ 1), otherwise horizontal,
    // including dy = 0.
    point2D &last = points[n - 1];
    if (shift && n >= 2)
    {
        const point2D &previous = points[n - 2];
        const float dx = x - previous.x;
        const float dy = y - previous.y;
        if (dy != 0.0f && std::fabs(dx / dy) <= 1.0f)
            x = previous.x; // a vertical wall
        else
            y = previous.y; // a horizontal wall
    }
    last.Set(x, y);
}

std::uint8_t TRealRoom::MouseMove(int column, int row, bool shift)
{
    const float x = ColumnToX(column);
    const float y = RowToY(row);
    // The returned value is the cursor to show; the far edge column and row count as inside the
    // view.
    const std::uint8_t inView =
        column >= 0 && column <= viewPixels && row >= 0 && row <= viewPixels ? CursorCross : CursorDefault;
    switch (editMode)
    {
    case DrawingWalls:
        // Rubber bands and drags only recompose; the background stays.
        MoveRubberBand(walls.data(), wallCount, x, y, shift);
        Redraw();
        return CursorCross;
    case Dragging:
        if (dragged != nullptr)
            dragged->Drag(x, y);
        Redraw();
        return CursorHand;
    case DrawingObstacle:
        MoveRubberBand(obstacles[obstacleCount - 1].data(), obstaclePointCount[obstacleCount - 1], x, y, shift);
        Redraw();
        return inView;
    case Ready:
    case Empty:
        if (editMode == Empty && setupType == Custom)
            return inView;
        // Over the sweet spot, its current dragPart picks the cursor: rotate for the handle, hand
        // otherwise.
        if (sweetSpot->HitTest(x, y))
            return sweetSpot->dragPart == TRealSweetSpot::Handle ? CursorRotate : CursorHand;
        for (auto &loudspeaker : loudspeakers)
            if (loudspeaker->HitTest(x, y))
                return CursorHand;
        return inView;
    default:
        return inView;
    }
}

void TRealRoom::EndDrag()
{
    if (editMode != Dragging)
        return;
    // A drag returns to Ready when walls exist, otherwise to Empty; outside a drag nothing
    // changes.
    editMode = wallCount > 0 ? Ready : Empty;
    dragged = nullptr;
}

void TRealRoom::SetPointPosition(int index, float x, float y)
{
    // The grab offset is zeroed so a loudspeaker lands on (x, y) itself rather than offset by the
    // last mouse grab, though it still follows the drag rules. Any other index moves the whole
    // sweet spot.
    grabX = 0.0f;
    grabY = 0.0f;
    if (index >= 0 && index < kLoudspeakers)
        loudspeakers[index]->Drag(x, y);
    else
    {
        sweetSpot->dragPart = TRealSweetSpot::Move;
        sweetSpot->Drag(x, y);
    }
    Redraw();
}

int TRealRoom::LoudspeakerAt(int column, int row) const
{
    const float x = ColumnToX(column);
    const float y = RowToY(row);
    // Finds the nearest loudspeaker, active or not, and returns it only if the position hits it;
    // otherwise -1.
    int nearest = 0;
    float best = loudspeakers[0]->DistanceTo(x, y);
    for (int k = 1; k < kLoudspeakers; ++k)
    {
        const float d = loudspeakers[k]->DistanceTo(x, y);
        if (d < best)
        {
            best = d;
            nearest = k;
        }
    }
    return loudspeakers[nearest]->HitTest(x, y) ? nearest : -1;
}

int TRealRoom::ObstacleAt(int column, int row) const
{
    // Works only in Ready. The scan starts from the last obstacle, drawn on top, so overlapping
    // obstacles resolve to the topmost.
    if (editMode != Ready)
        return -1;
    const float x = ColumnToX(column);
    const float y = RowToY(row);
    for (int i = obstacleCount - 1; i >= 0; --i)
        if (PointInPolygon(x, y, obstacles[i].data(), obstaclePointCount[i]))
            return i;
    return -1;
}
