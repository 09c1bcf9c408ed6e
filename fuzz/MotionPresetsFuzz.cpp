// Any bytes as an XML document: every element (the root and its children, a bounded number) goes
// to the auto-move slot and preset readers, the joystick reader and the spatial effects readers,
// which may only fail with XmlError. A pattern that was read is stepped, drawn, hit and dragged in
// every mode: each position must stay finite and the drawn point lists bounded. What was read is
// written and must read again.
#include "motion/AutoMoveElement.h"
#include "motion/AutoMoveGeometry.h"
#include "motion/CoupleAzi.h"
#include "motion/CoupleDist.h"
#include "motion/CoupleSpeed.h"
#include "motion/SpatialEffectsElement.h"
#include "motion/TAutoMoveCardioid.h"
#include "motion/TAutoMoveSpiral.h"
#include "motion/TJoystick.h"
#include "shell/XmlDocument.h"
#include "widgets/VclCanvas.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace
{

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckFinite(point2D p)
{
    Check(std::isfinite(p.x) && std::isfinite(p.y));
}

template <typename Read> void Try(Read read)
{
    try
    {
        read();
    }
    catch (const XmlError &)
    {
    }
}

// Steps, draws, hits and drags the pattern as the scene and the view would.
void Exercise(TAutoMove &pattern)
{
    const point2D object(3.0f, 2.0f);
    pattern.Init(object, pattern.GetParams(1.0f), 0.05f);
    pattern.Start();
    for (int tick = 0; tick < 20; ++tick)
        CheckFinite(pattern.Step());

    static QImage canvas(64, 64, QImage::Format_RGB32);
    const std::function<int(float)> mapX = [](float x)
    { return VclCanvas::PainterPixel(std::floor(x * 10.0f + 0.5f)); };
    const std::function<int(float)> mapY = [](float y)
    { return VclCanvas::PainterPixel(std::floor((6.0f - y) * 10.0f + 0.5f)); };
    {
        QPainter painter(&canvas);
        pattern.Draw(painter, mapX, mapY, 10.0f, 0x0000FF, 0xFFFFFF);
    }
    if (auto *spiral = dynamic_cast<TAutoMoveSpiral *>(&pattern))
    {
        const auto points = spiral->PathPoints();
        Check(points.size() <= AutoMoveGeometry::kMaxSpiralPoints + AutoMoveGeometry::kCirclePoints);
        for (const point2D &p : points)
            CheckFinite(p);
    }
    if (auto *cardioid = dynamic_cast<TAutoMoveCardioid *>(&pattern))
    {
        const auto points = cardioid->PathPoints();
        Check(points.size() <= static_cast<std::size_t>(AutoMoveGeometry::CardioidPointCount(10)));
        for (const point2D &p : points)
            CheckFinite(p);
    }

    // Grab at the handle, the centre and the object, then drag somewhere and back.
    for (const point2D at : {pattern.GetHandle(), pattern.GetCentre(), object})
    {
        std::uint8_t kind = 0;
        float distance = 0.0f;
        if (!pattern.HitTest(object, 0.2f, at, 10.0f, kind, &distance))
            continue;
        pattern.BeginDrag(at);
        for (const point2D mouse : {point2D(5.0f, 5.0f), point2D(0.0f, 0.0f), at, object})
            CheckFinite(pattern.Drag(object, mouse, 10.0f));
        CheckFinite(pattern.PositionAt(pattern.GetPhase()));
    }
    pattern.SetOrder(pattern.GetOrder() + 3);
    CheckFinite(pattern.Step());

    // What it holds now writes as a slot that reads again.
    XmlDocument document;
    XmlElement slot = document.CreateRoot("amS10");
    AutoMoveElement::WriteSlot(slot, &pattern);
    Check(AutoMoveElement::ReadSlot(slot) != nullptr);
}

void ReadElement(const XmlElement &element)
{
    Try(
        [&]
        {
            if (auto pattern = AutoMoveElement::ReadSlot(element))
                Exercise(*pattern);
        });
    Try(
        [&]
        {
            const AutoMoveParams params = AutoMoveElement::ReadParams(element);
            if (auto pattern = TAutoMove::Create(params.kind))
            {
                pattern->Init(point2D(1.0f, 1.0f), params, 1.0f / 20.0f);
                Exercise(*pattern);
            }
        });
    Try(
        [&]
        {
            TJoystick joystick(-1);
            joystick.LoadFromXML(element);
            XmlDocument document;
            XmlElement written = document.CreateRoot("j1");
            joystick.SaveToXML(written);
            TJoystick again(-1);
            again.LoadFromXML(written);
        });
    Try(
        [&]
        {
            const SpatialEffectsElement::Record record = SpatialEffectsElement::Read(element);
            for (const auto &row : record.couples)
                for (const SpatialEffectsElement::CoupleRecord &stored : row)
                {
                    if (!stored.initialised)
                        continue;
                    CoupleAzi azimuth(nullptr);
                    CoupleDist distance(nullptr);
                    CoupleSpeed speed(nullptr);
                    for (Couple *couple : {static_cast<Couple *>(&azimuth), static_cast<Couple *>(&distance),
                                           static_cast<Couple *>(&speed)})
                    {
                        couple->Set(stored.minValue, stored.maxValue, stored.minParam, stored.maxParam,
                                    stored.isLin, stored.isAsc, 1.0f);
                        for (float x : {-3.2f, 0.0f, 1.5f, 3.1415927f, 50.0f})
                            couple->Apply(x); // no knob: only the mapping runs
                    }
                }
            XmlDocument document;
            XmlElement written = document.CreateRoot("formSpatialEffects1");
            SpatialEffectsElement::Write(written, record);
            SpatialEffectsElement::Read(written);
        });
    Try([&] { SpatialEffectsElement::ReadCouple(element); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    XmlDocument document;
    if (!document.LoadText(std::string_view(reinterpret_cast<const char *>(data), size)))
        return 0;
    const XmlElement root = document.Root();
    ReadElement(root);
    int count = 0;
    for (const XmlElement &child : root.Children())
    {
        if (++count > 64)
            break;
        ReadElement(child);
        for (const XmlElement &grandchild : child.Children())
            ReadElement(grandchild);
    }
    return 0;
}
