/*
 * Reads and writes a loudspeaker setup as XML children in a fixed element order, and compares two
 * setups bit for bit. Read walks the element with a ChildCursor per level, which expects children
 * in the order Write emits them but falls back to a search by name, and throws XmlError for any
 * missing element, impossible count or rejected field. Write mirrors Read element for element, so
 * a field added to one needs the same name and place in the other. IdenticalTo adds a bitwise
 * float comparison on top of operator==.
 */
#include "scene/LoudspeakerSetup.h"

#include "scene/point2D.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

namespace
{

// The children of an element taken by name, quickest in the order the writer wrote them: the
// element after the last one taken is tried first, and only when its name differs is the first
// child of that name looked for.
class ChildCursor
{
public:
    // Starts at the parent's first element child, skipping text, comments and other non-element
    // nodes.
    explicit ChildCursor(const XmlElement &parent) : parent(parent.Node()), next(NextElement(parent.Node().first_child())) {}

    XmlElement Take(const std::string &name)
    {
        // In writer order this costs one name compare; otherwise the first child of that name is
        // taken, so out-of-order elements still read, but a name that occurs twice always yields
        // its first occurrence on this path.
        pugi::xml_node found = next && name == next.name() ? next : parent.child(name.c_str());
        if (!found)
            throw XmlError("missing element \"" + name + "\" in \"" + parent.name() + "\"");
        // Moving on from the element found, not from the old position, lets the next call expect
        // the element the writer put after it.
        next = NextElement(found.next_sibling());
        return XmlElement(found);
    }

    // The very next element, which must carry this name.
    XmlElement TakeNext(const std::string &name)
    {
        // No search: only the element right at the cursor counts, so a misplaced element throws
        // instead of being found elsewhere.
        if (!next || name != next.name())
            throw XmlError("expected element \"" + name + "\" in \"" + parent.name() + "\"");
        const pugi::xml_node found = next;
        next = NextElement(found.next_sibling());
        return XmlElement(found);
    }

private:
    static pugi::xml_node NextElement(pugi::xml_node node)
    {
        // A null node ends the walk and is returned as is.
        while (node && node.type() != pugi::node_element)
            node = node.next_sibling();
        return node;
    }

    pugi::xml_node parent;
    pugi::xml_node next;
};

// An integer that is no number (or does not fit) reads -1.
int LenientInt(const std::string &text)
{
    // A failed parse and a value outside int both give -1, which the range checks in Read and
    // Count then reject.
    const auto value = XmlElement::ParseInteger(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(*value);
}

int LenientInt(const XmlElement &element)
{
    return LenientInt(element.Text());
}

bool Flag(const XmlElement &element)
{
    // Any integer other than 0 reads as set.
    return LenientInt(element) != 0;
}

float Single(ChildCursor &cursor, const std::string &name)
{
    // Goes through the cursor, so the fast path applies, and reads the child's text as a float.
    return cursor.Take(name).AsSingle();
}

int Count(const XmlElement &element, int limit)
{
    // A missing attribute and an unreadable one fail with different messages; the latter reaches
    // the range check as -1.
    if (!element.HasAttribute("number"))
        throw XmlError("missing attribute \"number\" in \"" + element.Name() + "\"");
    const int count = LenientInt(element.Attribute("number"));
    if (count < 0 || count > limit)
        throw XmlError("\"" + element.Name() + "\" holds an impossible count");
    return count;
}

// Every decimal of a setup, in a fixed order.
std::vector<float> Decimals(const LoudspeakerSetup &s)
{
    // Both setups are flattened the same way; the sizes differ when wall or obstacle counts do,
    // which IdenticalTo checks.
    std::vector<float> values = {s.viewSize,    s.viewOffsetX, s.viewOffsetY, s.cutoffFreq,
                                 s.sweetSpot.x, s.sweetSpot.y, s.radius,      s.azimuth};
    for (const auto &l : s.loudspeakers)
        values.insert(values.end(), {l.position.x, l.position.y, l.reference.x, l.reference.y});
    for (const auto &p : s.walls)
        values.insert(values.end(), {p.x, p.y});
    for (const auto &outline : s.obstacles)
        for (const auto &p : outline)
            values.insert(values.end(), {p.x, p.y});
    return values;
}

void Require(bool condition, const char *what)
{
    // Read builds nothing partial: any failed condition throws out of the whole call.
    if (!condition)
        throw XmlError(what);
}

} // namespace

LoudspeakerSetup LoudspeakerSetup::Read(const XmlElement &element)
{
    LoudspeakerSetup setup;
    ChildCursor top(element);
    setup.viewSize = Single(top, "viewSize");
    // Checked at once after reading; a NaN size fails too, since comparisons with NaN are false.
    Require(setup.viewSize >= kMinViewSize, "the view is smaller than 1 m");
    setup.viewOffsetX = Single(top, "viewOffsetX");
    setup.viewOffsetY = Single(top, "viewOffsetY");
    const int setupType = LenientInt(top.Take("setupType"));
    // Only 0, 1 and 2 pass; unreadable text arrives as -1 and fails.
    Require(setupType >= 0 && setupType <= 2, "unknown setup type");
    setup.setupType = static_cast<std::uint8_t>(setupType);
    setup.bindLoudspeakers = Flag(top.Take("bindLoudspeakers"));
    setup.autoSS = Flag(top.Take("autoSS"));
    setup.subwoofer = Flag(top.Take("subwoofer"));
    setup.cutoffFreq = Single(top, "cutoffFreq");
    const int filterType = LenientInt(top.Take("type"));
    // Only 0 and 1 pass.
    Require(filterType == 0 || filterType == 1, "unknown crossover type");
    setup.filterType = static_cast<std::uint8_t>(filterType);
    setup.filterOrder = LenientInt(top.Take("order"));

    ChildCursor sweetSpot(top.Take("sweetSpot"));
    setup.sweetSpot.x = Single(sweetSpot, "x");
    setup.sweetSpot.y = Single(sweetSpot, "y");
    setup.radius = Single(sweetSpot, "radius");
    // A NaN radius fails this as well.
    Require(setup.radius >= 0.0f, "negative sweet-spot radius");
    // Kept after PositiveAngle, so a later Write saves the converted angle.
    setup.azimuth = PositiveAngle(Single(sweetSpot, "azi"));

    ChildCursor loudspeakers(top.Take("loudspeakers"));
    // The loudspeaker count is the fixed size of the array, not read from the file; loudspeaker k
    // needs activek, xk, yk, rxk and ryk.
    for (std::size_t k = 0; k < setup.loudspeakers.size(); ++k)
    {
        const std::string n = std::to_string(k);
        Loudspeaker &loudspeaker = setup.loudspeakers[k];
        loudspeaker.active = Flag(loudspeakers.Take("active" + n));
        loudspeaker.position.x = Single(loudspeakers, "x" + n);
        loudspeaker.position.y = Single(loudspeakers, "y" + n);
        loudspeaker.reference.x = Single(loudspeakers, "rx" + n);
        loudspeaker.reference.y = Single(loudspeakers, "ry" + n);
    }

    const XmlElement wallsElement = top.Take("walls");
    // The attribute's count is limited to kMaxWallPoints before the vector is resized.
    const int wallCount = Count(wallsElement, kMaxWallPoints);
    ChildCursor walls(wallsElement);
    setup.walls.resize(static_cast<std::size_t>(wallCount));
    for (int i = 0; i < wallCount; ++i)
    {
        const std::string n = std::to_string(i);
        setup.walls[static_cast<std::size_t>(i)].x = Single(walls, "x" + n);
        setup.walls[static_cast<std::size_t>(i)].y = Single(walls, "y" + n);
    }

    // Point names are ambiguous from obstacle 1, point 10 on ("x110" is also obstacle 11, point
    // 0): an obstacle's points are the elements right behind its count, in document order.
    const XmlElement obstaclesElement = top.Take("obstacles");
    const int obstacleCount = Count(obstaclesElement, kMaxObstacles);
    ChildCursor obstacles(obstaclesElement);
    setup.obstacles.resize(static_cast<std::size_t>(obstacleCount));
    for (int i = 0; i < obstacleCount; ++i)
    {
        const std::string n = std::to_string(i);
        // Each obstacle's point count is its own element numberN, from 0 to kMaxObstaclePoints.
        const int points = LenientInt(obstacles.Take("number" + n));
        Require(points >= 0 && points <= kMaxObstaclePoints, "impossible obstacle point count");
        std::vector<Point> &outline = setup.obstacles[static_cast<std::size_t>(i)];
        outline.resize(static_cast<std::size_t>(points));
        for (int j = 0; j < points; ++j)
        {
            const std::string m = n + std::to_string(j);
            // TakeNext makes the point list strict: every x and y must follow the count directly,
            // with nothing in between, or Read throws.
            outline[static_cast<std::size_t>(j)].x = obstacles.TakeNext("x" + m).AsSingle();
            outline[static_cast<std::size_t>(j)].y = obstacles.TakeNext("y" + m).AsSingle();
        }
    }
    return setup;
}

bool LoudspeakerSetup::IdenticalTo(const LoudspeakerSetup &other) const
{
    // Setups that operator== finds different are rejected before the lists are built.
    if (!(*this == other))
        return false;
    const std::vector<float> mine = Decimals(*this);
    const std::vector<float> theirs = Decimals(other);
    // The bit comparison tells apart floats equal by value, such as 0.0 and -0.0, and takes NaNs
    // with the same bits as equal.
    return mine.size() == theirs.size() &&
           std::equal(mine.begin(), mine.end(), theirs.begin(),
                      [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); });
}

void LoudspeakerSetup::Write(XmlElement element) const
{
    // Children go out in exactly the order Read takes them, so a written setup reads back along
    // ChildCursor's fast path.
    element.AddFloat("viewSize", viewSize);
    element.AddFloat("viewOffsetX", viewOffsetX);
    element.AddFloat("viewOffsetY", viewOffsetY);
    element.AddInt("setupType", setupType);
    element.AddFlag("bindLoudspeakers", bindLoudspeakers);
    element.AddFlag("autoSS", autoSS);
    element.AddFlag("subwoofer", subwoofer);
    element.AddFloat("cutoffFreq", cutoffFreq);
    element.AddInt("type", filterType);
    element.AddInt("order", filterOrder);

    XmlElement spot = element.Add("sweetSpot");
    spot.AddFloat("x", sweetSpot.x);
    spot.AddFloat("y", sweetSpot.y);
    spot.AddFloat("radius", radius);
    spot.AddFloat("azi", azimuth);

    XmlElement speakers = element.Add("loudspeakers");
    for (std::size_t k = 0; k < loudspeakers.size(); ++k)
    {
        const std::string n = std::to_string(k);
        speakers.AddFlag("active" + n, loudspeakers[k].active);
        speakers.AddFloat("x" + n, loudspeakers[k].position.x);
        speakers.AddFloat("y" + n, loudspeakers[k].position.y);
        speakers.AddFloat("rx" + n, loudspeakers[k].reference.x);
        speakers.AddFloat("ry" + n, loudspeakers[k].reference.y);
    }

    XmlElement wallsElement = element.Add("walls");
    // Read's Count requires this attribute and caps it at kMaxWallPoints.
    wallsElement.SetAttribute("number", std::to_string(walls.size()));
    for (std::size_t i = 0; i < walls.size(); ++i)
    {
        const std::string n = std::to_string(i);
        wallsElement.AddFloat("x" + n, walls[i].x);
        wallsElement.AddFloat("y" + n, walls[i].y);
    }

    XmlElement obstaclesElement = element.Add("obstacles");
    obstaclesElement.SetAttribute("number", std::to_string(obstacles.size()));
    for (std::size_t i = 0; i < obstacles.size(); ++i)
    {
        const std::string n = std::to_string(i);
        // The count element goes directly before its points, the layout Read's TakeNext depends
        // on.
        obstaclesElement.AddInt("number" + n, static_cast<long long>(obstacles[i].size()));
        for (std::size_t j = 0; j < obstacles[i].size(); ++j)
        {
            const std::string m = n + std::to_string(j);
            obstaclesElement.AddFloat("x" + m, obstacles[i][j].x);
            obstaclesElement.AddFloat("y" + m, obstacles[i][j].y);
        }
    }
}
