/*
 * Places and draws one sound source in the scene and, on each device tick, turns its position into
 * what the unit receives for it. ComputeImages fills the image sources in room coordinates and
 * PrepareRelative converts them into the listener's frame, which RingImage then reads in the field
 * model's ring order. SendDirect, SendReflections and SendLateReflections then upload the direct
 * path, one glide per reflection register and the late taps. Each delay glides toward its target
 * by a per-frame slope from DelaySlope, and the state each tick leaves behind is where the next
 * tick's glide starts. InitImages must run before the first SendImages so that those glides start
 * from the targets instead of from zero.
 */
#include "scene/TVirtualSource.h"

#include "motion/CoupleSet.h"
#include "processing/UnitWords.h"
#include "scene/ImageRings.h"
#include "scene/ReflectionUploads.h"
#include "scene/SceneDevice.h"
#include "scene/TVirtualListener.h"
#include "scene/TVirtualRoom.h"
#include "scene/TVirtualStereoObject.h"
#include "shell/ColourValue.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Samples of the covered time: 40000 x 0.001 x coveredMs (frames x 512).
float CoveredSamples(float coveredMs)
{
    return 40000.0f * 0.001f * coveredMs;
}

// A real value of the direct block as the whole word the unit receives.
float Word(float value)
{
    return static_cast<float>(ToWord24(value));
}

} // namespace

// Both image vectors are sized from the scene's image count here, and Relayout resizes them again.
TVirtualSource::TVirtualSource(TVirtualRoom *scene, int number)
    : TVirtualObject(scene, 0.05f), number(number), registerSlopes(4), registerPreviousSlopes(4),
      registerDelays(4), registerTargets(4), images(static_cast<std::size_t>(scene->imageCount)),
      relativeImages(static_cast<std::size_t>(scene->imageCount))
{
}

std::string TVirtualSource::GetName() const
{
    return "Source " + std::to_string(number);
}

void TVirtualSource::SetPosition(float px, float py)
{
    // Keeps the direction from the circle's centre and replaces only the distance with the radius,
    // so any drag point lands on the circle.
    if (onCircle)
    {
        point2D p(px - circleCentreX, py - circleCentreY);
        p.distance = circleRadius;
        p.UpdateCartesian();
        px = p.x + circleCentreX;
        py = p.y + circleCentreY;
    }
    // The check runs after the base class has placed the point, so a drag that clamps back to the
    // same place marks nothing moved and does not re-place the stereo handle.
    const float oldX = x;
    const float oldY = y;
    TVirtualObject::SetPosition(px, py);
    if (x != oldX || y != oldY)
    {
        if (scene->stereo)
            scene->stereo->UpdateFromSources();
        moved = true;
        scene->objectsMoved = true;
    }
}

void TVirtualSource::Relayout()
{
    const float roomX = scene->roomX;
    const float roomY = scene->roomY;
    grabRadius = (roomX + roomY) / 150.0f;
    // At least 13 entries are kept even when the scene asks for fewer images.
    const auto count = static_cast<std::size_t>(std::max(13, scene->imageCount));
    images.assign(count, reflection2D{});
    relativeImages.assign(count, reflection2D{});
    const auto registers = static_cast<std::size_t>(std::max(0, scene->registerCount));
    registerSlopes.assign(registers, 0);
    registerPreviousSlopes.assign(registers, 0);
    registerDelays.assign(registers, 0);
    registerTargets.assign(registers, 0);
    directSlope = 0;

    // The circle is switched off first so the default placement is not pulled onto the previous
    // layout's circle.
    onCircle = false;
    // Source 1 starts at a quarter of the room's width and source 2 at three quarters, both at
    // three quarters of its depth.
    SetPosition((static_cast<float>(number) - 0.5f) * roomX / 2.0f, roomY * 3.0f / 4.0f);
    if (scene->fieldModel == TVirtualRoom::PanningOnly)
    {
        onCircle = true;
        circleCentreX = roomX / 2.0f;
        circleCentreY = roomY / 2.0f;
        // Source 1 gets radius 1.5 − 0.5/7 ≈ 1.43 and source 2 gets 1.5 + 0.5/7 ≈ 1.57, so the two
        // circles differ slightly; SetPosition(x, y) then snaps the default point onto the circle.
        circleRadius = (static_cast<float>(number) - 1.5f) / 7.0f + 1.5f;
        SetPosition(x, y);
    }
    TVirtualObject::Relayout();
}

void TVirtualSource::SaveBackground(const QImage &picture)
{
    const float r = look.grabRadius;
    const float s = scene->scale;
    PixelBox box;
    box.left = scene->WorldToPixelX(look.x - r);
    box.top = static_cast<std::int32_t>(static_cast<float>(scene->WorldToPixelY(look.y - r)) - 2.0f * r * s);
    // Adding 0.5 before the floor rounds the side to the nearest pixel.
    box.side = static_cast<std::int32_t>(std::floor(2.0f * r * s + 0.5f));
    SaveBox(picture, box);
}

void TVirtualSource::Paint(QPainter &painter) const
{
    painter.setPen(QPen(ColourValue::ToQColor(scene->backgroundColour), 1.0));
    painter.setBrush(ColourValue::ToQColor(look.state == Selected ? highlightColour : shadeColour));
    // One pixel less than the saved side keeps the 1-pixel outline inside the saved box; max(0, …)
    // stops a zero side from going negative.
    const double side = std::max(0, savedBox.side - 1);
    painter.drawEllipse(QRectF(savedBox.left, savedBox.top, side, side));
}

void TVirtualSource::ComputeImages(point2D position)
{
    scene->room->ComputeImageSources(position, images);
}

void TVirtualSource::PrepareRelative(const listener2D &listener)
{
    // Clamping to the vector size keeps the transform inside relativeImages even if the scene's
    // count is larger.
    const int count = std::min(scene->imageCount, static_cast<int>(relativeImages.size()));
    TransformToListener(listener, images, relativeImages, count);
    if (scene->fieldModel == TVirtualRoom::PanningOnly && !relativeImages.empty())
    {
        // Entry 0 is the direct image; in field model 0 it always has full gain and no delay, so
        // only panning places the source.
        relativeImages[0].gain = 1.0f;
        relativeImages[0].delay = 0;
    }
    if (scene->speakerSet)
        scene->speakerSet->PanReflections(std::span(relativeImages).first(static_cast<std::size_t>(count)));
}

const reflection2D &TVirtualSource::RingImage(int position) const
{
    const std::span<const int> row = RingTableRow(scene->imageOrder);
    // Any position beyond the table row falls back to index 0, the direct image.
    const int index = position < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(position)] : 0;
    return relativeImages[static_cast<std::size_t>(index)];
}

void TVirtualSource::InitImages(point2D position, const listener2D &listener)
{
    ComputeImages(position);
    PrepareRelative(listener);
    for (std::size_t r = 0; r < registerDelays.size(); ++r)
    {
        // Register r follows ring position r + 1, because position 0 is the direct path.
        const std::int32_t delay = RingImage(static_cast<int>(r) + 1).delay;
        // Setting the reached delay and the target to the same value makes the first DelaySlope
        // see no gap, so nothing glides up from zero.
        registerDelays[r] = delay;
        registerTargets[r] = delay;
    }
    directDelay = directTarget = RingImage(0).delay;
}

void TVirtualSource::SendImages(const listener2D &listener, SceneDevice *device)
{
    // The relative images are refreshed first because every upload below reads them.
    PrepareRelative(listener);
    const std::uint8_t model = scene->fieldModel;
    if (model >= TVirtualRoom::FreeField && model <= TVirtualRoom::SpaceOptimized && scene->boom &&
        scene->speakerSet && !relativeImages.empty())
        scene->speakerSet->SpreadNearField(relativeImages[0], listener, scene->boomExponent);
    SendDirect(device);
    if (scene->registerCount > 0)
        SendReflections(device);
    if (model == TVirtualRoom::SpaceOptimized)
        SendLateReflections(device);
}

// Returns the delay change per 512-sample frame that moves currentDelay toward the target over the
// covered time, averaged with the previous slope. The target is extrapolated along the line from
// previousTarget by leadMs / elapsedMs, or taken as-is when no time has elapsed. For example,
// target 1000, previous target 800, current delay 800, lead 20 ms, elapsed 10 ms and covered 10 ms
// give interpolated 1200, gap 400, samples 400, closing 512 and, with previous slope 0, a rounded
// slope of floor(256 + 0.5) = 256.
int TVirtualSource::DelaySlope(int target, int previousTarget, int currentDelay, int previousSlope) const
{
    // With no frames to send the delays must not move, so the slope is 0.
    if (scene->frames == 0)
        return 0;
    float interpolated = static_cast<float>(target);
    if (scene->elapsedMs > 0.0f)
        interpolated = static_cast<float>(previousTarget) +
                       static_cast<float>(target - previousTarget) * scene->leadMs / scene->elapsedMs;
    const float gap = interpolated - static_cast<float>(currentDelay);
    const float closing = (512.0f * gap) / CoveredSamples(scene->coveredMs);
    const float rounded = std::floor((closing + static_cast<float>(previousSlope)) * 0.5f + 0.5f);
    return ToWord24(rounded);
}

void TVirtualSource::SendDirect(SceneDevice *device)
{
    const reflection2D &image = RingImage(0);
    // The old directTarget is passed as the previous target before it is overwritten below.
    const int slope = DelaySlope(image.delay, directTarget, directDelay, directSlope);
    directSlope = slope;
    // Tracks the delay the unit reaches after this tick's frames at this slope, which is the next
    // tick's starting point.
    directDelay += scene->frames * slope;
    directTarget = image.delay;

    const float samples = CoveredSamples(scene->coveredMs);
    for (std::size_t o = 0; o < kOutputCount; ++o)
    {
        // Full gain (1.0 in both the pan gain and the overall gain) becomes 2^23 before the
        // conversion to a word.
        directGains[o] = 8388608.0f * image.gains[o] * image.gain;
        // Per-sample step that ramps each output from last tick's gain to this tick's gain over
        // the covered samples; zero covered samples gives no ramp.
        directIncrements[o] = samples != 0.0f ? (directGains[o] - directStartGains[o]) / samples : 0.0f;
    }
    const int n = scene->frames * TVirtualRoom::kFrameSamples;
    // With no device or no frames nothing is uploaded, but the gains and delays still advance so
    // the next upload continues smoothly.
    if (device != nullptr && n != 0)
    {
        std::array<float, kOutputCount> start{};
        std::array<float, kOutputCount> increments{};
        for (std::size_t o = 0; o < kOutputCount; ++o)
        {
            start[o] = Word(directStartGains[o]);
            increments[o] = Word(directIncrements[o]);
        }
        device->AddDopplerDataToSendBufferDMA(n, slope, number, start.data(), increments.data(),
                                              kOutputCount);
    }
    // The next tick's ramp starts from this tick's end gains.
    directStartGains = directGains;
}

void TVirtualSource::SendReflections(SceneDevice *device)
{
    const int frames = scene->frames;
    for (std::size_t r = 0; r < registerDelays.size(); ++r)
    {
        const std::int32_t target = RingImage(static_cast<int>(r) + 1).delay;
        const int slope =
            DelaySlope(target, registerTargets[r], registerDelays[r], registerPreviousSlopes[r]);
        // Both copies get the same slope: registerSlopes is what is uploaded, and
        // registerPreviousSlopes feeds the averaging in the next DelaySlope.
        registerSlopes[r] = registerPreviousSlopes[r] = slope;
        registerDelays[r] += frames * slope;
        registerTargets[r] = target;
    }
    SendDopplerReflections(device, relativeImages, frames * TVirtualRoom::kFrameSamples,
                           registerSlopes.data(), number, static_cast<int>(registerSlopes.size()),
                           scene->imageOrder, scene->reverbColour);
}

void TVirtualSource::SendLateReflections(SceneDevice *device)
{
    const int registers = scene->registerCount;
    // The late taps are the ring positions after the direct path and the registers; with 13 images
    // and 4 registers that is 8 taps starting at position 5.
    SendReflectionTaps(device, relativeImages, scene->imageCount - registers - 1, number, scene->reverbColour,
                       scene->imageOrder, registers + 1);
}

void TVirtualSource::SetCoupleSet(CoupleSet *set)
{
    std::lock_guard guard(scene->deviceLock);
    coupleSet = set;
}

void TVirtualSource::UpdateCoupleSet(point2D position, const listener2D &listener, bool sourceMoved,
                                     bool listenerMoved)
{
    // The coupling is told only when something it depends on changed; speedChanged is cleared only
    // after a successful send.
    if (coupleSet == nullptr || !(sourceMoved || listenerMoved || speedChanged))
        return;
    coupleSet->SetSourceState(Azimuth(position, listener), Distance(position, listener), speed);
    speedChanged = false;
}

float TVirtualSource::Azimuth(point2D source, const listener2D &listener)
{
    const float a = point2D(source.x - listener.x, source.y - listener.y).angle;
    // Subtracting the heading and adding pi/2 puts straight ahead at pi/2. The wrap below also
    // maps exactly −pi to pi.
    float result = a - listener.heading + kPi / 2.0f;
    if (result > kPi)
        result -= 2.0f * kPi;
    else if (!(result > -kPi))
        result += 2.0f * kPi;
    return result;
}

float TVirtualSource::Distance(point2D source, const listener2D &listener)
{
    return point2D(source.x - listener.x, source.y - listener.y).distance;
}

std::int32_t TVirtualSource::GetDirectDelay() const
{
    return scene->UnderDeviceLock(directDelay);
}

std::int32_t TVirtualSource::GetDirectTarget() const
{
    return scene->UnderDeviceLock(directTarget);
}

std::int32_t TVirtualSource::GetDirectSlope() const
{
    return scene->UnderDeviceLock(directSlope);
}

std::array<float, kOutputCount> TVirtualSource::GetDirectGains() const
{
    return scene->UnderDeviceLock(directGains);
}

std::array<float, kOutputCount> TVirtualSource::GetDirectStartGains() const
{
    return scene->UnderDeviceLock(directStartGains);
}

std::array<float, kOutputCount> TVirtualSource::GetDirectIncrements() const
{
    return scene->UnderDeviceLock(directIncrements);
}

std::vector<std::int32_t> TVirtualSource::GetRegisterDelays() const
{
    return scene->UnderDeviceLock(registerDelays);
}

std::vector<std::int32_t> TVirtualSource::GetRegisterSlopes() const
{
    return scene->UnderDeviceLock(registerSlopes);
}

std::vector<reflection2D> TVirtualSource::GetImages() const
{
    return scene->UnderDeviceLock(images);
}

std::vector<reflection2D> TVirtualSource::GetRelativeImages() const
{
    return scene->UnderDeviceLock(relativeImages);
}

float TVirtualSource::GetAzimuth() const
{
    // Uses the live position and the scene's listener, not the device tick's copies.
    return Azimuth(point2D(x, y), *scene->listener);
}

float TVirtualSource::GetDistance() const
{
    return Distance(point2D(x, y), *scene->listener);
}

void TVirtualSource::SetSpeed(float value)
{
    // Setting the same speed again raises no change flag, so it causes no extra coupling update.
    if (value == speed)
        return;
    speed = value;
    speedChanged = true;
}
