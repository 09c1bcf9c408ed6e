// What the system editor does on every movement of a crossover knob of a 3-way system: redesign the
// crossover (FIR at the longest length, IIR at the highest order with the LF cut), export the
// words of every way, redesign an equaliser band, and compute the 512-point response of each way
// with its equaliser added on top.

#include "processing/FirNetwork.h"
#include "processing/IirNetwork.h"
#include "processing/ParametricEQ.h"

#include <array>
#include <benchmark/benchmark.h>
#include <vector>

namespace
{

constexpr int points = 512;
constexpr float fs = 48000.0f;

struct Equalisers
{
    std::array<ParametricEQ, 3> eq{ParametricEQ(4, fs), ParametricEQ(4, fs), ParametricEQ(4, fs)};

    Equalisers()
    {
        for (auto &e : eq)
        {
            e.SetBand(0, 3.0f, 80.0f, 6.0f, ParametricEQ::lowShelf);
            e.SetBand(1, -4.5f, 900.0f, 2.0f, ParametricEQ::peaking);
            e.SetBand(2, 2.0f, 4000.0f, 0.7f, ParametricEQ::peaking);
            e.SetBand(3, -6.0f, 12000.0f, 9.0f, ParametricEQ::highShelf);
        }
    }
};

// A knob position per iteration, swept up and down the crossover range.
float KnobFrequency(std::int64_t step)
{
    return 200.0f + static_cast<float>(step % 64) * 25.0f;
}

template <typename Crossover> void Move(benchmark::State &state, Crossover &&moveAndPlot)
{
    Equalisers eqs;
    std::vector<float> freqs(points), dB(points);
    std::vector<int> words(FirNetwork::maxLength + 1);
    std::int64_t step = 0;
    for (auto _ : state)
    {
        const float f = KnobFrequency(step++);
        eqs.eq[1].SetBand(1, -4.5f, 4 * f, 2.0f, ParametricEQ::peaking);
        eqs.eq[1].GetBandCoefficients(1, words.data());
        for (std::uint8_t way = 0; way < 3; ++way)
        {
            moveAndPlot(f, way, words.data(), freqs.data(), dB.data());
            eqs.eq[way].GetResponse(freqs.data(), dB.data(), points, 20.0f, 20000.0f, true);
            benchmark::DoNotOptimize(dB.data());
        }
        benchmark::ClobberMemory();
    }
}

void BM_ThreeWayFirKnobMove(benchmark::State &state)
{
    FirNetwork fir(FirNetwork::maxLength, 8.0f, fs, 1000.0f, 8000.0f);
    Move(state,
         [&](float f, std::uint8_t way, int *words, float *freqs, float *dB)
         {
             static constexpr std::uint8_t sets[] = {0, 1, 2};
             if (way == 0)
                 fir.SetFrequencies(f, 8000.0f);
             fir.GetCoefficients(sets[way], words);
             fir.GetResponse(sets[way], freqs, dB, points, 20.0f, 20000.0f);
         });
}
BENCHMARK(BM_ThreeWayFirKnobMove)->Unit(benchmark::kMicrosecond);

void BM_ThreeWayIirKnobMove(benchmark::State &state)
{
    IirNetwork iir(0, 8, fs, 1000.0f, 8000.0f, 40.0f);
    Move(state,
         [&](float f, std::uint8_t way, int *words, float *freqs, float *dB)
         {
             static constexpr std::uint8_t sets[] = {0, 1, 2};
             if (way == 0)
                 iir.SetFrequencies(f, 8000.0f, 40.0f);
             iir.GetCoefficients(sets[way], words);
             iir.GetResponse(sets[way], freqs, dB, points, 20.0f, 20000.0f);
         });
}
BENCHMARK(BM_ThreeWayIirKnobMove)->Unit(benchmark::kMicrosecond);

// The design alone, without the plot.
void BM_ThreeWayFirDesign(benchmark::State &state)
{
    FirNetwork fir(FirNetwork::maxLength, 8.0f, fs, 1000.0f, 8000.0f);
    std::int64_t step = 0;
    for (auto _ : state)
    {
        fir.SetFrequencies(KnobFrequency(step++), 8000.0f);
        benchmark::DoNotOptimize(fir.GetTaps(1));
    }
}
BENCHMARK(BM_ThreeWayFirDesign)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
