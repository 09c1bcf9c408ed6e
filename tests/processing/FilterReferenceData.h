#pragma once

// Reader of the reference files that make_filter_reference.py writes: cases of keyword lines with
// numbers.

#include <string>
#include <vector>

struct ReferenceLine
{
    std::string key;
    std::vector<double> values;
};

struct ReferenceCase
{
    std::vector<std::string> header; // the words after "case"
    std::vector<ReferenceLine> lines;

    double Number(std::size_t i) const;
    std::string Describe() const;
};

class FilterReferenceData
{
public:
    // Reads tests/processing/data/<name>; a missing or malformed file fails the calling test.
    static std::vector<ReferenceCase> Read(const std::string &name);
};

// A "set count fStart fEnd freqs... values..." line split up.
struct ReferenceCurve
{
    int count = 0;
    float fStart = 0.0f;
    float fEnd = 0.0f;
    std::vector<double> freqs;
    std::vector<double> values;

    // values start after `skip` leading numbers (the set number where there is one).
    static ReferenceCurve From(const ReferenceLine &line, std::size_t skip);
};
