#include "motion/AutoMoveElement.h"

#include <cmath>

namespace AutoMoveElement
{

void WriteParams(XmlElement element, const AutoMoveParams &params)
{
    element.AddFloat("a", params.a);
    element.AddFloat("b", params.b);
    element.AddFloat("azimuth", params.rotation);
    element.AddFloat("speed", params.speed);
    element.AddFloat("dir", params.direction);
    element.AddFloat("spin", params.spin);
    element.AddFloat("t", params.t);
    element.AddInt("order", params.order);
    element.AddText("moving", "0");
    element.AddInt("type", params.kind);
}

AutoMoveParams ReadParams(const XmlElement &element)
{
    AutoMoveParams params;
    params.a = element.ReadSingle("a");
    params.b = element.ReadSingle("b");
    params.rotation = element.ReadSingle("azimuth");
    params.speed = element.ReadSingle("speed");
    params.direction = element.ReadInt("dir");
    params.spin = element.ReadSingle("spin");
    params.t = element.ReadFloat("t");
    params.order = element.ReadInt("order");
    const int type = element.ReadInt("type");
    params.kind = type >= 0 && type <= 3 ? static_cast<AutoMoveKind>(type) : AutoMoveKind(255);
    return params;
}

void WriteSlot(XmlElement element, const TAutoMove *pattern)
{
    element.SetAttribute("set", pattern != nullptr ? "yes" : "no");
    if (pattern != nullptr)
        WriteParams(element, pattern->GetParams(1.0f));
}

std::unique_ptr<TAutoMove> ReadSlot(const XmlElement &element)
{
    if (!element.HasAttribute("set"))
        throw XmlError("the slot " + element.Name() + " has no attribute \"set\"");
    if (element.Attribute("set") == "no")
        return nullptr;
    const AutoMoveParams params = ReadParams(element);
    std::unique_ptr<TAutoMove> pattern = TAutoMove::Create(params.kind);
    if (pattern != nullptr)
        pattern->Init(point2D(0.0f, 0.0f), params, 1.0f);
    return pattern;
}

} // namespace AutoMoveElement
