/*
 * Lets the user calibrate loudspeakers one at a time and draws their layout around the sweet spot
 * with a heading arrow. SetLoudspeakers stores up to six positions relative to the sweet spot,
 * sorts them by angle and scales them into the picture. Start mutes every master input and output
 * and enables the calibration task. Each Next sounds the next output in descending angle order,
 * and Stop undoes Start in reverse. The level functions act on the output that currently sounds.
 */
#include "scene/TCalibrationRoom.h"

#include "devlink/DeviceClock.h"
#include "devlink/USBConnection.h"
#include "processing/TInput.h"
#include "processing/TOutput.h"
#include "scene/SortByKey.h"
#include "scene/TRealRoom.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace
{

// The pause between muting and the calibration task, and between releasing the inputs and the
// outputs, on the device link's time base.
void Settle()
{
    DeviceClock::Current()->Sleep(std::chrono::milliseconds(100));
}

} // namespace

// The picture is at least 1 x 1 pixel, but the centre comes from the width and height as given.
TCalibrationRoom::TCalibrationRoom(QWidget *canvas, int width, int height, Outputs masterOutputs,
                                   Inputs masterInputs)
    : canvas(canvas), picture(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), centreX(width / 2),
      centreY(height / 2), masterOutputs(masterOutputs), masterInputs(masterInputs)
{
    Draw();
}

void TCalibrationRoom::SetLoudspeakers(point2D sweetSpot, std::span<const point2D> positions,
                                       std::span<const int> outputs, int n, float heading)
{
    // The count is capped by both spans and by the six drawing slots.
    count = std::clamp(n, 0, static_cast<int>(std::min({positions.size(), outputs.size(), points.size()})));
    std::array<point2D, 6> relative{};
    std::array<float, 6> angles{};
    float m = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        relative[i] = point2D(positions[i].x - sweetSpot.x, positions[i].y - sweetSpot.y);
        outputNumbers[i] = outputs[i];
        m = std::max({m, std::fabs(relative[i].x), std::fabs(relative[i].y)});
        angleOrder[i] = i;
        angles[i] = relative[i].angle;
    }
    // After this sort angleOrder lists loudspeaker indices by ascending angle.
    SortByKeyFloat(std::span(angles.data(), count), std::span(angleOrder.data(), count));
    // The loudspeaker farthest out along x or y lands 0.375 of the smaller side from the centre;
    // with all of them on the sweet spot they are drawn at the centre.
    const float s =
        m > 0.0f ? static_cast<float>(std::min(picture.width(), picture.height())) * 0.375f / m : 0.0f;
    const int h = picture.height();
    // Y is flipped so that positive y points up on screen.
    for (int i = 0; i < count; ++i)
        points[i] = QPoint(TRealRoom::Truncated(static_cast<float>(centreX) + relative[i].x * s),
                           TRealRoom::Truncated(static_cast<float>(h) - (static_cast<float>(centreY) + relative[i].y * s)));
    azimuth = heading;
    current = -1;
    Draw();
    Paint();
}

INOUT::TOutput *TCalibrationRoom::OutputOf(int i) const
{
    const int output = outputNumbers[i];
    // An output number outside masterOutputs yields null, and the callers then skip it.
    return output >= 0 && output < static_cast<int>(masterOutputs.size()) ? masterOutputs[output] : nullptr;
}

void TCalibrationRoom::Start()
{
    for (INOUT::TInput *input : masterInputs)
        if (input != nullptr)
            input->MasterMute();
    for (INOUT::TOutput *output : masterOutputs)
        if (output != nullptr)
            output->MasterMute();
    // Step starts one past the end, so the first Next picks the loudspeaker with the largest
    // angle.
    step = count;
    current = -1;
    Draw();
    Paint();
    running = true;
    Settle();
    // Every other step of Start takes place even without a connected link.
    if (const auto link = USBConnection::GetInstance(false))
        link->AddComTask(kTaskCalibration);
}

void TCalibrationRoom::Next()
{
    if (count == 0)
        return;
    const auto link = USBConnection::GetInstance(false);
    // The link numbers outputs from 1.
    if (current >= 0 && link)
        link->MuteOutput(outputNumbers[current] + 1);
    // The walk goes down the angle order and wraps. With 4 loudspeakers the steps are 3, 2, 1, 0,
    // 3 and so on.
    if (--step < 0)
        step = count - 1;
    current = angleOrder[step];
    if (link)
        link->OnOutput(outputNumbers[current] + 1);
    Draw();
    Paint();
}

void TCalibrationRoom::Stop()
{
    if (const auto link = USBConnection::GetInstance(false))
    {
        // The sounding output is muted before the task is removed. Inputs are unmuted before the
        // pause and outputs after it.
        if (current >= 0)
            link->MuteOutput(outputNumbers[current] + 1);
        link->RemoveComTask(kTaskCalibration);
    }
    for (INOUT::TInput *input : masterInputs)
        if (input != nullptr)
            input->MasterUnmute();
    Settle();
    for (INOUT::TOutput *output : masterOutputs)
        if (output != nullptr)
            output->MasterUnmute();
    running = false;
    current = -1;
    Draw();
    Paint();
}

void TCalibrationRoom::Reset()
{
    for (int i = 0; i < count; ++i)
        if (INOUT::TOutput *output = OutputOf(i))
            output->SetPosition(kLevelOff);
}

void TCalibrationRoom::SetLevel(int level)
{
    if (current < 0)
        return;
    if (INOUT::TOutput *output = OutputOf(current))
        output->SetPosition(level);
}

int TCalibrationRoom::GetLevel() const
{
    if (current < 0)
        return kLevelOff;
    const INOUT::TOutput *output = OutputOf(current);
    return output != nullptr ? output->GetPosition() : kLevelOff;
}

int TCalibrationRoom::GetCurrentOutput() const
{
    // The number is 1-based; 0 means no loudspeaker is sounding.
    return current >= 0 ? outputNumbers[current] + 1 : 0;
}

void TCalibrationRoom::Draw()
{
    constexpr float pi = std::numbers::pi_v<float>;
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(Qt::black);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(255, 255, 0));
    const auto corner = [&](float a)
    {
        return QPoint(static_cast<int>(std::trunc(static_cast<float>(centreX) + 20.0f * std::cos(a))),
                      static_cast<int>(std::trunc(static_cast<float>(centreY) + 20.0f * std::sin(a))));
    };
    // The tip is at angle azimuth with y up, matching the loudspeakers' flip, and the two back
    // corners lie 3π/4 to either side.
    const QPoint arrowhead[] = {QPoint(centreX, centreY), corner(3.0f * pi / 4.0f - azimuth), corner(-azimuth),
                                corner(5.0f * pi / 4.0f - azimuth)};
    painter.drawPolygon(arrowhead, 4);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int i = 0; i < count; ++i)
    {
        painter.setPen(Qt::black);
        // The sounding loudspeaker is red, the others green, each labelled with its 1-based output
        // number.
        painter.setBrush(i == current ? QColor(255, 0, 0) : QColor(0, 128, 0));
        painter.drawEllipse(QPointF(points[i]), 10.0, 10.0);
        const QString text = QString::number(outputNumbers[i] + 1);
        const int width = metrics.horizontalAdvance(text);
        const int height = metrics.height();
        painter.setBrush(Qt::NoBrush);
        painter.drawText(QRect(points[i].x() - width / 2, points[i].y() - height / 2, width, height),
                         Qt::AlignCenter, text);
    }
    painter.end();
    // The picture is replaced only by a finished drawing.
    picture.swap(drawn);
}

void TCalibrationRoom::Paint() const
{
    // This only schedules a repaint of the canvas; nothing happens without one.
    if (canvas != nullptr)
        canvas->update();
}
