#pragma once

#include "scene/point2D.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <span>

class QWidget;

namespace INOUT
{
class TInput;
class TOutput;
} // namespace INOUT

// The loudspeaker calibration: a picture of the active loudspeakers around the sweet spot, and the
// steps that sound one output at a time, clockwise, with its level on the master window's fader.
// While it runs the master window's inputs and outputs are muted and the unit's calibration task
// is on. The unit-side steps are skipped without a connection. GUI thread only.
class TCalibrationRoom
{
public:
    static constexpr int kTaskCalibration = 0x20;
    static constexpr int kLevelOff = -720; // -72.0 dB in tenths

    using Outputs = std::array<INOUT::TOutput *, 6>;
    using Inputs = std::array<INOUT::TInput *, 2>;

    // `canvas` shows the picture of width x height pixels; the master window's outputs (by
    // output number 0 to 5) and inputs (none without a master window).
    TCalibrationRoom(QWidget *canvas, int width, int height, Outputs masterOutputs, Inputs masterInputs);

    // Up to six loudspeakers (positions in metres, outputs 0 to 5) about the sweet spot facing
    // `azimuth`; lays them out, no output current, and draws.
    void SetLoudspeakers(point2D sweetSpot, std::span<const point2D> positions, std::span<const int> outputs,
                         int n, float azimuth);
    void Start();
    void Stop();
    // The next loudspeaker clockwise sounds; the one before is muted.
    void Next();
    // Every loudspeaker's output to -72.0 dB.
    void Reset();
    // The current output's level in tenths of a dB (its fader).
    void SetLevel(int level);
    int GetLevel() const;
    // 1 to 6, 0 when none is current.
    int GetCurrentOutput() const;
    bool IsRunning() const { return running; }
    void Draw();
    // Asks the canvas to show the picture.
    void Paint() const;

    const QImage &Picture() const { return picture; }
    int Count() const { return count; }
    QPoint PointOf(int i) const { return points[i]; }

private:
    INOUT::TOutput *OutputOf(int i) const;

    QWidget *canvas;
    QImage picture;
    int centreX;
    int centreY;
    std::array<QPoint, 6> points{};
    std::array<int, 6> outputNumbers{};
    std::array<int, 6> angleOrder{};
    int count = 0;
    Outputs masterOutputs;
    Inputs masterInputs;
    int current = -1;
    int step = 0;
    bool running = false;
    float azimuth = 1.5707964f;
};
