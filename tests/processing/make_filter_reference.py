#!/usr/bin/env python3
"""Writes the reference data of the filter-design tests into tests/processing/data/.

The references come from SciPy (Debian's python3-scipy), independent of the C++ designs:
  - Kaiser windows: scipy.signal.windows.kaiser;
  - FIR sets: scipy.signal.firwin(..., window=('kaiser', beta), scale=False) for the low-pass,
    high-pass and band-pass, their zero-phase amplitude from scipy.signal.freqz;
  - IIR crossovers: scipy.signal.butter (output='sos' for the magnitudes through sosfreqz,
    output='zpk' for the section words); Linkwitz-Riley as the Butterworth sections twice,
    band-passes as the cascade of a low-pass and a high-pass;
  - parametric equaliser: the cookbook shelf and peaking formulas written out below, their
    magnitude from scipy.signal.freqz.

Run from anywhere:  python3 tests/processing/make_filter_reference.py
The files are committed; the tests do not run this script.

Line format of every file: a keyword, then numbers separated by blanks. A "case" line starts a
case; the lines after it belong to that case. Lines starting with '#' are comments.
"""

import os
import sys

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")

Q20 = 2.0 ** 20
Q22 = 2.0 ** 22
Q23 = 2.0 ** 23


def words(values, scale):
    """Truncation toward zero, as the unit's word conversion does."""
    return [int(np.trunc(v * scale)) for v in values]


def grid(count, f_start, f_end):
    """The response grid as the designs build it: a float32 ratio, each frequency the float32
    product of the previous one and the ratio."""
    ratio = np.float32((float(np.float32(f_end)) / float(np.float32(f_start))) ** (1.0 / (count - 1)))
    freqs = [np.float32(f_start)]
    for _ in range(1, count):
        freqs.append(np.float32(freqs[-1] * ratio))
    return np.array(freqs, dtype=np.float64)


def fmt(values):
    return " ".join("%.10g" % v for v in values)


def ints(values):
    return " ".join(str(v) for v in values)


# ---------------------------------------------------------------------------------------------
# FIR crossovers

FIR_CASES = [
    # length, beta, fs, f1, f2
    (21, 8.0, 48000, 10000, 0),
    (21, 8.0, 48000, 8000, 16000),
    (101, 5.0, 48000, 1000, 0),
    (101, 5.0, 48000, 500, 5000),
    (511, 50.0, 48000, 200, 3000),
    (511, 0.0, 48000, 20, 0),
    (255, 12.5, 48000, 20, 20000),
    (63, 3.3, 40000, 100, 18000),
    (511, 8.0, 40000, 20, 0),
    (33, 0.1, 40000, 17000, 0),
]

RESPONSE = (96, 20.0, 20000.0)


def fir_sets(n, beta, fs, f1, f2):
    win = ("kaiser", beta)
    low = signal.firwin(n, f1, window=win, pass_zero="lowpass", scale=False, fs=fs)
    if f2 == 0:
        high = signal.firwin(n, f1, window=win, pass_zero="highpass", scale=False, fs=fs)
        return {0: low, 2: high}
    band = signal.firwin(n, [f1, f2], window=win, pass_zero="bandpass", scale=False, fs=fs)
    high = signal.firwin(n, f2, window=win, pass_zero="highpass", scale=False, fs=fs)
    return {0: low, 1: band, 2: high}


def zero_phase_amplitude(taps, freqs, fs):
    m = (len(taps) - 1) // 2
    _, h = signal.freqz(taps, worN=freqs, fs=fs)
    w = 2.0 * np.pi * freqs / fs
    return np.real(h * np.exp(1j * w * m))


def write_fir(out):
    out.write("# case length beta fs f1 f2\n")
    out.write("# window: Kaiser values 0 .. M-1\n")
    out.write("# words set: length-1, then the N taps x 2^22 truncated\n")
    out.write("# amplitude set count fStart fEnd, then count grid frequencies, then count zero-phase\n")
    out.write("#   amplitudes (linear, signed)\n")
    for n, beta, fs, f1, f2 in FIR_CASES:
        m = (n - 1) // 2
        out.write("case %d %.10g %d %.10g %.10g\n" % (n, beta, fs, f1, f2))
        out.write("window %s\n" % fmt(signal.windows.kaiser(n, beta)[:m]))
        count, f_start, f_end = RESPONSE
        freqs = grid(count, f_start, f_end)
        for s, taps in sorted(fir_sets(n, beta, fs, f1, f2).items()):
            out.write("words %d %d %s\n" % (s, n - 1, ints(words(taps, Q22))))
            amp = zero_phase_amplitude(taps, freqs, fs)
            out.write("amplitude %d %d %.10g %.10g %s %s\n" % (s, count, f_start, f_end, fmt(freqs), fmt(amp)))


# ---------------------------------------------------------------------------------------------
# IIR crossovers


def section_words(btype, n, fc, fs):
    """Halved section words [b0/2, b1/2, b2/2, a2/2, a1/2] of a Butterworth filter from SciPy's
    digital poles: one section per conjugate pair, highest Q first, then the real pole; each
    section with unit gain in its pass band (0 Hz for low-pass, fs/2 for high-pass). The
    first-order low-pass section carries the designs' inverted polarity (gain -1 at 0 Hz)."""
    _, p, _ = signal.butter(n, fc, btype=btype, fs=fs, output="zpk")
    pairs = sorted([q for q in p if q.imag > 1e-12], key=lambda q: -abs(q))
    reals = [q.real for q in p if abs(q.imag) <= 1e-12]
    out = []
    for q in pairs:
        a1 = -2.0 * q.real
        a2 = abs(q) ** 2
        if btype == "lowpass":
            g = (1.0 + a1 + a2) / 4.0
            out += [g / 2, g, g / 2, a2 / 2, a1 / 2]
        else:
            g = (1.0 - a1 + a2) / 4.0
            out += [g / 2, -g, g / 2, a2 / 2, a1 / 2]
    for q in reals:
        if btype == "lowpass":
            l = -(1.0 - q) / 2.0
            out += [l / 2, l / 2, 0.0, 0.0, -q / 2]
        else:
            l = (1.0 + q) / 2.0
            out += [l / 2, -l / 2, 0.0, 0.0, -q / 2]
    return out


def sos(btype, n, fc, fs, lr):
    s = signal.butter(n, fc, btype=btype, fs=fs, output="sos")
    return np.vstack([s, s]) if lr else s


def filter_set(kind, n, lr, fs, f_low, f_high):
    """(halved words, sos) of a low-pass at f_high, a high-pass at f_low, or a band-pass."""
    w, s = [], []
    if kind in ("lowpass", "bandpass"):
        lw = section_words("lowpass", n, f_high, fs)
        w += lw + (lw if lr else [])
        s.append(sos("lowpass", n, f_high, fs, lr))
    if kind in ("highpass", "bandpass"):
        hw = section_words("highpass", n, f_low, fs)
        w += hw + (hw if lr else [])
        s.append(sos("highpass", n, f_low, fs, lr))
    return w, np.vstack(s)


def magnitude_db(sos_all, freqs, fs):
    _, h = signal.sosfreqz(sos_all, worN=freqs, fs=fs)
    return 20.0 * np.log10(np.maximum(np.abs(h), 1e-300))


NETWORK_CASES = [
    # linkwitzRiley, order, fs, f1, f2, f3
    (0, 2, 48000, 1000, 0, 0),
    (0, 4, 40000, 1000, 0, 0),
    (0, 1, 48000, 100, 0, 0),
    (0, 3, 48000, 20000, 0, 0),
    (0, 8, 48000, 20, 0, 0),
    (0, 8, 48000, 20000, 0, 0),
    (1, 1, 48000, 2000, 0, 0),
    (1, 2, 48000, 500, 5000, 0),
    (1, 4, 40000, 80, 0, 0),
    (0, 4, 48000, 300, 3000, 40),
    (0, 3, 48000, 1000, 0, 30),
    (0, 8, 48000, 150, 12000, 20),
    (1, 4, 48000, 250, 2500, 25),
    (0, 2, 40000, 18000, 0, 0),
    (1, 2, 40000, 20, 0, 0),
]

CUSTOM_CASES = [
    # fs, lrA, orderA, fA, lrB, orderB, fB
    (48000, 0, 4, 1000, 0, 4, 100),
    (48000, 1, 2, 200, 0, 3, 20),
    (48000, 0, 0, 1000, 1, 4, 20000),
    (48000, 0, 8, 20000, 0, 1, 20),
    (40000, 1, 1, 120, 1, 2, 30),
    (40000, 0, 3, 18000, 0, 0, 100),
]

IIR_RESPONSE = (128, 20.0, 20000.0)


def network_sets(lr, n, fs, f1, f2, f3):
    sets = {}
    if f3 == 0:
        sets[0] = filter_set("lowpass", n, lr, fs, 0, f1)
    else:
        sets[3] = filter_set("lowpass", n, lr, fs, 0, f3)
        sets[0] = filter_set("bandpass", n, lr, fs, f3, f1)
    sets[2] = filter_set("highpass", n, lr, fs, f2 if f2 else f1, 0)
    if f2:
        sets[1] = filter_set("bandpass", n, lr, fs, f1, f2)
    return sets


def write_iir_set(out, tag, w, s, fs):
    sections = len(w) // 5
    out.write("words %s %d %s\n" % (tag, sections, ints(words(w, Q23))))
    count, f_start, f_end = IIR_RESPONSE
    freqs = grid(count, f_start, f_end)
    out.write("magnitude %s %d %.10g %.10g %s %s\n" % (tag, count, f_start, f_end, fmt(freqs),
                                                        fmt(magnitude_db(s, freqs, fs))))


def write_iir(out):
    out.write("# case network linkwitzRiley order fs f1 f2 f3\n")
    out.write("# case custom fs linkwitzRileyA orderA fA linkwitzRileyB orderB fB\n")
    out.write("# words set S, then the 5S halved words x 2^23 truncated (custom: set 0 = A then B)\n")
    out.write("# magnitude set count fStart fEnd, then count grid frequencies, then count dB values\n")
    for lr, n, fs, f1, f2, f3 in NETWORK_CASES:
        out.write("case network %d %d %d %.10g %.10g %.10g\n" % (lr, n, fs, f1, f2, f3))
        for s, (w, so) in sorted(network_sets(lr, n, fs, f1, f2, f3).items()):
            write_iir_set(out, str(s), w, so, fs)
    for fs, lra, na, fa, lrb, nb, fb in CUSTOM_CASES:
        out.write("case custom %d %d %d %.10g %d %d %.10g\n" % (fs, lra, na, fa, lrb, nb, fb))
        w, parts = [], []
        for kind, lr, n, f in (("lowpass", lra, na, fa), ("highpass", lrb, nb, fb)):
            if n == 0:
                w += [0.5, 0.0, 0.0, 0.0, 0.0]
                continue
            fw, fsos = filter_set(kind, n, lr, fs, f, f)
            w += fw
            parts.append(fsos)
        so = np.vstack(parts) if parts else np.array([[1.0, 0, 0, 1.0, 0, 0]])
        write_iir_set(out, "0", w, so, fs)


# ---------------------------------------------------------------------------------------------
# Parametric equaliser: the cookbook biquads


def cookbook(gain, f0, q_or_slope, kind, fs):
    """b0, b1, b2, a2, a1 normalised to a0 = 1; the shelf slope in dB per octave is the cookbook's
    S = slope / 12."""
    if gain == 0:
        return [1.0, 0.0, 0.0, 0.0, 0.0]
    a = 10.0 ** (gain / 40.0)
    w0 = 2.0 * np.pi * f0 / fs
    cw, sw = np.cos(w0), np.sin(w0)
    if kind == 2:
        alpha = sw / (2.0 * q_or_slope)
        b = [1 + alpha * a, -2 * cw, 1 - alpha * a]
        den = [1 + alpha / a, -2 * cw, 1 - alpha / a]
    else:
        s = q_or_slope / 12.0
        alpha = sw / 2.0 * np.sqrt((a + 1 / a) * (1 / s - 1) + 2)
        ra = 2 * np.sqrt(a) * alpha
        if kind == 0:
            b = [a * ((a + 1) - (a - 1) * cw + ra), 2 * a * ((a - 1) - (a + 1) * cw), a * ((a + 1) - (a - 1) * cw - ra)]
            den = [(a + 1) + (a - 1) * cw + ra, -2 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - ra]
        else:
            b = [a * ((a + 1) + (a - 1) * cw + ra), -2 * a * ((a - 1) + (a + 1) * cw), a * ((a + 1) + (a - 1) * cw - ra)]
            den = [(a + 1) - (a - 1) * cw + ra, 2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - ra]
    a0 = den[0]
    return [b[0] / a0, b[1] / a0, b[2] / a0, den[2] / a0, den[1] / a0]


EQ_CASES = [
    # fs, magnitude tolerance in dB, then bands (gain, frequency, qOrSlope, type). The designs keep
    # their coefficients as float32: a band at 20 Hz has 1 + a1 + a2 of a few 1e-6, so its float
    # rounding moves a narrow peak there by a few tenths of a dB; such cases get a looser tolerance.
    (48000, 0.01, [(6.0, 1000, 1.0, 2)]),
    (48000, 0.01, [(6.0, 100, 12.0, 0), (-6.0, 10000, 12.0, 1)]),
    (48000, 0.5, [(12.0, 20, 3.0, 0), (-12.0, 20, 6.0, 1), (12.0, 20, 20.0, 2), (-12.0, 20, 0.1, 2)]),
    (48000, 0.15, [(12.0, 20, 3.0, 0), (-12.0, 20, 6.0, 1), (12.0, 20, 1.0, 2), (-12.0, 20, 0.1, 2)]),
    (48000, 0.01, [(12.0, 20000, 12.0, 0), (-12.0, 20000, 3.0, 1), (-12.0, 20000, 20.0, 2), (12.0, 20000, 0.1, 2)]),
    (48000, 0.01, [(3.5, 250, 0.7, 2), (-9.0, 2500, 4.0, 2), (0.0, 5000, 1.0, 2), (0.5, 12000, 9.0, 1)]),
    (40000, 0.01, [(6.0, 1000, 1.0, 2), (-12.0, 18000, 6.0, 1), (9.0, 40, 4.5, 0)]),
    (40000, 0.02, [(-3.0, 18000, 20.0, 2), (12.0, 20, 12.0, 1)]),
]

EQ_RESPONSE = (128, 20.0, 20000.0)


def write_eq(out):
    out.write("# case fs bandCount tolerance (dB, of the magnitude)\n")
    out.write("# band index gain frequency qOrSlope type, then words index b0 b1 b2 a2 a1 x 2^20 truncated\n")
    out.write("# magnitude count fStart fEnd, then count grid frequencies, then count dB values of all bands\n")
    for fs, tolerance, bands in EQ_CASES:
        out.write("case %d %d %.10g\n" % (fs, len(bands), tolerance))
        count, f_start, f_end = EQ_RESPONSE
        freqs = grid(count, f_start, f_end)
        h = np.ones(count, dtype=complex)
        for i, (g, f, qs, t) in enumerate(bands):
            co = cookbook(g, f, qs, t, fs)
            out.write("band %d %.10g %.10g %.10g %d\n" % (i, g, f, qs, t))
            out.write("words %d %s\n" % (i, ints(words(co, Q20))))
            # Band by band: one polynomial of all bands would lose the poles near z = 1.
            h *= signal.freqz(co[0:3], [1.0, co[4], co[3]], worN=freqs, fs=fs)[1]
        out.write("magnitude %d %.10g %.10g %s %s\n" % (count, f_start, f_end, fmt(freqs),
                                                        fmt(20.0 * np.log10(np.abs(h)))))


def main():
    os.makedirs(DATA, exist_ok=True)
    for name, writer in (("fir_reference.txt", write_fir), ("iir_reference.txt", write_iir),
                         ("eq_reference.txt", write_eq)):
        with open(os.path.join(DATA, name), "w") as out:
            out.write("# Written by tests/processing/make_filter_reference.py (SciPy %s).\n"
                      % __import__("scipy").__version__)
            writer(out)
        print("wrote", os.path.join(DATA, name), file=sys.stderr)


if __name__ == "__main__":
    main()
