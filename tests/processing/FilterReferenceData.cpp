/*
 * Parses the whitespace-separated reference files into cases. A "case" line opens a case whose
 * other words form its header, and every later line becomes a keyword followed by its numbers;
 * empty lines and lines starting with '#' are skipped. Parse problems are reported as gtest
 * failures rather than thrown, so callers get whatever was read.
 */
#include "FilterReferenceData.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

std::string ReferenceCase::Describe() const
{
    std::string text = "case";
    for (const auto &word : header)
        text += " " + word;
    return text;
}

double ReferenceCase::Number(std::size_t i) const
{
    std::istringstream in(header.at(i));
    // The classic locale makes a decimal point parse the same whatever the global locale is.
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // On a word that is not a number the test fails and the returned value is 0.0.
    EXPECT_FALSE(in.fail()) << "not a number: " << header.at(i);
    return value;
}

std::vector<ReferenceCase> FilterReferenceData::Read(const std::string &name)
{
    std::vector<ReferenceCase> cases;
    const std::string path = std::string(VANTREL_TEST_DATA_DIR) + "/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::string text;
    while (std::getline(in, text))
    {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        words.imbue(std::locale::classic());
        std::string key;
        words >> key;
        if (key == "case")
        {
            cases.emplace_back();
            std::string word;
            while (words >> word)
                cases.back().header.push_back(word);
            continue;
        }
        // A number line before any case has nowhere to go, so reading stops after the failure is
        // reported.
        EXPECT_FALSE(cases.empty()) << "line before the first case in " << path;
        if (cases.empty())
            break;
        ReferenceLine line{key, {}};
        double value;
        // Numbers are read until extraction fails; reaching eof separates a clean end of line from
        // a word that is not a number.
        while (words >> value)
            line.values.push_back(value);
        EXPECT_TRUE(words.eof()) << "malformed number in " << path << ": " << text.substr(0, 60);
        cases.back().lines.push_back(std::move(line));
    }
    EXPECT_FALSE(cases.empty()) << "no cases in " << path;
    return cases;
}

ReferenceCurve ReferenceCurve::From(const ReferenceLine &line, std::size_t skip)
{
    ReferenceCurve curve;
    const auto &v = line.values;
    curve.count = static_cast<int>(v.at(skip));
    curve.fStart = static_cast<float>(v.at(skip + 1));
    curve.fEnd = static_cast<float>(v.at(skip + 2));
    const auto first = v.begin() + static_cast<std::ptrdiff_t>(skip + 3);
    // With skip 1 and count 3, the line holds set, 3, fStart, fEnd, three frequencies and three
    // values, which is 10 numbers. On any other size the test fails and freqs and values stay
    // empty; a line too short for the leading fields throws out_of_range from at().
    EXPECT_EQ(v.size(), skip + 3 + 2 * static_cast<std::size_t>(curve.count)) << line.key;
    if (v.size() == skip + 3 + 2 * static_cast<std::size_t>(curve.count))
    {
        curve.freqs.assign(first, first + curve.count);
        curve.values.assign(first + curve.count, v.end());
    }
    return curve;
}
