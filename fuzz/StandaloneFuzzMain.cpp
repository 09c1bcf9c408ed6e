// Runs a fuzz target without libFuzzer: every file of the seed corpus, then a fixed series of
// mutations of each (bit flips, truncations, byte insertions), so that the target's parser is
// exercised under the sanitizers in every test run. The series is the same on every run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void RunOne(const std::vector<uint8_t> &input)
{
    // A copy of exactly the input's size, so that reading past the end is caught.
    std::vector<uint8_t> copy(input);
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

void RunMutations(const std::vector<uint8_t> &seed, std::mt19937 &random)
{
    for (int round = 0; round < 200; ++round)
    {
        std::vector<uint8_t> input(seed);
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e)
        {
            switch (random() % 4)
            {
            case 0:
                if (!input.empty())
                    input[random() % input.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 1:
                if (!input.empty())
                    input.resize(random() % input.size());
                break;
            case 2:
                input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : random() % input.size()),
                             static_cast<uint8_t>(random()));
                break;
            default:
                if (!input.empty())
                    input[random() % input.size()] = static_cast<uint8_t>(random());
                break;
            }
        }
        RunOne(input);
    }
}

std::vector<uint8_t> ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg))
        {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        }
        else if (std::filesystem::exists(arg))
            files.push_back(arg);
    }
    std::mt19937 random(418);
    RunOne({});
    for (const auto &file : files)
    {
        const auto seed = ReadFile(file);
        RunOne(seed);
        RunMutations(seed, random);
    }
    std::printf("%zu seed files and their mutations ran\n", files.size());
    return 0;
}
